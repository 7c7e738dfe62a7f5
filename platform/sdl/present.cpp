// Presenting TheScreen in the window, scaled, only where it changed: the
// changed pixels themselves while they are few, tiles of them once they are
// many. On X11 the pixels go through SDL's window surface (X11 shared
// memory); on Wayland through shared-memory buffers of our own.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/display/changed_tiles.h"
#include "platform/display/paint.h"
#include "platform/display/scaling.h"
#include "platform/sdl/internal.h"

namespace sdl {
namespace {

struct Picture {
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
    std::vector<std::size_t> rectMaps; // the map of each of `rects`
    std::vector<SDL_Rect> missed;      // Wayland: what the buffer drawn into lacks
    std::string failure;               // why the window cannot be drawn
};
Picture ThePicture;

// The surface to draw into: the window's own, or the 32-bit shadow that is
// copied into it.
SDL_Surface* DrawingSurface(SDL_Surface* windowSurface) {
    if (windowSurface->format->BytesPerPixel == 4) return windowSurface;
    if (!ThePicture.shadow || ThePicture.shadow->w != windowSurface->w ||
        ThePicture.shadow->h != windowSurface->h) {
        SDL_FreeSurface(ThePicture.shadow);
        ThePicture.shadow = SDL_CreateRGBSurfaceWithFormat(0, windowSurface->w, windowSurface->h,
                                                           32, SDL_PIXELFORMAT_XRGB8888);
    }
    return ThePicture.shadow;
}

// Fills picture columns [left, right) and rows [top, bottom) of the picture
// `map` places in `surface` from TheScreen.
void DrawPicturePart(SDL_Surface* surface, const ScaleMap& map, int left, int right, int top,
                     int bottom) {
    const PixelTarget target{
        reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(surface->pixels) +
                                         std::ptrdiff_t{map.top} * surface->pitch) +
            map.left,
        surface->pitch / 4};
    PaintPicturePart(target, map, ThePicture.colours, {&TheScreen.pixels[0][0], ScreenMaxWidth},
                     left, right, top, bottom);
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
    ThePicture.rects.clear();
    ThePicture.rectMaps.clear();
    ThePicture.changed.Take(ThePicture.width, ThePicture.height,
                            [](int left, int right, int top, int bottom) {
                                for (std::size_t i = 0; i < ThePicture.maps.size(); ++i) {
                                    const ScaleMap& map = ThePicture.maps[i];
                                    SDL_Rect rect = PictureRect(map, left, right, top, bottom);
                                    if (rect.w <= 0 || rect.h <= 0) continue;
                                    rect.x += map.left;
                                    rect.y += map.top;
                                    ThePicture.rects.push_back(rect);
                                    ThePicture.rectMaps.push_back(i);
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
        changed = changed || colour != ThePicture.colours[i] || rgb != ThePicture.palette[i];
        ThePicture.colours[i] = colour;
        ThePicture.palette[i] = rgb;
    }
    return changed;
}

// The pixels to draw the next frame into: the window surface on X11, a free
// buffer on Wayland (`stale` when it must be drawn whole). Null with
// `failure` empty when no buffer is free yet.
SDL_Surface* WindowPixels(bool& stale) {
    ThePicture.failure.clear();
    stale = false;
    if (WaylandBuffersActive()) {
        int width = 0, height = 0;
        SDL_GetWindowSize(Window(), &width, &height);
        return WaylandBuffersBegin(width, height, ThePicture.missed, stale, ThePicture.failure);
    }
    SDL_Surface* surface = SDL_GetWindowSurface(Window());
    if (!surface) {
        const char* why = SDL_GetError();
        ThePicture.failure = why && *why ? why : "no window surface";
    }
    return surface;
}

// Draws window rectangles of the pictures into `surface`: rects[i] of the
// picture of maps[mapOf[i]], or of the first when `mapOf` is empty.
void DrawRects(SDL_Surface* surface, const std::vector<SDL_Rect>& rects,
               const std::vector<std::size_t>& mapOf = {}) {
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const SDL_Rect& rect = rects[i];
        const ScaleMap& map = ThePicture.maps[mapOf.empty() ? 0 : mapOf[i]];
        DrawPicturePart(surface, map, rect.x - map.left, rect.x - map.left + rect.w,
                        rect.y - map.top, rect.y - map.top + rect.h);
    }
}

// Fills `surface` black and draws every picture whole.
void DrawWhole(SDL_Surface* surface) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    for (const ScaleMap& map : ThePicture.maps)
        DrawPicturePart(surface, map, 0, map.width, 0, map.height);
}

} // namespace

