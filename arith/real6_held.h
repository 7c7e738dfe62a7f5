// Real6 values held as their exact doubles, and the Real6 operations of an
// orbit step on them, bit for bit the word operations (arith/real6_word.h),
// which are their definition and on which they fall back.
//
// Every Real6 is exactly a double: a value with exponent byte E and fraction
// F is the double of exponent field E + Real6DoubleBias (unbiased E - 129)
// whose 52-bit mantissa has F on top and Real6SpareCount zero bits below.
// The fast forms work on these doubles and decide from the spare bits of a
// double result whether it settles the Real6 one; where it does not, or
// where a result leaves the range in which nothing underflows or overflows,
// they call the word operation.
//
// Held values stay in floating-point registers from one step to the next, so
// the bit operations on them are vector operations where the target has
// SSE2 (a crossing to the integer registers and back costs several cycles
// each way), behind the small set of Bits functions below; elsewhere the
// same functions are plain 64-bit integer code, with the same results.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "arith/bit_cast.h"
#include "arith/real6.h"
#include "arith/real6_word.h"

// ------------------------------------------------------------ the double

// The fields of a double's bits.
inline constexpr unsigned DoubleMantissaBits = 52;
inline constexpr std::uint64_t DoubleSignBit = std::uint64_t{1} << 63;
inline constexpr std::uint64_t DoubleFieldMask = 0x7FF; // the exponent field, shifted down
inline constexpr std::uint64_t DoubleExponentBits = DoubleFieldMask << DoubleMantissaBits;

// The exponent field of a double's bits.
inline constexpr unsigned DoubleField(std::uint64_t bits) {
    return static_cast<unsigned>((bits >> DoubleMantissaBits) & DoubleFieldMask);
}

// How a Real6 sits in a double: the exponent field is the exponent byte plus
// Real6DoubleBias; below the 39 fraction bits lie Real6SpareCount spare bits,
// zero in every Real6, and half a unit of the Real6's last place is the top
// spare bit.
inline constexpr std::uint64_t Real6DoubleBias = 1023 - 129;
inline constexpr unsigned Real6SpareCount = DoubleMantissaBits - 39;
inline constexpr std::uint64_t Real6SpareBits = (std::uint64_t{1} << Real6SpareCount) - 1;
inline constexpr std::uint64_t Real6HalfUnit = std::uint64_t{1} << (Real6SpareCount - 1);

// The double of a Real6 word, exactly (exponent byte 0 gives +0).
inline double Real6WordToDouble(std::uint64_t w) {
    const std::uint64_t exponent = Real6WordExponent(w);
    const std::uint64_t bits = ((w & Real6SignBit) << 16) |
                               ((exponent + Real6DoubleBias) << DoubleMantissaBits) |
                               (((w >> 8) & Real6FractionMask) << Real6SpareCount);
    return BitCast<double>(exponent == 0 ? 0 : bits);
}

// The Real6 word of the bits of a double whose magnitude is zero or lies in
// [2^-128, 2^127): its top 40 significant bits (the spare bits dropped).
inline std::uint64_t Real6WordOfDoubleBits(std::uint64_t bits) {
    const std::uint64_t field = DoubleField(bits);
    if (field == 0) return 0;
    return ((bits >> 16) & Real6SignBit) | (((bits >> Real6SpareCount) & Real6FractionMask) << 8) |
           (field - Real6DoubleBias);
}

// ------------------------------------------------------ the bit operations

#if defined(__SSE2__)

// A double's bits in the low lane of a vector register.
using Bits = __m128i;

// The bits of a double, the upper lane left as the register holds it. Only
// the low lane is ever read, so the upper one never matters, and a double
// already in a vector register then needs no move that clears it
// (_mm_set_sd's zeroing copy), which would lengthen each step's chain by a
// cycle per operation. clang 14's code generator fails on this tie of a
// double to a vector register ("Cannot select ... fp_extend"); it takes the
// plain form.
inline __m128d DoubleVector(double x) {
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__clang__)
    __m128d v;
    asm("" : "=x"(v) : "0"(x));
    return v;
