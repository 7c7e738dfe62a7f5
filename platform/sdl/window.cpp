// The window and what it shows: the connection to a real display (X11 or
// Wayland), the window of the mode's size or the full screen (or a screen
// saver's window), and presenting TheScreen in it, scaled, only where it
// changed: the changed pixels themselves while they are few, tiles of them
// once they are many. On X11 the pixels go through SDL's window surface
// (X11 shared memory); on Wayland through shared-memory buffers of our own.
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/backend.h"
#include "platform/display/changed_tiles.h"
#include "platform/display/display_settings.h"
#include "platform/display/scaling.h"
#include "platform/quoted.h"
#include "platform/sdl/display.h"
#include "platform/sdl/display_lost.h"
#include "platform/sdl/foreign_window.h"
#include "platform/sdl/wayland_buffers.h"
#include "platform/sdl/x_errors.h"
#include "platform/system.h"

namespace {

struct Display {
    bool videoReady = false;
    int adapter = -1;
    SDL_Window* window = nullptr;
    int width = 0, height = 0; // the mode's pixels
    // Where the pictures go: one for the window, or one for each monitor of
    // a root window that spans several; in window coordinates.
    std::vector<ScaleMap> maps;
    std::vector<PictureArea> areas;        // the monitors the maps were made for
    int windowWidth = 0, windowHeight = 0; // ... and the window's size
    Uint32 colours[16] = {};               // TheScreen.palette in the window's pixel format
    std::uint32_t palette[16] = {};        // the palette `colours` was made from
    SDL_Surface* shadow = nullptr;         // only when the window's pixels are not 32-bit
    ChangedRegion changed;
    ChangedTiles lit; // where anything was drawn since the screen was last cleared
    bool redrawAll = true;
    std::vector<SDL_Rect> rects;
    std::vector<std::size_t> rectMaps;       // the map of each of `rects`
    std::vector<SDL_Rect> missed;            // Wayland: what the buffer drawn into lacks
    bool opening = false;                    // within BackendOpenGraphics
    bool foreign = false;                    // the window is someone else's (a saver's daemon's)
    std::string failure;                     // why the window cannot be drawn
    bool failureIsCause = false;             // ... said whole (the saver's window watcher's words)
    Nanoseconds refreshPeriod = Second / 60; // of the display the window is on
};
Display TheDisplay;

// The surface to draw into: the window's own, or the 32-bit shadow that is
// copied into it.
SDL_Surface* DrawingSurface(SDL_Surface* windowSurface) {
    if (windowSurface->format->BytesPerPixel == 4) return windowSurface;
    if (!TheDisplay.shadow || TheDisplay.shadow->w != windowSurface->w ||
        TheDisplay.shadow->h != windowSurface->h) {
        SDL_FreeSurface(TheDisplay.shadow);
        TheDisplay.shadow = SDL_CreateRGBSurfaceWithFormat(0, windowSurface->w, windowSurface->h,
                                                           32, SDL_PIXELFORMAT_XRGB8888);
    }
    return TheDisplay.shadow;
}

// Fills picture columns [left, right) and rows [top, bottom) of the picture
// `map` places in `surface` from TheScreen.
// A screen row that is all background is a fill (a cleared screen's rows
// mostly are); a window row that shows the same screen row as the one above
// is otherwise a copy of it.
void DrawPicturePart(SDL_Surface* surface, const ScaleMap& map, int left, int right, int top,
                     int bottom) {
    if (left >= right) return;
    const int first = map.columnOf[static_cast<std::size_t>(left)];
    const int last = map.columnOf[static_cast<std::size_t>(right - 1)];
    const Uint32* above = nullptr;
    int aboveRow = -1;
    bool aboveBlank = false;
    for (int y = top; y < bottom; ++y) {
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                              std::ptrdiff_t{map.top + y} * surface->pitch) +
                    map.left;
        const int row = map.rowOf[static_cast<std::size_t>(y)];
        if (row != aboveRow) {
            const std::uint8_t* in = TheScreen.pixels[row];
            aboveBlank = std::all_of(in + first, in + last + 1,
                                     [](std::uint8_t c) { return (c & 15) == 0; });
            if (!aboveBlank)
                for (int x = left; x < right; ++x)
                    out[x] = TheDisplay.colours[in[map.columnOf[static_cast<std::size_t>(x)]] & 15];
        } else if (!aboveBlank) {
            std::memcpy(out + left, above + left, static_cast<std::size_t>(right - left) * 4);
        }
        if (aboveBlank) std::fill(out + left, out + right, TheDisplay.colours[0]);
        above = out;
        aboveRow = row;
    }
}

