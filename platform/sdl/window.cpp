// The window and what it shows: the connection to a real display (X11 or
// Wayland), the window of the mode's size or the full screen, and presenting
// TheScreen in it, scaled, once a frame and only where it changed.
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "platform/backend.h"
#include "platform/scaling.h"
#include "platform/sdl/display.h"
#include "platform/sdl/display_lost.h"

namespace {

constexpr int TileSize = 16; // changed pixels are tracked in tiles of this many
constexpr int TileColumns = (ScreenMaxWidth + TileSize - 1) / TileSize;
constexpr int TileRows = (ScreenMaxHeight + TileSize - 1) / TileSize;

struct Display {
    bool videoReady = false;
    int adapter = -1;
    SDL_Window* window = nullptr;
    int width = 0, height = 0; // the mode's pixels
    ScaleMap map;
    Uint32 colours[16] = {};        // TheScreen.palette in the window's pixel format
    std::uint32_t palette[16] = {}; // the palette `colours` was made from
    SDL_Surface* shadow = nullptr;  // only when the window's pixels are not 32-bit
    bool tileChanged[TileRows][TileColumns] = {};
    bool anyChanged = false;
    bool redrawAll = true;
    std::vector<SDL_Rect> rects;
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

// Fills picture columns [left, right) and rows [top, bottom) of `surface` from TheScreen.
void DrawPicturePart(SDL_Surface* surface, int left, int right, int top, int bottom) {
    const ScaleMap& map = TheDisplay.map;
    for (int y = top; y < bottom; ++y) {
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                              std::ptrdiff_t{map.top + y} * surface->pitch) +
                    map.left;
        const std::uint8_t* in = TheScreen.pixels[map.rowOf[static_cast<std::size_t>(y)]];
        for (int x = left; x < right; ++x)
            out[x] = TheDisplay.colours[in[map.columnOf[static_cast<std::size_t>(x)]] & 15];
    }
}

// The picture rectangle of screen columns [x0, x1) and rows [y0, y1).
SDL_Rect PictureRect(int x0, int x1, int y0, int y1) {
    const ScaleMap& map = TheDisplay.map;
    const int left = map.firstColumn[static_cast<std::size_t>(x0)];
    const int right = map.firstColumn[static_cast<std::size_t>(x1)];
    const int top = map.firstRow[static_cast<std::size_t>(y0)];
    const int bottom = map.firstRow[static_cast<std::size_t>(y1)];
    return SDL_Rect{left, top, right - left, bottom - top};
}

// Gathers the changed tiles, row by row and run by run, as picture rectangles.
void CollectChangedRects() {
    TheDisplay.rects.clear();
    const int columns = (TheDisplay.width + TileSize - 1) / TileSize;
    const int rows = (TheDisplay.height + TileSize - 1) / TileSize;
    for (int row = 0; row < rows; ++row) {
        bool* changed = TheDisplay.tileChanged[row];
        for (int column = 0; column < columns;) {
            if (!changed[column]) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < columns && changed[column])
                changed[column++] = false;
            const SDL_Rect rect =
                PictureRect(first * TileSize, std::min(column * TileSize, TheDisplay.width),
                            row * TileSize, std::min((row + 1) * TileSize, TheDisplay.height));
            if (rect.w > 0 && rect.h > 0) TheDisplay.rects.push_back(rect);
        }
    }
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

} // namespace

