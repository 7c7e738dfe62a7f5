// The inline shortcuts of the arithmetic against the general operations they
// stand in for: every boundary of a shortcut's conditions on both sides.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "arith/extended.h"
#include "tests/extended_testing.h"
#include "tests/fatal_catcher.h"

namespace {

// The fatal error that the checked operators give for `flags`, 0 for none.
int FaultFor(unsigned flags) {
    if ((flags & ExtendedInvalid) != 0) return 207;
    if ((flags & ExtendedDivideByZero) != 0) return 200;
    if ((flags & ExtendedOverflow) != 0) return 205;
    return 0;
}

// a * b through the checked operator against the raw general product: the
// same bits, or the same fatal error.
void ExpectProductAsGeneral(Extended a, Extended b) {
    unsigned flags = 0;
    const Extended expected = ExtendedMul(a, b, flags);
    Extended product{};
    const int fault = FaultOf([&] { product = a * b; });
    ASSERT_EQ(fault, FaultFor(flags)) << Hex(a) << " * " << Hex(b);
    if (fault == 0) {
        EXPECT_EQ(Hex(product), Hex(expected)) << Hex(a) << " * " << Hex(b);
    }
}

TEST(FastPaths, ProductBySignMatchesGeneralProduct) {
    constexpr std::uint64_t kTop = 0x8000000000000000u;
    // The left operands the shortcut takes (+-1, +-0) and their nearest
    // neighbours, which it must leave to the general product: 1 with one
    // more significand bit, 1 with the integer bit missing, 2, 1/2, a
    // pseudo-denormal, the smallest subnormal, infinity and NaN.
    const std::vector<Extended> left = {
        X(0x3FFF, kTop),     X(0xBFFF, kTop),      X(0x0000, 0),    X(0x8000, 0),
        X(0x3FFF, kTop | 1), X(0x3FFF, kTop >> 1), X(0x4000, kTop), X(0x3FFE, kTop),
        X(0x0000, kTop),     X(0x0000, 1),         X(0x7FFF, kTop), X(0xFFFF, 0xC000000000000000u),
    };
    // The right operands: normal from the smallest to the largest exponent,
    // and everything that is not normal.
    std::vector<Extended> right = {
        X(0x0001, kTop),
        X(0x8001, 0xFFFFFFFFFFFFFFFFu),
        X(0x7FFE, 0xFFFFFFFFFFFFFFFFu),
        X(0xFFFE, kTop),
        X(0x3FFF, kTop),
        X(0x0000, 0),
        X(0x8000, 0),
        X(0x0000, 0x7FFFFFFFFFFFFFFFu),
        X(0x0000, kTop),
        X(0x4005, kTop >> 1),
        X(0x7FFF, kTop),
        X(0x7FFF, 0xC000000000000001u),
        X(0x7FFF, kTop | 1),
        X(0x7FFF, 0),
    };
    std::mt19937_64 rng(7);
    for (int i = 0; i < 200; ++i) {
        const auto se = static_cast<std::uint16_t>(rng());
        right.push_back(X(se, (i & 1) != 0 ? rng() | kTop : rng()));
    }
    for (const Extended a : left)
        for (const Extended b : right)
            ExpectProductAsGeneral(a, b);
}

} // namespace
