// The 128-bit integers of the arithmetic: the portable form (two 64-bit
// halves) against worked values on every host, and against the compiler's
// unsigned __int128, operator by operator, where the target has one.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "arith/wide.h"

namespace {

constexpr std::uint64_t Ones = ~std::uint64_t{0};
constexpr std::uint64_t Top = std::uint64_t{1} << 63;

std::string Hex(WideHalves a) {
    char text[40];
    std::snprintf(text, sizeof text, "%016" PRIX64 "_%016" PRIX64, a.High(), a.Low());
    return text;
}

TEST(WideHalves, WorkedValues) {
    const WideHalves max{Ones, Ones};
    const WideHalves cases[][2] = {
        // The full product of the largest 64-bit values, and of 2^63 by itself.
        {WideHalves{Ones} * Ones, WideHalves{Ones - 1, 1}},
        {WideHalves{Top} * Top, WideHalves{Top >> 1, 0}},
        // Products modulo 2^128: the cross terms land in the high half only.
        {WideHalves{3, 5} * WideHalves{7, 11}, WideHalves{3 * 11 + 5 * 7, 55}},
        {max * max, WideHalves{1}},
        // Carries and borrows across the halves, and wrapping at 2^128.
        {WideHalves{Ones} + 1, WideHalves{1, 0}},
        {max + 1, WideHalves{0}},
        {WideHalves{1, 0} - 1, WideHalves{Ones}},
        {WideHalves{0} - 1, max},
        // Shifts at 0, at the halves' boundary and at the top.
        {WideHalves{Top, 1} << 0, WideHalves{Top, 1}},
        {WideHalves{Top, 1} >> 0, WideHalves{Top, 1}},
        {WideHalves{0, Top | 1} << 1, WideHalves{1, 2}},
        {WideHalves{1, 0} >> 1, WideHalves{0, Top}},
        {WideHalves{0x1235} << 63, WideHalves{0x91A, Top}},
        {WideHalves{0x1234} << 64, WideHalves{0x1234, 0}},
        {WideHalves{0x1234} << 65, WideHalves{0x2468, 0}},
        {WideHalves{1} << 127, WideHalves{Top, 0}},
        {WideHalves{0xABCD, 0} >> 64, WideHalves{0xABCD}},
        {WideHalves{0xABCD, 0} >> 65, WideHalves{0x55E6}},
        {WideHalves{0xABCD, 0} >> 1, WideHalves{0x55E6, Top}},
        {max >> 127, WideHalves{1}},
        {WideHalves{Top, 0} | WideHalves{1}, WideHalves{Top, 1}},
        {max & WideHalves{0, 0xF0}, WideHalves{0xF0}},
    };
    for (const auto& [result, expected] : cases)
        EXPECT_EQ(result, expected) << Hex(result) << " for " << Hex(expected);

    // Order: the high half decides, then the low half.
    EXPECT_LT(WideHalves(Ones), WideHalves(1, 0));
    EXPECT_LT(WideHalves(1, 0), WideHalves(1, 1));
    EXPECT_GT(max, WideHalves(Ones - 1, Ones));
    EXPECT_LE(WideHalves(5, 5), WideHalves(5, 5));
    EXPECT_FALSE(WideHalves(5, 5) < WideHalves(5, 5));
    EXPECT_EQ(static_cast<std::uint64_t>(WideHalves(7, 9)), 9u);
    EXPECT_EQ(WideHigh(WideHalves(7, 9)), 7u);
    EXPECT_EQ(WideLow(WideHalves(7, 9)), 9u);
    EXPECT_EQ(WideFromHalves<WideHalves>(7, 9), WideHalves(7, 9));
    EXPECT_TRUE(WideIsNegative(Uint128{0} - 1));
    EXPECT_FALSE(WideIsNegative(WideFromHalves<Uint128>(Top - 1, Ones)));

    // Division: a quotient wider than 64 bits, the largest dividend, and a
    // remainder one below the divisor.
    const auto d1 = WideDivide(WideHalves{Ones - 1, 1}, Ones);
    EXPECT_EQ(d1.quotient, WideHalves{Ones});
    EXPECT_EQ(d1.remainder, 0u);
    const auto d2 = WideDivide(max, 1);
    EXPECT_EQ(d2.quotient, max);
    EXPECT_EQ(d2.remainder, 0u);
    const auto d3 = WideDivide(max, 10);
    EXPECT_EQ(d3.quotient, WideHalves(0x1999999999999999u, 0x9999999999999999u));
    EXPECT_EQ(d3.remainder, 5u);
    const auto d4 = WideDivide(WideHalves{6, 0}, Top + 1);
    EXPECT_EQ(d4.quotient, WideHalves{11});
    EXPECT_EQ(d4.remainder, Top - 11);
}

// A 64-bit operand of the random cases: all bits at random, or one of the
// values at the edges, or a random value of random length.
std::uint64_t Operand(std::mt19937_64& random) {
    constexpr std::uint64_t edges[] = {0, 1, 2, Top - 1, Top, Top + 1, Ones - 1, Ones};
    switch (random() % 4) {
    case 0:
        return edges[random() % 8];
    case 1:
        return random() >> (random() % 64);
    default:
        return random();
    }
}

// On operands at random and at the edges: the identities of division, shifts
// and sums on every host, and where the target has the built-in type, both
// forms agree on every operator.
TEST(WideHalves, MatchesTheBuiltInTypeOnEveryOperator) {
    std::mt19937_64 random(0x5CA77E12);
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t ah = Operand(random), al = Operand(random);
        const std::uint64_t bh = Operand(random), bl = Operand(random);
        const WideHalves a{ah, al}, b{bh, bl};
        const unsigned shift = static_cast<unsigned>(random() % 128);
        std::uint64_t d = Operand(random);
        if (d == 0) d = 1;
        const auto division = WideDivide(a, d);
        ASSERT_LT(division.remainder, d);
        ASSERT_EQ(division.quotient * d + division.remainder, a) << Hex(a) << " / " << d;
        // Identities that hold modulo 2^128, checked on every host.
        const WideHalves power = WideHalves{1} << shift;
        ASSERT_EQ(a << shift, a * power) << Hex(a) << " << " << shift;
        ASSERT_EQ((a >> shift) * power + (a & (power - 1)), a) << Hex(a) << " >> " << shift;
        ASSERT_EQ(a + b - b, a);
        ASSERT_EQ(a * b, b * a);
        ASSERT_EQ(a<b, b> a);
#if defined(__SIZEOF_INT128__)
        const WideBuiltin x = WideFromHalves<WideBuiltin>(ah, al);
        const WideBuiltin y = WideFromHalves<WideBuiltin>(bh, bl);
        const auto same = [&](const char* what, WideHalves portable, WideBuiltin builtin) {
            const WideHalves expected{WideHigh(builtin), WideLow(builtin)};
            ASSERT_EQ(portable, expected) << what << " of " << Hex(a) << ", " << Hex(b) << " by "
                                          << shift << ": " << Hex(portable);
        };
        same("sum", a + b, x + y);
        same("difference", a - b, x - y);
        same("product", a * b, x * y);
        same("full product", WideHalves{al} * bl, WideBuiltin{al} * bl);
        same("left shift", a << shift, x << shift);
        same("right shift", a >> shift, x >> shift);
        same("or", a | b, x | y);
        same("and", a & b, x & y);
        same("quotient", division.quotient, x / d);
        ASSERT_EQ(division.remainder, static_cast<std::uint64_t>(x % d));
        ASSERT_EQ(a < b, x < y);
        ASSERT_EQ(a == b, x == y);
        ASSERT_EQ(a >= b, x >= y);
        const auto builtinDivision = WideDivide(x, d);
        ASSERT_EQ(builtinDivision.quotient, x / d);
        ASSERT_EQ(builtinDivision.remainder, static_cast<std::uint64_t>(x % d));
#endif
    }
}

} // namespace
