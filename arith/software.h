// The software build: every real expression is a Real6 software operation.
// The viewer is written once against the names of this namespace and of
// `coprocessor`; arith/build.h picks one of them.
#pragma once

#include <cstdint>

#include "arith/real6.h"

namespace software {

// The type of an expression that involves a constant, a random value, an
// absolute value, a square root, a truncation or an integer conversion.
using Real = Real6;

// Storing an expression into a Real6 variable: nothing to do here.
inline Real6 ToReal6(Real6 v) { return v; }
// A whole-number constant or an integer operand, exactly.
Real Const(std::int32_t n);
Real IntReal(std::int32_t n);
// |v| (Real6Abs).
Real Abs(Real6 v);
// The square root by Heron's iteration on Real6; negative: fatal error 207.
Real SquareRoot(Real v);
// Truncation toward zero to a whole number, exact.
Real WholePart(Real v);
// Nearest 32-bit integer, halves away from zero; out of range: fatal 207.
std::int32_t NearestInt32(Real v);
// The generator's next value: S / 2^32 with S unsigned, 0 <= r < 1.
Real NextUnitReal();

} // namespace software
