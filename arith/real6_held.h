// Real6 values held as their exact doubles, and the Real6 operations of an
// orbit step on them, bit for bit the word operations. Held values stay in
// floating-point registers from one step to the next; the bit operations
// below are SSE2 vector operations where the target has them (a crossing to
// the integer registers and back costs several cycles each way) and plain
// 64-bit integer code elsewhere, with the same results. A value whose result
// a double does not settle, or which leaves the range where no underflow or
// overflow can happen, goes through the word operations.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "arith/real6.h"
#include "arith/real6_double.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A Real6 value as a double: exactly the value, +0 for zero.
struct Held {
    double value;
};

inline Held HeldOf(Real6 v) {
    return Held{Real6WordToDouble(Real6Word(v))};
}
inline std::uint64_t HeldWord(Held h) {
    return Real6WordOfDoubleBits(BitCast<std::uint64_t>(h.value));
}
inline Real6 Real6OfHeld(Held h) {
    return Real6FromWord(HeldWord(h));
}

// The bit operations, in both forms.
#if defined(__SSE2__)

inline __m128i HeldBitsOf(double d) {
    return _mm_castpd_si128(Real6DoubleVector(d));
}
inline double HeldDoubleOf(__m128i bits) {
    return _mm_cvtsd_f64(_mm_castsi128_pd(bits));
}

// v truncated to 40 significant bits (toward zero: the spare bits cleared).
inline double HeldTruncate(double v) {
    return HeldDoubleOf(_mm_and_si128(
        HeldBitsOf(v), _mm_set_epi64x(0, static_cast<std::int64_t>(~Real6DoubleSpareBits))));
}

// v rounded to 40 significant bits, halves away from zero: half a unit added
// to the magnitude (a carry moves into the exponent), the spare bits cleared.
inline double HeldRoundHalfAway(double v) {
    const __m128i half = _mm_set_epi64x(0, 0x1000);
    return HeldDoubleOf(
        _mm_and_si128(_mm_add_epi64(HeldBitsOf(v), half),
                      _mm_set_epi64x(0, static_cast<std::int64_t>(~Real6DoubleSpareBits))));
}

// a and b truncated toward zero to the last place of the 40 bits of the one
// of greater exponent: the bits of each below it cleared (none of the larger
// one's 40), all of them from 40 binades below on (a shift by 64 or more
// clears everything). The exponent fields fit 16-bit lanes.
inline void HeldTruncateToLarger(double& a, double& b) {
    const __m128i aBits = HeldBitsOf(a), bBits = HeldBitsOf(b);
    // The exponent fields where they are, in the top 16-bit lane; their
    // differences saturate at 0 for the operand of greater exponent.
    const __m128i fields = _mm_set_epi64x(0, 0x7FF0000000000000);
    const __m128i aField = _mm_and_si128(aBits, fields), bField = _mm_and_si128(bBits, fields);
    const __m128i ones = _mm_set1_epi32(-1);
    const auto keep = [&](__m128i below) {
        const __m128i apart = _mm_srli_epi64(below, 52);
        const __m128i far = _mm_cmpgt_epi16(apart, _mm_set_epi64x(0, 39));
        return _mm_sll_epi64(ones, _mm_or_si128(_mm_add_epi64(apart, _mm_set_epi64x(0, 13)), far));
    };
    a = HeldDoubleOf(_mm_and_si128(aBits, keep(_mm_subs_epu16(bField, aField))));
    b = HeldDoubleOf(_mm_and_si128(bBits, keep(_mm_subs_epu16(aField, bField))));
}

// v truncated to 40 significant bits, its sign cleared: |HeldTruncate(v)|.
inline double HeldTruncateMagnitude(double v) {
    constexpr std::uint64_t keep = ~Real6DoubleSpareBits & ~(std::uint64_t{1} << 63);
    return HeldDoubleOf(
        _mm_and_si128(HeldBitsOf(v), _mm_set_epi64x(0, static_cast<std::int64_t>(keep))));
}

// -(Sgn(x) * root) for x != 0 and a root >= 0: the root with the sign
// opposite to x's (x's sign bit inverted onto it; nothing of it is on the
// root's path).
inline double HeldRootOppositeSign(double x, double root) {
    const __m128d flip = _mm_andnot_pd(Real6DoubleVector(x), _mm_set_sd(-0.0));
    return _mm_cvtsd_f64(_mm_xor_pd(Real6DoubleVector(root), flip));
}

#else

inline double HeldTruncate(double v) {
    return BitCast<double>(BitCast<std::uint64_t>(v) & ~Real6DoubleSpareBits);
}