// The picture rectangle of screen columns [x0, x1) and rows [y0, y1) in the
// picture `map` places.
SDL_Rect PictureRect(const ScaleMap& map, int x0, int x1, int y0, int y1) {
    const int left = map.firstColumn[static_cast<std::size_t>(x0)];
    const int right = map.firstColumn[static_cast<std::size_t>(x1)];
    const int top = map.firstRow[static_cast<std::size_t>(y0)];
    const int bottom = map.firstRow[static_cast<std::size_t>(y1)];
    return SDL_Rect{left, top, right - left, bottom - top};
}

// Gathers what changed as window rectangles, in each picture.
void CollectChangedRects() {
    TheDisplay.rects.clear();
    TheDisplay.rectMaps.clear();
    TheDisplay.changed.Take(TheDisplay.width, TheDisplay.height,
                            [](int left, int right, int top, int bottom) {
                                for (std::size_t i = 0; i < TheDisplay.maps.size(); ++i) {
                                    const ScaleMap& map = TheDisplay.maps[i];
                                    SDL_Rect rect = PictureRect(map, left, right, top, bottom);
                                    if (rect.w <= 0 || rect.h <= 0) continue;
                                    rect.x += map.left;
                                    rect.y += map.top;
                                    TheDisplay.rects.push_back(rect);
                                    TheDisplay.rectMaps.push_back(i);
                                }
                            });
}

// Brings the palette into the window's pixel format; true when it changed.
bool UpdateColours(const SDL_PixelFormat* format) {
    bool changed = false;
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t rgb = TheScreen.palette[i];
        const Uint32 colour = SDL_MapRGB(format, static_cast<Uint8>(rgb >> 16),
                                         static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb));
        changed = changed || colour != TheDisplay.colours[i] || rgb != TheDisplay.palette[i];
        TheDisplay.colours[i] = colour;
        TheDisplay.palette[i] = rgb;
    }
    return changed;
}

// The window cannot be used, for the reason `cause`: while the graphics
// screen opens, it does not open, and the graphics library's line on
// standard error gives the cause before its message and exit 1 at the first
// plot; later the program ends the same way at once, with its own line.
bool CannotUseWindow(const std::string& cause) {
    if (TheDisplay.opening) {
        ReportDisplayFailure(cause);
        return false;
    }
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, cause.c_str());
    WriteText("BGI Error: Graphics not initialized (use InitGraph)\n");
    Halt(1);
}

// The same when drawing fails for `reason`.
bool CannotDraw(const std::string& reason) {
    return CannotUseWindow("the window cannot be drawn: " + reason);
}

// A saver's window follows its owner: a new size makes SDL take the window
// again (it does not notice the size of a window it did not create), and
// when the owner takes it away the saver ends, quietly and with 0. False
// when the window cannot be taken again.
bool FollowForeignWindow() {
    int width = 0, height = 0;
    switch (ForeignWindowPoll(width, height)) {
    case ForeignWindowChange::Gone:
        Halt(0);
    case ForeignWindowChange::Resized:
        SDL_DestroyWindow(TheDisplay.window); // SDL leaves a window it did not create alone
        TheDisplay.window = SDL_CreateWindowFrom(reinterpret_cast<void*>(SaverMode->window));
        if (!TheDisplay.window) return CannotDraw(SDL_GetError());
        TheDisplay.redrawAll = true;
        break;
    case ForeignWindowChange::Same:
        break;
    }
    return true;
}

