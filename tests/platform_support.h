// Test support on the memory back end: a fresh platform per test, the drawing
// recorded picture by picture, the program's exit observed, exact reals.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "arith/real6.h"
#include "platform/memory/memory.h"

struct Pixel {
    std::int16_t x, y;
    std::uint16_t colour;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

// The PutPixel calls since the last reset: `pictures` holds those of every
// picture that ClearDevice ended, `open` those since the last clear.
struct Drawing {
    std::vector<std::vector<Pixel>> pictures;
    std::vector<Pixel> open;
    // The number of points of each ended picture.
    std::vector<std::size_t> Sizes() const;
};
extern Drawing Drawn;

// A reset memory platform reading the driver files of the build folder, with
// the drawing recorded into Drawn, and a budget of TestKeyTestBudget key
// tests: a program that should have ended but goes on drawing fails its test
// within a second or so instead of running forever.
class PlatformTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

// Far above what any test's program draws (some 100 000 points at most).
inline constexpr std::uint64_t TestKeyTestBudget = 10'000'000;

// Runs `body` until the program ends; its exit code, or -1 if it returned,
// or -2 (and a failure) if it spent the key test budget.
int ExitCodeOf(const std::function<void()>& body);

// The Real6 that holds `v` exactly (v must fit 40 significant bits).
Real6 Real6Of(double v);
// The value of a Real6, exactly.
double DoubleOf(Real6 v);

// Sets GeneratorSeed so that the generator's next state is `s`.
void SeedBefore(std::uint32_t s);
