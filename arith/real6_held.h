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
    return Real6WordOfDoubleBits(std::bit_cast<std::uint64_t>(h.value));
}
inline Real6 Real6OfHeld(Held h) {
    return Real6FromWord(HeldWord(h));
}

// The bit operations, in both forms.
#if defined(__SSE2__)

inline __m128i HeldBitsOf(double d) {
    return _mm_castpd_si128(_mm_set_sd(d));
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

// l truncated toward zero to the last place of g's 40 bits, for |l| <= |g|:
// the bits of l below it cleared, all of them when l lies 40 or more binades
// below (a shift by 64 or more clears everything).
inline double HeldTruncateTo(double l, double g) {
    const __m128i fields = _mm_set_epi64x(0, 0x7FF);
    const __m128i gField = _mm_and_si128(_mm_srli_epi64(HeldBitsOf(g), 52), fields);
    const __m128i lField = _mm_and_si128(_mm_srli_epi64(HeldBitsOf(l), 52), fields);
    const __m128i apart = _mm_sub_epi64(gField, lField);
    // 13 + apart, plus 64 for 40 to 50 apart (from 51 on the sum alone
    // reaches 64).
    const __m128i far = _mm_and_si128(_mm_add_epi64(apart, _mm_set_epi64x(0, 24)),
                                      _mm_set_epi64x(0, 64));
    const __m128i count = _mm_add_epi64(_mm_add_epi64(apart, _mm_set_epi64x(0, 13)), far);
    const __m128i keep = _mm_sll_epi64(_mm_set1_epi32(-1), count);
    return HeldDoubleOf(_mm_and_si128(HeldBitsOf(l), keep));
}

// Sgn(x) * root for a root >= 0: the root with x's sign, zero for x = 0.
inline double HeldSignedRoot(double x, double root) {
    const __m128d xv = _mm_set_sd(x);
    const __m128d sign = _mm_and_pd(xv, _mm_set_sd(-0.0));
    const __m128d nonZero = _mm_cmpneq_sd(xv, _mm_setzero_pd());
    return _mm_cvtsd_f64(_mm_and_pd(_mm_xor_pd(_mm_set_sd(root), sign), nonZero));
}

// The larger and the smaller of two values by magnitude (either first when
// the magnitudes are equal).
inline void HeldOrder(double a, double b, double& larger, double& smaller) {
    const __m128d av = _mm_set_sd(a), bv = _mm_set_sd(b);
    const __m128d magnitude = _mm_castsi128_pd(_mm_set_epi64x(0, 0x7FFFFFFFFFFFFFFF));
    const __m128d aLarger = _mm_cmpge_sd(_mm_and_pd(av, magnitude), _mm_and_pd(bv, magnitude));
    larger = _mm_cvtsd_f64(_mm_or_pd(_mm_and_pd(aLarger, av), _mm_andnot_pd(aLarger, bv)));
    smaller = _mm_cvtsd_f64(_mm_or_pd(_mm_and_pd(aLarger, bv), _mm_andnot_pd(aLarger, av)));
}

#else

inline double HeldTruncate(double v) {
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(v) & ~Real6DoubleSpareBits);
}

inline double HeldRoundHalfAway(double v) {
    return std::bit_cast<double>((std::bit_cast<std::uint64_t>(v) + 0x1000) &
                                 ~Real6DoubleSpareBits);
}

inline double HeldTruncateTo(double l, double g) {
    const std::uint64_t lBits = std::bit_cast<std::uint64_t>(l);
    const std::uint64_t apart =
        ((std::bit_cast<std::uint64_t>(g) >> 52) & 0x7FF) - ((lBits >> 52) & 0x7FF);
    const std::uint64_t count = 13 + apart;
    return std::bit_cast<double>(count >= 53 ? 0 : lBits & (~std::uint64_t{0} << count));
}

inline double HeldSignedRoot(double x, double root) {
    if (x == 0) return 0;
    return std::signbit(x) ? -root : root;
}

inline void HeldOrder(double a, double b, double& larger, double& smaller) {
    const bool aLarger = std::fabs(a) >= std::fabs(b);
    larger = aLarger ? a : b;
    smaller = aLarger ? b : a;
}

#endif

// The 13 spare bits of a double (for deciding, in an integer register).
inline unsigned HeldSpare(double v) {
    return static_cast<unsigned>(std::bit_cast<std::uint64_t>(v) & Real6DoubleSpareBits);
}

// Whether a double result is zero or of a magnitude whose exponent byte
// lies in 2..254, where neither truncation nor a carry leaves the range.
inline bool HeldInSafeRange(double v) {
    const double magnitude = std::fabs(v);
    return (magnitude >= 0x1p-127 && magnitude < 0x1p126) || v == 0;
}

// a * b as Real6Mul: the exact product truncated to 40 bits. The double
// product is the exact one rounded once, so its truncation is the exact
// product's unless it rounded up onto a 40-bit value (its spare bits zero,
// an exact product included), which the word operation settles.
inline Held HeldMul(Held a, Held b) {
    const double product = a.value * b.value;
    if (HeldSpare(product) != 0 && HeldInSafeRange(product)) return Held{HeldTruncate(product)};
    return Held{Real6WordToDouble(Real6MulWords(HeldWord(a), HeldWord(b)))};
}

// a + b as Real6Add: the operand of smaller magnitude truncated to the last
// place of the larger one (with equal exponents that truncates nothing, so
// which one counts as larger does not matter), then the sum, exact in a
// double (both on that grid, below 2^41 units of it), truncated to 40 bits.
inline Held HeldAdd(Held a, Held b) {
    double larger = 0, smaller = 0;
    HeldOrder(a.value, b.value, larger, smaller);
    const double sum = larger + HeldTruncateTo(smaller, larger);
    if (HeldInSafeRange(sum)) return Held{HeldTruncate(sum)};
    return Held{Real6WordToDouble(Real6AddWords(HeldWord(a), HeldWord(b)))};
}

// a - b as Real6Sub.
inline Held HeldSub(Held a, Held b) {
    return HeldAdd(a, Held{-b.value});
}
