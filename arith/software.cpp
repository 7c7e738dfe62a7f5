// The software build's helpers: every one a Real6 computation.
#include "arith/software.h"

#include <bit>
#include <cmath>

#include "arith/bit_cast.h"
#include "arith/fatal.h"
#include "arith/generator.h"
#include "arith/real6.h"

namespace software {

namespace {

// The exponent byte of a - b for positive non-zero a and b, as Real6Sub
// would produce it; the iteration below looks at nothing else of the step.
unsigned DifferenceExponent(std::uint64_t a, std::uint64_t b) {
    return Real6WordExponent(Real6AddWords(a, b ^ Real6SignBit));
}

// The iteration on Real6 words from the estimate y; the exact and general
// form, which the fast form below falls back on.
std::uint64_t HeronFromEstimate(std::uint64_t v, std::uint64_t y, unsigned threshold) {
    // Positive non-zero operands of these sizes cannot overflow or divide by
    // zero, so no operation here reports a place.
    for (;;) {
        // The sum's exponent byte is at least 2, so halving it leaves it
        // non-zero and borrows nothing from the fraction.
        const std::uint64_t s = Real6AddWords(Real6DivWords(v, y), y) - 1;
        const unsigned stepExponent = DifferenceExponent(s, y);
        y = s;
        if (stepExponent < threshold) return y;
    }
}

// The fast form runs the same iteration on doubles, which hold every Real6
// value exactly: a positive Real6 with exponent byte E is the double of
// unbiased exponent E - 129 whose 52-bit mantissa has the 39 fraction bits on
// top and 13 zero bits below.
constexpr std::uint64_t Below40Bits = (std::uint64_t{1} << 13) - 1;
constexpr std::uint64_t DoubleExponentUnit = std::uint64_t{1} << 52;

std::uint64_t DoubleBitsOfWord(std::uint64_t w) {
    return (std::uint64_t{Real6WordExponent(w) + 1023 - 129} << 52) |
           (((w >> 8) & Real6FractionMask) << 13);
}

std::uint64_t WordOfDoubleBits(std::uint64_t bits) {
    const auto exponent = static_cast<unsigned>((bits >> 52) - 1023 + 129);
    return (((bits >> 13) & Real6FractionMask) << 8) | exponent;
}

// The 40-bit significand of a double that holds a Real6 value.
std::uint64_t SignificandOfBits(std::uint64_t bits) {
    return ((bits >> 13) & Real6FractionMask) | Real6HiddenBit;
}

double FromBits(std::uint64_t bits) {
    return BitCast<double>(bits);
}
std::uint64_t ToBits(double d) {
    return BitCast<std::uint64_t>(d);
}

// Truncation to 40 bits and halving of a positive double as bit operations
// on a vector register, where the value stays between the floating-point
// operations of the iteration (a detour through an integer register costs
// several cycles in each direction).
typedef std::uint64_t BitsPair __attribute__((vector_size(16)));
typedef double DoublePair __attribute__((vector_size(16)));

double Truncate40(double x) {
    const DoublePair pair = {x, x};
    return reinterpret_cast<DoublePair>(reinterpret_cast<BitsPair>(pair) & ~Below40Bits)[0];
}

double Halve(double x) {
    const DoublePair pair = {x, x};
    return reinterpret_cast<DoublePair>(reinterpret_cast<BitsPair>(pair) - DoubleExponentUnit)[0];
}

// The limits of SquareRootFastWord, computed here at compile time. With v of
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
            double excess = firstError(start) * up; // e(n) at the start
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
            // Settled: spare + 1 + 2^13 (excess + margin) / u < 2^13.
            const double units = 8192 * (excess + 0x1p-30 * u) / u;
            const double highest = stops ? 8190 - units : -1;
            table.count[(p << SquareRootCellBits) | c] =
                highest < 2 ? std::uint16_t{0} : static_cast<std::uint16_t>(static_cast<int>(highest) - 1);
        }
    }
    return table;
}

} // namespace

constinit const SquareRootLimitTable SquareRootFastLimits = ComputeSquareRootLimits();

std::uint64_t SquareRootWord(std::uint64_t w) {
    const unsigned exponent = Real6WordExponent(w);
    if (exponent == 0) return w;
    // E0 = 128 + floor((E - 128) / 2): the shift of a negative number floors.
    const unsigned e0 = static_cast<unsigned>(128 + ((static_cast<int>(exponent) - 128) >> 1));
    const unsigned threshold = e0 - 20;
    const std::uint64_t estimate = (w & ~std::uint64_t{0xFF}) | e0;

    // A step's exponent byte is below the threshold exactly when the step is
    // below 2^(threshold - 129) in magnitude.
    const double stepLimit = FromBits(std::uint64_t{threshold + 1023 - 129} << 52);
    const std::uint64_t vBits = DoubleBitsOfWord(w);
    const double vd = FromBits(vBits);
    const std::uint64_t mv = SignificandOfBits(vBits);
    double y = FromBits(DoubleBitsOfWord(estimate));
    // The first estimate has v's fraction, so the first quotient v / y is
    // exactly 2^(E - E0).
    double q = FromBits(std::uint64_t{exponent + 1023 - e0} << 52);
    for (;;) {
        // s = (q + y) / 2 truncated to 40 bits: the sum of two 40-bit values
        // at most 12 binary places apart is exact in a double, and of equal
        // signs Real6Add is the exact sum truncated.
        const std::uint64_t qExponent = ToBits(q) >> 52, yBits = ToBits(y), yExponent = yBits >> 52;
        if (qExponent > yExponent + 12 || yExponent > qExponent + 12) break;
        const double s = Halve(Truncate40(q + y));

        // The step s - y as Real6Sub makes it: the operand of smaller
        // exponent loses its bits below the other's last place first.
        const std::uint64_t sBits = ToBits(s), sExponent = sBits >> 52;
        const bool sGreater = sExponent > yExponent;
        const std::uint64_t apart = sGreater ? sExponent - yExponent : yExponent - sExponent;
        if (apart > 12) break;
        const std::uint64_t greater = sGreater ? sBits : yBits;
        const std::uint64_t dropped = (std::uint64_t{1} << (13 + apart)) - 1;
        const std::uint64_t lesser = (sGreater ? yBits : sBits) & ~dropped;
        y = s;
        if (std::fabs(FromBits(greater) - FromBits(lesser)) < stepLimit)
            return WordOfDoubleBits(sBits);

        // q = v / y truncated to 40 bits. The double quotient is correctly
        // rounded, so truncating it gives the exact truncated quotient or one
        // unit above it; the exact remainder, taken modulo 2^64 (its true
        // value is below 2^41 in magnitude), tells which.
        q = Truncate40(vd / y);
        const std::uint64_t qBits = ToBits(q);
        const int scale = static_cast<int>(vBits >> 52) - static_cast<int>(qBits >> 52) -
                          static_cast<int>(sExponent) + 1023 + 39;
        if (scale != 39 && scale != 40) break;
        const std::uint64_t my = SignificandOfBits(sBits);
        const auto remainder =
            static_cast<std::int64_t>((mv << scale) - SignificandOfBits(qBits) * my);
        if (remainder < 0) {
            if (remainder + static_cast<std::int64_t>(my) < 0) break;
            q = FromBits(qBits -
                         (Below40Bits + 1)); // one unit less, into the binade below if need be
        } else if (remainder >= static_cast<std::int64_t>(my)) {
            break;
        }
    }
    // Operands too far apart for the fast form: go on exactly from y.
    return HeronFromEstimate(w, WordOfDoubleBits(ToBits(y)), threshold);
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
