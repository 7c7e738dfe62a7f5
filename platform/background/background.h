// The desktop background's display: the graphics screen drawn, letterboxed at
// 4:3, into every monitor of a Wayland compositor (a background-layer surface
// per output) or of an X server (the root window, one rectangle per RandR
// monitor), or into one of them. No keyboard: the process ends on SIGTERM, or
// with 0 when its one monitor goes. Besides the back end, the monitor list as
// a supervising program watches it. No Wayland or Xlib types here.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"

struct BackgroundTarget {
    std::string monitor;               // the monitor's id (Monitor::id); empty: every monitor
    TimeOfDay clock = {};              // the time of day the pictures are seeded from
    std::optional<std::uint32_t> pace; // points per second, over the settings' pace
    std::optional<int> adapter;        // AdapterTable row, over the settings' adapter
    std::string driverFolder;          // where the driver files are
    // Run by a supervisor, which reports a lost display itself: this process
    // then ends with the lost display's code and no line.
    bool supervised = false;
};

// Provided by the background back end; called before the program starts.
void UseBackgroundTarget(const BackgroundTarget& target);

// The exit code of a display whose connection broke while running.
inline constexpr int BackgroundLostCode = 3;
// The exit code when the display cannot carry a background (a Wayland
// compositor without the layer shell).
inline constexpr int BackgroundUnsupportedCode = 2;

struct Monitor {
    std::string id;   // what UseBackgroundTarget names it by
    std::string name; // as the user knows it (HEADLESS-1, DP-2, ...)
    bool operator==(const Monitor&) const = default;
};

// The monitors of the display named by the environment (WAYLAND_DISPLAY,
// else DISPLAY), as they come and go.
class MonitorWatch {
  public:
    virtual ~MonitorWatch() = default;
    // The connection's descriptor, readable when something may have changed.
    virtual int Descriptor() const = 0;
    // Takes what arrived and fills `monitors` with the monitors there are now;
    // false once the connection is lost.
    virtual bool Update(std::vector<Monitor>& monitors) = 0;
    // In a child after fork: lets go of the connection without a word on it.
    virtual void Abandon() = 0;
};

// Why a display could not be watched: the line's text and the exit code.
struct WatchFailure {
    std::string reason;
    int code = 1;
};
// Opens the watch; null with `failure` when the display cannot be used.
// `onLost` ends the process when the connection breaks inside a call that
// cannot return (Xlib's); it must not return.
std::unique_ptr<MonitorWatch> WatchMonitors(WatchFailure& failure, void (*onLost)());
