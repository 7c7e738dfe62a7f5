// The fast forms of the Real6 operations work on doubles and rely on each
// double operation rounding its exact result once, to the nearest double.
// A target that evaluates doubles in a wider format (FLT_EVAL_METHOD 2: the
// x87 unit of 32-bit x86 without SSE2 math) rounds twice, and its pictures
// would part from every other CPU's. Such a build is refused; on 32-bit x86
// the build compiles with -msse2 -mfpmath=sse (see the top CMakeLists.txt).
#pragma once

#include <cfloat>

static_assert(FLT_EVAL_METHOD == 0,
              "double arithmetic must round once to double (FLT_EVAL_METHOD 0): on 32-bit x86 "
              "compile with -msse2 -mfpmath=sse");
