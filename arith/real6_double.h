// Real6 values held as doubles. Every Real6 is exactly a double: a value with
// exponent byte E and fraction F is the double of biased exponent E + 894
// (E - 129 unbiased) whose 52-bit mantissa has F on top and 13 zero bits
// below. The fast forms of the orbit's operations work on these doubles and
// decide from the 13 spare bits whether a double result settles the Real6
// one; where it does not, they fall back on the exact word operations.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "arith/bit_cast.h"
#include "arith/real6_word.h"

// The double exponent field of exponent byte E is E + Real6DoubleBias.
inline constexpr std::uint64_t Real6DoubleBias = 1023 - 129;
// The 13 mantissa bits below a Real6's 40 significant bits.
inline constexpr std::uint64_t Real6DoubleSpareBits = (std::uint64_t{1} << 13) - 1;

// The double of a Real6 word, exactly (exponent byte 0 gives +0).
inline double Real6WordToDouble(std::uint64_t w) {
    const std::uint64_t exponent = w & 0xFF;
    const std::uint64_t bits = ((w & Real6SignBit) << 16) |
                               ((exponent + Real6DoubleBias) << 52) |
                               (((w >> 8) & Real6FractionMask) << 13);
    return BitCast<double>(exponent == 0 ? 0 : bits);
}

// The Real6 word of the bits of a double whose magnitude is zero or lies in
// [2^-128, 2^127): its top 40 significant bits (the 13 below are dropped).
inline std::uint64_t Real6WordOfDoubleBits(std::uint64_t bits) {
    const std::uint64_t field = (bits >> 52) & 0x7FF;
    if (field == 0) return 0;
    return ((bits >> 16) & Real6SignBit) | (((bits >> 13) & Real6FractionMask) << 8) |
           (field - Real6DoubleBias);
}

#if defined(__SSE2__)
// A double in the low lane of a vector, the upper lane left as the register
// holds it. Every vector form here reads and keeps only the low lane, so
// the upper one never matters, and a double already in a vector register
// then needs no move that clears it (_mm_set_sd's zeroing copy), which
// would lengthen each step's chain by a cycle per operation.
inline __m128d Real6DoubleVector(double x) {
    // clang 14's code generator fails on this tie of a double to a vector
    // register ("Cannot select ... fp_extend"); it takes the plain form.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__clang__)
    __m128d v;
    asm("" : "=x"(v) : "0"(x));
    return v;
#else
    return _mm_set_sd(x);
#endif
}
#endif

// The correctly rounded double square root of a non-negative double. The
// SSE2 form avoids the library call's check for a negative argument.
inline double Real6DoubleSqrt(double x) {
#if defined(__SSE2__)
    const __m128d v = Real6DoubleVector(x);
    return _mm_cvtsd_f64(_mm_sqrt_sd(v, v));
#else
    return std::sqrt(x);
#endif
}
