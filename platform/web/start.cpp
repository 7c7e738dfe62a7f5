// The web back end's start-up and the plain services: the settings (from the
// environment the page gives the program), the adapter, the clock, the text
// the program writes and its end, all handed to the page.
#include <emscripten.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/backend.h"
#include "platform/display/setting_forms.h"
#include "platform/quoted.h"
#include "platform/web/internal.h"
#include "platform/web/page.h"

namespace web {
DisplaySettings Settings;
} // namespace web

using namespace web;

// The page sets SCATTER_PACE, SCATTER_ADAPTER and SCATTER_CLOCK as the
// native programs read them; a bad one ends the program with exit code 2.
void BackendStart() {
    const std::string error = ReadDisplaySettings(Settings);
    if (!error.empty()) {
        const std::string text = error + "\n";
        scatter_page_text(text.data(), static_cast<int>(text.size()));
        scatter_page_end(2);
    }
}

int BackendDetectAdapter() {
    return Settings.adapter;
}

void BackendWriteText(std::string_view text) {
    scatter_page_text(text.data(), static_cast<int>(text.size()));
}

void BackendExit(int code) {
    // What the screen shows now is what the program left on it.
    Present();
    ReportPicture();
    BackendCloseGraphics();
    scatter_page_end(code);
}

TimeOfDay BackendTimeOfDay() {
    return Settings.clockFixed ? Settings.clock : HostTimeOfDay();
}

std::uint16_t BackendCoprocessorWord() {
    return 0x037F;
}

// A value from the page (a setting from the address or the bar), `size`
// bytes, quoted for a message as the desktop programs quote theirs; the text
// lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* scatter_web_quoted(const char* text, int size) {
    static std::string quoted;
    quoted = Quoted(std::string_view(text, static_cast<std::size_t>(size)));
    return quoted.c_str();
}
