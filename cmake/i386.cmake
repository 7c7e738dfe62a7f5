# 32-bit x86, Debian's i386 (see debian-cross.cmake). The project compiles
# for it with SSE2 math (see the top CMakeLists.txt): its programs need a
# CPU with SSE2 (Pentium M, Pentium 4, Athlon 64 and every later one).
set(SCATTER_DEBIAN_ARCH i386)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
