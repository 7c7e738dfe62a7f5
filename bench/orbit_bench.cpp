// One step of the map, x' = y - Sgn(x) * sqrt(|B*x - C|), y' = A - x, plus
// the two products x*Zoom and y*Zoom that plotting needs: in plain IEEE
// double, in the software build and in the coprocessor build, for each clock
// of a table. Each runs over a real orbit from the origin with the
// parameters its build draws at that clock, starting again at the origin
// after a picture of 12 passes. The builds' formulas are the viewer's own
// (viewer/formulas.h), the ones the build-variant tests check.
//
// Every loop treats its results alike: the two products are summed into one
// accumulator, which is handed to the optimiser once, after the loop, and
// nothing else forces a value out of its register. The double step is the
// one a user would write: x and y in registers, the sign applied by copysign
// (Sgn(0) = 0 aside), so that the ratios to it are the cost of exactness.
//   arith_bench --benchmark_filter=OrbitStep --benchmark_repetitions=7
// prints OrbitStep/BUILD/CLOCK with min, median and max over the repetitions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "arith/coprocessor.h"
#include "arith/generator.h"
#include "arith/software.h"
#include "viewer/formulas.h"

namespace {

constexpr int PicturePoints = 12 * 1001;

struct Clock {
    std::uint8_t hours, minutes, seconds, hundredths;
};
// Clocks whose pictures differ in how often the fast forms hand over to the
// exact operations; the first is the README's.
constexpr Clock Clocks[] = {
    {13, 45, 30, 25}, {21, 12, 7, 50}, {0, 0, 0, 0}, {6, 30, 15, 75}, {18, 59, 59, 99},
};

void Seed(const Clock& clock) {
    SeedFromClock(clock.hours, clock.minutes, clock.seconds, clock.hundredths);
}

void DoubleStep(benchmark::State& state, Clock clock) {
    // r = S / 2^32 from the same clock, as the software build reads it.
    Seed(clock);
    double parameter[3];
    for (double& v : parameter)
        v = StepGenerator() / 4294967296.0 * 100 - 50;
    const double a = parameter[0], b = parameter[1], c = parameter[2];
    const double zoom = 6 - std::fabs((std::fabs(a) + std::fabs(b) + std::fabs(c)) / 3 / 10);
    double x = 0, y = 0, plotted = 0;
    int points = 0;
    for (auto _ : state) {
        plotted += x * zoom + y * zoom;
        const double root = std::sqrt(std::fabs(b * x - c));
        const double newX = x == 0 ? y : y - std::copysign(root, x);
        const double newY = a - x;
        x = newX;
        y = newY;
        if (++points == PicturePoints) x = y = 0, points = 0;
    }
    benchmark::DoNotOptimize(plotted);
}

// The orbit of one build as its picture loop runs it: the parameters and
// zoom from the build's formulas, the point held as exact doubles and the
// held forms of Scaled, NewX and NewY (viewer/formulas.inc).
template <Real6 (*Parameter)(), Real6 (*MeanSize)(Real6, Real6, Real6), Real6 (*Zoom)(Real6),
          Held (*Scaled)(Held, Held), Held (*NewX)(Held, Held, Held, Held),
          Held (*NewY)(Held, Held)>
void BuildStep(benchmark::State& state, Clock clock) {
    Seed(clock);
    const Real6 a = Parameter(), b = Parameter(), c = Parameter();
    const Held zoom = HeldOf(Zoom(MeanSize(a, b, c)));
    const Held heldA = HeldOf(a), heldB = HeldOf(b), heldC = HeldOf(c);
    Held x{0}, y{0};
    double plotted = 0;
    int points = 0;
    for (auto _ : state) {
        plotted += Scaled(x, zoom).value + Scaled(y, zoom).value;
        const Held newX = NewX(x, y, heldB, heldC);
        const Held newY = NewY(heldA, x);
        x = newX;
        y = newY;
        if (++points == PicturePoints) x = y = Held{0}, points = 0;
    }
    benchmark::DoNotOptimize(plotted);
}

double Smallest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}
double Largest(const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
}

void Register(const std::string& build, void (*step)(benchmark::State&, Clock)) {
    for (const Clock& clock : Clocks) {
        char name[64];
        std::snprintf(name, sizeof name, "OrbitStep/%s/%02d:%02d:%02d.%02d", build.c_str(),
                      clock.hours, clock.minutes, clock.seconds, clock.hundredths);
        benchmark::RegisterBenchmark(name, step, clock)
            ->ComputeStatistics("min", Smallest)
            ->ComputeStatistics("max", Largest);
    }
}

// The builds' steps, in turn for each clock's table entry.
const bool Registered = [] {
    namespace s = software_formulas;
    namespace c = coprocessor_formulas;
    Register("double", DoubleStep);
    Register("scatter", BuildStep<s::Parameter, s::MeanSize, s::Zoom, s::Scaled, s::NewX, s::NewY>);
    Register("scatter87",
             BuildStep<c::Parameter, c::MeanSize, c::Zoom, c::Scaled, c::NewX, c::NewY>);
    return true;
}();

} // namespace
