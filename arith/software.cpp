// The software build's helpers: every one a Real6 computation.
#include "arith/software.h"

#include "arith/fatal.h"
#include "arith/generator.h"
#include "arith/real6.h"

namespace software {

namespace {

// The limits of the fast root, computed here at compile time. With v of
// exponent byte E = 128 + 2k + p (p = 0 or 1) and fraction f, and m = 1/2 +
// f / 2^40, everything scales by 2^k: in those units v = 2^p m, the root is
// r = sqrt(2^p m), the first estimate is y0 = m, the last place of the
// result is u = 2^(p - 40), and the iteration stops after a step below
// T = 2^-21. Exact Newton steps from y0 have errors e1 = (sqrt(2^p) -
// sqrt(m))^2 / 2 and e(n+1) = e(n)^2 / (2 (r + e(n))), all decreasing in m.
// The truncating steps never rise above them (both truncations lower the
// value, and a Newton step grows with its start above r; from within 3u
// below r it lands at most about u^2/r above r), never fall below the 40-bit
// floor of r, and lose less than 3u each against them. Over a cell of m,
// the largest excess is then e(n) at the cell's start for the first step n
// at which the iteration can stop somewhere in the cell: a step from y(n-1)
// is at least the error of y(n-1), bounded below at the cell's end, minus
// the excess of y(n).
constexpr double ConstantSqrt(double a) {
    double x = a > 1 ? a : 1; // from above, Newton's steps decrease to the root
    for (int i = 0; i < 64; ++i) {
        const double next = 0.5 * (x + a / x);
        if (!(next < x)) break;
        x = next;
    }
    return x;
}

constexpr SquareRootLimitTable ComputeSquareRootLimits() {
    SquareRootLimitTable table{};
    constexpr double up = 1 + 0x1p-20, down = 1 - 0x1p-20; // room for rounding here
    constexpr double stopBelow = 0x1p-21;
    constexpr double cellWidth = 0x1p-1 / (1u << SquareRootCellBits);
    for (unsigned p = 0; p < 2; ++p) {
        const double u = p == 0 ? 0x1p-40 : 0x1p-39;
        const double scale = p == 0 ? 1 : 2;
        const double rootScale = ConstantSqrt(scale);
        const auto firstError = [&](double m) {
            const double d = (scale - m) / (rootScale + ConstantSqrt(m));
            return d * d / 2;
        };
        for (unsigned c = 0; c < (1u << SquareRootCellBits); ++c) {
            const double start = 0.5 + c * cellWidth, end = start + cellWidth;
            const double rootStart = ConstantSqrt(scale * start);
            const double rootEnd = ConstantSqrt(scale * end);
            double excess = firstError(start) * up;        // e(n) at the start
            double below = firstError(end) * down - 3 * u; // e(n) at the end, less
            // The first step, from y0 below the root, is (2^p - m) / 2.
            bool stops = (scale - end) / 2 * down - 2 * u < stopBelow;
            for (int n = 1; !stops && n < 16; ++n) {
                const double previous = below;
                excess = excess * excess / (2 * (rootStart + excess)) * up;
                stops = previous - excess - 2 * u < stopBelow;
                below = previous > 0
                            ? previous * previous / (2 * (rootEnd + previous)) * down - 3 * u
                            : -u;
            }
            // Settled: spare + 1 + 2^13 (excess + margin) / u < 2^13, the
            // spare bits' values counted in 2^13 parts of u.
            constexpr double spareValues = Real6SpareBits + 1;
            const double units = spareValues * (excess + 0x1p-30 * u) / u;
            const double highest = stops ? spareValues - 2 - units : -1;
            table.count[(p << SquareRootCellBits) | c] =
                highest < SquareRootLowestSpare
                    ? std::uint16_t{0}
                    : static_cast<std::uint16_t>(static_cast<unsigned>(highest) -
                                                 SquareRootLowestSpare + 1);
        }
    }
    return table;
}

} // namespace

constinit const SquareRootLimitTable SquareRootFastLimits = ComputeSquareRootLimits();

Held HeldSquareRootByDefinition(Held v) {
    return HeldOf(Real6SquareRoot(Real6OfHeld(v)));
}

void SquareRootOfNegative() {
    RunError(InvalidOperationError, SCATTER_CALLER());
}

Real WholePart(Real v) {
    const std::uint64_t w = Real6Word(v);
    const unsigned exponent = Real6WordExponent(w);
    if (exponent >= 168) return Real6FromWord(w);
    if (exponent <= 128) return Real6FromWord(0);
    // 168 - E of the significand's bits lie below the radix point; all of
    // them are fraction bits, at bit 8 of the word upward.
    const std::uint64_t below = ((std::uint64_t{1} << (168 - exponent)) - 1) << 8;
    return Real6FromWord(w & ~below);
}

std::int32_t NearestInt32(Real v) {
    const std::uint64_t w = Real6Word(v);
    const unsigned exponent = Real6WordExponent(w);
    if (exponent > 159) RunError(InvalidOperationError, SCATTER_CALLER());
    if (exponent < 128) return 0;
    const unsigned fractionBits = 168 - exponent; // 9..40
    const std::uint64_t m = Real6WordSignificand(w);
    const std::uint64_t q = (m >> fractionBits) + ((m >> (fractionBits - 1)) & 1);
    if (q >= (std::uint64_t{1} << 31)) RunError(InvalidOperationError, SCATTER_CALLER());
    const auto magnitude = static_cast<std::int32_t>(q);
    return (w & Real6SignBit) ? -magnitude : magnitude;
}

Real NextUnitReal() {
    const std::uint64_t s = StepGenerator();
    // S * 2^-32: S normalised to 40 bits, the exponent lowered by 32.
    return Real6FromWord(Real6NormalisedWord(0, s, 32));
}

} // namespace software
