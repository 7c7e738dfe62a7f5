# Builds for wasm32 with the emscripten found on PATH (Debian's package, or
# an emsdk): its own CMake platform file does the work. Used by the wasm
# presets, or by hand: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/wasm.cmake.
find_program(SCATTER_EMCC emcc REQUIRED)
get_filename_component(SCATTER_EMCC_REAL "${SCATTER_EMCC}" REALPATH)
get_filename_component(SCATTER_EMSCRIPTEN_ROOT "${SCATTER_EMCC_REAL}" DIRECTORY)
if(NOT EXISTS "${SCATTER_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
  # Debian's emcc is a wrapper script beside the real tree.
  set(SCATTER_EMSCRIPTEN_ROOT /usr/share/emscripten)
endif()
include("${SCATTER_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")

# emcc runs its JavaScript optimiser under node, which needs the acorn parser;
# Debian ships it in /usr/share/nodejs, where a node not from Debian does not
# look. Every compile and link runs with that folder on NODE_PATH.
if(EXISTS /usr/share/nodejs/acorn)
  set(SCATTER_NODE_PATH "/usr/share/nodejs")
  if(DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" STREQUAL "")
    string(APPEND SCATTER_NODE_PATH ":$ENV{NODE_PATH}")
  endif()
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env "NODE_PATH=${SCATTER_NODE_PATH}")
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env "NODE_PATH=${SCATTER_NODE_PATH}")
endif()
