// Extended: the 80-bit extended real of the coprocessor build, as our own
// software type, identical on every host. A sign bit, a 15-bit exponent biased
// by 16383 and a 64-bit significand with an explicit integer bit. Every
// operation rounds to 64 bits, to nearest with ties to even; underflow is
// gradual (subnormal results), as the coprocessor gives it when masked.
#pragma once

#include <bit>
#include <cstdint>

#include "arith/real6.h"
#include "arith/wide.h"

struct Extended {
    std::uint64_t significand;  // explicit integer bit in bit 63
    std::uint16_t signExponent; // bit 15 sign, bits 14..0 biased exponent
    friend bool operator==(const Extended&, const Extended&) = default;
};

// Exception flags, as the coprocessor's status word and the test vectors
// count them.
enum ExtendedFlag : unsigned {
    ExtendedInexact = 0x01,
    ExtendedUnderflow = 0x02,
    ExtendedOverflow = 0x04,
    ExtendedDivideByZero = 0x08,
    ExtendedInvalid = 0x10,
};

// The raw operations: full IEEE 754 double-extended behaviour (zeros,
// subnormals, infinities, NaNs with the 8087's default NaN), the flags raised
// ORed into `flags`. Used by the checked operations below and by the tests.
Extended ExtendedAdd(Extended a, Extended b, unsigned& flags);
Extended ExtendedSub(Extended a, Extended b, unsigned& flags);
Extended ExtendedMul(Extended a, Extended b, unsigned& flags);
Extended ExtendedDiv(Extended a, Extended b, unsigned& flags);
Extended ExtendedSqrt(Extended a, unsigned& flags);
// Rounding to an integral value toward zero (the truncating control word).
Extended ExtendedRoundToIntTowardZero(Extended a, unsigned& flags);
// Conversion to a 32-bit integer, to nearest with ties to even; an invalid
// conversion gives 0x80000000 and raises ExtendedInvalid.
std::int32_t ExtendedToInt32(Extended a, unsigned& flags);
bool ExtendedLess(Extended a, Extended b, unsigned& flags);
bool ExtendedEqual(Extended a, Extended b, unsigned& flags);

// Exact conversions, inline: the coprocessor build makes one of each per
// orbit step.
// The value magnitude * 2^-scale with the given sign, exactly (0 gives +0):
// the magnitude normalised to the integer bit.
inline Extended ExtendedNormalised(bool negative, std::uint32_t magnitude, int scale) {
    if (magnitude == 0) return Extended{0, 0};
    const int shift = std::countl_zero(magnitude);
    return Extended{std::uint64_t{magnitude} << (32 + shift),
                    static_cast<std::uint16_t>((negative ? 0x8000u : 0u) |
                                               static_cast<unsigned>(16383 + 31 - scale - shift))};
}
inline Extended ExtendedFromInt32(std::int32_t n) {
    const std::uint32_t magnitude =
        n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
    return ExtendedNormalised(n < 0, magnitude, 0);
}
inline Extended ExtendedAbs(Extended a) {
    return Extended{a.significand, static_cast<std::uint16_t>(a.signExponent & 0x7FFF)};
}

// Checked operations under the control word 0x0372: invalid operation is
// fatal error InvalidOperationError, division by zero DivisionByZeroError,
// overflow OverflowError; underflow, denormal operand and inexact result pass
// silently.
Extended operator+(Extended a, Extended b);
inline Extended operator-(Extended a, Extended b);
inline Extended operator*(Extended a, Extended b);
Extended operator/(Extended a, Extended b);

// The checked product in general; the failing place reported is the one just
// after the call, in the caller of operator*.
[[gnu::noinline]] Extended ExtendedCheckedMul(Extended a, Extended b);

// A product by an integer -1, 0 or 1 (a sign, as the orbit step takes it) of a
// normal b is exact and raises nothing: b with its sign changed, or a zero
// signed as the signs give it. Everything else is the general product.
inline Extended operator*(Extended a, Extended b) {
    const unsigned exponentA = a.signExponent & 0x7FFFu;
    const unsigned exponentB = b.signExponent & 0x7FFFu;
    const bool unit = exponentA == 16383 && a.significand == 0x8000000000000000u;
    const bool zero = exponentA == 0 && a.significand == 0;
    const bool normalB = exponentB - 1 < 0x7FFEu && (b.significand >> 63) != 0;
    if ((unit || zero) && normalB) {
        const unsigned sign = (a.signExponent ^ b.signExponent) & 0x8000u;
        return zero ? Extended{0, static_cast<std::uint16_t>(sign)}
                    : Extended{b.significand, static_cast<std::uint16_t>(sign | exponentB)};
    }
    return ExtendedCheckedMul(a, b);
}

// The checked difference in general; the failing place reported is the one
// just after the call, in the caller of operator-.
[[gnu::noinline]] Extended ExtendedCheckedSub(Extended a, Extended b);

