// Inside the background back end: what each display kind (wayland.cpp,
// x11.cpp) does for the common part (start.cpp), which runs the pace, the
// changes and the signals.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/background/background.h"
#include "platform/display/paint.h"
#include "platform/display/scaling.h"

namespace background {

// A rectangle of screen pixels: columns [left, right), rows [top, bottom).
struct ScreenRect {
    int left, right, top, bottom;
};

// What changed on the graphics screen since the last frame.
struct ScreenChanges {
    std::vector<ScreenRect> rects;
    bool whole = false; // everything (the mode was entered, or the palette changed)
};

class BackgroundConnection {
  public:
    virtual ~BackgroundConnection() = default;
    // Connects and sets up the monitors `monitor` names (every one when
    // empty); false with the reason when the display cannot be used.
    virtual bool Open(const std::string& monitor, std::string& failure) = 0;
    // Takes what arrived from the display: monitors added, gone or resized,
    // exposures, buffers freed. False once the connection is lost.
    virtual bool Pump() = 0;
    // True when the one monitor asked for is gone.
    virtual bool MonitorGone() const = 0;
    // Shows the frame's changes on every monitor (or keeps them for a
    // monitor that cannot take a frame yet); false with the reason when a
    // monitor's pixels cannot be had.
    virtual bool Present(const ScreenChanges& changes, std::string& failure) = 0;
    // The length of a frame on these monitors.
    virtual std::int64_t RefreshPeriod() const = 0;
};

std::unique_ptr<BackgroundConnection> WaylandBackground();
std::unique_ptr<BackgroundConnection> X11Background();
std::unique_ptr<MonitorWatch> WatchWaylandMonitors(WatchFailure& failure);
std::unique_ptr<MonitorWatch> WatchX11Monitors(WatchFailure& failure, void (*onLost)());

// Ends the process as a lost connection does (start.cpp).
[[noreturn]] void EndBackgroundLost();

// Which display the environment names: Wayland when WAYLAND_DISPLAY is set,
// else X11 when DISPLAY is; false when neither is, with the reason.
enum class DisplayKind { Wayland, X11 };
bool ChooseDisplay(DisplayKind& kind, std::string& failure);

// A rectangle of the picture: columns [x, x + width), rows [y, y + height).
struct PictureRect {
    int x, y, width, height;
};
// Paints what screen rectangle `rect` shows through `map` in the colours
// `colours` (each screen colour index's pixel); the picture's rectangle it
// covered.
PictureRect PaintRect(const PixelTarget& target, const ScaleMap& map,
                      const std::uint32_t colours[16], const ScreenRect& rect);
// The graphics screen's size in pixels and its palette (each colour index's
// 0x00RRGGBB), for the display kinds whose headers cannot meet the
// platform's (Xlib's Screen).
int ScreenWidth();
int ScreenHeight();
const std::uint32_t* ScreenPalette();
// The same for the whole screen.
PictureRect PaintWhole(const PixelTarget& target, const ScaleMap& map,
                       const std::uint32_t colours[16]);

} // namespace background
