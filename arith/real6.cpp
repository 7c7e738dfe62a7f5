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

bool Real6Negative(Real6 v) {
    return (v.bytes[5] & 0x80) != 0;
}

Real6 Real6Pack(bool negative, unsigned exponent, std::uint64_t significand) {
    if (exponent == 0) return Real6Zero;
    return Real6FromWord(Real6PackWord(negative ? Real6SignBit : 0, exponent, significand));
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
