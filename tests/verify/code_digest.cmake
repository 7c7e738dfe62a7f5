# Writes OUTPUT, a header that gives the SHA-256 of the definitions that
# LIST (tests/verify/root_code.txt) names in the files below SOURCE_DIR: a
# line per file with its #if lines and, per name, the SHA-256 of the file's
# top-level items (definitions and declarations) of that name with the
# comments and every space and line break taken out, the whole text hashed.
# So a comment, a change of layout or a change to other code in the files
# leaves the digest as it is, and a change to a named definition changes
# it. The root enumeration's checkpoint records it, so that a record made
# by other code is not taken for this code's.
#
# The files are read as clang-format leaves them: a top-level item starts
# at the first column and ends where its braces close, with "}" or "};",
# or with ";" outside braces; namespaces open with "namespace ... {" and
# close with "}" alone. The files hold no string or character literal with
# "//", "/*" or a brace in it, which this would misread.
#
#   cmake -DSOURCE_DIR=... -DLIST=... -DOUTPUT=file.h -P code_digest.cmake
#   cmake -DSOURCE_DIR=... -DLIST=... -P code_digest.cmake   (prints it)
cmake_minimum_required(VERSION 3.25)

# The code of `file` without its comments, in `out`.
function(read_code file out)
  file(READ "${SOURCE_DIR}/${file}" code)
  while(TRUE)
    string(FIND "${code}" "/*" open)
    if(open EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${code}" 0 ${open} before)
    string(SUBSTRING "${code}" ${open} -1 rest)
    string(FIND "${rest}" "*/" close)
    if(close EQUAL -1)
      message(FATAL_ERROR "${file}: a comment without its end")
    endif()
    math(EXPR close "${close} + 2")
    string(SUBSTRING "${rest}" ${close} -1 rest)
    set(code "${before} ${rest}")
  endwhile()
  string(REGEX REPLACE "//[^\n]*" "" code "${code}")
  set(${out} "${code}" PARENT_SCOPE)
endfunction()

# How many times `char` stands in `text`, in `out`.
function(count_char text char out)
  string(REGEX REPLACE "[^${char}]" "" only "${text}")
  string(LENGTH "${only}" n)
  set(${out} ${n} PARENT_SCOPE)
endfunction()

file(STRINGS "${LIST}" entries REGEX "^[^#]")
set(text "")
set(names_all "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE " +" ";" words "${entry}")
  list(POP_FRONT words file)
  read_code("${file}" code)
  # Lines as a list: the characters that CMake's lists read are kept apart.
  string(REPLACE ";" "<semicolon>" code "${code}")
  string(REPLACE "[" "<open>" code "${code}")
  string(REPLACE "]" "<close>" code "${code}")
  string(REPLACE "\n" ";" lines "${code}")
  set(conditions "")
  set(item "")
  set(depth 0)
  set(namespaces 0)
  set(item_names "")
  set(item_count 0)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" stripped)
    if(item STREQUAL "")
      if(stripped STREQUAL "")
        continue()
      elseif(stripped MATCHES "^namespace [^<]*{$")
        math(EXPR namespaces "${namespaces} + 1")
        continue()
      elseif(stripped STREQUAL "}" AND namespaces GREATER 0)
        math(EXPR namespaces "${namespaces} - 1")
        continue()
      elseif(stripped MATCHES "^#")
        if(stripped MATCHES "^#(if|ifdef|ifndef|elif|else|endif)")
          string(APPEND conditions "${stripped}|")
        endif()
        continue()
      endif()
      set(item "${line}")
    else()
      string(APPEND item "\n${line}")
    endif()
    count_char("${line}" "{" opens)
    count_char("${line}" "}" closes)
    math(EXPR depth "${depth} + ${opens} - ${closes}")
    if(depth LESS_EQUAL 0 AND stripped MATCHES "(}|<semicolon>)$")
      # The item's name: the last word before its first "(", "=", "{" or
      # ";", after any template parameters.
      string(REPLACE "<semicolon>" ";" whole "${item}")
      string(REPLACE "<open>" "[" whole "${whole}")
      string(REPLACE "<close>" "]" whole "${whole}")
      string(REGEX REPLACE "^template *<[^>]*> *" "" rest "${whole}")
      string(REGEX MATCH "^[^(={;]*" head "${rest}")
      string(STRIP "${head}" head)
      string(REGEX MATCH "[A-Za-z_][A-Za-z0-9_]*$" name "${head}")
      string(REGEX REPLACE "[ \t\r\n]+" "" squeezed "${whole}")
      if(NOT name STREQUAL "")
        string(APPEND "body_${name}" "${squeezed}\n")
        list(APPEND item_names "${name}")
      endif()
      set(item "")
      set(depth 0)
    endif()
  endforeach()
  if(NOT item STREQUAL "")
    message(FATAL_ERROR "${file}: an item that does not end")
  endif()
  string(SHA256 hash "${conditions}")
  string(APPEND text "${file} #if ${hash}\n")
  foreach(name IN LISTS words)
    if(NOT DEFINED "body_${name}")
      message(FATAL_ERROR "${file} has no definition or declaration of ${name} "
                          "(named in ${LIST})")
    endif()
    string(SHA256 hash "${body_${name}}")
    string(APPEND text "${file} ${name} ${hash}\n")
  endforeach()
  foreach(name IN LISTS item_names)
    unset("body_${name}")
  endforeach()
endforeach()
string(SHA256 digest "${text}")
if(NOT DEFINED OUTPUT)
  message(NOTICE "${digest}")
  if(DEFINED SHOW)
    message(NOTICE "${text}")
  endif()
  return()
endif()
file(WRITE "${OUTPUT}.new"
  "// Made by tests/verify/code_digest.cmake from tests/verify/root_code.txt.\n"
  "#pragma once\n"
  "inline constexpr char RootCodeDigest[] = \"${digest}\";\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
