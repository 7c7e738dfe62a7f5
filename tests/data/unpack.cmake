# Unpacks the extended-format test vectors and checks every file against the
# archive's own SHA256SUMS. Run as a script:
#   cmake -DARCHIVE=<file.tar.xz> -DDESTINATION=<folder> -DSTAMP=<file> -P unpack.cmake
# The archive holds one folder, testfloat/, whose files land in DESTINATION.
# STAMP is written last, so an interrupted or failed unpack is redone.
foreach(var ARCHIVE DESTINATION STAMP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "unpack.cmake: ${var} not set")
  endif()
endforeach()

set(scratch "${DESTINATION}.unpacking")
file(REMOVE_RECURSE "${scratch}" "${DESTINATION}")
file(ARCHIVE_EXTRACT INPUT "${ARCHIVE}" DESTINATION "${scratch}")

set(unpacked "${scratch}/testfloat")
if(NOT EXISTS "${unpacked}/SHA256SUMS")
  message(FATAL_ERROR "${ARCHIVE}: no testfloat/SHA256SUMS inside")
endif()
file(STRINGS "${unpacked}/SHA256SUMS" lines)
set(checked 0)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([0-9a-f]+)  ([A-Za-z0-9_.-]+)$")
    message(FATAL_ERROR "${ARCHIVE}: malformed SHA256SUMS line: ${line}")
  endif()
  set(expected "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  if(NOT EXISTS "${unpacked}/${name}")
    message(FATAL_ERROR "${ARCHIVE}: ${name} is listed in SHA256SUMS but missing")
  endif()
  file(SHA256 "${unpacked}/${name}" actual)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${ARCHIVE}: ${name} has SHA256 ${actual}, SHA256SUMS says ${expected}")
  endif()
  math(EXPR checked "${checked} + 1")
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "${ARCHIVE}: SHA256SUMS lists no files")
endif()

file(RENAME "${unpacked}" "${DESTINATION}")
file(REMOVE_RECURSE "${scratch}")
file(WRITE "${STAMP}" "${checked} files checked\n")
