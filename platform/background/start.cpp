// The background back end's common part: settings, the pace, what changed on
// the screen, the signals and the way out. Each frame it takes the display's
// events and hands the frame's changes to the display kind (wayland.cpp,
// x11.cpp), which shows them on every monitor it draws.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/backend.h"
#include "platform/background/internal.h"
#include "platform/display/changed_tiles.h"
#include "platform/display/display_settings.h"
#include "platform/display/pacer.h"
#include "platform/display/setting_forms.h"
#include "platform/graphics/driver_file.h"
#include "platform/quoted.h"

namespace background {
namespace {

std::optional<BackgroundTarget> Target;
DisplaySettings Settings;
std::unique_ptr<BackgroundConnection> Connection;
bool Open = false; // graphics mode entered

ChangedRegion Changed;
ChangedTiles Lit; // where anything was drawn since the screen was last cleared
bool Whole = true;
std::uint32_t Palette[16] = {};

Pacer Pace(SystemPaceClock());

// A background has nothing to save on its way out: a signal that ends it
// ends it in the handler, whatever the display is doing (a stopped server
// can hold any call on it). SIGTERM is how a desktop ends its background.
void OnEndingSignal(int number) {
    _exit(number == SIGTERM ? 0 : 128 + number);
}

// Hooks `number` unless it was inherited as ignored (nohup), or ignores it.
void Hook(int number, void (*handler)(int)) {
    struct sigaction previous = {};
    if (sigaction(number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
}

// The frame's changes, taken: everything after entering the mode or a new
// palette, else what the screen's marks say. (One list for every frame, so
// that a frame allocates nothing.)
ScreenChanges FrameChanges;
const ScreenChanges& TakeChanges() {
    ScreenChanges& changes = FrameChanges;
    changes.rects.clear();
    if (std::memcmp(Palette, TheScreen.palette, sizeof Palette) != 0) {
        std::memcpy(Palette, TheScreen.palette, sizeof Palette);
        Whole = true;
    }
    changes.whole = Whole;
    Whole = false;
    const int width = TheScreen.adapter->maxX + 1, height = TheScreen.adapter->maxY + 1;
    if (changes.whole) {
        Changed.Clear();
    } else {
        Changed.Take(width, height, [&](int left, int right, int top, int bottom) {
            changes.rects.push_back(ScreenRect{left, right, top, bottom});
        });
    }
    return changes;
}

// Once a frame: the display's events, then the frame's changes shown.
void Frame() {
    if (!Connection->Pump()) EndBackgroundLost();
    if (Connection->MonitorGone()) Halt(0);
    std::string failure;
    if (!Connection->Present(TakeChanges(), failure))
        EndGraphicsUnusable("the background cannot be drawn: " + failure);
}

} // namespace

// The connection broke: a supervisor says so itself, once for every monitor.
void EndBackgroundLost() {
    if (!Target || !Target->supervised) WriteErrorLine("lost the connection to the display");
    std::fflush(nullptr);
    _exit(BackgroundLostCode);
}

} // namespace background

using namespace background;

void UseBackgroundTarget(const BackgroundTarget& target) {
    Target = target;
}

void BackendStart() {
    const std::string error = ReadDisplaySettings(Settings);
    if (!error.empty()) {
        WriteErrorLine(error);
        std::_Exit(2);
    }
    if (Target) {
        if (Target->pace) Settings.pace = *Target->pace;
        if (Target->adapter) Settings.adapter = *Target->adapter;
        Settings.clockFixed = true;
        Settings.clock = Target->clock;
        DriverFolder = Target->driverFolder;
    }
    // A supervisor ends its monitors' processes with SIGTERM; the keyboard's
    // signals are its to act on.
    const bool supervised = Target && Target->supervised;
    Hook(SIGTERM, OnEndingSignal);
    if (supervised) {
        std::signal(SIGINT, SIG_IGN);
        std::signal(SIGHUP, SIG_IGN);
    } else {
        Hook(SIGINT, OnEndingSignal);
        Hook(SIGHUP, OnEndingSignal);
    }
    std::signal(SIGPIPE, SIG_IGN);
}

int BackendDetectAdapter() {
    if (!Connection) {
        DisplayKind kind;
        std::string failure;
        if (!ChooseDisplay(kind, failure)) {
            ReportDisplayFailure(failure);
            return -1;
        }
        auto connection = kind == DisplayKind::Wayland ? WaylandBackground() : X11Background();
        if (!connection->Open(Target ? Target->monitor : std::string(), failure)) {
            ReportDisplayFailure(failure);
            return -1;
        }
        Connection = std::move(connection);
        if (Connection->MonitorGone()) Halt(0);
    }
    return Settings.adapter;
}

bool BackendOpenGraphics() {
    if (!Connection || !TheScreen.adapter) return false;
    Open = true;
    Whole = true;
    Frame();
    Pace.SetPace(Settings.pace);
    const Nanoseconds period = Connection->RefreshPeriod();
    Pace.SetPeriod(period);
    Pace.Begin();
    Pace.SetPeriod(period * FramesPerPresent(Settings.pace, period));
    return true;
}

void BackendPixelChanged(int x, int y) {
    Changed.Mark(x, y);
    Lit.Mark(x, y);
}

// A cleared screen changed only where something had been drawn on it.
void BackendScreenCleared() {
    Changed.MarkTiles(Lit);
    Lit.Clear();
}

void BackendHeartbeat() {
    if (!Pace.CountPoint()) return;
    if (!Open) {
        Pace.Idle();
        return;
    }
    if (Pace.Tick()) Frame();
}

void BackendCloseGraphics() {
    Open = false;
}

void BackendWriteText(std::string_view text) {
    WriteAll(STDOUT_FILENO, text);
}

void BackendExit(int code) {
    std::fflush(nullptr);
    _exit(code);
}

TimeOfDay BackendTimeOfDay() {
    return Settings.clockFixed ? Settings.clock : HostTimeOfDay();
}

std::uint16_t BackendCoprocessorWord() {
    return 0x037F;
}

bool background::ChooseDisplay(DisplayKind& kind, std::string& failure) {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (set("WAYLAND_DISPLAY")) {
        kind = DisplayKind::Wayland;
        return true;
    }
    if (set("DISPLAY")) {
        kind = DisplayKind::X11;
        return true;
    }
    failure = "neither WAYLAND_DISPLAY nor DISPLAY is set";
    return false;
}

std::unique_ptr<MonitorWatch> WatchMonitors(WatchFailure& failure, void (*onLost)()) {
    DisplayKind kind;
    if (!ChooseDisplay(kind, failure.reason)) {
        failure = {"no display: " + failure.reason, 1};
        return nullptr;
    }
    return kind == DisplayKind::Wayland ? WatchWaylandMonitors(failure)
                                        : WatchX11Monitors(failure, onLost);
}