#else
    return _mm_set_sd(x);
#endif
}
inline Bits BitsOf(double x) {
    return _mm_castpd_si128(DoubleVector(x));
}
inline double DoubleOf(Bits b) {
    return _mm_cvtsd_f64(_mm_castsi128_pd(b));
}
inline Bits BitsConstant(std::uint64_t c) {
    return _mm_set_epi64x(0, static_cast<std::int64_t>(c));
}
inline Bits BitsAnd(Bits a, Bits b) {
    return _mm_and_si128(a, b);
}
inline Bits BitsOr(Bits a, Bits b) {
    return _mm_or_si128(a, b);
}
inline Bits BitsXor(Bits a, Bits b) {
    return _mm_xor_si128(a, b);
}
// ~a & b.
inline Bits BitsAndNot(Bits a, Bits b) {
    return _mm_andnot_si128(a, b);
}
inline Bits BitsAdd(Bits a, Bits b) {
    return _mm_add_epi64(a, b);
}
inline Bits BitsShiftRight(Bits a, int count) {
    return _mm_srli_epi64(a, count);
}
// a shifted left by `count`: nothing left from 64 on.
inline Bits BitsShiftLeft(Bits a, Bits count) {
    return _mm_sll_epi64(a, count);
}
// All ones shifted left by `count`: none from 64 on.
inline Bits BitsOnesShiftedLeft(Bits count) {
    return BitsShiftLeft(_mm_set1_epi32(-1), count);
}
// a - b, or 0 where b >= a, for operands whose bits all lie in their top 16
// (the vector form works per 16-bit lane).
inline Bits BitsSubtractSaturated(Bits a, Bits b) {
    return _mm_subs_epu16(a, b);
}
// Ones in the low 16 bits where a > limit, for an a below 2^15; else zero.
inline Bits BitsLowOnesWhereGreater(Bits a, std::uint16_t limit) {
    return _mm_cmpgt_epi16(a, BitsConstant(limit));
}
// The correctly rounded square root of a non-negative double (without the
// library call's check for a negative argument).
inline double DoubleSqrt(double x) {
    const __m128d v = DoubleVector(x);
    return _mm_cvtsd_f64(_mm_sqrt_sd(v, v));
}
// A double below 2^31 in magnitude converted to the nearest integer, halves
// to even (the default rounding).
inline std::int32_t DoubleNearestInt32(double x) {
    return _mm_cvtsd_si32(DoubleVector(x));
}

#else

using Bits = std::uint64_t;

inline Bits BitsOf(double x) {
    return BitCast<std::uint64_t>(x);
}
inline double DoubleOf(Bits b) {
    return BitCast<double>(b);
}
inline Bits BitsConstant(std::uint64_t c) {
    return c;
}
inline Bits BitsAnd(Bits a, Bits b) {
    return a & b;
}
inline Bits BitsOr(Bits a, Bits b) {
    return a | b;
}
inline Bits BitsXor(Bits a, Bits b) {
    return a ^ b;
}
inline Bits BitsAndNot(Bits a, Bits b) {
    return ~a & b;
}
inline Bits BitsAdd(Bits a, Bits b) {
    return a + b;
}
inline Bits BitsShiftRight(Bits a, int count) {
    return a >> count;
}
inline Bits BitsShiftLeft(Bits a, Bits count) {
    return count >= 64 ? 0 : a << count;
}
inline Bits BitsOnesShiftedLeft(Bits count) {
    return BitsShiftLeft(~std::uint64_t{0}, count);
}
inline Bits BitsSubtractSaturated(Bits a, Bits b) {
    return a > b ? a - b : 0;
}
inline Bits BitsLowOnesWhereGreater(Bits a, std::uint16_t limit) {
    return a > limit ? 0xFFFF : 0;
}
inline double DoubleSqrt(double x) {
    return std::sqrt(x);
}
inline std::int32_t DoubleNearestInt32(double x) {
    return static_cast<std::int32_t>(std::lrint(x));
}

