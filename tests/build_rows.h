// The viewer's computations in both builds: software_rows:: with the names
// of `software`, coprocessor_rows:: with those of `coprocessor`.
#pragma once

#include <cstdint>

#include "arith/coprocessor.h"
#include "arith/software.h"

#define BUILD_ROWS_BUILD software
#define BUILD_ROWS_NAME software_rows
#include "tests/build_rows.inc"
#undef BUILD_ROWS_BUILD
#undef BUILD_ROWS_NAME

#define BUILD_ROWS_BUILD coprocessor
#define BUILD_ROWS_NAME coprocessor_rows
#include "tests/build_rows.inc"
#undef BUILD_ROWS_BUILD
#undef BUILD_ROWS_NAME
