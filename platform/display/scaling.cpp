/*
 * Fits a 4:3 picture into a window and tabulates, for columns and rows separately, which screen
 * cell each picture cell shows and where each screen cell begins. BuildScaleMap fixes the
 * picture's size first, since NearestCells needs it, and FirstCells then inverts the tables.
 * BuildScaleMaps repeats this for each clipped area.
 */
#include "platform/display/scaling.h"

#include <algorithm>
#include <cstdint>

namespace {

// For each of `picture` cells, the one of `screen` cells under its centre.
std::vector<int> NearestCells(int screen, int picture) {
    std::vector<int> cells(static_cast<std::size_t>(picture));
    // The centre (i + 1/2) * screen / picture, doubled to stay in whole numbers: with 320 cells
    // shown on 640, i = 2 gives 5 * 320 / 1280 = 1. The result stays below `screen`, as 2i + 1 < 2
    // * picture.
    for (int i = 0; i < picture; ++i)
        cells[static_cast<std::size_t>(i)] =
            static_cast<int>((std::int64_t{2} * i + 1) * screen / (std::int64_t{2} * picture));
    return cells;
}

// The inverse of NearestCells: for each screen cell 0..screen, the first
// picture cell that shows it or a later one.
std::vector<int> FirstCells(const std::vector<int>& cells, int screen) {
    // One pass is enough because `cells` never decreases: {0, 0, 1, 1} with 2 screen cells gives
    // {0, 2, 4}. A screen cell that a smaller picture skips gets an empty range.
    std::vector<int> first(static_cast<std::size_t>(screen) + 1);
    std::size_t at = 0;
    for (int s = 0; s <= screen; ++s) {
        while (at < cells.size() && cells[at] < s)
            ++at;
        first[static_cast<std::size_t>(s)] = static_cast<int>(at);
    }
    return first;
}

} // namespace

ScaleMap BuildScaleMap(int screenWidth, int screenHeight, int windowWidth, int windowHeight) {
    ScaleMap map;
    map.screenWidth = screenWidth;
    map.screenHeight = screenHeight;
    map.windowWidth = windowWidth;
    map.windowHeight = windowHeight;
    // 4:3 in whole pixels: as wide as the window allows, rounded to nearest.
    if (std::int64_t{windowWidth} * 3 >= std::int64_t{windowHeight} * 4) {
        map.height = windowHeight;
        map.width =
            std::min(windowWidth, static_cast<int>((std::int64_t{windowHeight} * 8 + 3) / 6));
    } else {
        map.width = windowWidth;
        map.height =
            std::min(windowHeight, static_cast<int>((std::int64_t{windowWidth} * 6 + 4) / 8));
    }
    // Even an empty window gets a picture of one pixel, so the tables are never empty.
    map.width = std::max(map.width, 1);
    map.height = std::max(map.height, 1);
    map.left = (windowWidth - map.width) / 2;
    map.top = (windowHeight - map.height) / 2;
    map.columnOf = NearestCells(screenWidth, map.width);
    map.rowOf = NearestCells(screenHeight, map.height);
    map.firstColumn = FirstCells(map.columnOf, screenWidth);
    map.firstRow = FirstCells(map.rowOf, screenHeight);
    return map;
}

std::vector<ScaleMap> BuildScaleMaps(int screenWidth, int screenHeight, int windowWidth,
                                     int windowHeight, const std::vector<PictureArea>& areas) {
    std::vector<ScaleMap> maps;
    for (const PictureArea& area : areas) {
        const int left = std::max(area.x, 0), top = std::max(area.y, 0);
        // The sum is taken in 64 bits so that a large area can't overflow before it is clipped.
        const auto right = static_cast<int>(
            std::min(std::int64_t{area.x} + area.width, std::int64_t{windowWidth}));
        const auto bottom = static_cast<int>(
            std::min(std::int64_t{area.y} + area.height, std::int64_t{windowHeight}));
        if (left >= right || top >= bottom) continue;
        // The map's window size is that of the clipped area; only `left` and `top` are moved to
        // the whole window's coordinates.
        ScaleMap map = BuildScaleMap(screenWidth, screenHeight, right - left, bottom - top);
        map.left += left;
        map.top += top;
        maps.push_back(std::move(map));
    }
    if (maps.empty())
        maps.push_back(BuildScaleMap(screenWidth, screenHeight, windowWidth, windowHeight));
    return maps;
}
