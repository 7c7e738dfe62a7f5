// The coprocessor build: expressions that involve a constant, a random value,
// an absolute value, a square root, a truncation or an integer conversion are
// extended; sums, differences and products of Real6 variables alone stay
// Real6 software operations. A result becomes Real6 only through ToReal6,
// where it is stored or passed.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "arith/extended.h"
#include "arith/real6.h"
#include "arith/real6_held.h"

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

// The orbit's new x, ToReal6(y - IntReal(Sgn(x)) * SquareRoot(Abs(b*x - c))),
// on held values: b*x - c in the held forms of the Real6 operations, then
// the rest fused. `definition` is that formula on the Real6 values (the
// viewer's own), which runs wherever the fused form cannot settle a case.
//
// The 64-bit root and the rounded extended difference matter only through
// where the difference falls against the midpoints between 40-bit values,
// which ToReal6 rounds at. The double difference lies within half a unit of
// its last place of y minus the signed double root, which is within (1 +
// 2^-11) / 2 units of the root's last place of y minus the signed extended
// root (each root is within half a unit of its own last place of the true
// root), which is within half a unit of its 64-bit last place of the
// extended difference. With the difference's binade k below the root's (k
// <= 2 counted as 2), that is less than 2^(k+1) units of the double's last
// place in all; so unless its spare bits lie that close to the midpoint, the
// double difference rounds to the same Real6, a carry into the next binade
// included. Near a midpoint, on cancellation of more than 10 binades, for
// x = 0 and near the ends of the Real6 range (where ToReal6 gives zero or
// fails) the definition runs. (For x = 0 the double difference below is not
// y, but it is not used.)
//
// The window is wider than it must be. With cancellation (k >= 1) y and the
// double root lie within a factor of 2, so the double difference is exact:
// it and the extended one differ by the two roots' distance alone, at most
// about 2^(k-1) units, while its spare bits are multiples of 2^k; what must
// be handed over is the exact midpoint, and from 13 binades down, where the
// double difference keeps 40 bits or fewer, everything. The wider window
// costs nothing measurable and leaves room should the analysis be off.

// The spare-bit distance from the midpoint within which the fused new x
// hands over, for a difference `below` binades below the root: 8 units down
// to 2 binades, doubling with each binade deeper, and from 11 binades down
// Real6HalfUnit, which takes in every spare value, so that every deeper
// difference (a zero one lies about 1000 binades down) goes to the
// definition. It is at most 2^12 at any depth, so nothing it is used in
// can wrap or shift past the word.
inline constexpr unsigned NewXMidpointWindow(int below) {
    return 8u << std::clamp(below - 2, 0, 9);
}
static_assert(NewXMidpointWindow(11) == Real6HalfUnit && NewXMidpointWindow(10) < Real6HalfUnit);

template <class Definition>
[[gnu::always_inline]] inline Held HeldNewX(Held x, Held y, Held b, Held c, Definition definition) {
    const Held magnitude = HeldSubMagnitudeNear(Held{HeldProductUntruncated(b, x)}, c);
    const double root = DoubleSqrt(magnitude.value);
    const double difference = y.value + HeldRootOppositeSign(x.value, root);
    const auto field = static_cast<int>(DoubleField(BitCast<std::uint64_t>(difference)));
    const int below = static_cast<int>(DoubleField(BitCast<std::uint64_t>(root))) - field;
    const unsigned window = NewXMidpointWindow(below);
    // The range's ends are a safety margin that decides nothing: with x != 0
    // the difference is y itself (a zero root), zero or lies at exponent
    // byte 13 to 255 with no carry past it (y is a Real6, a nonzero root has
    // byte 65 to 192), and rounding gives the definition's result on each.
    constexpr int lowest = static_cast<int>(Real6DoubleBias) + 2, highest = lowest + 252;
    const bool settled = x.value != 0 && field >= lowest && field <= highest &&
                         HeldSpare(difference) + window - Real6HalfUnit > 2 * window;
    if (settled) [[likely]]
        return Held{HeldRoundHalfAway(difference)};
    return definition(x, y, b, c);
}

// NearestInt32 of a held value: halves to even, as the conversion of a
// double rounds by default; beyond 2^30 in magnitude, the word form.
inline std::int32_t HeldNearestInt32(Held v) {
    if (std::fabs(v.value) < 0x1p30) {
        return DoubleNearestInt32(v.value);
    }
    return NearestInt32(Real6OfHeld(v));
}

} // namespace coprocessor
