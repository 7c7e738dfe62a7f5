/*
 * Paints a rectangle of the target from the screen's pixels, looking up the source row and column
 * of each target pixel in the map. Target rows that share a source row are worked out once, then
 * copied or filled.
 */
#include "platform/display/paint.h"

#include <algorithm>
#include <cstring>

void PaintPicturePart(const PixelTarget& target, const ScaleMap& map,
                      const std::uint32_t colours[16], const ScreenPixels& screen, int left,
                      int right, int top, int bottom) {
    // With nothing to paint, right - 1 could fall below zero and index far outside the map.
    if (left >= right) return;
    const int first = map.columnOf[static_cast<std::size_t>(left)];
    const int last = map.columnOf[static_cast<std::size_t>(right - 1)];
    const std::uint32_t* above = nullptr;
    int aboveRow = -1;
    bool aboveBlank = false;
    for (int y = top; y < bottom; ++y) {
        std::uint32_t* out = target.pixels + std::ptrdiff_t{y} * target.stride;
        const int row = map.rowOf[static_cast<std::size_t>(y)];
        // Source rows 5, 5, 6 convert, copy, convert.
        if (row != aboveRow) {
            const std::uint8_t* in = screen.rows + static_cast<std::size_t>(row) * screen.rowLength;
            aboveBlank = std::all_of(in + first, in + last + 1,
                                     [](std::uint8_t c) { return (c & 15) == 0; });
            if (!aboveBlank)
                for (int x = left; x < right; ++x)
                    out[x] = colours[in[map.columnOf[static_cast<std::size_t>(x)]] & 15];
        } else if (!aboveBlank) {
            std::memcpy(out + left, above + left, static_cast<std::size_t>(right - left) * 4);
        }
        // The flag outlives its row, so repeats of a blank row are filled here too.
        if (aboveBlank) std::fill(out + left, out + right, colours[0]);
        above = out;
        aboveRow = row;
    }
}
