// Whole pictures of one build on the memory back end: default pictures of 12
// colour passes from a fixed clock, points per second as the counter.
#include <benchmark/benchmark.h>

#include "platform/memory/memory.h"
#include "viewer/viewer.h"

namespace {

void BM_Picture(benchmark::State& state) {
    MemoryReset();
    MemorySetDriverFolder(SCATTER_DRIVER_DIR);
    MemorySetClock({13, 45, 30, 25});
    StartViewer(12);
    std::int64_t points = 0;
    for (auto _ : state) {
        RunPicture();
        points += std::int64_t{PassesDone} * 1001 + PointsInPass;
    }
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
    MemoryReset();
}
BENCHMARK(BM_Picture)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