// Shows what changed since the last call: the changed tiles, or everything
// after a clear, a resize, an exposure or a palette change.
void Present() {
    if (!TheDisplay.window || !(TheDisplay.anyChanged || TheDisplay.redrawAll)) return;
    SDL_Surface* windowSurface = SDL_GetWindowSurface(TheDisplay.window);
    if (!windowSurface) return;
    SDL_Surface* surface = DrawingSurface(windowSurface);
    if (!surface) return;
    ScaleMap& map = TheDisplay.map;
    if (map.windowWidth != windowSurface->w || map.windowHeight != windowSurface->h ||
        map.screenWidth != TheDisplay.width || map.screenHeight != TheDisplay.height) {
        map =
            BuildScaleMap(TheDisplay.width, TheDisplay.height, windowSurface->w, windowSurface->h);
        TheDisplay.redrawAll = true;
    }
    if (UpdateColours(surface->format)) TheDisplay.redrawAll = true;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    if (TheDisplay.redrawAll) {
        for (auto& row : TheDisplay.tileChanged)
            std::fill(std::begin(row), std::end(row), false);
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        DrawPicturePart(surface, 0, map.width, 0, map.height);
        TheDisplay.rects.assign(1, SDL_Rect{0, 0, windowSurface->w, windowSurface->h});
    } else {
        CollectChangedRects();
        for (const SDL_Rect& rect : TheDisplay.rects)
            DrawPicturePart(surface, rect.x, rect.x + rect.w, rect.y, rect.y + rect.h);
        for (SDL_Rect& rect : TheDisplay.rects) {
            rect.x += map.left;
            rect.y += map.top;
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (surface != windowSurface)
        for (SDL_Rect rect : TheDisplay.rects)
            SDL_BlitSurface(surface, &rect, windowSurface, &rect);
    if (!TheDisplay.rects.empty())
        SDL_UpdateWindowSurfaceRects(TheDisplay.window, TheDisplay.rects.data(),
                                     static_cast<int>(TheDisplay.rects.size()));
    TheDisplay.anyChanged = false;
    TheDisplay.redrawAll = false;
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

// Initialises SDL's video with the driver `name`; false when it is not the
// driver that answers.
bool StartVideo(const char* name) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, name, SDL_HINT_OVERRIDE);
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        const char* current = SDL_GetCurrentVideoDriver();
        if (current && std::strcmp(current, name) == 0) {
            if (std::strcmp(name, "x11") == 0) CatchX11DisplayLoss();
            return true;
        }
    }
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
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (IsSet("SDL_VIDEODRIVER")) {
        const char* requested = std::getenv("SDL_VIDEODRIVER");
        const bool real =
            std::strcmp(requested, "x11") == 0 || std::strcmp(requested, "wayland") == 0;
        return real && StartVideo(requested);
    }
    return (IsSet("DISPLAY") && StartVideo("x11")) ||
           (IsSet("WAYLAND_DISPLAY") && StartVideo("wayland"));
}

} // namespace

// --- the seam ---

int BackendDetectAdapter() {
    if (!TheDisplay.videoReady) {
        if (!OpenVideo()) return -1;
        TheDisplay.videoReady = true;
        TheDisplay.adapter = Settings.adapter;
    }
    return TheDisplay.adapter;
}

bool BackendOpenGraphics() {
    if (!TheDisplay.videoReady || !TheScreen.adapter) return false;
    TheDisplay.width = TheScreen.adapter->maxX + 1;
    TheDisplay.height = TheScreen.adapter->maxY + 1;
    if (!TheDisplay.window) {
        const bool fullScreen = Settings.windowWidth == 0;
        const Uint32 flags = fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_RESIZABLE;
        TheDisplay.window = SDL_CreateWindow(
            program_invocation_short_name, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
            fullScreen ? TheDisplay.width : Settings.windowWidth,
            fullScreen ? TheDisplay.height : Settings.windowHeight, flags);
        if (!TheDisplay.window) return false;
        SDL_ShowCursor(SDL_DISABLE);
        SDL_StartTextInput();
        TheDisplay.refreshPeriod = RefreshPeriod(TheDisplay.window);
    }
    TheDisplay.redrawAll = true;
    Present();
    StartPacing(TheDisplay.refreshPeriod);
    return true;
}

void BackendPixelChanged(int x, int y) {
    TheDisplay.tileChanged[y / TileSize][x / TileSize] = true;
    TheDisplay.anyChanged = true;
}

void BackendScreenCleared() {
    TheDisplay.redrawAll = true;
}

bool QuitMeansDisplayLost() {
    return WaylandConnectionBroken(TheDisplay.window);
}

void BackendCloseGraphics() {
    if (TheDisplay.window && !DisplayLost) SDL_DestroyWindow(TheDisplay.window);
    TheDisplay.window = nullptr;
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
