#include "tests/platform_support.h"

#include <cmath>

#include "arith/generator.h"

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
    Drawn = Drawing{};
    MemorySetPixelHook([](std::int16_t x, std::int16_t y, std::uint16_t colour) {
        Drawn.open.push_back({x, y, colour});
    });
    MemorySetClearHook([] {
        Drawn.pictures.push_back(std::move(Drawn.open));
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
    }
    return -1;
}

Real6 Real6Of(double v) {
    if (v == 0) return Real6Zero;
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(v), &exponent); // in [0.5, 1)
    const double significand = std::ldexp(fraction, 40);
    EXPECT_EQ(significand, std::floor(significand)) << v << " is not a Real6";
    return Real6Pack(v < 0, static_cast<unsigned>(exponent + 128),
                     static_cast<std::uint64_t>(significand));
}

double DoubleOf(Real6 v) {
    if (Real6Exponent(v) == 0) return 0;
    const double magnitude =
        std::ldexp(static_cast<double>(Real6Significand(v)), Real6Exponent(v) - 168);
    return Real6Negative(v) ? -magnitude : magnitude;
}

void SeedBefore(std::uint32_t s) {
    // The inverse of the multiplier modulo 2^32 by Newton's iteration.
    std::uint32_t inverse = 134775813u;
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - 134775813u * inverse;
    GeneratorSeed = (s - 1u) * inverse;
}