// The pixels to draw the next frame into: the window surface on X11, a free
// buffer on Wayland (`stale` when it must be drawn whole). Null with
// `failure` empty when no buffer is free yet.
SDL_Surface* WindowPixels(bool& stale) {
    TheDisplay.failure.clear();
    stale = false;
    if (WaylandBuffersActive()) {
        int width = 0, height = 0;
        SDL_GetWindowSize(TheDisplay.window, &width, &height);
        return WaylandBuffersBegin(width, height, TheDisplay.missed, stale, TheDisplay.failure);
    }
    SDL_Surface* surface = SDL_GetWindowSurface(TheDisplay.window);
    if (!surface) {
        const char* why = SDL_GetError();
        TheDisplay.failure = why && *why ? why : "no window surface";
    }
    return surface;
}

// Draws window rectangles of the pictures into `surface`: rects[i] of the
// picture of maps[mapOf[i]], or of the first when `mapOf` is empty.
void DrawRects(SDL_Surface* surface, const std::vector<SDL_Rect>& rects,
               const std::vector<std::size_t>& mapOf = {}) {
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const SDL_Rect& rect = rects[i];
        const ScaleMap& map = TheDisplay.maps[mapOf.empty() ? 0 : mapOf[i]];
        DrawPicturePart(surface, map, rect.x - map.left, rect.x - map.left + rect.w,
                        rect.y - map.top, rect.y - map.top + rect.h);
    }
}

// Fills `surface` black and draws every picture whole.
void DrawWhole(SDL_Surface* surface) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    for (const ScaleMap& map : TheDisplay.maps)
        DrawPicturePart(surface, map, 0, map.width, 0, map.height);
}

// The monitors of the window, when it is a root window that shows a picture
// in each; else none (the window is one picture).
const std::vector<PictureArea>& PictureAreas() {
    static const std::vector<PictureArea> none;
    return TheDisplay.foreign ? ForeignWindowMonitors() : none;
}

