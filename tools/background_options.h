// The background program's command line: the drawing options the savers
// take, and -same for one picture on every monitor.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/about.h"
#include "platform/system.h"

struct BackgroundOptions {
    std::int16_t passes = 12; // colour passes per picture
    std::optional<std::uint32_t> pace;
    std::optional<int> adapter;
    bool same = false;                 // one picture, the same on every monitor
    AboutWord about = AboutWord::None; // -help or -version: nothing is drawn
};

// Reads -same, -passes N, -pace N and -adapter NAME (each also with two
// dashes, the last of each counting) into `options`; the reason when they
// are not in their forms, empty on success. -help or -version (with one dash
// or two) in place of an option sets `about` and ends the reading.
std::string ParseBackgroundOptions(std::span<const std::string_view> args,
                                   BackgroundOptions& options);

// The one-line usage of the background program named `program`.
std::string BackgroundUsage(std::string_view program);
// What -help prints: the usage and every option.
std::string BackgroundHelp(std::string_view program);

// Hundredths of a second since midnight, 0 to 8639999, and back.
int HundredthsOf(const TimeOfDay& clock);
TimeOfDay ClockOfHundredths(int hundredths);
// HH:MM:SS.hh.
std::string ClockText(const TimeOfDay& clock);

// The clock (in hundredths) of a monitor whose drawing starts at `now`:
// `now`, unless that is at or less than a minute behind `last`, the clock of
// the monitor started before it, when it is the hundredth after `last`, so
// that monitors started together (or with a fixed clock) draw different
// pictures. Across midnight as within a day.
int NextMonitorClock(std::optional<int> last, int now);

// A monitor's name (from the display server) as the program shows it: as it
// is when it is letters, digits, '-', '_' and '.' only (DP-1, HEADLESS-2),
// else quoted as outside values are, so that no name can act on the
// terminal or pass for another line.
std::string MonitorLabel(std::string_view name);

// How long to wait before a monitor's drawing starts again after it ended by
// itself `lifetime` after its start while the monitor is still there (its
// surface was taken away): no wait after a drawing that lasted a second or
// more (its monitor went and came back); after one that ended at once, two
// seconds, then twice the wait before (`previous`), up to a minute, so that
// a monitor that cannot take a background is not started again and again.
std::chrono::milliseconds RetryWait(std::chrono::milliseconds lifetime,
                                    std::chrono::milliseconds previous);
