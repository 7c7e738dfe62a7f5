// The first picture of a clock, drawn by the viewer's own picture loop on
// the memory back end as the renderers draw it, and what the atlas keeps of
// it: its measures, the points in order and the finished screen. Shared by
// the atlas's workers and the page's gallery; the viewer's state is global,
// so one process (or wasm instance) draws one picture at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "tools/atlas/picture_row.h"

struct Drawing {
    std::uint32_t offscreen = 0; // points that fell off the screen
    // Every point in order, kept while recordWrites: y * ScreenMaxWidth + x
    // with the colour in the top byte, or OffScreen.
    bool recordWrites = false;
    std::vector<std::uint32_t> writes;
    // The pixels drawn on since the last clear, each once (PixelAt), and
    // which they are: the measures look at these alone.
    std::vector<std::uint32_t> touched;
    bool touchedAt[ScreenMaxHeight][ScreenMaxWidth] = {};
    // Where the finished screen is copied, (MaxX + 1) x (MaxY + 1) indices
    // row by row, when not null.
    std::uint8_t* finished = nullptr;
    PictureRow row; // the measures of the last finished picture
};
extern Drawing Current;
inline constexpr std::uint32_t OffScreen = 0xFFFFFFFF;

// Installs the drawing observers; call after MemoryReset and before
// StartViewer.
void WatchDrawing();
// Draws the first picture of `clock` (hundredths of the day): the generator
// seeded from it as start-up seeds it, then one turn of the picture loop.
// Everything else a picture reads was set at start-up and is the same for
// every clock, and a picture leaves the screen cleared behind it.
void DrawFirstPicture(std::uint32_t clock);
// Whether the first picture of `clock` may show `target` (a screen of
// indices, rows ScreenMaxWidth apart) after two passes: only its first
// points are drawn, and each must be lit on the target, since every point
// a picture draws stays lit (no pass is black). Most clocks fail at one of
// the first few points, which saves drawing them whole.
bool FirstPointsShown(std::uint32_t clock, const std::vector<std::uint8_t>& target);
