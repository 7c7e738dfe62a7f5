// Measures the real programs on a virtual display (not a test): CPU use over
// a span at the default pace and at `max` with peak memory, in a window of
// each size given (640x480 unless one is), then on 640 x 480 the time from
// the start to the first lit pixel in the window and from a quit key to the
// end of the process. With --wayland: CPU use and peak memory at both paces
// on a headless Wayland desktop of each size instead. The display server's
// CPU use is printed beside the program's; with --repeat N each span is
// measured N times and printed as min/median/max; --pace (a number, `max`
// or `default`, as often as wanted) replaces the two paces; --cpu leaves out
// the start and quit times.
//   display_measure [--size WxH]... [--pace P]... [--repeat N] [--cpu] PROGRAM [SECONDS] [RUNS]
//   display_measure --wayland [--size WxH]... [--pace P]... [--repeat N] PROGRAM [SECONDS]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/session.h"
#if defined(SCATTER_MEASURE_WAYLAND)
#include "tests/e2e/wayland.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

// The CPU time (user and system) of process `pid` so far; none once it has
// ended and its /proc entry is gone or cut short.
std::optional<double> CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto end = text.rfind(')');
    if (end == std::string::npos || end + 2 > text.size()) return std::nullopt;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    double ticks = 0;
    int i = 3;
    for (; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stod(field);
    if (i <= 15) return std::nullopt;
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// CpuSeconds of a process the measure watches (`what` names it): when it is
// gone, there is nothing to measure.
double CpuSecondsOf(pid_t pid, const char* what) {
    const auto seconds = CpuSeconds(pid);
    if (!seconds) {
        std::fprintf(stderr, "display_measure: %s (process %d) is gone\n", what,
                     static_cast<int>(pid));
        std::exit(1);
    }
    return *seconds;
}

std::string PeakMemory(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("VmHWM:")) return line.substr(6);
    return "?";
}

// The Xvfb serving the display: the one child of ours whose command line names it.
pid_t ServerPid() {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream cmd(entry.path() / "cmdline");
        std::string args((std::istreambuf_iterator<char>(cmd)), std::istreambuf_iterator<char>());
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t end = text.rfind(')');
        if (end == std::string::npos || end + 2 > text.size()) continue; // gone meanwhile
        std::istringstream fields(text.substr(end + 2));
        std::string state;
        long parent = 0;
        fields >> state >> parent;
        if (parent == getpid() && args.find("Xvfb") != std::string::npos) return std::stoi(name);
    }
    return -1;
}

struct Size {
    int width = 640, height = 480;
    std::string Text() const { return std::to_string(width) + "x" + std::to_string(height); }
};

Program::Environment Settings(const char* pace, Size size = {}) {
    Program::Environment env = {{"SCATTER_WINDOW", size.Text()}, {"SCATTER_CLOCK", "13:45:30.25"}};
    if (pace)
        env["SCATTER_PACE"] = pace;
    else
        env["SCATTER_PACE"] = std::nullopt;
    return env;
}

// CPU use of one span, the program's and its display server's, in % of a
// core, and the program's peak memory.
struct CpuUse {
    double own = 0, server = 0;
    std::string peak;
};

// Samples both processes' CPU time over `seconds` once the drawing has gone
// on for a second.
CpuUse SampleCpu(pid_t program, pid_t server, const char* serverName, double seconds) {
    std::this_thread::sleep_for(Seconds(1));
    const double own = CpuSecondsOf(program, "the program"),
                 other = CpuSecondsOf(server, serverName);
    const auto start = Clock::now();
    std::this_thread::sleep_for(Seconds(seconds));
    const double span = std::chrono::duration<double>(Clock::now() - start).count();
    return {100 * (CpuSecondsOf(program, "the program") - own) / span,
            100 * (CpuSecondsOf(server, serverName) - other) / span, PeakMemory(program)};
}

CpuUse MeasureCpu(const std::string& path, const char* pace, Size size, double seconds) {
    VirtualDisplay display(size.width, size.height);
    TempFolder folder;
    CopyDriverFiles(folder.Path());
    Program::Environment env = Settings(pace, size);
    env["DISPLAY"] = display.Name();
    Program program(path, {}, env, folder.Path());
    WaitForWindow(display, program.Pid(), Seconds(30));
    const CpuUse use = SampleCpu(program.Pid(), ServerPid(), "Xvfb", seconds);
    kill(program.Pid(), SIGTERM);
    program.Wait(Seconds(10));
    return use;
}

#if defined(SCATTER_MEASURE_WAYLAND)
CpuUse MeasureCpuOnWayland(const std::string& path, const char* pace, Size size, double seconds) {
    HeadlessCompositor desktop(size.width, size.height);
    TempFolder folder;
    CopyDriverFiles(folder.Path());
    Program::Environment env = Settings(pace, size);
    for (const auto& [name, value] : desktop.ClientEnvironment())
        env[name] = value;
    Program program(path, {}, env, folder.Path());
    if (!desktop.WaitForWindow(program.Pid(), Seconds(30))) {
        std::fprintf(stderr, "no window: %s\n", program.Errors().c_str());
        std::exit(1);
    }
    const CpuUse use = SampleCpu(program.Pid(), desktop.ServerPid(), "sway", seconds);
    kill(program.Pid(), SIGTERM);
    program.Wait(Seconds(10));
    return use;
}
#endif

