# A cross build for SCATTER_DEBIAN_ARCH, one of the CPUs of cpus.cmake, with
# Debian's cross compiler and the multiarch libraries of that architecture
# (libpng-dev:arm64 and the like, installed beside the host's). arm64.cmake,
# armhf.cmake and i386.cmake set the name and include this file. Programs of
# the build (the tests, and gtest_discover_tests' listing) run under qemu-user
# on the architecture's own loader and libraries (see cpus.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/cpus.cmake)
scatter_cpu(${SCATTER_DEBIAN_ARCH} SCATTER_CROSS)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${SCATTER_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${SCATTER_CROSS_GNU_TYPE}-gcc)
set(CMAKE_CXX_COMPILER ${SCATTER_CROSS_GNU_TYPE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${SCATTER_CROSS_MULTIARCH})

# Libraries and their package files are the target's, from its multiarch
# folders, never the host's; programs (go-md2man, gzip) are the host's.
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu
                      /usr/lib/x86_64-linux-gnu/cmake)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${SCATTER_CROSS_MULTIARCH}/pkgconfig:/usr/share/pkgconfig)
unset(ENV{PKG_CONFIG_PATH})

find_program(SCATTER_QEMU_PROGRAM ${SCATTER_CROSS_QEMU} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SCATTER_QEMU_PROGRAM} -L ${SCATTER_QEMU_ROOT})
