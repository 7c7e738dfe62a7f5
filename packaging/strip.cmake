# Run by CPack on its staging tree before it makes the package: strips the
# programs as Debian's dh_strip does, also dropping the compiler's .comment
# and .note sections, which nothing reads at run time.
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/games/*")
if(NOT programs)
  message(FATAL_ERROR "strip.cmake: no programs in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/games")
endif()
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_STRIP_COMMAND}" --remove-section=.comment --remove-section=.note
                          --strip-unneeded "${program}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "strip.cmake: cannot strip ${program}")
  endif()
endforeach()
