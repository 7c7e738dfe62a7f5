// The inline shortcuts of the arithmetic against the general operations they
// stand in for: every boundary of a shortcut's conditions on both sides.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "arith/coprocessor.h"
#include "arith/extended.h"
#include "tests/extended_testing.h"
#include "tests/fatal_catcher.h"
#include "tests/real6_testing.h"

namespace {

// `checked` (a checked operator, which may take a shortcut) against the raw
// general operation `raw`: the same bits, or the same fatal error.
template <typename Checked>
void ExpectAsGeneral(Extended (*raw)(Extended, Extended, unsigned&), Checked checked,
                     const char* op, Extended a, Extended b) {
    unsigned flags = 0;
    const Extended expected = raw(a, b, flags);
    Extended result{};
    const int fault = FaultOf([&] { result = checked(a, b); });
    ASSERT_EQ(fault, FaultOfFlags(flags)) << Hex(a) << op << Hex(b);
    if (fault == 0) {
        EXPECT_EQ(Hex(result), Hex(expected)) << Hex(a) << op << Hex(b);
    }
}

void ExpectProductAsGeneral(Extended a, Extended b) {
    ExpectAsGeneral(
        ExtendedMul, [](Extended x, Extended y) { return x * y; }, " * ", a, b);
}

void ExpectDifferenceAsGeneral(Extended a, Extended b) {
    ExpectAsGeneral(
        ExtendedSub, [](Extended x, Extended y) { return x - y; }, " - ", a, b);
}

TEST(FastPaths, ProductBySignMatchesGeneralProduct) {
    constexpr std::uint64_t TopBit = 0x8000000000000000u;
    // The left operands the shortcut takes (+-1, +-0) and their nearest
    // neighbours, which it must leave to the general product: 1 with one
    // more significand bit, 1 with the integer bit missing, 2, 1/2, a
    // pseudo-denormal, the smallest subnormal, infinity and NaN.
    const std::vector<Extended> left = {
        X(0x3FFF, TopBit), X(0xBFFF, TopBit),     X(0x0000, 0),
        X(0x8000, 0),      X(0x3FFF, TopBit | 1), X(0x3FFF, TopBit >> 1),
        X(0x4000, TopBit), X(0x3FFE, TopBit),     X(0x0000, TopBit),
        X(0x0000, 1),      X(0x7FFF, TopBit),     X(0xFFFF, 0xC000000000000000u),
    };
    // The right operands: normal from the smallest to the largest exponent,
    // and everything that is not normal.
    std::vector<Extended> right = {
        X(0x0001, TopBit),
        X(0x8001, 0xFFFFFFFFFFFFFFFFu),
        X(0x7FFE, 0xFFFFFFFFFFFFFFFFu),
        X(0xFFFE, TopBit),
        X(0x3FFF, TopBit),
        X(0x0000, 0),
        X(0x8000, 0),
        X(0x0000, 0x7FFFFFFFFFFFFFFFu),
        X(0x0000, TopBit),
        X(0x4005, TopBit >> 1),
        X(0x7FFF, TopBit),
        X(0x7FFF, 0xC000000000000001u),
        X(0x7FFF, TopBit | 1),
        X(0x7FFF, 0),
    };
    std::mt19937_64 rng(7);
    for (int i = 0; i < 200; ++i) {
        const auto se = static_cast<std::uint16_t>(rng());
        right.push_back(X(se, (i & 1) != 0 ? rng() | TopBit : rng()));
    }
    for (const Extended a : left)
        for (const Extended b : right)
            ExpectProductAsGeneral(a, b);
}

TEST(FastPaths, DifferenceMatchesGeneralDifference) {
    constexpr std::uint64_t TopBit = 0x8000000000000000u;
    constexpr std::uint64_t AllOnes = ~std::uint64_t{0};
    // Significands that make carries, exact cancellations and halfway cases.
    const std::uint64_t significands[] = {TopBit,      TopBit | 1,          AllOnes,
                                          AllOnes - 1, 0xC000000000000000u, 0xAAAAAAAAAAAAAAABu};
    // Exponents at both edges of the shortcut's range, and pairs of them 63,
    // 64 and 65 apart.
    const std::uint16_t exponents[] = {127,    128,    129,    191,    192,    193,   0x3FFF,
                                       0x403E, 0x403F, 0x4040, 0x7FFB, 0x7FFC, 0x7FFD};
    std::vector<Extended> values;
    for (const std::uint16_t e : exponents)
        for (const std::uint64_t s : significands)
            for (const unsigned sign : {0u, 0x8000u})
                values.push_back(X(static_cast<std::uint16_t>(sign | e), s));
    // Operands the shortcut must leave alone: zeros, a subnormal, a
    // pseudo-denormal, an unnormal, infinity and NaNs.
    for (const Extended v : {X(0x0000, 0), X(0x8000, 0), X(0x0000, 1), X(0x0000, TopBit),
                             X(0x3FFF, TopBit >> 1), X(0x7FFF, TopBit), X(0xFFFF, TopBit),
                             X(0x7FFF, 0xC000000000000000u), X(0x7FFF, TopBit | 1)})
        values.push_back(v);
    for (const Extended a : values)
        for (const Extended b : values)
            ExpectDifferenceAsGeneral(a, b);
}

TEST(FastPaths, DifferenceMatchesGeneralDifferenceOnRandomOperands) {
    std::mt19937_64 rng(11);
    for (int i = 0; i < 2000000; ++i) {
        // Exponents near each other most of the time, as orbit values are,
        // around a centre anywhere in the range; significands random or with
        // long runs of ones or zeros below the top bit.
        const auto centre = static_cast<int>(rng() % 0x8000);
        const auto Exponent = [&] {
            const unsigned spread = (rng() & 3) == 0 ? 140 : 8;
            const int e =
                centre + static_cast<int>(rng() % (2 * spread + 1)) - static_cast<int>(spread);
            return static_cast<std::uint16_t>((rng() & 0x8000) |
                                              (static_cast<unsigned>(e) & 0x7FFF));
        };
        const auto Significand = [&] {
            const std::uint64_t r = rng();
            switch (rng() & 3) {
            case 0:
                return r | 0x8000000000000000u;
            case 1:
                return ~std::uint64_t{0} << (r & 63);
            case 2:
                return 0x8000000000000000u | (r >> (r & 63));
            default:
                return (r & 7) == 0 ? r >> 1 : r | 0x8000000000000000u;
            }
        };
        const Extended a = X(Exponent(), Significand());
        const Extended b = X(Exponent(), Significand());
        ExpectDifferenceAsGeneral(a, b);
        if (HasFailure()) break;
    }
}

// NearestInt32 of a Real6 against the general conversion of its extended
// value: the same integer, or the same fatal error.
void ExpectNearestAsGeneral(Real6 v) {
    unsigned flags = 0;
    const std::int32_t expected = ExtendedToInt32(ToExtended(v), flags);
    std::int32_t n = 0;
    const int fault = FaultOf([&] { n = coprocessor::NearestInt32(v); });
    ASSERT_EQ(fault, FaultOfFlags(flags)) << Hex(v);
    if (fault == 0) {
        EXPECT_EQ(n, expected) << Hex(v);
    }
}

TEST(FastPaths, NearestOfReal6MatchesGeneralConversion) {
    // Every exponent byte, both signs, with the significands of halves and
    // their neighbours at every place a halfway bit can sit, and random ones.
    std::mt19937_64 rng(5);
    constexpr std::uint64_t HiddenBit = std::uint64_t{1} << 39;
    for (unsigned exponent = 0; exponent < 256; ++exponent) {
        std::vector<std::uint64_t> significands = {HiddenBit, 2 * HiddenBit - 1, HiddenBit + 1};
        for (unsigned bit = 0; bit < 39; ++bit) {
            const std::uint64_t half = HiddenBit | (std::uint64_t{1} << bit);
            significands.insert(significands.end(), {half, half - 1, half + 1});
        }
        for (int i = 0; i < 200; ++i)
            significands.push_back(HiddenBit | (rng() & (HiddenBit - 1)));
        for (const std::uint64_t m : significands)
            for (const bool negative : {false, true})
                ExpectNearestAsGeneral(MakeReal6(negative, exponent, m));
    }
}

} // namespace