#endif

// ------------------------------------------------------------- held values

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

// v truncated to 40 significant bits (toward zero: the spare bits cleared).
inline double HeldTruncate(double v) {
    return DoubleOf(BitsAnd(BitsOf(v), BitsConstant(~Real6SpareBits)));
}

// v rounded to 40 significant bits, halves away from zero: half a unit added
// to the magnitude (a carry moves into the exponent), the spare bits cleared.
// Halves away from zero is ToReal6's rule; the fused new x, its one caller,
// hands every exact midpoint to its definition, so no tie ever reaches it.
inline double HeldRoundHalfAway(double v) {
    return DoubleOf(
        BitsAnd(BitsAdd(BitsOf(v), BitsConstant(Real6HalfUnit)), BitsConstant(~Real6SpareBits)));
}

// v truncated to 40 significant bits, its sign cleared: |HeldTruncate(v)|.
inline double HeldTruncateMagnitude(double v) {
    return DoubleOf(BitsAnd(BitsOf(v), BitsConstant(~Real6SpareBits & ~DoubleSignBit)));
}

// The binades apart from which an operand of a sum is dropped whole: from 40
// on, none of its 40 bits reaches the other's last place.
inline constexpr std::uint16_t HeldFarApart = 39;

// A double's exponent field where it lies, in the top 16 bits.
inline Bits HeldFieldBits(double v) {
    return BitsAnd(BitsOf(v), BitsConstant(DoubleExponentBits));
}

// a and b truncated toward zero to the last place of the 40 bits of the one
// of greater exponent: the bits of each below it cleared (none of the larger
// one's 40), all of them once more than HeldFarApart binades below (a shift
// by 64 or more clears everything). The operands' fields are given as
// HeldFieldBits finds them, or as they are known otherwise; their
// differences saturate at 0 for the operand of greater exponent.
inline void HeldTruncateToLargerWithFields(double& a, Bits aField, double& b, Bits bField) {
    const Bits aBits = BitsOf(a), bBits = BitsOf(b);
    const auto keep = [](Bits below) {
        const Bits apart = BitsShiftRight(below, DoubleMantissaBits);
        const Bits far = BitsLowOnesWhereGreater(apart, HeldFarApart);
        return BitsOnesShiftedLeft(BitsOr(BitsAdd(apart, BitsConstant(Real6SpareCount)), far));
    };
    a = DoubleOf(BitsAnd(aBits, keep(BitsSubtractSaturated(bField, aField))));
    b = DoubleOf(BitsAnd(bBits, keep(BitsSubtractSaturated(aField, bField))));
}
inline void HeldTruncateToLarger(double& a, double& b) {
    HeldTruncateToLargerWithFields(a, HeldFieldBits(a), b, HeldFieldBits(b));
}

// Whether the exponent fields of a and b lie at most HeldFarApart apart, so
// that neither operand of their sum is dropped whole.
inline bool HeldNear(double a, double b) {
    return DoubleField(BitCast<std::uint64_t>(a)) - DoubleField(BitCast<std::uint64_t>(b)) +
               HeldFarApart <=
           2 * HeldFarApart;
}

// HeldTruncateToLarger for operands that are HeldNear: the same masks in two
// steps fewer. No shift count reaches 64 there (at most Real6SpareCount +
// HeldFarApart = 52), so nothing needs setting to zero, and the spare bits'
// Real6SpareCount places are the constant shifted instead of a count added.
inline void HeldTruncateToLargerNear(double& a, double& b) {
    const Bits aBits = BitsOf(a), bBits = BitsOf(b);
    const Bits aField = HeldFieldBits(a), bField = HeldFieldBits(b);
    const auto keep = [](Bits below) {
        return BitsShiftLeft(BitsConstant(~Real6SpareBits),
                             BitsShiftRight(below, DoubleMantissaBits));
    };
    a = DoubleOf(BitsAnd(aBits, keep(BitsSubtractSaturated(bField, aField))));
    b = DoubleOf(BitsAnd(bBits, keep(BitsSubtractSaturated(aField, bField))));
}

