// The window: the program's own (of the mode's size, of the size set, or the
// full screen), or a screen saver's that its daemon owns, and what ends its
// use: a failure to draw, its owner taking it away, the graphics screen closed.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/sdl/internal.h"

namespace sdl {
namespace {

struct WindowState {
    SDL_Window* window = nullptr;
    int width = 0, height = 0;               // the mode's pixels
    bool opening = false;                    // within BackendOpenGraphics
    bool foreign = false;                    // the window is someone else's (a saver's daemon's)
    std::string failure;                     // why the window cannot be opened
    bool failureIsCause = false;             // ... said whole (the saver's window watcher's words)
    Nanoseconds refreshPeriod = Second / 60; // of the display the window is on
    bool abandoned = false;                  // destroyed by another client, left to SDL
} TheWindow;

// The window cannot be used, for the reason `cause`: while the graphics
// screen opens, it does not open, and the graphics library's line on
// standard error gives the cause before its message and exit 1 at the first
// plot; later the program ends the same way at once, with its own line.
bool CannotUseWindow(const std::string& cause) {
    if (TheWindow.opening) {
        ReportDisplayFailure(cause);
        return false;
    }
    EndGraphicsUnusable(cause);
}

Nanoseconds RefreshPeriod(SDL_Window* window) {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 30 &&
        mode.refresh_rate <= 500)
        return Second / mode.refresh_rate;
    return Second / 60;
}

// The program's own window: full screen, or of the size set, on the display
// set; a screen saver's preview is a window of the mode's size.
SDL_Window* OwnWindow() {
    const bool fullScreen = Settings.windowWidth == 0 && !SaverMode;
    const int width = Settings.windowWidth ? Settings.windowWidth : TheWindow.width;
    const int height = Settings.windowHeight ? Settings.windowHeight : TheWindow.height;
    const auto display = static_cast<unsigned>(std::max(Settings.display, 0));
    const Uint32 flags = fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_RESIZABLE;
    SDL_Window* window = SDL_CreateWindow(
        program_invocation_short_name, static_cast<int>(SDL_WINDOWPOS_CENTERED_MASK | display),
        static_cast<int>(SDL_WINDOWPOS_CENTERED_MASK | display), width, height, flags);
    if (!window) return nullptr;
    if (fullScreen) CoverDisplayOnBareX(window);
    SDL_ShowCursor(SDL_DISABLE);
    if (!SaverMode) SDL_StartTextInput(); // a saver's keyboard is its daemon's
    return window;
}

// A screen saver's window that someone else owns: the daemon's, or the root.
SDL_Window* ForeignWindow() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) {
        TheWindow.failure = "a screen saver's window needs an X display";
        return nullptr;
    }
    int width = 0, height = 0;
    unsigned long id = SaverMode->target == SaverTarget::Root ? 0 : SaverMode->window;
    if (!ForeignWindowWatch(id, width, height, TheWindow.failure)) {
        TheWindow.failureIsCause = true;
        return nullptr;
    }
    SaverMode->window = id;
    SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<void*>(id));
    if (!window) {
        TheWindow.failure = SDL_GetError();
        ForeignWindowStop();
    }
    TheWindow.foreign = window != nullptr;
    return window;
}

bool OpenWindow() {
    TheWindow.failure.clear();
    TheWindow.failureIsCause = false;
    const bool foreign = SaverMode && SaverMode->target != SaverTarget::Preview;
    TheWindow.window = foreign ? ForeignWindow() : OwnWindow();
    if (!TheWindow.window) {
        if (TheWindow.failureIsCause) return CannotUseWindow(TheWindow.failure);
        if (TheWindow.failure.empty()) TheWindow.failure = SDL_GetError();
        return CannotDraw(TheWindow.failure);
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "wayland") == 0 &&
        !WaylandBuffersStart(TheWindow.window, TheWindow.failure))
        return CannotDraw(TheWindow.failure);
    if (!foreign) WatchOwnX11Window(TheWindow.window);
    TheWindow.refreshPeriod = RefreshPeriod(TheWindow.window);
    return true;
}

} // namespace

SDL_Window* Window() {
    return TheWindow.window;
}

bool CannotDraw(const std::string& reason) {
    return CannotUseWindow("the window cannot be drawn: " + reason);
}

// A new size makes SDL take the window again (it does not notice the size
// of a window it did not create), and when the owner takes it away the
// saver ends, quietly and with 0.
bool FollowForeignWindow() {
    if (!TheWindow.foreign) return true;
    int width = 0, height = 0;
    switch (ForeignWindowPoll(width, height)) {
    case ForeignWindowChange::Gone:
        Halt(0);
    case ForeignWindowChange::Resized:
        SDL_DestroyWindow(TheWindow.window); // SDL leaves a window it did not create alone
        TheWindow.window = SDL_CreateWindowFrom(reinterpret_cast<void*>(SaverMode->window));
        if (!TheWindow.window) return CannotDraw(SDL_GetError());
        RedrawAll();
        break;
    case ForeignWindowChange::Same:
        break;
    }
    return true;
}

bool QuitMeansDisplayLost() {
    return WaylandConnectionBroken(TheWindow.window);
}

void CloseWindow(int codeIfStuck) {
    // Once the connection is broken, any call on it would only report that again.
    if (!DisplayLost) {
        WatchClosing(codeIfStuck);
        WaylandBuffersStop();
        // A window another client destroyed is left to itself: taking it
        // down, SDL would wait for the server's news of it (its unmapping,
        // when full screen under a window manager), which never comes.
        if (TheWindow.window && OwnX11WindowDestroyed())
            TheWindow.abandoned = true;
        else if (TheWindow.window)
            SDL_DestroyWindow(TheWindow.window);
        if (TheWindow.foreign) ForeignWindowStop();
        ClosingDone();
    }
    WatchOwnX11Window(nullptr);
    TheWindow.window = nullptr;
    TheWindow.foreign = false;
}

bool WindowAbandoned() {
    return TheWindow.abandoned;
}

} // namespace sdl

bool BackendOpenGraphics() {
    using namespace sdl;
    if (!ConnectionOpen() || !TheScreen.adapter) return false;
    TheWindow.width = TheScreen.adapter->maxX + 1;
    TheWindow.height = TheScreen.adapter->maxY + 1;
    TheWindow.opening = true;
    bool open = TheWindow.window || OpenWindow();
    StartPresenting(TheWindow.width, TheWindow.height);
    open = open && Present();
    TheWindow.opening = false;
    if (!open) {
        CloseWindow(1); // the program ends with 1 at its first plot
        return false;
    }
    StartPacing(TheWindow.refreshPeriod);
    return true;
}

// The switch back to text mode, which the programs make only on their way
// out with 0; a window that cannot be closed ends them so.
void BackendCloseGraphics() {
    sdl::CloseWindow(0);
}