inline double HeldRoundHalfAway(double v) {
    return BitCast<double>((BitCast<std::uint64_t>(v) + 0x1000) &
                                 ~Real6DoubleSpareBits);
}

inline void HeldTruncateToLarger(double& a, double& b) {
    const std::uint64_t aBits = BitCast<std::uint64_t>(a);
    const std::uint64_t bBits = BitCast<std::uint64_t>(b);
    const std::uint64_t aField = (aBits >> 52) & 0x7FF, bField = (bBits >> 52) & 0x7FF;
    const std::uint64_t larger = aField > bField ? aField : bField;
    const auto keep = [&](std::uint64_t field) {
        const std::uint64_t count = 13 + larger - field;
        return count >= 53 ? 0 : ~std::uint64_t{0} << count;
    };
    a = BitCast<double>(aBits & keep(aField));
    b = BitCast<double>(bBits & keep(bField));
}

inline double HeldTruncateMagnitude(double v) {
    return BitCast<double>(BitCast<std::uint64_t>(v) & ~Real6DoubleSpareBits &
                           ~(std::uint64_t{1} << 63));
}

inline double HeldRootOppositeSign(double x, double root) {
    return std::signbit(x) ? root : -root;
}

#endif

// The 13 spare bits of a double (for deciding, in an integer register).
inline unsigned HeldSpare(double v) {
    return static_cast<unsigned>(BitCast<std::uint64_t>(v) & Real6DoubleSpareBits);
}

// Whether a double result has a magnitude whose exponent byte lies in
// 2..254, where neither truncation nor a carry leaves the range (zero, too,
// is left to the word operations).
inline bool HeldInSafeRange(double v) {
    const std::uint64_t magnitude = BitCast<std::uint64_t>(v) & ~(std::uint64_t{1} << 63);
    constexpr std::uint64_t lowest = (Real6DoubleBias + 2) << 52;
    constexpr std::uint64_t beyond = (Real6DoubleBias + 255) << 52;
    return magnitude - lowest < beyond - lowest;
}

// The operations below are always inline, their rare word forms included:
// a word operation's fatal error names the place of the operation in its
// caller, as the word operations do.

// a * b as Real6Mul: the exact product truncated to 40 bits. The double
// product is the exact one rounded once, so its truncation is the exact
// product's unless it rounded up onto a 40-bit value (its spare bits zero,
// an exact product included), which the word operation settles.
// HeldProductUntruncated gives the double product where it settles the
// Real6 one, its spare bits not yet cleared, and the word operation's result
// elsewhere: HeldMul is its truncation.
[[gnu::always_inline]] inline double HeldProductUntruncated(Held a, Held b) {
    const double product = a.value * b.value;
    if (HeldSpare(product) != 0 && HeldInSafeRange(product)) [[likely]]
        return product;
    return Real6WordToDouble(Real6MulWords(HeldWord(a), HeldWord(b)));
}
[[gnu::always_inline]] inline Held HeldMul(Held a, Held b) {
    return Held{HeldTruncate(HeldProductUntruncated(a, b))};
}

// a + b as Real6Add: the operand of smaller exponent truncated to the last
// place of the other (with equal exponents that truncates nothing, so which
// one counts as greater does not matter), then the sum, exact in a double
// (both on that grid, below 2^41 units of it), truncated to 40 bits.
// Both operands lose at least their spare bits there and in the word form,
// and truncation keeps the exponent; so an operand may also be a double
// product as HeldProductUntruncated gives it, standing for its truncation.
// With Magnitude, the sum's magnitude, |a + b|: the sign is cleared with the
// spare bits, in the same operation.
template <bool Magnitude = false>
[[gnu::always_inline]] inline Held HeldAdd(Held a, Held b) {
    double ta = a.value, tb = b.value;
    HeldTruncateToLarger(ta, tb);
    const double sum = ta + tb;
    if (HeldInSafeRange(sum)) [[likely]]
        return Held{Magnitude ? HeldTruncateMagnitude(sum) : HeldTruncate(sum)};
    const double word = Real6WordToDouble(Real6AddWords(HeldWord(a), HeldWord(b)));
    return Held{Magnitude ? std::fabs(word) : word};
}

// a - b as Real6Sub.
[[gnu::always_inline]] inline Held HeldSub(Held a, Held b) {
    return HeldAdd(a, Held{-b.value});
}

// |a - b|, the magnitude of Real6Sub's result.
[[gnu::always_inline]] inline Held HeldSubMagnitude(Held a, Held b) {
    return HeldAdd<true>(a, Held{-b.value});
}
