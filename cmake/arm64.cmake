# 64-bit ARM, Debian's arm64 (see debian-cross.cmake).
set(SCATTER_DEBIAN_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
