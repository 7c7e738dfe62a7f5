// The viewer's formulas in both builds, from the one text in
// viewer/formulas.inc: software_formulas:: computes with the names of
// `software`, coprocessor_formulas:: with those of `coprocessor`, so that one
// binary can hold both (the tests of the build variants, the orbit
// benchmark). The viewer itself uses build_formulas::, the formulas of the
// build it is compiled for (arith/build.h).
#pragma once

#include <cstdint>

#include "arith/coprocessor.h"
#include "arith/software.h"

namespace software_formulas {
using namespace software;
#include "viewer/formulas.inc"
} // namespace software_formulas

namespace coprocessor_formulas {
using namespace coprocessor;
#include "viewer/formulas.inc"
} // namespace coprocessor_formulas

#if defined(SCATTER_COPROCESSOR)
namespace build_formulas = coprocessor_formulas;
#else
namespace build_formulas = software_formulas;
#endif
