// The coprocessor build's helpers on the extended type. The control word in
// force is 0x0372: every operation rounds to nearest with ties to even, and
// invalid operation, division by zero and overflow are fatal.
#include "arith/coprocessor.h"

#include "arith/fatal.h"
#include "arith/generator.h"

namespace coprocessor {

namespace {

// NearestInt32 with the failing place given by the caller.
std::int32_t NearestInt32At(Real v, const void* location) {
    unsigned flags = 0;
    const std::int32_t n = ExtendedToInt32(v, flags);
    if ((flags & ExtendedInvalid) != 0) RunError(InvalidOperationError, location);
    return n;
}

} // namespace

Real SquareRoot(Real v) {
    unsigned flags = 0;
    const Real root = ExtendedSqrt(v, flags);
    if ((flags & ExtendedInvalid) != 0) RunError(InvalidOperationError, SCATTER_CALLER());
    return root;
}

Real WholePart(Real v) {
    // Rounding toward zero with every exception masked: nothing is reported.
    unsigned flags = 0;
    return ExtendedRoundToIntTowardZero(v, flags);
}

std::int32_t NearestInt32(Real v) {
    return NearestInt32At(v, SCATTER_CALLER());
}

std::int32_t NearestInt32(Real6 v) {
    // Every plotted point is converted from a Real6, so this is taken from
    // the word: the value is M * 2^(E - 168), exactly as ToExtended makes it.
    const std::uint64_t w = Real6Word(v);
    const unsigned exponent = Real6WordExponent(w);
    if (exponent < 128) return 0; // below 1/2 in magnitude, or zero
    if (exponent < 160) {
        const unsigned fractionBits = 168 - exponent; // 9..40
        const std::uint64_t m = Real6WordSignificand(w);
        std::uint64_t whole = m >> fractionBits;
        const std::uint64_t fraction = m & ((std::uint64_t{1} << fractionBits) - 1);
        const std::uint64_t half = std::uint64_t{1} << (fractionBits - 1);
        if (fraction > half || (fraction == half && (whole & 1) != 0)) ++whole;
        const bool negative = (w & Real6SignBit) != 0;
        // Rounding can reach 2^31, which only a negative value may.
        if (whole < (std::uint64_t{1} << 31) || negative) {
            const auto magnitude = static_cast<std::uint32_t>(whole);
            return static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
        }
    }
    return NearestInt32At(ToExtended(v), SCATTER_CALLER());
}

Real NextUnitReal() {
    // |S'| of the signed reading fits 32 bits unsigned: 2^31 for S = 2^31.
    const std::uint32_t s = StepGenerator();
    const std::uint32_t magnitude = (s >> 31) != 0 ? 0u - s : s;
    return ExtendedNormalised(false, magnitude, 31);
}

bool CoprocessorAnswered(std::uint16_t storedControlWord) {
    return (storedControlWord & 0x0F3F) == 0x033F;
}

} // namespace coprocessor
