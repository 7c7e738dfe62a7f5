// The coprocessor build: expressions that involve a constant, a random value,
// an absolute value, a square root, a truncation or an integer conversion are
// extended; sums, differences and products of Real6 variables alone stay
// Real6 software operations. A result becomes Real6 only through ToReal6,
// where it is stored or passed.
#pragma once

#include <cstdint>

#include "arith/extended.h"
#include "arith/real6.h"

namespace coprocessor {

using Real = Extended;

using ::ToExtended;
using ::ToReal6;
// A whole-number constant or an integer operand, exactly.
inline Real Const(std::int32_t n) {
    return ExtendedFromInt32(n);
}
inline Real IntReal(std::int32_t n) {
    return ExtendedFromInt32(n);
}
// |v| in extended; a Real6 is made extended first.
inline Real Abs(Real6 v) {
    return ExtendedAbs(ToExtended(v));
}
inline Real Abs(Real v) {
    return ExtendedAbs(v);
}
// The correctly rounded extended root; negative:
// InvalidOperationError.
Real SquareRoot(Real v);
// Truncation toward zero to a whole number, exact (an extended value).
Real WholePart(Real v);
// Nearest 32-bit integer, halves to even; out of range:
// InvalidOperationError.
std::int32_t NearestInt32(Real v);
std::int32_t NearestInt32(Real6 v);
// The generator's next value: |S'| / 2^31 with S' the signed reading of S,
// 0 <= r <= 1.
Real NextUnitReal();

// The coprocessor check: `storedControlWord` is the control word read back
// from the coprocessor right after its initialisation. True when a
// coprocessor answered (the word ANDed with 0x0F3F is 0x033F).
bool CoprocessorAnswered(std::uint16_t storedControlWord);

} // namespace coprocessor
