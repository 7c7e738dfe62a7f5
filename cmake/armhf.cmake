# 32-bit ARM with hardware floating point, Debian's armhf (see
# debian-cross.cmake).
set(SCATTER_DEBIAN_ARCH armhf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
