// The coprocessor build's conversions between Real6 and the extended type,
// and its helpers: tie rules, truncation, the random value, the check for a
// coprocessor.
#include <gtest/gtest.h>

#include <random>

#include "arith/coprocessor.h"
#include "arith/generator.h"
#include "tests/extended_testing.h"
#include "tests/fatal_catcher.h"
#include "tests/generator_testing.h"
#include "tests/real6_testing.h"

namespace {

using namespace coprocessor;

// Both forms hold a leading one and a power of two, so the exponent is only rebased by 0x3F7E:
// 0x87 becomes 0x4005. The top bit of the last Real6 byte is the sign and hides the leading one,
// so 0x48 is read as 0xC8, and 0xC8/0x80 * 2^6 = 100. The 40 significant bits fill the top of the
// 64, leaving 24 zero bits. With exponent 0 the other bytes, sign included, are ignored.
TEST(CoprocessorConversions, ToExtendedIsExact) {
    const struct {
        Real6 v;
        const char* expected;
    } cases[] = {
        {R6(0x81, 0, 0, 0, 0, 0x00), "3FFF8000000000000000"},             // 1
        {R6(0x81, 0, 0, 0, 0, 0x80), "BFFF8000000000000000"},             // -1
        {R6(0x87, 0, 0, 0, 0, 0x48), "4005C800000000000000"},             // 100
        {R6(0x01, 0, 0, 0, 0, 0x00), "3F7F8000000000000000"},             // 2^-128
        {R6(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F), "407DFFFFFFFFFF000000"}, // largest
        {R6(0x7F, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA), "BFFDAAAAAAAAAA000000"}, // -1/3, cut
        {R6(0x00, 0x12, 0x34, 0x56, 0x78, 0x9A), "00000000000000000000"}, // exponent 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(ToExtended(c.v)), c.expected) << Hex(c.v);
}

TEST(CoprocessorConversions, RoundTripKeepsEveryReal6) {
    // The fixed seed makes a failure repeatable.
    std::mt19937_64 rng(7);
    for (int i = 0; i < 1000000; ++i) {
        // Exponent 0 is left out because its other bytes are lost in ToExtended; zero is checked
        // once after the loop.
        const Real6 v = RandomReal6(rng, RandomExponent(rng, 1, 255));
        const Real6 back = ToReal6(ToExtended(v));
        // Comparing values first spares formatting two strings in each of the million rounds.
        if (!(back == v)) {
            ASSERT_EQ(Hex(back), Hex(v)) << Hex(ToExtended(v));
        }
    }
    EXPECT_EQ(Hex(ToReal6(ToExtended(Real6Zero))), Hex(Real6Zero));
}

// The low 24 bits of the significand are dropped, so 0x800000 there is exactly half. For 1 + 2^-40
// the kept bits are even, so a ties-to-even rule would give 1; the expected low byte of 1 tells
// the two rules apart. The flushed case expects zero although rounding its all-ones significand
// first would carry up to 2^-128.
TEST(CoprocessorConversions, ToReal6RoundsHalvesAwayFromZero) {
    const struct {
        const char* what;
        Extended x;
        Real6 expected;
    } cases[] = {
        {"1 + 2^-40, halfway", X(0x3FFF, 0x8000000000800000u), R6(0x81, 1, 0, 0, 0, 0x00)},
        {"-(1 + 2^-40), halfway", X(0xBFFF, 0x8000000000800000u), R6(0x81, 1, 0, 0, 0, 0x80)},
        {"just below halfway", X(0x3FFF, 0x80000000007FFFFFu), R6(0x81, 0, 0, 0, 0, 0x00)},
        {"2 - 2^-41 carries into the exponent", X(0x3FFF, 0xFFFFFFFFFF800000u),
         R6(0x82, 0, 0, 0, 0, 0x00)},
        {"smallest Real6", X(0x3F7F, 0x8000000000000000u), R6(0x01, 0, 0, 0, 0, 0x00)},
        {"just below 2^-128 is flushed", X(0x3F7E, 0xFFFFFFFFFFFFFFFFu), Real6Zero},
        {"-0", X(0x8000, 0), Real6Zero},
        {"a subnormal", X(0x0000, 0x0000000000000001u), Real6Zero},
        {"largest Real6", X(0x407D, 0xFFFFFFFFFF7FFFFFu), R6(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(ToReal6(c.x)), Hex(c.expected)) << c.what;

    EXPECT_EQ(FaultOf([] { (void)ToReal6(X(0x407E, 0x8000000000000000u)); }), OverflowError)
        << "2^127";
    // Exponent 0xC07D without its sign still fits as 0xFF; only the carry from rounding pushes it
    // past the byte, so the range must be checked after rounding too.
    EXPECT_EQ(FaultOf([] { (void)ToReal6(X(0xC07D, 0xFFFFFFFFFF800000u)); }), OverflowError)
        << "rounds up to -2^127";
    EXPECT_EQ(FaultOf([] { (void)ToReal6(X(0x7FFF, 0x8000000000000000u)); }), OverflowError)
        << "infinity";
}

// The extended quotient ends in 0xAAAAAB, above half of the dropped bits, so the stored low byte
// goes up from 0xAA to 0xAB.
TEST(CoprocessorConversions, OneThirdStored) {
    EXPECT_EQ(Hex(ToReal6(Const(1) / Const(3))), Hex(R6(0x7F, 0xAB, 0xAA, 0xAA, 0xAA, 0x2A)));
}

TEST(CoprocessorHelpers, NearestInt32TiesToEven) {
    const struct {
        Real v;
        std::int32_t expected;
    } cases[] = {
        {Const(1) / Const(2), 0},  {Const(3) / Const(2), 2},    {Const(5) / Const(2), 2},
        {Const(-1) / Const(2), 0}, {Const(-5) / Const(2), -2},  {Const(349) / Const(2), 174},
        {Const(7) / Const(2), 4},  {Const(49) / Const(100), 0}, {Const(-7) / Const(2), -4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NearestInt32(c.v), c.expected) << Hex(c.v);
    // 2^31 - 0.5 is a tie that goes to 2^31, outside the range.
    const Real limit = Const(INT32_MAX) + Const(1) / Const(2);
    EXPECT_EQ(FaultOf([&] { (void)NearestInt32(limit); }), InvalidOperationError);
    // 2^31 - 0.5 needs 32 significant bits, so Real6 holds it exactly and the tie is still there.
    EXPECT_EQ(FaultOf([&] { (void)NearestInt32(ToReal6(limit)); }), InvalidOperationError);
    EXPECT_EQ(NearestInt32(R6(0x82, 0, 0, 0, 0, 0x20)), 2) << "Real6 2.5";
    // The lowest value is a valid result, not a fault.
    EXPECT_EQ(NearestInt32(Const(INT32_MIN)), INT32_MIN);
}

TEST(CoprocessorHelpers, WholePartTruncatesTowardZero) {
    EXPECT_EQ(Hex(WholePart(Const(699) / Const(100))), Hex(Const(6)));
    EXPECT_EQ(Hex(WholePart(Const(7))), Hex(Const(7)));
    EXPECT_EQ(Hex(WholePart(Const(-5) / Const(2))), Hex(Const(-2)));
    EXPECT_EQ(Hex(WholePart(Const(1) / Const(3))), Hex(Const(0)));
    // Without WholePart, 6.99 would round to 7.
    EXPECT_EQ(NearestInt32(WholePart(Const(699) / Const(100))), 6);
}

TEST(CoprocessorHelpers, AbsAndSquareRoot) {
    EXPECT_EQ(Hex(Abs(Const(-3))), Hex(Const(3)));
    EXPECT_EQ(Hex(Abs(R6(0x81, 0, 0, 0, 0, 0x80))), Hex(Const(1)));
    EXPECT_EQ(Hex(SquareRoot(Const(9))), Hex(Const(3)));
    EXPECT_EQ(Hex(SquareRoot(Const(0))), Hex(Const(0)));
    // The nonzero low bits need a full 64-bit significand; a root computed in double precision
    // would end in zeros.
    EXPECT_EQ(Hex(SquareRoot(Const(2))), "3FFFB504F333F9DE6484");
    EXPECT_EQ(FaultOf([] { (void)SquareRoot(Const(-1)); }), InvalidOperationError);
}

// The state is advanced first, then read as signed, and its magnitude is scaled. So 0xC0000000
// gives 2^30 / 2^31 = 0.5, and 0x80000000 gives 1 itself: callers can't assume a result below 1.
TEST(CoprocessorHelpers, NextUnitRealIsTheSignedStateOver2To31) {
    const struct {
        std::uint32_t state;
        const char* expected;
    } cases[] = {
        {1u, "3FE08000000000000000"},          // 2^-31
        {0x80000000u, "3FFF8000000000000000"}, // exactly 1
        {0xFFFFFFFFu, "3FE08000000000000000"}, // S' = -1
        {0x40000000u, "3FFE8000000000000000"}, // 0.5
        {0xC0000000u, "3FFE8000000000000000"}, // S' = -2^30
        {0x52B075E2u, "3FFEA560EBC400000000"},
    };
    for (const auto& c : cases) {
        // Seeding with the predecessor makes the single step inside NextUnitReal land on the state
        // in the table.
        GeneratorSeed = GeneratorPredecessor(c.state);
        EXPECT_EQ(Hex(NextUnitReal()), c.expected) << std::hex << c.state;
        EXPECT_EQ(GeneratorSeed, c.state);
    }
    GeneratorSeed = 0;
    EXPECT_EQ(Hex(NextUnitReal()), "3FE08000000000000000") << "from seed 0";
    // State 0 is the one that yields zero, so the result range is closed at both ends.
    GeneratorSeed = GeneratorPredecessor(0);
    EXPECT_EQ(Hex(NextUnitReal()), "00000000000000000000");
}

TEST(CoprocessorHelpers, CoprocessorAnsweredOnlyForTheInitialWord) {
    EXPECT_TRUE(CoprocessorAnswered(0x037F));
    EXPECT_TRUE(CoprocessorAnswered(0xF37F)) << "bits outside the mask do not count";
    EXPECT_TRUE(CoprocessorAnswered(0x03FF)) << "bit 7 is outside the mask";
    EXPECT_FALSE(CoprocessorAnswered(0x0000));
    // Bits 12 to 15 and bit 7 were shown above not to count, so this word must be refused for bit
    // 10 or 11.
    EXPECT_FALSE(CoprocessorAnswered(0xFFFF));
    EXPECT_FALSE(CoprocessorAnswered(0x0372));
}

} // namespace
