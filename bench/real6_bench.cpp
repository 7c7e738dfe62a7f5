// Nanoseconds of each Real6 operation of the software build, on operands of
// the sizes an orbit meets, and of one step of the map against the same step
// in IEEE double precision.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>

#include "arith/real6.h"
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

template <Real6 (*Op)(Real6, Real6)> void BinaryOperation(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Op(Left[i], Right[i]));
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
        benchmark::DoNotOptimize(software::SquareRoot(Positive[i]));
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

// Parameters of a bounded orbit, as multiples of 2^-30 like the program's.
constexpr double A = 23.5625, B = -7.8125, C = 41.3125;

// x' = y - Sgn(x) sqrt|B x - C|, y' = A - x with every operation on Real6,
// as the software build computes it; each step depends on the one before.
void MapStepReal6(benchmark::State& state) {
    const Real6 a =
        Real6Div(Real6FromInt32(static_cast<std::int32_t>(A * 1024)), Real6FromInt32(1024));
    const Real6 b =
        Real6Div(Real6FromInt32(static_cast<std::int32_t>(B * 1024)), Real6FromInt32(1024));
    const Real6 c =
        Real6Div(Real6FromInt32(static_cast<std::int32_t>(C * 1024)), Real6FromInt32(1024));
    Real6 x = Real6Zero, y = Real6Zero;
    for (auto _ : state) {
        const Real6 root = software::SquareRoot(Real6Abs(Real6Sub(Real6Mul(b, x), c)));
        const Real6 next = Real6Sub(y, Real6Mul(Real6FromInt32(Sgn(x)), root));
        y = Real6Sub(a, x);
        x = next;
        benchmark::DoNotOptimize(x);
    }
}

// The same step in IEEE double precision.
void MapStepDouble(benchmark::State& state) {
    double x = 0, y = 0;
    const double a = A, b = B, c = C;
    for (auto _ : state) {
        const double sign = (x > 0) - (x < 0);
        const double next = y - sign * std::sqrt(std::fabs(b * x - c));
        y = a - x;
        x = next;
        benchmark::DoNotOptimize(x);
    }
}

} // namespace

BENCHMARK(BinaryOperation<Real6Add>)->Name("Real6Add");
BENCHMARK(BinaryOperation<Real6Sub>)->Name("Real6Sub");
BENCHMARK(BinaryOperation<Real6Mul>)->Name("Real6Mul");
BENCHMARK(BinaryOperation<Real6Div>)->Name("Real6Div");
BENCHMARK(Compare)->Name("Real6Compare");
BENCHMARK(SquareRoot)->Name("SquareRoot");
BENCHMARK(NearestInt32)->Name("NearestInt32");
BENCHMARK(MapStepReal6)->Name("MapStepReal6");
BENCHMARK(MapStepDouble)->Name("MapStepDouble");
