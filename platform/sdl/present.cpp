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
#include "platform/display/scaling.h"
#include "platform/sdl/internal.h"

namespace sdl {
namespace {

struct Picture {
    int width = 0, height = 0; // the mode's pixels
    ScaleMap map;
    Uint32 colours[16] = {};        // TheScreen.palette in the window's pixel format
    std::uint32_t palette[16] = {}; // the palette `colours` was made from
    SDL_Surface* shadow = nullptr;  // only when the window's pixels are not 32-bit
    ChangedRegion changed;
    ChangedTiles lit; // where anything was drawn since the screen was last cleared
    bool redrawAll = true;
    std::vector<SDL_Rect> rects;
    std::vector<SDL_Rect> missed; // Wayland: what the buffer drawn into lacks
    std::string failure;          // why the window cannot be drawn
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

// Fills picture columns [left, right) and rows [top, bottom) of `surface` from TheScreen.
// A screen row that is all background is a fill (a cleared screen's rows
// mostly are); a window row that shows the same screen row as the one above
// is otherwise a copy of it.
void DrawPicturePart(SDL_Surface* surface, int left, int right, int top, int bottom) {
    const ScaleMap& map = ThePicture.map;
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
                    out[x] = ThePicture.colours[in[map.columnOf[static_cast<std::size_t>(x)]] & 15];
        } else if (!aboveBlank) {
            std::memcpy(out + left, above + left, static_cast<std::size_t>(right - left) * 4);
        }
        if (aboveBlank) std::fill(out + left, out + right, ThePicture.colours[0]);
        above = out;
        aboveRow = row;
    }
}

// The picture rectangle of screen columns [x0, x1) and rows [y0, y1).
SDL_Rect PictureRect(int x0, int x1, int y0, int y1) {
    const ScaleMap& map = ThePicture.map;
    const int left = map.firstColumn[static_cast<std::size_t>(x0)];
    const int right = map.firstColumn[static_cast<std::size_t>(x1)];
    const int top = map.firstRow[static_cast<std::size_t>(y0)];
    const int bottom = map.firstRow[static_cast<std::size_t>(y1)];
    return SDL_Rect{left, top, right - left, bottom - top};
}

// Gathers what changed as picture rectangles.
void CollectChangedRects() {
    ThePicture.rects.clear();
    ThePicture.changed.Take(ThePicture.width, ThePicture.height,
                            [](int left, int right, int top, int bottom) {
                                const SDL_Rect rect = PictureRect(left, right, top, bottom);
                                if (rect.w > 0 && rect.h > 0) ThePicture.rects.push_back(rect);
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

// Draws picture rectangles (window coordinates) into `surface`.
void DrawRects(SDL_Surface* surface, const std::vector<SDL_Rect>& rects) {
    const ScaleMap& map = ThePicture.map;
    for (const SDL_Rect& rect : rects)
        DrawPicturePart(surface, rect.x - map.left, rect.x - map.left + rect.w, rect.y - map.top,
                        rect.y - map.top + rect.h);
}

// Fills `surface` black and draws the whole picture.
void DrawWhole(SDL_Surface* surface) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    DrawPicturePart(surface, 0, ThePicture.map.width, 0, ThePicture.map.height);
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
    ScaleMap& map = ThePicture.map;
    if (map.windowWidth != windowSurface->w || map.windowHeight != windowSurface->h ||
        map.screenWidth != ThePicture.width || map.screenHeight != ThePicture.height) {
        map =
            BuildScaleMap(ThePicture.width, ThePicture.height, windowSurface->w, windowSurface->h);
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
        for (SDL_Rect& rect : ThePicture.rects) {
            rect.x += map.left;
            rect.y += map.top;
        }
        if (stale) {
            DrawWhole(surface);
        } else {
            DrawRects(surface, ThePicture.rects);
            DrawRects(surface, ThePicture.missed);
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
