// One step of the map, x' = y - Sgn(x) * sqrt(|B*x - C|), y' = A - x, plus
// the two products x*Zoom and y*Zoom that plotting needs: in plain IEEE
// double, in the software build and in the coprocessor build. Each runs over
// a real orbit from the origin with the parameters its build draws at
// 13:45:30.25, starting again at the origin after a picture of 12 passes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "arith/coprocessor.h"
#include "arith/generator.h"
#include "arith/software.h"

namespace {

constexpr int PicturePoints = 12 * 1001;

struct Parameters {
    Real6 a, b, c, zoom;
};

Parameters SoftwareParameters() {
    using namespace software;
    SeedFromClock(13, 45, 30, 25);
    Parameters p{};
    p.a = ToReal6(NextUnitReal() * Const(100) - Const(50));
    p.b = ToReal6(NextUnitReal() * Const(100) - Const(50));
    p.c = ToReal6(NextUnitReal() * Const(100) - Const(50));
    const Real6 meanSize = ToReal6((Abs(p.a) + Abs(p.b) + Abs(p.c)) / Const(3));
    p.zoom = ToReal6(Const(6) - Abs(meanSize / Const(10)));
    return p;
}

Parameters CoprocessorParameters() {
    using namespace coprocessor;
    SeedFromClock(13, 45, 30, 25);
    Parameters p{};
    p.a = ToReal6(NextUnitReal() * Const(100) - Const(50));
    p.b = ToReal6(NextUnitReal() * Const(100) - Const(50));
    p.c = ToReal6(NextUnitReal() * Const(100) - Const(50));
    const Real6 meanSize = ToReal6((Abs(p.b) + Abs(p.a) + Abs(p.c)) / Const(3));
    p.zoom = ToReal6(Const(6) - Abs(meanSize / Const(10)));
    return p;
}

void DoubleStep(benchmark::State& state) {
    // r = S / 2^32 from the same clock, as the software build reads it.
    SeedFromClock(13, 45, 30, 25);
    double parameter[3];
    for (double& v : parameter) v = StepGenerator() / 4294967296.0 * 100 - 50;
    const double a = parameter[0], b = parameter[1], c = parameter[2];
    const double zoom = 6 - std::fabs((std::fabs(a) + std::fabs(b) + std::fabs(c)) / 3 / 10);
    double x = 0, y = 0;
    int points = 0;
    for (auto _ : state) {
        const double sgn = x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
        const double newX = y - sgn * std::sqrt(std::fabs(b * x - c));
        const double newY = a - x;
        benchmark::DoNotOptimize(x * zoom);
        benchmark::DoNotOptimize(y * zoom);
        x = newX;
        y = newY;
        benchmark::DoNotOptimize(x);
        if (++points == PicturePoints) x = y = 0, points = 0;
    }
}

void SoftwareStep(benchmark::State& state) {
    using namespace software;
    const Parameters p = SoftwareParameters();
    Real6 x = Real6Zero, y = Real6Zero;
    int points = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(x * p.zoom);
        benchmark::DoNotOptimize(y * p.zoom);
        const Real6 newX = ToReal6(y - IntReal(Sgn(x)) * SquareRoot(Abs(p.b * x - p.c)));
        const Real6 newY = p.a - x;
        x = newX;
        y = newY;
        benchmark::DoNotOptimize(x);
        if (++points == PicturePoints) x = y = Real6Zero, points = 0;
    }
}

void CoprocessorStep(benchmark::State& state) {
    using namespace coprocessor;
    const Parameters p = CoprocessorParameters();
    Real6 x = Real6Zero, y = Real6Zero;
    int points = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(x * p.zoom);
        benchmark::DoNotOptimize(y * p.zoom);
        const Real6 newX = ToReal6(y - IntReal(Sgn(x)) * SquareRoot(Abs(p.b * x - p.c)));
        const Real6 newY = p.a - x;
        x = newX;
        y = newY;
        benchmark::DoNotOptimize(x);
        if (++points == PicturePoints) x = y = Real6Zero, points = 0;
    }
}

} // namespace

BENCHMARK(DoubleStep)->Name("OrbitStep/double");
BENCHMARK(SoftwareStep)->Name("OrbitStep/scatter");
BENCHMARK(CoprocessorStep)->Name("OrbitStep/scatter87");
