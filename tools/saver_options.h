// The screen savers' command line, in the style of XScreenSaver's hacks, and
// the window it names: the daemon's (-window-id ID, or XSCREENSAVER_WINDOW),
// the root window (-root), or a preview window of the saver's own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/about.h"
#include "platform/saver.h"

// The command line read once: the display as the window back end takes it
// (its driver folder is the saver's to fill in) and the viewer's pass limit.
struct SaverOptions {
    SaverDisplay display;
    std::int16_t passes = 12;          // colour passes per picture
    AboutWord about = AboutWord::None; // -help or -version: no window is opened
};

// An X window id: decimal, or hexadecimal after 0x or 0X, from 1 to
// 0xFFFFFFFF, with blanks around it allowed; nothing otherwise.
std::optional<unsigned long> ParseWindowId(std::string_view text);

// Reads the value of -passes, -pace or -adapter (`option`, written with one
// dash) into the field it sets; the reason when it is not in its form, empty
// on success. Shared with the background program.
std::string ParseDrawingOption(std::string_view option, std::string_view value,
                               std::int16_t& passes, std::optional<std::uint32_t>& pace,
                               std::optional<int>& adapter);

// Reads the options (-root, -window-id ID, -passes N, -pace N, -adapter
// NAME, each also with two dashes, the last of each counting) and the value
// of XSCREENSAVER_WINDOW (null when it is not set) into `options`. A window
// id given by -window-id wins over XSCREENSAVER_WINDOW, and that over -root.
// -help or -version (with one dash or two) in place of an option sets
// `about` and ends the reading there.
// The reason when they are not in their forms, empty on success.
std::string ParseSaverOptions(std::span<const std::string_view> args, const char* daemonWindow,
                              SaverOptions& options);

// What -help says of -passes, -pace and -adapter, for the savers and the
// backgrounds; `paceWhat` says what the pace counts.
std::string DrawingOptionsHelp(std::string_view paceWhat);

// The one-line usage of the saver named `program`.
std::string SaverUsage(std::string_view program);
// What -help prints: the usage and every option.
std::string SaverHelp(std::string_view program);
