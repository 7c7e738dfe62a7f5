# Writes OUTPUT, a header that gives the SHA-256 of the files FILES (paths
# below SOURCE_DIR, separated by commas): each file's path and SHA-256 on a
# line, the whole text hashed. The root enumeration's checkpoint records it,
# so that a record made by other code is not taken for this code's.
string(REPLACE "," ";" files "${FILES}")
set(text "")
foreach(file IN LISTS files)
  file(SHA256 "${SOURCE_DIR}/${file}" hash)
  string(APPEND text "${file} ${hash}\n")
endforeach()
string(SHA256 digest "${text}")
string(REPLACE ";" " " names "${files}")
file(WRITE "${OUTPUT}.new"
  "// Made by tests/verify/code_digest.cmake from the files it names.\n"
  "#pragma once\n"
  "inline constexpr char kRootCodeDigest[] = \"${digest}\";\n"
  "inline constexpr char kRootCodeFiles[] = \"${names}\";\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
