// The word layer of the Real6 operations: a value's six bytes held in a
// 64-bit word, bits 0..7 the exponent byte, bits 8..46 the fraction, bit 47
// the sign, bits 48..63 zero. arith/real6.h builds the operations on Real6
// values from these. The forms are branch-free where the operands' signs and
// sizes decide, since orbit values make those branches unpredictable.
#pragma once

#include <bit>
#include <cstdint>

#include "arith/double_rounding.h"
#include "arith/fatal.h"
#include "arith/wide.h"

// Ends the program with fatal error `number`, naming as the failing place the
// code just after the call: the operations are inline, so that is the place
// of the failing operation in its caller.
[[noreturn, gnu::cold, gnu::noinline]] void Real6Fault(std::uint8_t number);

inline constexpr std::uint64_t Real6SignBit = std::uint64_t{1} << 47;
inline constexpr std::uint64_t Real6FractionMask = (std::uint64_t{1} << 39) - 1;
inline constexpr std::uint64_t Real6HiddenBit = std::uint64_t{1} << 39;

// The exponent byte of a word.
inline unsigned Real6WordExponent(std::uint64_t w) {
    return static_cast<unsigned>(w & 0xFF);
}

// The 40-bit significand with the hidden bit (meaningless for zero).
inline std::uint64_t Real6WordSignificand(std::uint64_t w) {
    return ((w >> 8) & Real6FractionMask) | Real6HiddenBit;
}

// The word of sign bit `sign` (0 or Real6SignBit), exponent 1..255 and a
// significand with bit 39 set.
inline std::uint64_t Real6PackWord(std::uint64_t sign, unsigned exponent,
                                   std::uint64_t significand) {
    return sign | ((significand & Real6FractionMask) << 8) | exponent;
}

// The word of sign bit `sign` and the value magnitude * 2^-scale, exactly, for
// a magnitude below 2^40 (0 gives zero) and a result inside the exponent
// range: the magnitude is normalised to bit 39.
inline std::uint64_t Real6NormalisedWord(std::uint64_t sign, std::uint64_t magnitude,
                                         unsigned scale) {
    if (magnitude == 0) return 0;
    const unsigned shift = static_cast<unsigned>(std::countl_zero(magnitude)) - 24;
    return Real6PackWord(sign, 168 - scale - shift, magnitude << shift);
}

// a + b as Real6Add defines it.
inline std::uint64_t Real6AddWords(std::uint64_t a, std::uint64_t b) {
    const unsigned ea = Real6WordExponent(a);
    const unsigned eb = Real6WordExponent(b);
    if (eb == 0) return a;
    if (ea == 0) return b;
    // G is the operand of greater exponent, b when they are equal.
    const bool aGreater = ea > eb;
    const std::uint64_t g = aGreater ? a : b;
    const std::uint64_t l = aGreater ? b : a;
    const unsigned eg = aGreater ? ea : eb;
    // From 40 places apart on, L's shifted significand is 0 and the result is
    // G itself; the shift is capped only to stay defined.
    const unsigned apart = aGreater ? ea - eb : eb - ea;
    const std::uint64_t ml = Real6WordSignificand(l) >> (apart < 63 ? apart : 63);
    const std::uint64_t mg = Real6WordSignificand(g);
    // The signed result in units of G's last place; a negative one (only
    // with equal exponents) is negated and takes the other sign.
    const bool differ = ((a ^ b) & Real6SignBit) != 0;
    const auto sum = static_cast<std::int64_t>(differ ? mg - ml : mg + ml);
    const std::uint64_t negative = static_cast<std::uint64_t>(sum >> 63);
    const std::uint64_t m = (static_cast<std::uint64_t>(sum) ^ negative) - negative;
    if (m == 0) return 0;
    // Normalise: bring the top bit to bit 39, from bit 40 (a carry, which
    // drops the lowest bit) or from below (zeros come in).
    const int lead = std::countl_zero(m);
    const int exponent = static_cast<int>(eg) + 24 - lead;
    if (exponent >= 256) Real6Fault(OverflowError);
    if (exponent <= 0) return 0;
    return Real6PackWord((g & Real6SignBit) ^ (negative & Real6SignBit),
                         static_cast<unsigned>(exponent), (m << lead) >> 24);
}

// a * b as Real6Mul defines it.
inline std::uint64_t Real6MulWords(std::uint64_t a, std::uint64_t b) {
    const unsigned ea = Real6WordExponent(a);
    const unsigned eb = Real6WordExponent(b);
    if (eb == 0 || ea == 0) return 0;
    const int t = static_cast<int>(ea + eb);
    if (t >= 384) Real6Fault(OverflowError);
    // P / 2^39 has 40 or 41 bits; with 41 (P >= 2^79) one more is dropped
    // and the exponent is one higher.
    const Uint128 product = Uint128{Real6WordSignificand(a)} * Real6WordSignificand(b);
    const auto high = static_cast<std::uint64_t>(product >> 39);
    const auto top = static_cast<unsigned>(high >> 40);
    const int exponent = t - 129 + static_cast<int>(top);
    if (exponent <= 0) return 0;
    return Real6PackWord((a ^ b) & Real6SignBit, static_cast<unsigned>(exponent), high >> top);
}

// floor(numerator * 2^scale / divisor) for 40-bit significands, scale 39 or
// 40, where the quotient has exactly 40 bits. The double quotient is
// correctly rounded, so its truncation is the exact quotient or one above; the
// remainder, computed exactly modulo 2^64 (its true value is far inside the
// signed range), corrects it. The estimate is not trusted either way.
inline std::uint64_t Real6QuotientOfSignificands(std::uint64_t numerator, std::uint64_t divisor,
                                                 unsigned scale) {
    const auto scaled = static_cast<std::int64_t>(numerator << (scale - 39));
    const double estimate = static_cast<double>(scaled) /
                            static_cast<double>(static_cast<std::int64_t>(divisor)) * 0x1p39;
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

// a / b as Real6Div defines it.
inline std::uint64_t Real6DivWords(std::uint64_t a, std::uint64_t b) {
    const unsigned ea = Real6WordExponent(a);
    const unsigned eb = Real6WordExponent(b);
    if (eb == 0) Real6Fault(DivisionByZeroError);
    if (ea == 0) return 0;
    const std::uint64_t ma = Real6WordSignificand(a);
    const std::uint64_t mb = Real6WordSignificand(b);
    // t = E(a) - E(b) + 128, one more when M(a) >= M(b); 256 and up overflow
    // whichever way it is reached.
    const unsigned notSmaller = ma >= mb ? 1 : 0;
    const int exponent =
        static_cast<int>(ea) - static_cast<int>(eb) + 128 + static_cast<int>(notSmaller);
    if (exponent >= 256) Real6Fault(OverflowError);
    if (exponent <= 0) return 0;
    return Real6PackWord((a ^ b) & Real6SignBit, static_cast<unsigned>(exponent),
                         Real6QuotientOfSignificands(ma, mb, 40 - notSmaller));
}

// A signed integer that orders values as Real6Compare does: the exponent and
// then the fraction give the magnitude, and every exponent-0 value is zero.
inline std::int64_t Real6OrderKey(std::uint64_t w) {
    const std::uint64_t exponent = w & 0xFF;
    const auto magnitude =
        static_cast<std::int64_t>((exponent << 39) | ((w >> 8) & Real6FractionMask));
    const std::int64_t key = (w & Real6SignBit) ? -magnitude : magnitude;
    return exponent == 0 ? 0 : key;
}
