/*
 * Reads the background programs' command line, builds their usage and help texts, and works out
 * the clocks and restart waits for the monitors' drawings. Clock arithmetic is done in whole
 * hundredths of a day, wrapping at midnight, and TimeOfDay is converted at the edges.
 */
#include "tools/background_options.h"

#include <algorithm>
#include <cstdio>

#include "platform/display/setting_forms.h"
#include "platform/quoted.h"
#include "tools/saver_options.h"

// Returns an empty string on success, otherwise the error text. Options are stored as they are
// read, so those before a bad one stay set.
std::string ParseBackgroundOptions(std::span<const std::string_view> args,
                                   BackgroundOptions& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view option = args[i];
        if (option.starts_with("--")) option.remove_prefix(1);
        // A match ends the reading with no error, so later arguments go unchecked, while a bad one
        // earlier has already been reported.
        options.about = AboutWordOf("-" + std::string(option));
        if (options.about != AboutWord::None) return {};
        if (option == "-same") {
            options.same = true;
            continue;
        }
        if (option != "-passes" && option != "-pace" && option != "-adapter")
            return "unknown option " + Quoted(args[i]);
        if (i + 1 == args.size()) return std::string(option) + " needs a value";
        // Stepping i here keeps the value from being read as the next option, even if it starts
        // with a dash.
        const std::string error =
            ParseDrawingOption(option, args[++i], options.passes, options.pace, options.adapter);
        if (!error.empty()) return error;
    }
    return {};
}

std::string BackgroundUsage(std::string_view program) {
    return "usage: " + std::string(program) +
           " [-same] [-passes N] [-pace N] [-adapter NAME] | -help | -version";
}

std::string BackgroundHelp(std::string_view program) {
    return BackgroundUsage(program) +
           "\n\n"
           "Draws random orbits picture after picture as the desktop's background, one\n"
           "whole picture on each monitor: on Wayland through the layer shell, on X11 on\n"
           "the root window. Writes each monitor's clock as it starts it (NAME: clock\n"
           "HH:MM:SS.hh), from which a renderer draws the same pictures. Each option may\n"
           "also be written with two dashes.\n"
           "\n"
           "  -same           the same picture on every monitor\n" +
           DrawingOptionsHelp("points drawn per second on each monitor") +
           "  -help           print this help and exit\n"
           "  -version        print the version and exit\n"
           "\n"
           "See the manual page scatter-background(6).\n";
}

namespace {
constexpr int Day = 24 * 60 * 60 * 100;
constexpr int Minute = 60 * 100;
} // namespace

// 01:02:03.04 gives (62 * 60 + 3) * 100 + 4 = 372304.
int HundredthsOf(const TimeOfDay& t) {
    return ((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
}

TimeOfDay ClockOfHundredths(int hundredths) {
    // C++ remainders keep the sign, so Day is added before the second one: -1 becomes 8639999, or
    // 23:59:59.99.
    hundredths = (hundredths % Day + Day) % Day;
    return TimeOfDay{static_cast<std::uint8_t>(hundredths / 360000),
                     static_cast<std::uint8_t>(hundredths / 6000 % 60),
                     static_cast<std::uint8_t>(hundredths / 100 % 60),
                     static_cast<std::uint8_t>(hundredths % 100)};
}

std::string ClockText(const TimeOfDay& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%02u", t.hour, t.minute, t.second,
                  t.hundredths);
    return text;
}

int NextMonitorClock(std::optional<int> last, int now) {
    // Keeps clocks apart when monitors start together: with now at 5000, three starts get 5000,
    // 5001 and 5002. The difference is taken round midnight, so a last clock of 0 counts as just
    // ahead of 8639999. A last clock behind now wraps to a large difference, and now is used.
    if (last && ((*last - now) % Day + Day) % Day < Minute) return (*last + 1) % Day;
    return now;
}

std::string MonitorLabel(std::string_view name) {
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_' || c == '.';
    });
    // An empty name is quoted too, so the label is never blank.
    return plain ? std::string(name) : Quoted(name);
}

// Zero means restart at once. Drawings that keep ending within a second wait 2, 4, 8, 16, 32 and
// then 60 seconds each time; one that lasts a second or more ends the series.
std::chrono::milliseconds RetryWait(std::chrono::milliseconds lifetime,
                                    std::chrono::milliseconds previous) {
    using std::chrono::milliseconds;
    if (lifetime >= milliseconds(1000)) return milliseconds(0);
    if (previous <= milliseconds(0)) return milliseconds(2000);
    return std::min(2 * previous, milliseconds(60000));
}
