// Real6 arithmetic on the value's six bytes held in a 64-bit word: bits 0..7
// the exponent byte, bits 8..46 the fraction, bit 47 the sign, bits 48..63
// zero. The operations of real6.cpp and the software build's helpers share
// these inline forms, so that an iteration like the square root's runs
// without packing and unpacking bytes at every step.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "arith/fatal.h"
#include "arith/real6.h"

static_assert(std::endian::native == std::endian::little,
              "the word forms read the Real6 bytes in host order");

// The 80-bit products need a 128-bit integer, a compiler extension.
__extension__ typedef unsigned __int128 Real6Product;

inline constexpr std::uint64_t Real6SignBit = std::uint64_t{1} << 47;
inline constexpr std::uint64_t Real6FractionMask = (std::uint64_t{1} << 39) - 1;
inline constexpr std::uint64_t Real6HiddenBit = std::uint64_t{1} << 39;

// The six bytes of v as a word.
inline std::uint64_t Real6Word(Real6 v) {
    std::uint64_t w = 0;
    std::memcpy(&w, v.bytes, sizeof v.bytes);
    return w;
}

// The Real6 whose bytes are the low six bytes of w.
inline Real6 Real6FromWord(std::uint64_t w) {
    Real6 v;
    std::memcpy(v.bytes, &w, sizeof v.bytes);
    return v;
}

// The exponent byte of a word.
inline unsigned WordExponent(std::uint64_t w) { return static_cast<unsigned>(w & 0xFF); }

// The 40-bit significand with the hidden bit (meaningless for zero).
inline std::uint64_t WordSignificand(std::uint64_t w) {
    return ((w >> 8) & Real6FractionMask) | Real6HiddenBit;
}

// The word of sign bit `sign` (0 or Real6SignBit), exponent 1..255 and a
// significand with bit 39 set.
inline std::uint64_t PackWord(std::uint64_t sign, unsigned exponent, std::uint64_t significand) {
    return sign | ((significand & Real6FractionMask) << 8) | exponent;
}

// a + b as Real6Add defines it; overflow reports 205 at `where`.
inline std::uint64_t AddWords(std::uint64_t a, std::uint64_t b, const void* where) {
    const unsigned ea = WordExponent(a);
    const unsigned eb = WordExponent(b);
    if (eb == 0) return a;
    if (ea == 0) return b;
    // G is the operand of greater exponent, b when they are equal.
    const bool aGreater = ea > eb;
    const std::uint64_t g = aGreater ? a : b;
    const std::uint64_t l = aGreater ? b : a;
    unsigned exponent = aGreater ? ea : eb;
    const unsigned shift = aGreater ? ea - eb : eb - ea;
    if (shift >= 40) return g;
    const std::uint64_t mg = WordSignificand(g);
    const std::uint64_t ml = WordSignificand(l) >> shift;
    std::uint64_t sign = g & Real6SignBit;
    if (((a ^ b) & Real6SignBit) == 0) {
        std::uint64_t m = mg + ml;
        if (m >> 40) {
            m >>= 1;
            if (++exponent == 256) RunError(205, where);
        }
        return PackWord(sign, exponent, m);
    }
    std::uint64_t m = mg - ml;
    if (mg < ml) { // only with equal exponents
        m = ml - mg;
        sign ^= Real6SignBit;
    }
    if (m == 0) return 0;
    const unsigned normalise = static_cast<unsigned>(std::countl_zero(m)) - 24;
    if (exponent <= normalise) return 0;
    return PackWord(sign, exponent - normalise, m << normalise);
}

// a * b as Real6Mul defines it; overflow reports 205 at `where`.
inline std::uint64_t MulWords(std::uint64_t a, std::uint64_t b, const void* where) {
    const unsigned ea = WordExponent(a);
    const unsigned eb = WordExponent(b);
    if (eb == 0 || ea == 0) return 0;
    const unsigned t = ea + eb;
    if (t >= 384) RunError(205, where);
    if (t <= 128) return 0;
    const Real6Product product = static_cast<Real6Product>(WordSignificand(a)) * WordSignificand(b);
    std::uint64_t m;
    unsigned exponent;
    if (product >> 79) {
        m = static_cast<std::uint64_t>(product >> 40);
        exponent = t - 128;
    } else {
        m = static_cast<std::uint64_t>(product >> 39);
        exponent = t - 129;
    }
    if (exponent == 0) return 0;
    return PackWord((a ^ b) & Real6SignBit, exponent, m);
}

// floor(numerator * 2^scale / divisor) for 40-bit significands where the
// quotient has exactly 40 bits. A double quotient gives an estimate within a
// unit or two; the remainder, computed exactly modulo 2^64 (its true value is
// far inside the signed range), corrects it.
inline std::uint64_t QuotientOfSignificands(std::uint64_t numerator, std::uint64_t divisor,
                                            unsigned scale) {
    const double power = scale == 39 ? 0x1p39 : 0x1p40;
    const double estimate = static_cast<double>(static_cast<std::int64_t>(numerator)) /
                            static_cast<double>(static_cast<std::int64_t>(divisor)) * power;
    std::uint64_t q = static_cast<std::uint64_t>(static_cast<std::int64_t>(estimate));
    std::int64_t remainder = static_cast<std::int64_t>((numerator << scale) - q * divisor);
    const auto d = static_cast<std::int64_t>(divisor);
    while (remainder < 0) {
        --q;
        remainder += d;
    }
    while (remainder >= d) {
        ++q;
        remainder -= d;
    }
    return q;
}

// a / b as Real6Div defines it; b = 0 reports 200 and overflow 205 at `where`.
inline std::uint64_t DivWords(std::uint64_t a, std::uint64_t b, const void* where) {
    const unsigned ea = WordExponent(a);
    const unsigned eb = WordExponent(b);
    if (eb == 0) RunError(200, where);
    if (ea == 0) return 0;
    const int t = static_cast<int>(ea) - static_cast<int>(eb) + 128;
    if (t >= 256) RunError(205, where);
    if (t < 0) return 0;
    const std::uint64_t ma = WordSignificand(a);
    const std::uint64_t mb = WordSignificand(b);
    unsigned exponent = static_cast<unsigned>(t);
    unsigned scale = 40;
    if (ma >= mb) {
        scale = 39;
        if (++exponent == 256) RunError(205, where);
    }
    if (exponent == 0) return 0;
    return PackWord((a ^ b) & Real6SignBit, exponent, QuotientOfSignificands(ma, mb, scale));
}
