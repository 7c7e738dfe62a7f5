// Nanoseconds of each operation of the extended type, on operands of the
// sizes the coprocessor build meets: orbit values and parameters up to about
// 2^7 in magnitude, Real6 values widened, and the arguments of the roots.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>

#include "arith/coprocessor.h"
#include "arith/extended.h"

namespace {

constexpr std::size_t ExtendedOperandCount = 1024; // a power of two, cycled through

// Random extended values with magnitudes 2^-20 .. 2^7 and Real6-like or full
// significands.
std::array<Extended, ExtendedOperandCount> MakeExtendedOperands(std::uint32_t seed, bool positive) {
    std::mt19937_64 rng(seed);
    std::array<Extended, ExtendedOperandCount> values{};
    for (Extended& v : values) {
        std::uint64_t significand = rng() | 0x8000000000000000u;
        if ((rng() & 1) != 0) significand &= ~std::uint64_t{0} << 24;
        const auto exponent = static_cast<std::uint16_t>(16383 - 20 + rng() % 28);
        const bool negative = !positive && (rng() & 1) != 0;
        v = Extended{significand, static_cast<std::uint16_t>(exponent | (negative ? 0x8000 : 0))};
    }
    return values;
}

std::array<Real6, ExtendedOperandCount> MakeReal6Operands() {
    std::array<Real6, ExtendedOperandCount> values{};
    const auto wide = MakeExtendedOperands(4, false);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = ToReal6(wide[i]);
    return values;
}

const auto ExtendedLeft = MakeExtendedOperands(1, false);
const auto ExtendedRight = MakeExtendedOperands(2, false);
const auto ExtendedPositive = MakeExtendedOperands(3, true);
const auto Real6Values = MakeReal6Operands();

std::size_t Next(std::size_t i) {
    return (i + 1) & (ExtendedOperandCount - 1);
}

// A raw two-operand operation on the operand pairs.
template <auto Op> void RawBinary(benchmark::State& state) {
    std::size_t i = 0;
    unsigned flags = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Op(ExtendedLeft[i], ExtendedRight[i], flags));
        i = Next(i);
    }
    benchmark::DoNotOptimize(flags);
}

// A raw one-operand operation on `Operands`.
template <auto Op, const auto& Operands> void RawUnary(benchmark::State& state) {
    std::size_t i = 0;
    unsigned flags = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Op(Operands[i], flags));
        i = Next(i);
    }
    benchmark::DoNotOptimize(flags);
}

// A conversion without flags on `Operands`.
template <auto Op, const auto& Operands> void Conversion(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Op(Operands[i]));
        i = Next(i);
    }
}

void ExtendedCheckedSub(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ExtendedLeft[i] - ExtendedRight[i]);
        i = Next(i);
    }
}

void ExtendedFromInt32Bench(benchmark::State& state) {
    std::int32_t n = -1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ExtendedFromInt32(n));
        n = n == 1 ? -1 : n + 1; // the three values of Sgn
    }
}

} // namespace

BENCHMARK(RawBinary<ExtendedAdd>)->Name("ExtendedAdd");
BENCHMARK(RawBinary<ExtendedSub>)->Name("ExtendedSub");
BENCHMARK(RawBinary<ExtendedMul>)->Name("ExtendedMul");
BENCHMARK(RawBinary<ExtendedDiv>)->Name("ExtendedDiv");
BENCHMARK(RawBinary<ExtendedLess>)->Name("ExtendedLess");
BENCHMARK(RawUnary<ExtendedSqrt, ExtendedPositive>)->Name("ExtendedSqrt");
BENCHMARK(RawUnary<ExtendedToInt32, ExtendedLeft>)->Name("ExtendedToInt32");
BENCHMARK(RawUnary<ExtendedRoundToIntTowardZero, ExtendedLeft>)
    ->Name("ExtendedRoundToIntTowardZero");
BENCHMARK(ExtendedCheckedSub)->Name("ExtendedCheckedSub");
BENCHMARK(Conversion<ToExtended, Real6Values>)->Name("ToExtended");
BENCHMARK(Conversion<ToReal6, ExtendedLeft>)->Name("ToReal6");
BENCHMARK(ExtendedFromInt32Bench)->Name("ExtendedFromInt32");
