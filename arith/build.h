// The arithmetic of the program being built: the coprocessor build when
// SCATTER_COPROCESSOR is defined, the software build otherwise.
#pragma once

#if defined(SCATTER_COPROCESSOR)
#include "arith/coprocessor.h"
namespace build = coprocessor;
#else
#include "arith/software.h"
namespace build = software;
#endif
