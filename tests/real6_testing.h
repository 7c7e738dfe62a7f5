// Helpers of the Real6 suites: values written as their six bytes, printing in
// hex, exact conversion to double, and random operands.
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

// "81 F9 33 F3 04 35": bytes 0 to 5 in hex.
inline std::string Hex(Real6 v) {
    char text[18];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X %02X", v.bytes[0], v.bytes[1],
                  v.bytes[2], v.bytes[3], v.bytes[4], v.bytes[5]);
    return text;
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

// The exact value of v (every Real6 fits a double).
inline double ToDouble(Real6 v) {
    if (v.bytes[0] == 0) return 0.0;
    std::uint64_t fraction = 0;
    for (int i = 4; i >= 0; --i)
        fraction = (fraction << 8) | v.bytes[1 + i];
    fraction &= (std::uint64_t{1} << 39) - 1;
    const double magnitude =
        std::ldexp(static_cast<double>(fraction | (std::uint64_t{1} << 39)), v.bytes[0] - 168);
    return (v.bytes[5] & 0x80) ? -magnitude : magnitude;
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
