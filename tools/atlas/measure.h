// The measures of a finished picture, computed from a screen of colour
// indices (0 is black): used on the screen the viewer leaves before it is
// cleared, and on a picture read back from a PNG file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/atlas/picture_row.h"

// A screen of `width` x `height` indices, rows `stride` bytes apart, whose
// orbit origin is the pixel (centreX, centreY).
struct ScreenView {
    const std::uint8_t* pixels;
    int width, height, stride;
    int centreX, centreY;
};

// A pixel of a screen as MeasurePixels takes it: y << 16 | x.
inline std::uint32_t PixelAt(int x, int y) {
    return static_cast<std::uint32_t>(y) << 16 | static_cast<std::uint32_t>(x);
}

// Fills every measure of `row` but its clock and its off-screen count,
// which only the drawing knows, from the pixels at `candidates`: distinct
// pixels of the screen, in any order, among which are all that are lit
// (black ones are passed over). A sweep passes the pixels the picture drew
// on, which are a small part of the screen.
//
// The likeness signature divides the bounding box into 8 x 8 cells (cell
// column (x - left) * 8 / box width, row likewise) and sets the cell's bit
// when it holds more lit pixels than the box's cells do on average; bit 63
// is the top left cell, bit 0 the bottom right.
void MeasurePixels(const ScreenView& screen, const std::uint32_t* candidates, std::size_t count,
                   PictureRow& row);
// The same over every pixel of the screen.
void MeasureScreen(const ScreenView& screen, PictureRow& row);
