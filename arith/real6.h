// Real6: the 6-byte real that holds every real value of the program, and its
// truncating software arithmetic.
//
// Byte 0 is the exponent E biased by 129 (0 stands for the value zero); bytes
// 1 to 5 are a 39-bit fraction with a hidden leading 1, least significant byte
// first; bit 7 of byte 5 is the sign. A non-zero value is
// (-1)^sign * M * 2^(E - 168) with the 40-bit significand M = 2^39 + fraction.
// No infinities, no not-a-number values, no subnormals, no negative zero.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "arith/real6_word.h"

struct Real6 {
    std::uint8_t bytes[6];
    friend bool operator==(const Real6&, const Real6&) = default;
};
static_assert(sizeof(Real6) == 6);

inline constexpr Real6 Real6Zero{};

// Field access and packing. Real6Significand gives M with the hidden bit
// (0 for zero); Real6Pack builds a value from a sign, a biased exponent in
// 1..255 and a significand with bit 39 set (exponent 0 gives zero).
std::uint8_t Real6Exponent(Real6 v);
std::uint64_t Real6Significand(Real6 v);
Real6 Real6Pack(bool negative, unsigned exponent, std::uint64_t significand);
// The six bytes, byte 0 first, as twelve upper-case hexadecimal digits
// ("81F933F30435"): a value written exactly.
std::string Hex(Real6 v);

// a + b, truncated to 40 bits with no guard bits; when the exponents are
// equal, b is the operand of greater exponent. Overflow: fatal error
// OverflowError.
inline Real6 Real6Add(Real6 a, Real6 b);
// a - b: Real6Add(a, b with its sign inverted).
inline Real6 Real6Sub(Real6 a, Real6 b);
// a * b, the exact product truncated toward zero to 40 bits. Overflow:
// OverflowError.
inline Real6 Real6Mul(Real6 a, Real6 b);
// a / b, the exact quotient truncated toward zero. b = 0: DivisionByZeroError;
// overflow: OverflowError.
inline Real6 Real6Div(Real6 a, Real6 b);
// -1, 0 or 1 as a < b, a = b, a > b; exact.
inline int Real6Compare(Real6 a, Real6 b);
// |v|: the sign bit cleared.
inline Real6 Real6Abs(Real6 v);
// The exact Real6 of a 32-bit integer; 0 gives zero.
inline Real6 Real6FromInt32(std::int32_t n);

// The sign of v as -1, 0 or 1; 0 only for zero.
inline std::int16_t Sgn(Real6 v);

// The square root by Heron's iteration on the operations above, step by
// step as the number model defines it: the definition that the fast root
// (software::SquareRoot) stands for and falls back on. Zero gives zero; a
// negative v is fatal error InvalidOperationError, reported at a place in
// this function (callers that must name their own place check first).
Real6 Real6SquareRoot(Real6 v);

// Expressions of Real6 operands are Real6 software operations in both builds.
inline Real6 operator+(Real6 a, Real6 b) {
    return Real6Add(a, b);
}
inline Real6 operator-(Real6 a, Real6 b) {
    return Real6Sub(a, b);
}
inline Real6 operator*(Real6 a, Real6 b) {
    return Real6Mul(a, b);
}
inline Real6 operator/(Real6 a, Real6 b) {
    return Real6Div(a, b);
}

// The operations are inline for speed: an orbit step is a chain of them.
// They work on the value's six bytes held in a word (arith/real6_word.h).

static_assert(std::endian::native == std::endian::little,
              "the word forms read the Real6 bytes in host order");

// The six bytes of v as a word (read in two parts, which compilers turn into
// far better code than one six-byte copy).
inline std::uint64_t Real6Word(Real6 v) {
    std::uint32_t low;
    std::uint16_t high;
    std::memcpy(&low, v.bytes, 4);
    std::memcpy(&high, v.bytes + 4, 2);
    return low | (std::uint64_t{high} << 32);
}

// The Real6 whose bytes are the low six bytes of w. Written in two parts
// too: a single six-byte copy makes compilers build the value on the stack,
// and reading it back from there stalls.
inline Real6 Real6FromWord(std::uint64_t w) {
    Real6 v;
    const auto low = static_cast<std::uint32_t>(w);
    const auto high = static_cast<std::uint16_t>(w >> 32);
    std::memcpy(v.bytes, &low, 4);
    std::memcpy(v.bytes + 4, &high, 2);
    return v;
}

inline Real6 Real6Add(Real6 a, Real6 b) {
    return Real6FromWord(Real6AddWords(Real6Word(a), Real6Word(b)));
}

inline Real6 Real6Sub(Real6 a, Real6 b) {
    return Real6FromWord(Real6AddWords(Real6Word(a), Real6Word(b) ^ Real6SignBit));
}

inline Real6 Real6Mul(Real6 a, Real6 b) {
    return Real6FromWord(Real6MulWords(Real6Word(a), Real6Word(b)));
}

inline Real6 Real6Div(Real6 a, Real6 b) {
    return Real6FromWord(Real6DivWords(Real6Word(a), Real6Word(b)));
}

inline int Real6Compare(Real6 a, Real6 b) {
    const std::int64_t ka = Real6OrderKey(Real6Word(a));
    const std::int64_t kb = Real6OrderKey(Real6Word(b));
    return (ka > kb) - (ka < kb);
}

inline Real6 Real6Abs(Real6 v) {
    return Real6FromWord(Real6Word(v) & ~Real6SignBit);
}

inline Real6 Real6FromInt32(std::int32_t n) {
    // The magnitude of -2^31 is taken in 64 bits, where it fits.
    const std::uint64_t magnitude =
        n < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    return Real6FromWord(Real6NormalisedWord(n < 0 ? Real6SignBit : 0, magnitude, 0));
}

// Read through the word like every operation here: reading single bytes makes
// compilers keep the value in byte-sized pieces and put it together again
// through memory, which stalls.
inline std::int16_t Sgn(Real6 v) {
    const std::uint64_t w = Real6Word(v);
    const std::int16_t sign = (w & Real6SignBit) ? -1 : 1;
    return Real6WordExponent(w) == 0 ? std::int16_t{0} : sign;
}
