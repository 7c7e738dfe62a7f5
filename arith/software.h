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
inline Real6 ToReal6(Real6 v) {
    return v;
}
// A whole-number constant or an integer operand, exactly.
inline Real Const(std::int32_t n);
inline Real IntReal(std::int32_t n);
// |v| (Real6Abs).
inline Real Abs(Real6 v);
// The square root by Heron's iteration on Real6; negative: fatal error
// InvalidOperationError.
inline Real SquareRoot(Real v);
// Truncation toward zero to a whole number, exact.
Real WholePart(Real v);
// Nearest 32-bit integer, halves away from zero; out of range:
// InvalidOperationError.
std::int32_t NearestInt32(Real v);
// The generator's next value: S / 2^32 with S unsigned, 0 <= r < 1.
Real NextUnitReal();

// The helpers an orbit step calls are inline: a Real6 returned from a call
// comes back in a register, and compilers store it to memory byte by byte
// before reading it again as a word, a store-forwarding stall per call.

inline Real Const(std::int32_t n) {
    return Real6FromInt32(n);
}
inline Real IntReal(std::int32_t n) {
    return Real6FromInt32(n);
}
inline Real Abs(Real6 v) {
    return Real6Abs(v);
}

// The root of the word of a positive value or zero, as SquareRoot defines it.
std::uint64_t SquareRootWord(std::uint64_t w);
// Fatal error InvalidOperationError for the root of a negative value, naming the place just
// after the call, in SquareRoot's caller.
[[noreturn, gnu::cold, gnu::noinline]] void SquareRootOfNegative();

inline Real SquareRoot(Real v) {
    const std::uint64_t w = Real6Word(v);
    if (Real6WordExponent(w) != 0 && (w & Real6SignBit)) SquareRootOfNegative();
    return Real6FromWord(SquareRootWord(w));
}

} // namespace software
