// The graphics screen painted into a monitor's pixels: each pixel of the
// letterboxed picture the screen pixel under its centre (the scale map). The
// bars around the picture are the monitor's to keep black.
#include "platform/backend.h"
#include "platform/background/internal.h"

namespace background {

PictureRect PaintRect(const PixelTarget& target, const ScaleMap& map,
                      const std::uint32_t colours[16], const ScreenRect& rect) {
    const int left = map.firstColumn[static_cast<std::size_t>(rect.left)];
    const int right = map.firstColumn[static_cast<std::size_t>(rect.right)];
    const int top = map.firstRow[static_cast<std::size_t>(rect.top)];
    const int bottom = map.firstRow[static_cast<std::size_t>(rect.bottom)];
    PaintPicturePart(target, map, colours, {&TheScreen.pixels[0][0], ScreenMaxWidth}, left, right,
                     top, bottom);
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
