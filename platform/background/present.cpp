// The graphics screen painted into a monitor's pixels: each pixel of the
// letterboxed picture the screen pixel under its centre (the scale map). The
// bars around the picture are the monitor's to keep black.
#include <cstring>

#include "platform/backend.h"
#include "platform/background/internal.h"

namespace background {

PictureRect PaintRect(const PixelTarget& target, const ScaleMap& map,
                      const std::uint32_t colours[16], const ScreenRect& rect) {
    const int left = map.firstColumn[static_cast<std::size_t>(rect.left)];
    const int right = map.firstColumn[static_cast<std::size_t>(rect.right)];
    const int top = map.firstRow[static_cast<std::size_t>(rect.top)];
    const int bottom = map.firstRow[static_cast<std::size_t>(rect.bottom)];
    // A picture row that shows the same screen row as the one above is a
    // copy of it.
    const std::uint32_t* above = nullptr;
    int aboveRow = -1;
    for (int y = top; y < bottom && left < right; ++y) {
        std::uint32_t* out = target.pixels + std::ptrdiff_t{y} * target.stride;
        const int row = map.rowOf[static_cast<std::size_t>(y)];
        if (row == aboveRow) {
            std::memcpy(out + left, above + left, static_cast<std::size_t>(right - left) * 4);
        } else {
            const std::uint8_t* in = TheScreen.pixels[row];
            for (int x = left; x < right; ++x)
                out[x] = colours[in[map.columnOf[static_cast<std::size_t>(x)]] & 15];
        }
        above = out;
        aboveRow = row;
    }
    return PictureRect{left, top, right - left, bottom - top};
}

PictureRect PaintWhole(const PixelTarget& target, const ScaleMap& map,
                       const std::uint32_t colours[16]) {
    return PaintRect(target, map, colours, ScreenRect{0, map.screenWidth, 0, map.screenHeight});
}

int ScreenWidth() {
    return TheScreen.adapter->maxX + 1;
}

int ScreenHeight() {
    return TheScreen.adapter->maxY + 1;
}

const std::uint32_t* ScreenPalette() {
    return TheScreen.palette;
}

} // namespace background
