// A picture painted from the graphics screen into 32-bit pixels (a window's
// surface, a monitor's buffer): each picture pixel the screen pixel under its
// centre, through a scale map.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/display/scaling.h"

// Where a picture goes: its first pixel (the map's left, top) and the
// distance in pixels from one row to the next.
struct PixelTarget {
    std::uint32_t* pixels;
    std::ptrdiff_t stride;
};

// The screen's colour indices, row by row, `rowLength` apart (the low four
// bits of each are the colour).
struct ScreenPixels {
    const std::uint8_t* rows;
    std::size_t rowLength;
};

// Paints picture columns [left, right) and rows [top, bottom) of the picture
// `map` makes of `screen`, each index's colour taken from `colours`. A row of
// the screen that is all background is a fill (a cleared screen's rows
// mostly are); a picture row that shows the same screen row as the one
// above is otherwise a copy of it.
void PaintPicturePart(const PixelTarget& target, const ScaleMap& map,
                      const std::uint32_t colours[16], const ScreenPixels& screen, int left,
                      int right, int top, int bottom);
