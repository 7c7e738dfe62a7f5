// The real display's start, and the plain services that need no window:
// text output, the time of day and the coprocessor.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/display/setting_forms.h"
#include "platform/sdl/display.h"

DisplaySettings Settings;

// Reads the settings (a bad one ends the program with exit code 2 before
// anything else happens) and hooks the signals (signals.cpp).
void BackendStart() {
    const std::string error = ReadDisplaySettings(Settings);
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, error.c_str());
        std::_Exit(2);
    }
    ApplySaverDisplay();
    InstallSignalHandlers();
}

void BackendWriteText(std::string_view text) {
    NoteTextWritten();
    while (!text.empty()) {
        const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

TimeOfDay BackendTimeOfDay() {
    return Settings.clockFixed ? Settings.clock : HostTimeOfDay();
}

std::uint16_t BackendCoprocessorWord() {
    return 0x037F;
}
