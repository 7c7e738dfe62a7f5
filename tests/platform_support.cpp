/*
 * Resets the in-memory platform around each test and records what is drawn in the global Drawn.
 * Pixels collect in its open list until a screen clear files them as a finished picture, so an
 * interrupted picture stays in open.
 */
#include "tests/platform_support.h"

#include <cmath>

#include "arith/generator.h"
#include "tests/generator_testing.h"
#include "tests/real6_testing.h"

Drawing Drawn;

std::vector<std::size_t> Drawing::Sizes() const {
    std::vector<std::size_t> sizes;
    for (const auto& picture : pictures)
        sizes.push_back(picture.size());
    return sizes;
}

void PlatformTest::SetUp() {
    MemoryReset();
    MemorySetDriverFolder(SCATTER_DRIVER_DIR);
    MemorySetKeyTestBudget(TestKeyTestBudget);
    Drawn = Drawing{};
    MemorySetPixelHook([](std::int16_t x, std::int16_t y, std::uint16_t colour) {
        Drawn.open.push_back({x, y, colour});
    });
    MemorySetClearHook([] {
        Drawn.pictures.push_back(std::move(Drawn.open));
        // A moved-from vector has no guaranteed contents, so it is emptied before the next
        // picture.
        Drawn.open.clear();
    });
}

void PlatformTest::TearDown() {
    MemoryReset();
}

int ExitCodeOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const MemoryExit& exit) {
        return exit.code;
    } catch (const MemoryBudgetSpent& spent) {
        ADD_FAILURE() << "the program still ran after " << spent.keyTests << " key tests";
        // Differs from the -1 that means the body returned without exiting.
        return -2;
    }
    return -1;
}

Real6 Real6Of(double v) {
    if (v == 0) return Real6Zero;
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(v), &exponent); // in [0.5, 1)
    // Scales to a 40-bit integer, so a value needing more bits fails the check below. For 3, frexp
    // gives 0.75 and exponent 2, packed as 130.
    const double significand = std::ldexp(fraction, 40);
    EXPECT_EQ(significand, std::floor(significand)) << v << " is not a Real6";
    return Real6Pack(v < 0, static_cast<unsigned>(exponent + 128),
                     static_cast<std::uint64_t>(significand));
}

double DoubleOf(Real6 v) {
    return ToDouble(v);
}

void SeedBefore(std::uint32_t s) {
    // Stores the state one step earlier, so the next draw lands on s.
    GeneratorSeed = GeneratorPredecessor(s);
}
