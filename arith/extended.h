// Extended: the 80-bit extended real of the coprocessor build, as our own
// software type, identical on every host. A sign bit, a 15-bit exponent biased
// by 16383 and a 64-bit significand with an explicit integer bit. Every
// operation rounds to 64 bits, to nearest with ties to even; underflow is
// gradual (subnormal results), as the coprocessor gives it when masked.
#pragma once

#include <cstdint>

#include "arith/real6.h"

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

// Exact conversions.
Extended ExtendedFromInt32(std::int32_t n);
Extended ExtendedAbs(Extended a);
// -1, 0 or 1: the sign of a compared with zero (a is never a NaN here).
int ExtendedCompareZero(Extended a);

// Checked operations under the control word 0x0372: invalid operation is
// fatal error 207, division by zero 200, overflow 205; underflow, denormal
// operand and inexact result pass silently.
Extended operator+(Extended a, Extended b);
Extended operator-(Extended a, Extended b);
Extended operator*(Extended a, Extended b);
Extended operator/(Extended a, Extended b);

// Anything involving an extended value is extended: a Real6 operand is made
// extended first (exactly).
Extended ToExtended(Real6 v);
inline Extended operator+(Extended a, Real6 b) { return a + ToExtended(b); }
inline Extended operator-(Extended a, Real6 b) { return a - ToExtended(b); }
inline Extended operator*(Extended a, Real6 b) { return a * ToExtended(b); }
inline Extended operator/(Extended a, Real6 b) { return a / ToExtended(b); }
inline Extended operator+(Real6 a, Extended b) { return ToExtended(a) + b; }
inline Extended operator-(Real6 a, Extended b) { return ToExtended(a) - b; }
inline Extended operator*(Real6 a, Extended b) { return ToExtended(a) * b; }
inline Extended operator/(Real6 a, Extended b) { return ToExtended(a) / b; }

// The Real6 nearest to x, rounded from the top 40 significand bits with ties
// away from zero; below 2^-128 gives zero; 2^127 or more: fatal error 205.
Real6 ToReal6(Extended x);
