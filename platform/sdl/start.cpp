// The real display's start and end, and the plain services that need no
// window: text output, the time of day and the coprocessor.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/display/setting_forms.h"
#include "platform/sdl/internal.h"

namespace sdl {
DisplaySettings Settings;
} // namespace sdl

// Reads the settings (a bad one ends the program with exit code 2 before
// anything else happens) and hooks the signals (signals.cpp).
void BackendStart() {
    const std::string error = ReadDisplaySettings(sdl::Settings);
    if (!error.empty()) {
        WriteErrorLine(error);
        std::_Exit(2);
    }
    sdl::ApplySaverDisplay();
    sdl::InstallSignalHandlers();
}

void BackendWriteText(std::string_view text) {
    sdl::NoteTextWritten();
    WriteAll(STDOUT_FILENO, text);
}

void BackendExit(int code) {
    // Closing the window and SDL talk to the display; if that hangs, the
    // watchdog ends the process with the same code.
    sdl::WatchExit(code);
    sdl::CloseWindow(code);
    sdl::CloseConnection();
    std::fflush(nullptr);
    _exit(code);
}

TimeOfDay BackendTimeOfDay() {
    return sdl::Settings.clockFixed ? sdl::Settings.clock : HostTimeOfDay();
}

std::uint16_t BackendCoprocessorWord() {
    return 0x037F;
}
