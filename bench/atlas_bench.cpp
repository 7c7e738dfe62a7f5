// scatter-atlas's sweep as a user runs it: pictures a second on 1, 2, 4, 8
// and all cores (worker processes), and the atlas's bytes a row. Each run
// sweeps a range of one build into a new database, 2,000 clocks a thread,
// and is timed from start to end of the program (start-up and the final
// index included).
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

int Cores() {
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

std::string ClockText(long clock) {
    char text[16];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld.%02ld", clock / 360000, clock / 6000 % 60,
                  clock / 100 % 60, clock % 100);
    return text;
}

// state.range(0): the build (0 scatter, 1 scatter87); range(1): threads,
// 0 for every core.
void BM_Sweep(benchmark::State& state) {
    const char* build = state.range(0) == 0 ? "scatter" : "scatter87";
    const long threads = state.range(1) == 0 ? Cores() : state.range(1);
    const long clocks = 2000 * threads;
    const fs::path db =
        fs::temp_directory_path() / ("atlas-bench-" + std::to_string(getpid()) + ".db");
    long pictures = 0, from = 0;
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        fs::remove(db);
        const std::string command = std::string("'") + SCATTER_ATLAS + "' sweep '" + db.string() +
                                    "' --build " + build + " --from " + ClockText(from) + " --to " +
                                    ClockText(from + clocks - 1) + " --threads " +
                                    std::to_string(threads) + " 2>/dev/null";
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        const auto end = std::chrono::steady_clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the sweep failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        pictures += clocks;
        bytes = fs::file_size(db);
        from = (from + clocks) % (8640000 - clocks); // other clocks each time
    }
    fs::remove(db);
    state.counters["threads"] = static_cast<double>(threads);
    state.counters["pictures/s"] =
        benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate);
    state.counters["bytes/row"] = static_cast<double>(bytes) / static_cast<double>(clocks);
}
BENCHMARK(BM_Sweep)
    ->ArgNames({"build", "threads"})
    ->ArgsProduct({{0, 1}, {1, 2, 4, 8, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(2);

} // namespace

BENCHMARK_MAIN();
