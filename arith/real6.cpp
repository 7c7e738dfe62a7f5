// The Real6 field helpers and the one way out of the inline operations.
#include "arith/real6.h"

#include "arith/fatal.h"

void Real6Fault(std::uint8_t number) {
    RunError(number, SCATTER_CALLER());
}

std::uint8_t Real6Exponent(Real6 v) {
    return v.bytes[0];
}

std::uint64_t Real6Significand(Real6 v) {
    const std::uint64_t w = Real6Word(v);
    return Real6WordExponent(w) == 0 ? 0 : Real6WordSignificand(w);
}

Real6 Real6Pack(bool negative, unsigned exponent, std::uint64_t significand) {
    if (exponent == 0) return Real6Zero;
    return Real6FromWord(Real6PackWord(negative ? Real6SignBit : 0, exponent, significand));
}

Real6 Real6SquareRoot(Real6 v) {
    const std::uint64_t w = Real6Word(v);
    const unsigned exponent = Real6WordExponent(w);
    if (exponent == 0) return v;
    if ((w & Real6SignBit) != 0) Real6Fault(InvalidOperationError);
    // E0 = 128 + floor((E - 128) / 2), the halving rounded downward for a
    // negative E - 128 too; the first estimate is v with exponent byte E0.
    const int offset = static_cast<int>(exponent) - 128;
    const auto e0 = static_cast<unsigned>(128 + (offset >= 0 ? offset / 2 : -((1 - offset) / 2)));
    const unsigned threshold = e0 - 20;
    std::uint64_t y = (w & ~std::uint64_t{0xFF}) | e0;
    for (;;) {
        // s = (v / y + y) / 2, the halving by the exponent byte decreased by
        // one. y stays within a factor of 2 of the root, whose exponent byte
        // is at least 64, so neither operation over- or underflows and the
        // byte stays above 1.
        const std::uint64_t s = Real6AddWords(Real6DivWords(w, y), y) - 1;
        const std::uint64_t d = Real6AddWords(s, y ^ Real6SignBit);
        y = s;
        // A zero step has exponent byte 0, so an unchanged estimate ends it.
        if (Real6WordExponent(d) < threshold) return Real6FromWord(y);
    }
}

std::string Hex(Real6 v) {
    constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte : v.bytes) {
        text += Digits[byte >> 4];
        text += Digits[byte & 0xF];
    }
    return text;
}
