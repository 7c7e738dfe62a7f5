// The Real6 operations. The arithmetic itself is in real6_word.h; each
// operation here names its caller as the place of a fatal error.
#include "arith/real6.h"

#include <bit>

#include "arith/fatal.h"
#include "arith/real6_word.h"

std::uint8_t Real6Exponent(Real6 v) { return v.bytes[0]; }

std::uint64_t Real6Significand(Real6 v) {
    const std::uint64_t w = Real6Word(v);
    return WordExponent(w) == 0 ? 0 : WordSignificand(w);
}

bool Real6Negative(Real6 v) { return (v.bytes[5] & 0x80) != 0; }

Real6 Real6Pack(bool negative, unsigned exponent, std::uint64_t significand) {
    if (exponent == 0) return Real6Zero;
    return Real6FromWord(PackWord(negative ? Real6SignBit : 0, exponent, significand));
}

Real6 Real6Add(Real6 a, Real6 b) {
    return Real6FromWord(AddWords(Real6Word(a), Real6Word(b), SCATTER_CALLER()));
}

Real6 Real6Sub(Real6 a, Real6 b) {
    return Real6FromWord(AddWords(Real6Word(a), Real6Word(b) ^ Real6SignBit, SCATTER_CALLER()));
}

Real6 Real6Mul(Real6 a, Real6 b) {
    return Real6FromWord(MulWords(Real6Word(a), Real6Word(b), SCATTER_CALLER()));
}

Real6 Real6Div(Real6 a, Real6 b) {
    return Real6FromWord(DivWords(Real6Word(a), Real6Word(b), SCATTER_CALLER()));
}

// A signed integer that orders values as Real6Compare does: the exponent and
// then the fraction give the magnitude, and every exponent-0 value is zero.
static std::int64_t OrderKey(std::uint64_t w) {
    const unsigned exponent = WordExponent(w);
    if (exponent == 0) return 0;
    const auto magnitude =
        static_cast<std::int64_t>((std::uint64_t{exponent} << 39) | ((w >> 8) & Real6FractionMask));
    return (w & Real6SignBit) ? -magnitude : magnitude;
}

int Real6Compare(Real6 a, Real6 b) {
    const std::int64_t ka = OrderKey(Real6Word(a));
    const std::int64_t kb = OrderKey(Real6Word(b));
    return (ka > kb) - (ka < kb);
}

Real6 Real6Abs(Real6 v) {
    v.bytes[5] &= 0x7F;
    return v;
}

Real6 Real6FromInt32(std::int32_t n) {
    if (n == 0) return Real6Zero;
    // The magnitude of -2^31 is taken in 64 bits, where it fits.
    const std::uint64_t magnitude =
        n < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    const unsigned shift = static_cast<unsigned>(std::countl_zero(magnitude)) - 24;
    return Real6FromWord(PackWord(n < 0 ? Real6SignBit : 0, 168 - shift, magnitude << shift));
}

std::int16_t Sgn(Real6 v) {
    if (v.bytes[0] == 0) return 0;
    return Real6Negative(v) ? -1 : 1;
}
