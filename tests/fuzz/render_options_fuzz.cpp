// The renderers' options. The input is the argument list, separated by NUL
// bytes. Whether it is accepted must agree with the forms checked here on the
// text (digits by character and range by length and text order, the clock
// field by field, the adapter names written out), and accepted options,
// written back as a command line, must read as the same options.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/adapters.h"
#include "tools/render_options.h"

namespace {

// Decimal digits whose value, leading zeros aside, is from 1 to `highest`
// (given as text without leading zeros).
bool CountInRange(std::string_view text, std::string_view highest) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    text.remove_prefix(std::min(text.find_first_not_of('0'), text.size()));
    if (text.empty()) return false; // zero
    return text.size() < highest.size() || (text.size() == highest.size() && text <= highest);
}

bool TwoDigitsUpTo(std::string_view text, std::size_t at, int highest) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return digit(text[at]) && digit(text[at + 1]) &&
           (text[at] - '0') * 10 + (text[at + 1] - '0') <= highest;
}

bool ClockForm(std::string_view text) {
    return text.size() == 11 && text[2] == ':' && text[5] == ':' && text[8] == '.' &&
           TwoDigitsUpTo(text, 0, 23) && TwoDigitsUpTo(text, 3, 59) && TwoDigitsUpTo(text, 6, 59) &&
           TwoDigitsUpTo(text, 9, 99);
}

bool AdapterForm(std::string_view text) {
    for (const AdapterMode& row : AdapterTable)
        if (text == row.name) return true;
    return false;
}

// Whether the arguments after the program's name are options in their forms
// (up to --help or --version, where reading ends).
bool Acceptable(const std::vector<std::string>& args) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--help" || option == "--version") return true;
        if (option == "--pixels") continue;
        if (i + 1 == args.size()) return false;
        const std::string& value = args[++i];
        const bool good = option == "--clock"      ? ClockForm(value)
                          : option == "--adapter"  ? AdapterForm(value)
                          : option == "--passes"   ? CountInRange(value, "32767")
                          : option == "--pictures" ? CountInRange(value, "2147483648")
                          : option == "--scale"    ? CountInRange(value, "16")
                          : option == "--png"      ? !value.empty()
                                                   : false;
        if (!good) return false;
    }
    return true;
}

// Reads `args` (the program's name first) as the renderer does; the options
// point into `args`.
bool Parse(std::vector<std::string>& args, RenderOptions& options) {
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return ParseRenderOptions(static_cast<int>(args.size()), argv.data(), options);
}

// The options written as the command line that asks for them.
std::vector<std::string> CommandLineOf(const RenderOptions& o) {
    std::vector<std::string> args{"scatter-render"};
    if (o.clockGiven) {
        char clock[16];
        std::snprintf(clock, sizeof clock, "%02u:%02u:%02u.%02u", unsigned{o.clock.hour},
                      unsigned{o.clock.minute}, unsigned{o.clock.second},
                      unsigned{o.clock.hundredths});
        args.insert(args.end(), {"--clock", clock});
    }
    args.insert(args.end(),
                {"--adapter", AdapterTable[o.adapter].name, "--passes", std::to_string(o.passes),
                 "--pictures", std::to_string(o.pictures), "--scale", std::to_string(o.scale)});
    if (o.pixels) args.emplace_back("--pixels");
    if (o.pngPrefix != nullptr) args.insert(args.end(), {"--png", o.pngPrefix});
    return args;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args{"scatter-render"};
    for (std::size_t at = 0; size > 0 && at <= size;) {
        const std::size_t end = std::min(input.find('\0', at), size);
        args.emplace_back(input.substr(at, end - at));
        at = end + 1;
    }
    RenderOptions options;
    const bool accepted = Parse(args, options);
    if (accepted != Acceptable(args)) std::abort();
    if (!accepted) return 0;
    if (options.about != AboutWord::None) {
        // The first option word that is one of the two, and that one.
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--help" || args[i] == "--version") {
                if (options.about != (args[i] == "--help" ? AboutWord::Help : AboutWord::Version))
                    std::abort();
                break;
            }
        }
        return 0;
    }
    if (options.adapter < 0 || options.adapter >= 8 || options.passes < 1 || options.pictures < 1 ||
        options.pictures > (std::int64_t{1} << 31) || options.scale < 1 || options.scale > 16)
        std::abort();
    const std::string prefix = options.pngPrefix != nullptr ? options.pngPrefix : "";
    std::vector<std::string> written = CommandLineOf(options);
    RenderOptions again;
    if (!Parse(written, again)) std::abort();
    const auto& c = options.clock;
    const auto& d = again.clock;
    if (again.clockGiven != options.clockGiven ||
        (options.clockGiven && (c.hour != d.hour || c.minute != d.minute || c.second != d.second ||
                                c.hundredths != d.hundredths)) ||
        again.adapter != options.adapter || again.passes != options.passes ||
        again.pictures != options.pictures || again.scale != options.scale ||
        again.pixels != options.pixels ||
        (again.pngPrefix != nullptr) != (options.pngPrefix != nullptr) ||
        (again.pngPrefix != nullptr && prefix != again.pngPrefix))
        std::abort();
    return 0;
}