// Shows what changed since the last call; false when the window cannot be drawn.
bool Draw() {
    if (TheDisplay.foreign && !FollowForeignWindow()) return false;
    if (!TheDisplay.window || !(TheDisplay.changed.Any() || TheDisplay.redrawAll)) return true;
    bool stale = false;
    SDL_Surface* windowSurface = WindowPixels(stale);
    if (!windowSurface) return TheDisplay.failure.empty() || CannotDraw(TheDisplay.failure);
    SDL_Surface* surface = DrawingSurface(windowSurface);
    if (!surface) return CannotDraw(std::string("no memory for the picture: ") + SDL_GetError());
    const std::vector<PictureArea>& areas = PictureAreas();
    if (TheDisplay.maps.empty() || TheDisplay.windowWidth != windowSurface->w ||
        TheDisplay.windowHeight != windowSurface->h ||
        TheDisplay.maps[0].screenWidth != TheDisplay.width ||
        TheDisplay.maps[0].screenHeight != TheDisplay.height || TheDisplay.areas != areas) {
        TheDisplay.maps = BuildScaleMaps(TheDisplay.width, TheDisplay.height, windowSurface->w,
                                         windowSurface->h, areas);
        TheDisplay.areas = areas;
        TheDisplay.windowWidth = windowSurface->w;
        TheDisplay.windowHeight = windowSurface->h;
        TheDisplay.redrawAll = true;
    }
    if (UpdateColours(surface->format)) TheDisplay.redrawAll = true;
    const SDL_Rect everything{0, 0, windowSurface->w, windowSurface->h};
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    if (TheDisplay.redrawAll) {
        TheDisplay.changed.Clear();
        DrawWhole(surface);
        TheDisplay.rects.assign(1, everything);
    } else {
        CollectChangedRects();
        if (stale) {
            DrawWhole(surface);
        } else {
            DrawRects(surface, TheDisplay.rects, TheDisplay.rectMaps);
            DrawRects(surface, TheDisplay.missed); // Wayland: one picture
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (surface != windowSurface)
        for (SDL_Rect rect : TheDisplay.rects)
            SDL_BlitSurface(surface, &rect, windowSurface, &rect);
    if (WaylandBuffersActive()) {
        // The compositor is told of what differs from the buffer shown
        // before: what changed on the screen since then, since what this
        // buffer missed is in that one too. The other buffer, of the same.
        const std::vector<SDL_Rect> whole(1, everything);
        WaylandBuffersShow(stale || TheDisplay.redrawAll ? whole : TheDisplay.rects,
                           TheDisplay.rects, TheDisplay.redrawAll);
    } else if (!TheDisplay.rects.empty() &&
               SDL_UpdateWindowSurfaceRects(TheDisplay.window, TheDisplay.rects.data(),
                                            static_cast<int>(TheDisplay.rects.size())) != 0) {
        return CannotDraw(SDL_GetError());
    }
    TheDisplay.missed.clear();
    TheDisplay.redrawAll = false;
    return true;
}

} // namespace

// Shows what changed since the last call, or everything after a clear, a
// resize, an exposure or a palette change.
void Present() {
    Draw();
}

bool WindowOpen() {
    return TheDisplay.window != nullptr;
}

void RedrawAll() {
    TheDisplay.redrawAll = true;
}

namespace {

Nanoseconds RefreshPeriod(SDL_Window* window) {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 30 &&
        mode.refresh_rate <= 500)
        return Second / mode.refresh_rate;
    return Second / 60;
}

// Why the last attempt to open a display failed.
std::string VideoFailure;

// Initialises SDL's video with the driver `name`; false when it is not the
// driver that answers.
bool StartVideo(const char* name) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, name, SDL_HINT_OVERRIDE);
    if (std::strcmp(name, "x11") == 0) CatchX11Errors();
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        const char* current = SDL_GetCurrentVideoDriver();
        if (current && std::strcmp(current, name) == 0) {
            if (std::strcmp(name, "x11") == 0) CatchX11DisplayLoss();
            return true;
        }
    }
    const bool x11 = std::strcmp(name, "x11") == 0;
    const char* display = std::getenv(x11 ? "DISPLAY" : "WAYLAND_DISPLAY");
    VideoFailure = std::string("cannot connect to the ") + (x11 ? "X11" : "Wayland") + " display " +
                   Quoted(display != nullptr ? display : "") + " (" + SDL_GetError() + ")";
    SDL_Quit();
    return false;
}

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// Opens a connection to a real display: X11 or Wayland, never SDL's
// offscreen or dummy drivers nor the console.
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
            VideoFailure = "SDL_VIDEODRIVER is " + Quoted(requested) + ", not x11 or wayland";
        return real && StartVideo(requested);
    }
    VideoFailure = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return (IsSet("DISPLAY") && StartVideo("x11")) ||
           (IsSet("WAYLAND_DISPLAY") && StartVideo("wayland"));
}

// The program's own window: full screen, or of the size set, on the display
// set; a screen saver's preview is a window of the mode's size.
SDL_Window* OwnWindow() {
    const bool fullScreen = Settings.windowWidth == 0 && !SaverMode;
    const int width = Settings.windowWidth ? Settings.windowWidth : TheDisplay.width;
    const int height = Settings.windowHeight ? Settings.windowHeight : TheDisplay.height;
    const auto display = static_cast<unsigned>(std::max(Settings.display, 0));
    const Uint32 flags = fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_RESIZABLE;
    SDL_Window* window = SDL_CreateWindow(
        program_invocation_short_name, static_cast<int>(SDL_WINDOWPOS_CENTERED_MASK | display),
        static_cast<int>(SDL_WINDOWPOS_CENTERED_MASK | display), width, height, flags);
    if (!window) return nullptr;
    SDL_ShowCursor(SDL_DISABLE);
    if (!SaverMode) SDL_StartTextInput(); // a saver's keyboard is its daemon's
    return window;
}

