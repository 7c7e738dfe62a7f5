// The programs of the web page: the viewer as on the desktop, the parameters
// of the picture being drawn for the line the page shows, and the settings'
// rules the page checks its values with before it starts a program.
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/display/display_settings.h"
#include "platform/display/setting_forms.h"
#include "platform/graphics/adapters.h"
#include "platform/web/web.h"
#include "viewer/viewer.h"

namespace {

void Parameters(char* text, int size) {
    std::snprintf(text, static_cast<std::size_t>(size), "%s", PictureParameters().c_str());
}

// What is wrong with `value` for the page's setting `name` (clock, passes,
// adapter or pace), as the page says it; empty when the program takes it.
// The rules are the programs' own: the clock and the adapter as the
// settings read them, the pass limit as the command line reads its
// argument, the pace as SCATTER_PACE (a number of points per second, or max).
std::string SettingError(std::string_view name, std::string_view value) {
    if (name == "clock")
        return ParseTimeOfDay(value)
                   ? ""
                   : "clock must be HH:MM:SS.hh (for instance 13:45:30.25), or empty for now";
    if (name == "passes")
        return ReadInt32(value)
                   ? ""
                   : "passes must be a whole number (decimal, or hexadecimal after $), "
                     "or empty for " +
                         std::to_string(DefaultPassLimit);
    if (name == "adapter")
        return ParseAdapter(value) ? "" : "adapter must be one of " + AdapterNames();
    if (name == "pace") {
        std::uint32_t pace = 0;
        return ParsePaceSetting(value, pace).empty()
                   ? ""
                   : "pace must be points per second (1 to " + std::to_string(LargestPace) +
                         ") or max, or empty for " + std::to_string(DefaultPace);
    }
    return "no setting " + std::string(name);
}

} // namespace

// The page's question: the error for the `size` bytes at `value` as the
// setting `name`, or an empty text. The result lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* scatter_web_setting_error(const char* name,
                                                                      const char* value, int size) {
    static std::string error;
    error = SettingError(name, std::string_view(value, static_cast<std::size_t>(size)));
    return error.c_str();
}

int main(int argc, char** argv) {
    SetPictureParameters(Parameters);
    RunProgram(argc, argv);
}
