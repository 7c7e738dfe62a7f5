# The CPUs other than the host's that the project builds for, with Debian's
# cross compilers and multiarch libraries, and tests under qemu-user:
#   scatter_cpu(ARCH PREFIX) sets, for Debian's architecture ARCH,
#   PREFIX_PROCESSOR  CMAKE_SYSTEM_PROCESSOR of a build for it
#   PREFIX_GNU_TYPE   the cross compilers' prefix, and their sysroot /usr/<it>
#   PREFIX_MULTIARCH  the folder of its libraries, /usr/lib/<it>
#   PREFIX_QEMU       the user-mode emulator that runs its programs
# The toolchain files (arm64.cmake ...) and the host build's tests of the
# other CPUs (tests/cross/) both read this table.
set(SCATTER_CPUS arm64 armhf i386)
# The root qemu-user finds a program's loader and libraries under: this
# machine's, where dpkg installed each architecture's own (libc6:arm64 and
# the like, beside its -dev packages). Not the cross compiler's sysroot,
# /usr/<gnu type>: its C library is the cross toolchain's, older than the one
# the multiarch libraries were built against, and a program that loads them
# (SDL, for the real programs) crashes or hangs on it.
set(SCATTER_QEMU_ROOT /)
function(scatter_cpu arch prefix)
  if(arch STREQUAL "arm64")
    set(fields aarch64 aarch64-linux-gnu aarch64-linux-gnu qemu-aarch64)
  elseif(arch STREQUAL "armhf")
    # ARMv7 with VFPv3-D16 and Thumb-2, as Debian's compiler defaults to.
    set(fields armv7l arm-linux-gnueabihf arm-linux-gnueabihf qemu-arm)
  elseif(arch STREQUAL "i386")
    # The compiler targets i686; the libraries' folder is named i386.
    set(fields i686 i686-linux-gnu i386-linux-gnu qemu-i386)
  else()
    message(FATAL_ERROR "no cross build for '${arch}': the CPUs are ${SCATTER_CPUS}")
  endif()
  list(GET fields 0 processor)
  list(GET fields 1 gnu_type)
  list(GET fields 2 multiarch)
  list(GET fields 3 qemu)
  set(${prefix}_PROCESSOR ${processor} PARENT_SCOPE)
  set(${prefix}_GNU_TYPE ${gnu_type} PARENT_SCOPE)
  set(${prefix}_MULTIARCH ${multiarch} PARENT_SCOPE)
  set(${prefix}_QEMU ${qemu} PARENT_SCOPE)
endfunction()