// A screen saver's window that someone else owns: the daemon's, or the root.
SDL_Window* ForeignWindow() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) {
        TheDisplay.failure = "a screen saver's window needs an X display";
        return nullptr;
    }
    int width = 0, height = 0;
    unsigned long id = SaverMode->target == SaverTarget::Root ? 0 : SaverMode->window;
    if (!ForeignWindowWatch(id, width, height, TheDisplay.failure)) {
        TheDisplay.failureIsCause = true;
        return nullptr;
    }
    SaverMode->window = id;
    SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<void*>(id));
    if (!window) {
        TheDisplay.failure = SDL_GetError();
        ForeignWindowStop();
    }
    TheDisplay.foreign = window != nullptr;
    return window;
}

bool OpenWindow() {
    TheDisplay.failure.clear();
    TheDisplay.failureIsCause = false;
    const bool foreign = SaverMode && SaverMode->target != SaverTarget::Preview;
    TheDisplay.window = foreign ? ForeignWindow() : OwnWindow();
    if (!TheDisplay.window) {
        if (TheDisplay.failureIsCause) return CannotUseWindow(TheDisplay.failure);
        if (TheDisplay.failure.empty()) TheDisplay.failure = SDL_GetError();
        return CannotDraw(TheDisplay.failure);
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "wayland") == 0 &&
        !WaylandBuffersStart(TheDisplay.window, TheDisplay.failure))
        return CannotDraw(TheDisplay.failure);
    if (!foreign) WatchOwnX11Window(TheDisplay.window);
    TheDisplay.refreshPeriod = RefreshPeriod(TheDisplay.window);
    return true;
}

} // namespace

// --- the seam ---

int BackendDetectAdapter() {
    if (!TheDisplay.videoReady) {
        if (!OpenVideo()) {
            ReportDisplayFailure(VideoFailure);
            return -1;
        }
        TheDisplay.videoReady = true;
        TheDisplay.adapter = Settings.adapter;
        // The display index is in its form (BackendStart saw to that); now
        // that the displays are known, it must name one of them.
        const int displays = SDL_GetNumVideoDisplays();
        if (Settings.display >= std::max(displays, 1)) {
            std::fprintf(stderr, "%s: %s\n", program_invocation_short_name,
                         NoSuchDisplay(Settings.display, std::max(displays, 1)).c_str());
            Halt(2);
        }
    }
    return TheDisplay.adapter;
}

bool BackendOpenGraphics() {
    if (!TheDisplay.videoReady || !TheScreen.adapter) return false;
    TheDisplay.width = TheScreen.adapter->maxX + 1;
    TheDisplay.height = TheScreen.adapter->maxY + 1;
    TheDisplay.opening = true;
    bool open = TheDisplay.window || OpenWindow();
    TheDisplay.redrawAll = true;
    open = open && Draw();
    TheDisplay.opening = false;
    if (!open) {
        BackendCloseGraphics();
        return false;
    }
    StartPacing(TheDisplay.refreshPeriod);
    return true;
}

void BackendPixelChanged(int x, int y) {
    TheDisplay.changed.Mark(x, y);
    TheDisplay.lit.Mark(x, y);
}

// A cleared screen changed only where something had been drawn on it: a
// picture covers part of the screen, and the rest stays as it is shown.
void BackendScreenCleared() {
    TheDisplay.changed.MarkTiles(TheDisplay.lit);
    TheDisplay.lit.Clear();
}

bool QuitMeansDisplayLost() {
    return WaylandConnectionBroken(TheDisplay.window);
}

void BackendCloseGraphics() {
    // Once the connection is broken, any call on it would only report that again.
    if (!DisplayLost) {
        WaylandBuffersStop();
        if (TheDisplay.window) SDL_DestroyWindow(TheDisplay.window);
        if (TheDisplay.foreign) ForeignWindowStop();
    }
    WatchOwnX11Window(nullptr);
    TheDisplay.window = nullptr;
    TheDisplay.foreign = false;
}

void BackendExit(int code) {
    // Closing the window and SDL talk to the display; if that hangs, the
    // watchdog ends the process with the same code.
    WatchExit(code);
    BackendCloseGraphics();
    if (TheDisplay.videoReady && !DisplayLost) SDL_Quit();
    std::fflush(nullptr);
    _exit(code);
}
