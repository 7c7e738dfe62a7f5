// One step of the map, x' = y - Sgn(x) * sqrt(|B*x - C|), y' = A - x, plus
// the two products x*Zoom and y*Zoom that plotting needs: in plain IEEE
// double, in the software build and in the coprocessor build. Each runs over
// a real orbit from the origin with the parameters its build draws at
// 13:45:30.25, starting again at the origin after a picture of 12 passes.
// The builds' formulas are the viewer's own (viewer/formulas.h), the ones
// the build-variant tests check.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "arith/coprocessor.h"
#include "arith/generator.h"
#include "arith/software.h"
#include "viewer/formulas.h"

namespace {

constexpr int PicturePoints = 12 * 1001;

void DoubleStep(benchmark::State& state) {
    // r = S / 2^32 from the same clock, as the software build reads it.
    SeedFromClock(13, 45, 30, 25);
    double parameter[3];
    for (double& v : parameter)
        v = StepGenerator() / 4294967296.0 * 100 - 50;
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

// The orbit of one build as its picture loop runs it: the parameters and
// zoom from the build's formulas, the point held as exact doubles and the
// held forms of Scaled, NewX and NewY (viewer/formulas.inc).
template <Real6 (*Parameter)(), Real6 (*MeanSize)(Real6, Real6, Real6), Real6 (*Zoom)(Real6),
          Held (*Scaled)(Held, Held), Held (*NewX)(Held, Held, Held, Held),
          Held (*NewY)(Held, Held)>
void BuildStep(benchmark::State& state) {
    SeedFromClock(13, 45, 30, 25);
    const Real6 a = Parameter(), b = Parameter(), c = Parameter();
    const Held zoom = HeldOf(Zoom(MeanSize(a, b, c)));
    const Held heldA = HeldOf(a), heldB = HeldOf(b), heldC = HeldOf(c);
    Held x{0}, y{0};
    int points = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Scaled(x, zoom).value);
        benchmark::DoNotOptimize(Scaled(y, zoom).value);
        const Held newX = NewX(x, y, heldB, heldC);
        const Held newY = NewY(heldA, x);
        x = newX;
        y = newY;
        if (++points == PicturePoints) x = y = Held{0}, points = 0;
    }
}

} // namespace

BENCHMARK(DoubleStep)->Name("OrbitStep/double");
BENCHMARK(
    BuildStep<software_formulas::Parameter, software_formulas::MeanSize, software_formulas::Zoom,
              software_formulas::Scaled, software_formulas::NewX, software_formulas::NewY>)
    ->Name("OrbitStep/scatter");
BENCHMARK(BuildStep<coprocessor_formulas::Parameter, coprocessor_formulas::MeanSize,
                    coprocessor_formulas::Zoom, coprocessor_formulas::Scaled,
                    coprocessor_formulas::NewX, coprocessor_formulas::NewY>)
    ->Name("OrbitStep/scatter87");
