/*
 * Turns a screen saver's arguments and the daemon's window value into a SaverOptions, and builds
 * the matching usage and help texts. ParseSaverOptions walks the arguments, handing window ids to
 * ParseWindowId and drawing values to ParseDrawingOption, and settles the target window only after
 * the last argument. Errors travel back as text, an empty string meaning success, and the first
 * one ends the reading. Fields set before an error keep their new values.
 */
#include "tools/saver_options.h"

#include <charconv>

#include "platform/display/setting_forms.h"
#include "platform/graphics/adapters.h"
#include "platform/quoted.h"

namespace {

// Narrows the view without copying, so the result lives only as long as the caller's text; a text
// of blanks alone comes back empty.
std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

// Any name other than -passes and -pace is handled as -adapter, so the caller must reject unknown
// options first, as ParseSaverOptions does. A bad number leaves its field unchanged, while a bad
// adapter name empties `adapter`.
std::string ParseDrawingOption(std::string_view option, std::string_view value,
                               std::int16_t& passes, std::optional<std::uint32_t>& pace,
                               std::optional<int>& adapter) {
    if (option == "-passes") {
        const auto number = ParseWholeNumber(value, 1, LargestPassCount);
        if (!number)
            return "-passes needs a number from 1 to " + std::to_string(LargestPassCount) +
                   ", not " + Quoted(value);
        passes = static_cast<std::int16_t>(*number);
    } else if (option == "-pace") {
        const auto number = ParseWholeNumber(value, 1, LargestPace);
        if (!number)
            return "-pace needs points per second from 1 to " + std::to_string(LargestPace) +
                   ", not " + Quoted(value);
        pace = static_cast<std::uint32_t>(*number);
    } else {
        adapter = ParseAdapter(value);
        if (!adapter) return "-adapter has no adapter " + Quoted(value);
    }
    return {};
}

std::optional<unsigned long> ParseWindowId(std::string_view text) {
    text = Trimmed(text);
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        // from_chars does not accept a 0x prefix itself, so it is cut off here: " 0x1A " is
        // trimmed, read as "1A" in base 16 and gives 26.
        text.remove_prefix(2);
        base = 16;
    }
    std::uint64_t value = 0;
    const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars stops at the first character that is no digit, so "12z" leaves `rest` short of
    // the end and is refused. The 64-bit value lets 0x100000000 be read and then refused by range.
    if (text.empty() || error != std::errc{} || rest != text.data() + text.size() || value == 0 ||
        value > 0xFFFFFFFFu)
        return {};
    return static_cast<unsigned long>(value);
}

std::string ParseSaverOptions(std::span<const std::string_view> args, const char* daemonWindow,
                              SaverOptions& options) {
    bool root = false;
    std::optional<unsigned long> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view option = args[i];
        if (option.starts_with("--")) option.remove_prefix(1);
        // One dash was dropped from a double one above, and one is put back here, so -help and
        // --help are both looked up as "--help".
        options.about = AboutWordOf("-" + std::string(option));
        if (options.about != AboutWord::None) return {};
        if (option == "-root") {
            root = true;
            continue;
        }
        if (option != "-window-id" && option != "-passes" && option != "-pace" &&
            option != "-adapter")
            return "unknown option " + Quoted(args[i]);
        // The next argument is taken as the value even when it looks like an option: "-pace -root"
        // fails on the value "-root".
        if (i + 1 == args.size()) return std::string(option) + " needs a value";
        const std::string_view value = args[++i];
        if (option == "-window-id") {
            given = ParseWindowId(value);
            if (!given) return "-window-id needs a window id, not " + Quoted(value);
        } else {
            const std::string error = ParseDrawingOption(
                option, value, options.passes, options.display.pace, options.display.adapter);
            if (!error.empty()) return error;
        }
    }
    std::optional<unsigned long> daemon;
    // An empty variable counts as unset. A malformed one is an error even when -window-id was
    // given.
    if (daemonWindow && *daemonWindow) {
        daemon = ParseWindowId(daemonWindow);
        if (!daemon) return "XSCREENSAVER_WINDOW is not a window id: " + Quoted(daemonWindow);
    }
    if (given || daemon) {
        options.display.target = SaverTarget::Window;
        options.display.window = given ? *given : *daemon;
    } else {
        options.display.target = root ? SaverTarget::Root : SaverTarget::Preview;
    }
    return {};
}

std::string DrawingOptionsHelp(std::string_view paceWhat) {
    // The 12 is typed into the text, so it must change together with the default of
    // SaverOptions::passes.
    return "  -passes N       colour passes per picture, 1 to " + std::to_string(LargestPassCount) +
           " (12)\n"
           "  -pace N         " +
           std::string(paceWhat) + ", 1 to " + std::to_string(LargestPace) +
           "\n"
           "  -adapter NAME   one of " +
           AdapterNames() +
           "\n"
           "                  (vga by default)\n";
}

std::string SaverUsage(std::string_view program) {
    // No newline at the end, because SaverHelp continues from this line with its own.
    return "usage: " + std::string(program) +
           " [-root] [-window-id ID] [-passes N] [-pace N] [-adapter NAME] | -help | -version";
}

std::string SaverHelp(std::string_view program) {
    return SaverUsage(program) +
           "\n\n"
           "Draws random orbits picture after picture as a screen saver, into the window\n"
           "the screen-saver daemon gives (XSCREENSAVER_WINDOW), or a window of its own.\n"
           "Each option may also be written with two dashes.\n"
           "\n"
           "  -root           draw on the root window\n"
           "  -window-id ID   draw into the window ID (decimal, or hexadecimal after 0x)\n" +
           DrawingOptionsHelp("points drawn per second") +
           "  -help           print this help and exit\n"
           "  -version        print the version and exit\n"
           "\n"
           "See the manual page scatter-saver(6).\n";
}
