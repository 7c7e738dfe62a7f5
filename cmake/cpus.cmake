# The CPUs other than the host's that the project builds for, from
# cpus.table (which ./go and packaging/build-deb read too):
#   SCATTER_CPUS      their Debian architectures
#   scatter_cpu(ARCH PREFIX) sets, for Debian's architecture ARCH,
#   PREFIX_PROCESSOR  CMAKE_SYSTEM_PROCESSOR of a build for it
#   PREFIX_GNU_TYPE   the cross compilers' prefix, and their sysroot /usr/<it>
#   PREFIX_MULTIARCH  the folder of its libraries, /usr/lib/<it>
#   PREFIX_QEMU       the user-mode emulator that runs its programs
# The toolchain files (arm64.cmake ...) and the host build's tests of the
# other CPUs (tests/cross/) both read this.
set(SCATTER_CPUS_TABLE ${CMAKE_CURRENT_LIST_DIR}/cpus.table)
file(STRINGS ${SCATTER_CPUS_TABLE} scatter_cpus_rows REGEX "^[^#]")
set(SCATTER_CPUS)
foreach(row IN LISTS scatter_cpus_rows)
  string(REGEX REPLACE "[ \t]+" ";" row "${row}")
  list(GET row 0 arch)
  list(APPEND SCATTER_CPUS ${arch})
  set(SCATTER_CPU_ROW_${arch} ${row})
endforeach()
# The root qemu-user finds a program's loader and libraries under: this
# machine's, where dpkg installed each architecture's own (libc6:arm64 and
# the like, beside its -dev packages). Not the cross compiler's sysroot,
# /usr/<gnu type>: its C library is the cross toolchain's, older than the one
# the multiarch libraries were built against, and a program that loads them
# (SDL, for the real programs) crashes or hangs on it.
set(SCATTER_QEMU_ROOT /)
function(scatter_cpu arch prefix)
  if(NOT arch IN_LIST SCATTER_CPUS)
    message(FATAL_ERROR "no cross build for '${arch}': the CPUs are ${SCATTER_CPUS}")
  endif()
  set(fields ${SCATTER_CPU_ROW_${arch}})
  list(GET fields 1 processor)
  list(GET fields 2 gnu_type)
  list(GET fields 3 multiarch)
  list(GET fields 4 qemu)
  set(${prefix}_PROCESSOR ${processor} PARENT_SCOPE)
  set(${prefix}_GNU_TYPE ${gnu_type} PARENT_SCOPE)
  set(${prefix}_MULTIARCH ${multiarch} PARENT_SCOPE)
  set(${prefix}_QEMU ${qemu} PARENT_SCOPE)
endfunction()
