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

Real6 Real6SquareRoot(Real6 v) {
    if (Real6Exponent(v) == 0) return v;
    if (Real6Negative(v)) Real6Fault(InvalidOperationError);
    // E0 = 128 + floor((E - 128) / 2), the halving rounded downward for a
    // negative E - 128 too; the first estimate is v with exponent byte E0.
    const int offset = Real6Exponent(v) - 128;
    const int e0 = 128 + (offset >= 0 ? offset / 2 : -((1 - offset) / 2));
    const int threshold = e0 - 20;
    Real6 y = v;
    y.bytes[0] = static_cast<std::uint8_t>(e0);
    for (;;) {
        // s = (v / y + y) / 2, the halving by the exponent byte decreased by
        // one. y stays within a factor of 2 of the root, whose exponent byte
        // is at least 64, so neither operation over- or underflows and the
        // byte stays above 1.
        Real6 s = Real6Add(Real6Div(v, y), y);
        s.bytes[0] = static_cast<std::uint8_t>(s.bytes[0] - 1);
        const Real6 d = Real6Sub(s, y);
        y = s;
        // A zero step has exponent byte 0, so an unchanged estimate ends it.
        if (Real6Exponent(d) < threshold) return y;
    }
}
