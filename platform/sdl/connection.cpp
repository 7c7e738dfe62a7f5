// The connection to a real display: X11 or Wayland, as the environment
// names it, never SDL's offscreen or dummy drivers nor the console.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/quoted.h"
#include "platform/sdl/internal.h"

namespace sdl {
namespace {

struct Connection {
    bool open = false;
    int adapter = -1;
    std::string failure; // why the last attempt to open a display failed
} TheConnection;

// Initialises SDL's video with the driver `name`; false when it is not the
// driver that answers.
bool StartVideo(const char* name) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, name, SDL_HINT_OVERRIDE);
    if (std::strcmp(name, "x11") == 0) CatchX11Errors();
    if (std::strcmp(name, "wayland") == 0) CatchWaylandLog();
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        const char* current = SDL_GetCurrentVideoDriver();
        if (current && std::strcmp(current, name) == 0) {
            if (std::strcmp(name, "x11") == 0) CatchX11DisplayLoss();
            return true;
        }
    }
    const bool x11 = std::strcmp(name, "x11") == 0;
    const char* display = std::getenv(x11 ? "DISPLAY" : "WAYLAND_DISPLAY");
    // What libwayland said of the failure, if anything, goes with SDL's words.
    const std::string said = x11 ? std::string() : TakeWaylandLog();
    TheConnection.failure =
        std::string("cannot connect to the ") + (x11 ? "X11" : "Wayland") + " display " +
        Quoted(display != nullptr ? display : "") + " (" + SDL_GetError() +
        (said.empty() ? "" : "; the Wayland library says " + Quoted(said)) + ")";
    SDL_Quit();
    return false;
}

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

bool OpenVideo() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // the signals are ours
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The window surface straight through X11 shared memory: cheaper than a
    // GL texture when there is no GPU, and no worse with one for the few
    // small rectangles a frame changes.
    // On Wayland, where SDL has no such surface, our own buffers do the same.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A screen saver lets the desktop blank and lock as it likes.
    if (SaverMode) SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (IsSet("SDL_VIDEODRIVER")) {
        const char* requested = std::getenv("SDL_VIDEODRIVER");
        const bool real =
            std::strcmp(requested, "x11") == 0 || std::strcmp(requested, "wayland") == 0;
        if (!real)
            TheConnection.failure =
                "SDL_VIDEODRIVER is " + Quoted(requested) + ", not x11 or wayland";
        return real && StartVideo(requested);
    }
    TheConnection.failure = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return (IsSet("DISPLAY") && StartVideo("x11")) ||
           (IsSet("WAYLAND_DISPLAY") && StartVideo("wayland"));
}

} // namespace

bool ConnectionOpen() {
    return TheConnection.open;
}

void CloseConnection() {
    if (TheConnection.open && !DisplayLost && !WindowAbandoned()) SDL_Quit();
}

} // namespace sdl

int BackendDetectAdapter() {
    using namespace sdl;
    if (!TheConnection.open) {
        if (!OpenVideo()) {
            ReportDisplayFailure(TheConnection.failure);
            return -1;
        }
        TheConnection.open = true;
        TheConnection.adapter = Settings.adapter;
        // The display index is in its form (BackendStart saw to that); now
        // that the displays are known, it must name one of them.
        const int displays = SDL_GetNumVideoDisplays();
        if (Settings.display >= std::max(displays, 1)) {
            WriteErrorLine(NoSuchDisplay(Settings.display, std::max(displays, 1)));
            Halt(2);
        }
    }
    return TheConnection.adapter;
}
