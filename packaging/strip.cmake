# Run by CPack on its staging tree before it makes the package: strips the
# programs, the screen savers and the atlas's workers as Debian's dh_strip
# does, also dropping the compiler's .comment and .note sections, which
# nothing reads at run time.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr")
foreach(folder games libexec/xscreensaver libexec/scatter)
  file(GLOB found "${root}/${folder}/*")
  if(NOT found)
    message(FATAL_ERROR "strip.cmake: no programs in ${root}/${folder}")
  endif()
  list(APPEND programs ${found})
endforeach()
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_STRIP_COMMAND}" --remove-section=.comment --remove-section=.note
                          --strip-unneeded "${program}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "strip.cmake: cannot strip ${program}")
  endif()
endforeach()
