// Measures the real programs on a 640 x 480 virtual display (not a test):
// CPU use over a span at the default pace and at `max`, peak memory, the time
// from the start to the first lit pixel in the window, and from a quit key to
// the end of the process. With --wayland: CPU use at both paces on a headless
// Wayland desktop of 640 x 480 instead (the program's and the compositor's).
//   display_measure PROGRAM [SECONDS] [RUNS]
//   display_measure --wayland PROGRAM [SECONDS]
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

#include "tests/e2e/session.h"
#if defined(SCATTER_MEASURE_WAYLAND)
#include "tests/e2e/wayland.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

// User plus system CPU seconds of a process so far.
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
        std::fprintf(stderr, "display_measure: %s (process %d) is gone\n", what, static_cast<int>(pid));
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
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string state;
        long parent = 0;
        fields >> state >> parent;
        if (parent == getpid() && args.find("Xvfb") != std::string::npos) return std::stoi(name);
    }
    return -1;
}

Program::Environment Settings(const char* pace) {
    Program::Environment env = {{"SCATTER_WINDOW", "640x480"}, {"SCATTER_CLOCK", "13:45:30.25"}};
    if (pace)
        env["SCATTER_PACE"] = pace;
    else
        env["SCATTER_PACE"] = std::nullopt;
    return env;
}

void MeasureCpu(const std::string& path, const char* pace, double seconds) {
    VirtualDisplay display(640, 480);
    TempFolder folder;
    CopyDriverFiles(folder.Path());
    Program::Environment env = Settings(pace);
    env["DISPLAY"] = display.Name();
    Program program(path, {}, env, folder.Path());
    WaitForWindow(display, program.Pid(), Seconds(30));
    std::this_thread::sleep_for(Seconds(1));
    const pid_t server = ServerPid();
    const double own = CpuSecondsOf(program.Pid(), "the program"), xvfb = CpuSecondsOf(server, "Xvfb");
    const auto start = Clock::now();
    std::this_thread::sleep_for(Seconds(seconds));
    const double span = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("pace %-8s CPU %.2f %% of a core (Xvfb %.2f %%) over %.1f s; peak memory%s\n",
                pace ? pace : "default", 100 * (CpuSecondsOf(program.Pid(), "the program") - own) / span,
                100 * (CpuSecondsOf(server, "Xvfb") - xvfb) / span, span, PeakMemory(program.Pid()).c_str());
    kill(program.Pid(), SIGTERM);
    program.Wait(Seconds(10));
}

#if defined(SCATTER_MEASURE_WAYLAND)
void MeasureCpuOnWayland(const std::string& path, const char* pace, double seconds) {
    HeadlessCompositor desktop(640, 480);
    TempFolder folder;
    CopyDriverFiles(folder.Path());
    Program::Environment env = Settings(pace);
    for (const auto& [name, value] : desktop.ClientEnvironment())
        env[name] = value;
    Program program(path, {}, env, folder.Path());
    if (!desktop.WaitForWindow(program.Pid(), Seconds(30))) {
        std::fprintf(stderr, "no window: %s\n", program.Errors().c_str());
        std::exit(1);
    }
    std::this_thread::sleep_for(Seconds(1));
    const double own = CpuSecondsOf(program.Pid(), "the program"), sway = CpuSecondsOf(desktop.ServerPid(), "sway");
    const auto start = Clock::now();
    std::this_thread::sleep_for(Seconds(seconds));
    const double span = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("Wayland: pace %-8s CPU %.2f %% of a core (sway %.2f %%) over %.1f s; peak memory%s\n",
                pace ? pace : "default", 100 * (CpuSecondsOf(program.Pid(), "the program") - own) / span,
                100 * (CpuSecondsOf(desktop.ServerPid(), "sway") - sway) / span, span,
                PeakMemory(program.Pid()).c_str());
    kill(program.Pid(), SIGTERM);
    program.Wait(Seconds(10));
}

#endif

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

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [--wayland] PROGRAM [SECONDS] [RUNS]\n", argv[0]);
        return 2;
    }
#if defined(SCATTER_MEASURE_WAYLAND)
    if (std::string(argv[1]) == "--wayland" && argc > 2) {
        const double seconds = argc > 3 ? std::stod(argv[3]) : 30;
        const std::string path = std::filesystem::absolute(argv[2]).string();
        MeasureCpuOnWayland(path, nullptr, seconds);
        MeasureCpuOnWayland(path, "max", seconds);
        return 0;
    }
#endif
    const std::string path =
        std::filesystem::absolute(argv[1]).string(); // it runs in a folder of its own
    const double seconds = argc > 2 ? std::stod(argv[2]) : 30;
    const int runs = argc > 3 ? std::stoi(argv[3]) : 10;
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
    MeasureCpu(path, nullptr, seconds);
    MeasureCpu(path, "max", seconds);
    return 0;
}