// Shows what changed since the last call, or everything after a clear, a
// resize, an exposure or a palette change.
bool Present() {
    if (!FollowForeignWindow()) return false;
    if (!Window() || !(ThePicture.changed.Any() || ThePicture.redrawAll)) return true;
    bool stale = false;
    SDL_Surface* windowSurface = WindowPixels(stale);
    if (!windowSurface) return ThePicture.failure.empty() || CannotDraw(ThePicture.failure);
    SDL_Surface* surface = DrawingSurface(windowSurface);
    if (!surface) return CannotDraw(std::string("no memory for the picture: ") + SDL_GetError());
    // A root window that spans several monitors shows a picture in each.
    const std::vector<PictureArea>& areas = ForeignWindowMonitors();
    if (ThePicture.maps.empty() || ThePicture.windowWidth != windowSurface->w ||
        ThePicture.windowHeight != windowSurface->h ||
        ThePicture.maps[0].screenWidth != ThePicture.width ||
        ThePicture.maps[0].screenHeight != ThePicture.height || ThePicture.areas != areas) {
        ThePicture.maps = BuildScaleMaps(ThePicture.width, ThePicture.height, windowSurface->w,
                                         windowSurface->h, areas);
        ThePicture.areas = areas;
        ThePicture.windowWidth = windowSurface->w;
        ThePicture.windowHeight = windowSurface->h;
        ThePicture.redrawAll = true;
    }
    if (UpdateColours(surface->format)) ThePicture.redrawAll = true;
    const SDL_Rect everything{0, 0, windowSurface->w, windowSurface->h};
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    if (ThePicture.redrawAll) {
        ThePicture.changed.Clear();
        DrawWhole(surface);
        ThePicture.rects.assign(1, everything);
    } else {
        CollectChangedRects();
        if (stale) {
            DrawWhole(surface);
        } else {
            DrawRects(surface, ThePicture.rects, ThePicture.rectMaps);
            DrawRects(surface, ThePicture.missed); // Wayland: one picture
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (surface != windowSurface)
        for (SDL_Rect rect : ThePicture.rects)
            SDL_BlitSurface(surface, &rect, windowSurface, &rect);
    if (WaylandBuffersActive()) {
        // The compositor is told of what differs from the buffer shown
        // before: what changed on the screen since then, since what this
        // buffer missed is in that one too. The other buffer, of the same.
        const std::vector<SDL_Rect> whole(1, everything);
        WaylandBuffersShow(stale || ThePicture.redrawAll ? whole : ThePicture.rects,
                           ThePicture.rects, ThePicture.redrawAll);
    } else if (!ThePicture.rects.empty() &&
               SDL_UpdateWindowSurfaceRects(Window(), ThePicture.rects.data(),
                                            static_cast<int>(ThePicture.rects.size())) != 0) {
        return CannotDraw(SDL_GetError());
    }
    ThePicture.missed.clear();
    ThePicture.redrawAll = false;
    return true;
}

void StartPresenting(int width, int height) {
    ThePicture.width = width;
    ThePicture.height = height;
    ThePicture.redrawAll = true;
}

void RedrawAll() {
    ThePicture.redrawAll = true;
}

} // namespace sdl

void BackendPixelChanged(int x, int y) {
    sdl::ThePicture.changed.Mark(x, y);
    sdl::ThePicture.lit.Mark(x, y);
}

// A cleared screen changed only where something had been drawn on it: a
// picture covers part of the screen, and the rest stays as it is shown.
void BackendScreenCleared() {
    sdl::ThePicture.changed.MarkTiles(sdl::ThePicture.lit);
    sdl::ThePicture.lit.Clear();
}
