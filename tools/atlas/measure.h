// The measures of a finished picture, computed from a screen of colour
// indices (0 is black): used on the screen the viewer leaves before it is
// cleared, and on a picture read back from a PNG file.
#pragma once

#include <cstdint>

#include "tools/atlas/picture_row.h"

// A screen of `width` x `height` indices, rows `stride` bytes apart, whose
// orbit origin is the pixel (centreX, centreY).
struct ScreenView {
    const std::uint8_t* pixels;
    int width, height, stride;
    int centreX, centreY;
};

// Fills every measure of `row` but its clock and its off-screen count,
// which only the drawing knows.
//
// The likeness signature divides the bounding box into 8 x 8 cells (cell
// column (x - left) * 8 / box width, row likewise) and sets the cell's bit
// when it holds more lit pixels than the box's cells do on average; bit 63
// is the top left cell, bit 0 the bottom right.
void MeasureScreen(const ScreenView& screen, PictureRow& row);