// a - b of normal operands whose exponents lie in 128..0x7FFC and at most 64
// apart, inline: the orbit step subtracts a root from every new x. Within
// those bounds both significands fit one 128-bit integer without losing a
// bit, so the exact sum or difference is at hand and is rounded once, to
// nearest with ties to even, as the general operation rounds it; no overflow
// or underflow can happen, and an exact zero is +0. Everything else is the
// general checked difference.
inline Extended operator-(Extended a, Extended b) {
    const unsigned exponentA = a.signExponent & 0x7FFFu;
    const unsigned exponentB = b.signExponent & 0x7FFFu;
    const bool normal = (a.significand >> 63) != 0 && (b.significand >> 63) != 0;
    const bool inRange = exponentA - 128 <= 0x7FFCu - 128 && exponentB - 128 <= 0x7FFCu - 128;
    const bool aLarger =
        exponentA > exponentB || (exponentA == exponentB && a.significand >= b.significand);
    const unsigned apart = aLarger ? exponentA - exponentB : exponentB - exponentA;
    if (!normal || !inRange || apart > 64) return ExtendedCheckedSub(a, b);
    // |L| >= |S|; the result takes L's sign, b's inverted when b is L.
    const Extended larger = aLarger ? a : b;
    const Extended smaller = aLarger ? b : a;
    const unsigned sign = aLarger ? a.signExponent & 0x8000u : ~b.signExponent & 0x8000u;
    unsigned exponent = aLarger ? exponentA : exponentB;
    const Uint128 big = Uint128{larger.significand} << 64;
    const Uint128 small = (Uint128{smaller.significand} << 64) >> apart;
    Uint128 exact = 0;
    if (((a.signExponent ^ b.signExponent) & 0x8000u) != 0) {
        // Magnitudes add. A carry out of 128 bits needs the operands at most
        // 63 places apart, so bit 0 of the sum is 0 and shifting the carry
        // back in loses nothing.
        exact = big + small;
        if (exact < big) {
            exact = (exact >> 1) | (Uint128{1} << 127);
            ++exponent;
        }
    } else {
        exact = big - small;
        if (exact == 0) return Extended{0, 0};
        const auto high = static_cast<std::uint64_t>(exact >> 64);
        const int lead = high != 0 ? std::countl_zero(high)
                                   : 64 + std::countl_zero(static_cast<std::uint64_t>(exact));
        exact <<= lead;
        exponent -= static_cast<unsigned>(lead);
    }
    std::uint64_t significand = static_cast<std::uint64_t>(exact >> 64);
    const auto rest = static_cast<std::uint64_t>(exact);
    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    if (rest > half || (rest == half && (significand & 1) != 0)) {
        if (++significand == 0) {
            significand = half;
            ++exponent;
        }
    }
    return Extended{significand, static_cast<std::uint16_t>(sign | exponent)};
}

// Anything involving an extended value is extended: a Real6 operand is made
// extended first (exactly). A Real6 with exponent byte 0 gives +0.
inline Extended ToExtended(Real6 v) {
    const std::uint64_t w = Real6Word(v);
    const unsigned e = Real6WordExponent(w);
    if (e == 0) return Extended{0, 0};
    return Extended{((w << 16) & 0x7FFFFFFFFF000000u) | 0x8000000000000000u,
                    static_cast<std::uint16_t>(((w >> 32) & 0x8000) | (e - 129 + 16383))};
}
inline Extended operator+(Extended a, Real6 b) {
    return a + ToExtended(b);
}
inline Extended operator-(Extended a, Real6 b) {
    return a - ToExtended(b);
}
inline Extended operator*(Extended a, Real6 b) {
    return a * ToExtended(b);
}
inline Extended operator/(Extended a, Real6 b) {
    return a / ToExtended(b);
}
inline Extended operator+(Real6 a, Extended b) {
    return ToExtended(a) + b;
}
inline Extended operator-(Real6 a, Extended b) {
    return ToExtended(a) - b;
}
inline Extended operator*(Real6 a, Extended b) {
    return ToExtended(a) * b;
}
inline Extended operator/(Real6 a, Extended b) {
    return ToExtended(a) / b;
}

// Ends the program with fatal error OverflowError for a value too large for a Real6;
// the place reported is the caller's, just after its call.
[[noreturn]] void ExtendedStoreOverflow();

// The Real6 nearest to x, rounded from the top 40 significand bits with ties
// away from zero; below 2^-128 gives zero; 2^127 or more: fatal error
// OverflowError.
inline Real6 ToReal6(Extended x) {
    int e = (x.signExponent & 0x7FFF) - 16383 + 129;
    if (e <= 0) return Real6{};
    // The top 40 bits plus the bit below them; a carry to 2^40 moves the
    // exponent up by one and leaves the fraction zero.
    const std::uint64_t m = (x.significand >> 24) + ((x.significand >> 23) & 1);
    const auto carry = static_cast<int>(m >> 40);
    e += carry;
    if (e >= 256) ExtendedStoreOverflow();
    return Real6FromWord((std::uint64_t{x.signExponent & 0x8000u} << 32) |
                         ((m & 0x7FFFFFFFFFu) << 8) | static_cast<unsigned>(e));
}