// -(Sgn(x) * root) for x != 0 and a root >= 0: the root with the sign
// opposite to x's (x's sign bit inverted onto it; nothing of it is on the
// root's path).
inline double HeldRootOppositeSign(double x, double root) {
    return DoubleOf(BitsXor(BitsOf(root), BitsAndNot(BitsOf(x), BitsConstant(DoubleSignBit))));
}

// The spare bits of a double (for deciding, in an integer register).
inline unsigned HeldSpare(double v) {
    return static_cast<unsigned>(BitCast<std::uint64_t>(v) & Real6SpareBits);
}

// Whether a double result has a magnitude whose exponent byte lies in
// 2..254, where neither truncation nor a carry leaves the range (zero, too,
// is left to the word operations).
// The field is read by shifting the sign out at the top and the mantissa out
// at the bottom, which needs no 64-bit constant.
inline bool HeldInSafeRange(double v) {
    const unsigned field =
        static_cast<unsigned>((BitCast<std::uint64_t>(v) << 1) >> (DoubleMantissaBits + 1));
    // Byte 1 would be as safe for the truncating operations that use this
    // (truncation keeps the exponent); the byte of margin costs nothing.
    constexpr unsigned lowest = Real6DoubleBias + 2, beyond = Real6DoubleBias + 255;
    return field - lowest < beyond - lowest;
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
[[gnu::always_inline]] inline Held HeldAddByWords(Held a, Held b) {
    const double word = Real6WordToDouble(Real6AddWords(HeldWord(a), HeldWord(b)));
    return Held{Magnitude ? std::fabs(word) : word};
}
// The sum of the operands as `Truncate` truncates them, where it lies in the
// safe range; the word operation elsewhere.
template <bool Magnitude, void (*Truncate)(double&, double&)>
[[gnu::always_inline]] inline Held HeldAddTruncatedBy(Held a, Held b) {
    double ta = a.value, tb = b.value;
    Truncate(ta, tb);
    const double sum = ta + tb;
    if (HeldInSafeRange(sum)) [[likely]]
        return Held{Magnitude ? HeldTruncateMagnitude(sum) : HeldTruncate(sum)};
    return HeldAddByWords<Magnitude>(a, b);
}
template <bool Magnitude = false> [[gnu::always_inline]] inline Held HeldAdd(Held a, Held b) {
    return HeldAddTruncatedBy<Magnitude, HeldTruncateToLarger>(a, b);
}

// HeldAdd where its operands are HeldNear, the word operation elsewhere: for
// a sum on the step's chain, whose masks are then found sooner, and whose
// operands are rarely far apart.
template <bool Magnitude = false> [[gnu::always_inline]] inline Held HeldAddNear(Held a, Held b) {
    if (HeldNear(a.value, b.value)) [[likely]]
        return HeldAddTruncatedBy<Magnitude, HeldTruncateToLargerNear>(a, b);
    return HeldAddByWords<Magnitude>(a, b);
}

// a - b as Real6Sub.
[[gnu::always_inline]] inline Held HeldSub(Held a, Held b) {
    return HeldAdd(a, Held{-b.value});
}

// |a - b|, the magnitude of Real6Sub's result.
[[gnu::always_inline]] inline Held HeldSubMagnitude(Held a, Held b) {
    return HeldAdd<true>(a, Held{-b.value});
}
[[gnu::always_inline]] inline Held HeldSubMagnitudeNear(Held a, Held b) {
    return HeldAddNear<true>(a, Held{-b.value});
}
