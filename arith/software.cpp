// The software build's helpers: every one a Real6 computation.
#include "arith/software.h"

#include <bit>

#include "arith/fatal.h"
#include "arith/generator.h"
#include "arith/real6_word.h"

namespace software {

Real Const(std::int32_t n) { return Real6FromInt32(n); }

Real IntReal(std::int32_t n) { return Real6FromInt32(n); }

Real Abs(Real6 v) { return Real6Abs(v); }

// The exponent byte of a - b for positive non-zero a and b, as Real6Sub
// would produce it; the iteration below looks at nothing else of the step.
static unsigned DifferenceExponent(std::uint64_t a, std::uint64_t b) {
    return WordExponent(AddWords(a, b ^ Real6SignBit, nullptr));
}

Real SquareRoot(Real v) {
    const std::uint64_t w = Real6Word(v);
    const unsigned exponent = WordExponent(w);
    if (exponent == 0) return v;
    if (w & Real6SignBit) RunError(207, SCATTER_CALLER());
    // E0 = 128 + floor((E - 128) / 2): the shift of a negative number floors.
    const unsigned e0 = static_cast<unsigned>(128 + ((static_cast<int>(exponent) - 128) >> 1));
    const unsigned threshold = e0 - 20;
    std::uint64_t y = (w & ~std::uint64_t{0xFF}) | e0;
    // Positive non-zero operands of these sizes cannot overflow or divide by
    // zero, so no operation here reports a place.
    for (;;) {
        // The sum's exponent byte is at least 2, so halving it leaves it
        // non-zero and borrows nothing from the fraction.
        const std::uint64_t s = AddWords(DivWords(w, y, nullptr), y, nullptr) - 1;
        const unsigned stepExponent = DifferenceExponent(s, y);
        y = s;
        if (stepExponent < threshold) return Real6FromWord(y);
    }
}

Real WholePart(Real v) {
    const std::uint64_t w = Real6Word(v);
    const unsigned exponent = WordExponent(w);
    if (exponent >= 168) return v;
    if (exponent <= 128) return Real6Zero;
    // 168 - E of the significand's bits lie below the radix point; all of
    // them are fraction bits, at bit 8 of the word upward.
    const std::uint64_t below = ((std::uint64_t{1} << (168 - exponent)) - 1) << 8;
    return Real6FromWord(w & ~below);
}

std::int32_t NearestInt32(Real v) {
    const std::uint64_t w = Real6Word(v);
    const unsigned exponent = WordExponent(w);
    if (exponent > 159) RunError(207, SCATTER_CALLER());
    if (exponent < 128) return 0;
    const unsigned fractionBits = 168 - exponent; // 9..40
    const std::uint64_t m = WordSignificand(w);
    const std::uint64_t q = (m >> fractionBits) + ((m >> (fractionBits - 1)) & 1);
    if (q >= (std::uint64_t{1} << 31)) RunError(207, SCATTER_CALLER());
    const auto magnitude = static_cast<std::int32_t>(q);
    return (w & Real6SignBit) ? -magnitude : magnitude;
}

Real NextUnitReal() {
    const std::uint64_t s = StepGenerator();
    if (s == 0) return Real6Zero;
    // S * 2^-32: S normalised to 40 bits, the exponent lowered by 32.
    const unsigned shift = static_cast<unsigned>(std::countl_zero(s)) - 24;
    return Real6FromWord(PackWord(0, 168 - 32 - shift, s << shift));
}

} // namespace software
