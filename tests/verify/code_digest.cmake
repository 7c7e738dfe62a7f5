# Writes OUTPUT, a header that gives the SHA-256 of the code in the files
# FILES (paths below SOURCE_DIR, separated by commas): each file's path and
# the SHA-256 of its text with the comments and every space and line break
# taken out on a line, the whole text hashed. So a comment or a change of
# layout leaves the digest as it is, and any change to the code changes it.
# The root enumeration's checkpoint records it, so that a record made by
# other code is not taken for this code's.
#
#   cmake -DSOURCE_DIR=... -DFILES=a,b -DOUTPUT=file.h -P code_digest.cmake
#   cmake -DSOURCE_DIR=... -DFILES=a,b -P code_digest.cmake   (prints it)
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" files "${FILES}")
set(text "")
foreach(file IN LISTS files)
  file(READ "${SOURCE_DIR}/${file}" code)
  # Block comments, then line comments. The files hold no string or
  # character literal with "//" or "/*" in it, which this would cut.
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
  string(REGEX REPLACE "[ \t\r\n]+" "" code "${code}")
  string(SHA256 hash "${code}")
  string(APPEND text "${file} ${hash}\n")
endforeach()
string(SHA256 digest "${text}")
if(NOT DEFINED OUTPUT)
  message(NOTICE "${digest}")
  return()
endif()
string(REPLACE ";" " " names "${files}")
file(WRITE "${OUTPUT}.new"
  "// Made by tests/verify/code_digest.cmake from the files it names.\n"
  "#pragma once\n"
  "inline constexpr char RootCodeDigest[] = \"${digest}\";\n"
  "inline constexpr char RootCodeFiles[] = \"${names}\";\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
