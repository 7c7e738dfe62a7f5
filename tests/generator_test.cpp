// The random generator and the software build's value of it, S / 2^32.
#include <gtest/gtest.h>

#include <cstdint>

#include "arith/generator.h"
#include "arith/software.h"
#include "tests/generator_testing.h"
#include "tests/real6_testing.h"

namespace {

TEST(Generator, ClockSeedAndItsSequence) {
    SeedFromClock(13, 45, 30, 25);
    // The seed packs the time a byte each, from the top: second 30 = 1E, hundredths 25 = 19, hour
    // 13 = 0D, minute 45 = 2D.
    EXPECT_EQ(GeneratorSeed, 0x1E190D2Du);
    const struct {
        std::uint32_t s;
        double r;
    } sequence[] = {
        {0x52B075E2u, 0.3230050732},
        {0x594AD56Bu, 0.3487981211},
        {0x57D95718u, 0.3431600984},
        {0x40E71379u, 0.2535259409},
    };
    for (const auto& step : sequence) {
        const Real6 r = software::NextUnitReal();
        EXPECT_EQ(GeneratorSeed, step.s);
        EXPECT_EQ(ToDouble(r), step.s / 0x1p32) << Hex(r);
        // The listed reals are rounded to ten decimals, hence the tolerance; the quotient above is
        // exact.
        EXPECT_NEAR(ToDouble(r), step.r, 1e-10);
    }
    // The loop above moved the state on four steps, so it is seeded again before StepGenerator is
    // held to the same states.
    SeedFromClock(13, 45, 30, 25);
    for (const auto& step : sequence)
        EXPECT_EQ(StepGenerator(), step.s);
}

TEST(Generator, UnitRealAtTheEndsOfTheState) {
    const struct {
        std::uint32_t s;
        Real6 r;
    } table[] = {
        {1u, R6(0x61, 0, 0, 0, 0, 0)},                         // 2^-32
        {0x80000000u, R6(0x80, 0, 0, 0, 0, 0)},                // 0.5
        {0xFFFFFFFFu, R6(0x80, 0x00, 0xFF, 0xFF, 0xFF, 0x7F)}, // 1 - 2^-32
        {0u, Real6Zero},
    };
    for (const auto& row : table) {
        // NextUnitReal steps before it converts, so the state has to start one step behind the
        // row's.
        GeneratorSeed = GeneratorPredecessor(row.s);
        EXPECT_EQ(Hex(software::NextUnitReal()), Hex(row.r)) << row.s;
        EXPECT_EQ(GeneratorSeed, row.s);
    }
    // Zero is no fixed point: the step multiplies, then adds 1.
    GeneratorSeed = 0;
    EXPECT_EQ(StepGenerator(), 1u);
}

TEST(Generator, UnitRealIsTheStateOver2To32) {
    GeneratorSeed = 12345;
    for (int i = 0; i < 100000; ++i) {
        const Real6 r = software::NextUnitReal();
        // GeneratorSeed is read after the draw, so it is the state that r came from.
        ASSERT_EQ(ToDouble(r), GeneratorSeed / 0x1p32) << GeneratorSeed;
    }
}

} // namespace
