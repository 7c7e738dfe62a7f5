# An install from a build that made only part of what it installs (the
# driver files, as after a build of a few targets) must stop before it
# copies anything, naming what is missing. Run as a script:
#   cmake -DSOURCE=<sources> -DWORK=<scratch folder> -P install_partial.cmake
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${WORK}/build"
                        -DBUILD_TESTING=OFF
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring failed: ${errors}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${WORK}/build" --target drivers
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "building the driver files failed: ${errors}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${WORK}/build" --prefix "${WORK}/prefix"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(result EQUAL 0)
  message(FATAL_ERROR "the install of a partial build succeeded: ${output}")
endif()
if(EXISTS "${WORK}/prefix")
  file(GLOB_RECURSE copied "${WORK}/prefix/*")
  message(FATAL_ERROR "the failed install copied: ${copied}")
endif()
string(REGEX REPLACE "[ \n]+" " " errors "${errors}")
foreach(missing installed/scatter installed/scatter87-render scatter-saver docs/man/scatter.6.gz
                "--target installable")
  string(FIND "${errors}" "${missing}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the message does not name ${missing}: ${errors}")
  endif()
endforeach()
string(FIND "${errors}" "CGA.BGI" at)
if(NOT at LESS 0)
  message(FATAL_ERROR "the message names a file that was built: ${errors}")
endif()
file(REMOVE_RECURSE "${WORK}")
