// Nanoseconds of each Real6 operation of the software build, on operands of
// the sizes an orbit meets. One whole orbit step is in orbit_bench.cpp.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>

#include "arith/real6.h"
#include "arith/real6_held.h"
#include "arith/software.h"

namespace {

constexpr std::size_t OperandCount = 1024; // a power of two, cycled through

// Non-zero values of magnitude up to about 100 with random fractions and
// signs, like the parameters and orbit points.
std::array<Real6, OperandCount> MakeOperands(std::uint32_t seed, bool positive) {
    std::mt19937 rng(seed);
    std::array<Real6, OperandCount> values{};
    for (Real6& v : values) {
        const auto numerator = static_cast<std::int32_t>(rng() % 2000000) + 1;
        v = Real6Div(Real6FromInt32(numerator), Real6FromInt32(20011));
        if (!positive && (rng() & 1)) v = Real6Sub(Real6Zero, v);
    }
    return values;
}

const std::array<Real6, OperandCount> Left = MakeOperands(1, false);
const std::array<Real6, OperandCount> Right = MakeOperands(2, false);
const std::array<Real6, OperandCount> Positive = MakeOperands(3, true);

// Results are kept through their word, a plain integer. With GCC 12 at -O2,
// DoNotOptimize of a Real6 variable was seen to read the variable's memory
// before the value had been stored there, so a loop fed by it ran on
// uninitialised values.
void Keep(Real6 v) {
    benchmark::DoNotOptimize(Real6Word(v));
}

template <Real6 (*Op)(Real6, Real6)> void BinaryOperation(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        Keep(Op(Left[i], Right[i]));
        i = (i + 1) & (OperandCount - 1);
    }
}

void Compare(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Real6Compare(Left[i], Right[i]));
        i = (i + 1) & (OperandCount - 1);
    }
}

void SquareRoot(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        Keep(software::SquareRoot(Positive[i]));
        i = (i + 1) & (OperandCount - 1);
    }
}

void NearestInt32(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(software::NearestInt32(Left[i]));
        i = (i + 1) & (OperandCount - 1);
    }
}

// The held forms of the picture loop (arith/real6_held.h) on the same operands.
std::array<Held, OperandCount> HeldOperands(const std::array<Real6, OperandCount>& values) {
    std::array<Held, OperandCount> held{};
    for (std::size_t i = 0; i < OperandCount; ++i)
        held[i] = HeldOf(values[i]);
    return held;
}

const std::array<Held, OperandCount> HeldLeft = HeldOperands(Left);
const std::array<Held, OperandCount> HeldRight = HeldOperands(Right);
const std::array<Held, OperandCount> HeldPositive = HeldOperands(Positive);

template <Held (*Op)(Held, Held)> void HeldOperation(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Op(HeldLeft[i], HeldRight[i]).value);
        i = (i + 1) & (OperandCount - 1);
    }
}

void HeldSquareRoot(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(software::HeldSquareRoot(HeldPositive[i]).value);
        i = (i + 1) & (OperandCount - 1);
    }
}

} // namespace

BENCHMARK(HeldOperation<HeldAdd>)->Name("HeldAdd");
BENCHMARK(HeldOperation<HeldSub>)->Name("HeldSub");
BENCHMARK(HeldOperation<HeldMul>)->Name("HeldMul");
BENCHMARK(HeldSquareRoot)->Name("HeldSquareRoot");
BENCHMARK(BinaryOperation<Real6Add>)->Name("Real6Add");
BENCHMARK(BinaryOperation<Real6Sub>)->Name("Real6Sub");
BENCHMARK(BinaryOperation<Real6Mul>)->Name("Real6Mul");
BENCHMARK(BinaryOperation<Real6Div>)->Name("Real6Div");
BENCHMARK(Compare)->Name("Real6Compare");
BENCHMARK(SquareRoot)->Name("SquareRoot");
BENCHMARK(NearestInt32)->Name("NearestInt32");
