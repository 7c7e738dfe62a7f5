// Real6: the 6-byte real that holds every real value of the program, and its
// truncating software arithmetic.
//
// Byte 0 is the exponent E biased by 129 (0 stands for the value zero); bytes
// 1 to 5 are a 39-bit fraction with a hidden leading 1, least significant byte
// first; bit 7 of byte 5 is the sign. A non-zero value is
// (-1)^sign * M * 2^(E - 168) with the 40-bit significand M = 2^39 + fraction.
// No infinities, no not-a-number values, no subnormals, no negative zero.
#pragma once

#include <cstdint>

struct Real6 {
    std::uint8_t bytes[6];
    friend bool operator==(const Real6&, const Real6&) = default;
};
static_assert(sizeof(Real6) == 6);

inline constexpr Real6 Real6Zero{};

// Ends the program with fatal error `number` (see arith/fatal.h), naming as
// the failing place the code just after the call: the operations below are
// inline, so that is the place of the failing operation in its caller.
[[noreturn, gnu::cold, gnu::noinline]] void Real6Fault(std::uint8_t number);

// Field access and packing. Real6Significand gives M with the hidden bit
// (0 for zero); Real6Pack builds a value from a sign, a biased exponent in
// 1..255 and a significand with bit 39 set (exponent 0 gives zero).
std::uint8_t Real6Exponent(Real6 v);
std::uint64_t Real6Significand(Real6 v);
bool Real6Negative(Real6 v);
Real6 Real6Pack(bool negative, unsigned exponent, std::uint64_t significand);

// a + b, truncated to 40 bits with no guard bits; when the exponents are
// equal, b is the operand of greater exponent. Overflow: fatal error 205.
inline Real6 Real6Add(Real6 a, Real6 b);
// a - b: Real6Add(a, b with its sign inverted).
inline Real6 Real6Sub(Real6 a, Real6 b);
// a * b, the exact product truncated toward zero to 40 bits. Overflow: 205.
inline Real6 Real6Mul(Real6 a, Real6 b);
// a / b, the exact quotient truncated toward zero. b = 0: 200; overflow: 205.
inline Real6 Real6Div(Real6 a, Real6 b);
// -1, 0 or 1 as a < b, a = b, a > b; exact.
inline int Real6Compare(Real6 a, Real6 b);
// |v|: the sign bit cleared.
inline Real6 Real6Abs(Real6 v);
// The exact Real6 of a 32-bit integer; 0 gives zero.
inline Real6 Real6FromInt32(std::int32_t n);

// The sign of v as -1, 0 or 1; 0 only for zero.
inline std::int16_t Sgn(Real6 v);

// Expressions of Real6 operands are Real6 software operations in both builds.
inline Real6 operator+(Real6 a, Real6 b) { return Real6Add(a, b); }
inline Real6 operator-(Real6 a, Real6 b) { return Real6Sub(a, b); }
inline Real6 operator*(Real6 a, Real6 b) { return Real6Mul(a, b); }
inline Real6 operator/(Real6 a, Real6 b) { return Real6Div(a, b); }

// The operations are inline for speed: an orbit step is a chain of them.
#include "arith/real6_word.h"
