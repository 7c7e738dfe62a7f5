// One orbit step of each build, as orbit_bench measures it, in a plain timing
// loop that builds the same way for the host and for wasm (run under node),
// so that the two can be set side by side:
//   orbit_timing [STEPS]      prints nanoseconds per step, best of 5 rounds
// The orbit is the real one from the origin with the parameters each build
// draws at 13:45:30.25, back at the origin after a picture of 12 passes.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "arith/generator.h"
#include "viewer/formulas.h"

namespace {

constexpr int PicturePoints = 12 * 1001;

// Where the results go, so that no step can be left out.
volatile std::uint64_t Sink;

template <Real6 (*Parameter)(), Real6 (*MeanSize)(Real6, Real6, Real6), Real6 (*Zoom)(Real6),
          Real6 (*Scaled)(Real6, Real6), Real6 (*NewX)(Real6, Real6, Real6, Real6),
          Real6 (*NewY)(Real6, Real6)>
double NanosecondsPerStep(long steps) {
    SeedFromClock(13, 45, 30, 25);
    const Real6 a = Parameter(), b = Parameter(), c = Parameter();
    const Real6 zoom = Zoom(MeanSize(a, b, c));
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        Real6 x = Real6Zero, y = Real6Zero;
        int points = 0;
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < steps; ++i) {
            Sink = Real6Word(Scaled(x, zoom)) ^ Real6Word(Scaled(y, zoom));
            const Real6 newX = NewX(x, y, b, c);
            const Real6 newY = NewY(a, x);
            x = newX;
            y = newY;
            if (++points == PicturePoints) x = y = Real6Zero, points = 0;
        }
        const std::chrono::duration<double, std::nano> took =
            std::chrono::steady_clock::now() - start;
        if (took.count() / static_cast<double>(steps) < best)
            best = took.count() / static_cast<double>(steps);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    const long steps = argc > 1 ? std::atol(argv[1]) : 2'000'000;
    if (steps <= 0) {
        std::fprintf(stderr, "usage: orbit_timing [STEPS]\n");
        return 2;
    }
    namespace s = software_formulas;
    namespace c = coprocessor_formulas;
    std::printf(
        "OrbitStep/scatter    %7.2f ns\n",
        NanosecondsPerStep<s::Parameter, s::MeanSize, s::Zoom, s::Scaled, s::NewX, s::NewY>(steps));
    std::printf(
        "OrbitStep/scatter87  %7.2f ns\n",
        NanosecondsPerStep<c::Parameter, c::MeanSize, c::Zoom, c::Scaled, c::NewX, c::NewY>(steps));
    return 0;
}
