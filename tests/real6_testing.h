// Helpers of the Real6 suites: values written as their six bytes, exact
// conversion to double, and random operands (Hex, for printing, is
// arith/real6.h's).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "arith/real6.h"

// The value whose bytes 0 to 5 are given, in that order.
inline Real6 R6(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4,
                std::uint8_t b5) {
    return Real6{{b0, b1, b2, b3, b4, b5}};
}

// The sign bit, bit 7 of byte 5.
inline bool Real6Negative(Real6 v) {
    return (v.bytes[5] & 0x80) != 0;
}

// Builds the bytes directly from the fields: exponent byte, the low 39 bits
// of `significand` as the fraction, the sign in bit 7 of byte 5.
inline Real6 MakeReal6(bool negative, unsigned exponent, std::uint64_t significand) {
    Real6 v{};
    v.bytes[0] = static_cast<std::uint8_t>(exponent);
    for (int i = 0; i < 5; ++i)
        v.bytes[1 + i] = static_cast<std::uint8_t>(significand >> (8 * i));
    v.bytes[5] = static_cast<std::uint8_t>((v.bytes[5] & 0x7F) | (negative ? 0x80 : 0));
    return v;
}

// The fields of v read straight from its bytes: the exponent byte and the
// significand with the hidden bit.
struct Real6Fields {
    bool negative;
    int exponent;
    std::uint64_t significand;
};

inline Real6Fields Real6FieldsOf(Real6 v) {
    std::uint64_t fraction = 0;
    for (int i = 4; i >= 0; --i)
        fraction = (fraction << 8) | v.bytes[1 + i];
    fraction &= (std::uint64_t{1} << 39) - 1;
    return {(v.bytes[5] & 0x80) != 0, v.bytes[0], fraction | (std::uint64_t{1} << 39)};
}

// The exact value of v (every Real6 fits a double).
inline double ToDouble(Real6 v) {
    const Real6Fields f = Real6FieldsOf(v);
    if (f.exponent == 0) return 0.0;
    const double magnitude = std::ldexp(static_cast<double>(f.significand), f.exponent - 168);
    return f.negative ? -magnitude : magnitude;
}

// The documented encodings: each value and its bytes 0 to 5.
struct Real6Encoding {
    double value;
    Real6 bytes;
};

inline const Real6Encoding WorkedEncodings[] = {
    {0.0, R6(0x00, 0, 0, 0, 0, 0)},
    {0.5, R6(0x80, 0, 0, 0, 0, 0)},
    {1.0, R6(0x81, 0, 0, 0, 0, 0)},
    {-1.0, R6(0x81, 0, 0, 0, 0, 0x80)},
    {2.0, R6(0x82, 0, 0, 0, 0, 0)},
    {3.0, R6(0x82, 0, 0, 0, 0, 0x40)},
    {6.0, R6(0x83, 0, 0, 0, 0, 0x40)},
    {7.0, R6(0x83, 0, 0, 0, 0, 0x60)},
    {10.0, R6(0x84, 0, 0, 0, 0, 0x20)},
    {50.0, R6(0x86, 0, 0, 0, 0, 0x48)},
    {100.0, R6(0x87, 0, 0, 0, 0, 0x48)},
    {(2.0 - 0x1p-39) * 0x1p126, R6(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F)},
    {0x1p-128, R6(0x01, 0, 0, 0, 0, 0)},
};

// Whether an encoding's value is a 32-bit integer. The range is checked
// first: converting a double outside it to int32_t is undefined.
inline bool IsWholeInt32(double value) {
    return value >= -0x1p31 && value < 0x1p31 &&
           value == static_cast<double>(static_cast<std::int32_t>(value));
}

// Random fractions that favour the patterns where truncation and carries go
// wrong: all ones, all zeros, a single bit, besides uniform ones.
inline std::uint64_t RandomFraction(std::mt19937_64& rng) {
    const std::uint64_t mask = (std::uint64_t{1} << 39) - 1;
    switch (rng() % 8) {
    case 0:
        return mask;
    case 1:
        return 0;
    case 2:
        return std::uint64_t{1} << (rng() % 39);
    case 3:
        return mask - (rng() % 4);
    default:
        return rng() & mask;
    }
}

// A non-zero value of the given exponent byte with a random sign and fraction.
inline Real6 RandomReal6(std::mt19937_64& rng, unsigned exponent) {
    return MakeReal6((rng() & 1) != 0, exponent, RandomFraction(rng));
}

// An exponent byte in lo..hi, clamped to 1..255.
inline unsigned RandomExponent(std::mt19937_64& rng, int lo, int hi) {
    const int e = lo + static_cast<int>(rng() % static_cast<std::uint64_t>(hi - lo + 1));
    return static_cast<unsigned>(e < 1 ? 1 : (e > 255 ? 255 : e));
}