// "min/median/max" of the values, or the one value.
std::string Spread(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    char text[64];
    if (values.size() == 1)
        std::snprintf(text, sizeof text, "%.2f", values[0]);
    else
        std::snprintf(text, sizeof text, "%.2f/%.2f/%.2f", values.front(),
                      values[values.size() / 2], values.back());
    return text;
}

// Each size at each pace (null: the default), `repeat` times, one line each.
template <typename Measure>
void ReportCpu(const char* server, const std::vector<Size>& sizes,
               const std::vector<const char*>& paces, int repeat, Measure measure) {
    for (const Size& size : sizes)
        for (const char* pace : paces) {
            std::vector<double> own, other;
            std::string peak;
            for (int i = 0; i < repeat; ++i) {
                const CpuUse use = measure(pace, size);
                own.push_back(use.own);
                other.push_back(use.server);
                peak = use.peak;
            }
            std::printf("%s %-9s pace %-7s CPU %s %% of a core (%s %s %%); peak memory%s\n", server,
                        size.Text().c_str(), pace ? pace : "default", Spread(own).c_str(), server,
                        Spread(other).c_str(), peak.c_str());
            std::fflush(stdout);
        }
}

// One start: milliseconds to the first lit pixel, and from the quit key
// (xdotool's start and its end) to the end of the process.
void MeasureStartAndQuit(const std::string& path, double& toPicture, double& fromKeyStart,
                         double& fromKeySent) {
    VirtualDisplay display(640, 480);
    TempFolder folder;
    CopyDriverFiles(folder.Path());
    Program::Environment env = Settings(nullptr);
    env["DISPLAY"] = display.Name();
    const auto start = Clock::now();
    Program program(path, {}, env, folder.Path());
    unsigned long window = 0;
    for (;;) {
        if (!program.Running()) {
            std::fprintf(stderr, "the program ended: %s\n", program.Errors().c_str());
            std::exit(1);
        }
        if (!window) window = WaitForWindow(display, program.Pid(), Seconds(0));
        if (window) {
            const Image image = Capture(display, window);
            if (std::any_of(image.rgb.begin(), image.rgb.end(),
                            [](std::uint32_t c) { return c != 0; }))
                break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    toPicture = Milliseconds(Clock::now() - start);
    std::this_thread::sleep_for(Seconds(0.3));
    const auto keyStart = Clock::now();
    Type(display, window, "key q");
    const auto keySent = Clock::now();
    program.Wait(Seconds(10));
    const auto end = Clock::now();
    fromKeyStart = Milliseconds(end - keyStart);
    fromKeySent = Milliseconds(end - keySent);
}

int Usage(const char* name) {
    std::fprintf(stderr,
                 "usage: %s [--wayland] [--size WxH]... [--pace P]... [--repeat N] [--cpu] PROGRAM "
                 "[SECONDS] "
                 "[RUNS]\n",
                 name);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    bool wayland = false, cpuOnly = false;
    std::vector<const char*> paces;
    int repeat = 1;
    std::vector<Size> sizes;
    int arg = 1;
    for (; arg < argc && std::string(argv[arg]).starts_with("--"); ++arg) {
        const std::string option = argv[arg];
        if (option == "--wayland") {
            wayland = true;
        } else if (option == "--cpu") {
            cpuOnly = true;
        } else if (option == "--size" && arg + 1 < argc) {
            Size size;
            char end = 0;
            if (std::sscanf(argv[++arg], "%dx%d%c", &size.width, &size.height, &end) != 2 ||
                size.width < 1 || size.height < 1)
                return Usage(argv[0]);
            sizes.push_back(size);
        } else if (option == "--pace" && arg + 1 < argc) {
            const char* pace = argv[++arg];
            paces.push_back(std::string(pace) == "default" ? nullptr : pace);
        } else if (option == "--repeat" && arg + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++arg]));
        } else {
            return Usage(argv[0]);
        }
    }
    if (arg >= argc) return Usage(argv[0]);
    if (sizes.empty()) sizes.push_back(Size{});
    if (paces.empty()) paces = {nullptr, "max"};
    const std::string path =
        std::filesystem::absolute(argv[arg]).string(); // it runs in a folder of its own
    const double seconds = arg + 1 < argc ? std::stod(argv[arg + 1]) : 30;
    const int runs = arg + 2 < argc ? std::stoi(argv[arg + 2]) : 10;
    if (wayland) {
#if defined(SCATTER_MEASURE_WAYLAND)
        ReportCpu("sway", sizes, paces, repeat, [&](const char* pace, Size size) {
            return MeasureCpuOnWayland(path, pace, size, seconds);
        });
        return 0;
#else
        std::fprintf(stderr, "%s: built without the Wayland tools\n", argv[0]);
        return 2;
#endif
    }
    ReportCpu("Xvfb", sizes, paces, repeat,
              [&](const char* pace, Size size) { return MeasureCpu(path, pace, size, seconds); });
    if (cpuOnly) return 0;
    std::vector<double> picture, keyStart, keySent;
    for (int i = 0; i < runs; ++i) {
        double a = 0, b = 0, c = 0;
        MeasureStartAndQuit(path, a, b, c);
        picture.push_back(a);
        keyStart.push_back(b);
        keySent.push_back(c);
    }
    const auto report = [](const char* what, std::vector<double> values) {
        std::sort(values.begin(), values.end());
        std::printf("%s: median %.1f ms, max %.1f ms (%zu runs)\n", what, values[values.size() / 2],
                    values.back(), values.size());
    };
    report("start to first lit pixel", picture);
    report("quit key (xdotool started) to process end", keyStart);
    report("quit key (xdotool done) to process end", keySent);
    return 0;
}
