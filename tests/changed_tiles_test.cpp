// The changed-tile record the back ends present from: runs per tile row,
// clipped to the mode, and nothing left marked once taken.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/display/changed_tiles.h"

namespace {

using Part = std::array<int, 4>; // left, right, top, bottom

std::vector<Part> TakeAll(ChangedTiles& tiles, int width, int height) {
    std::vector<Part> parts;
    tiles.Take(width, height, [&](int left, int right, int top, int bottom) {
        parts.push_back({left, right, top, bottom});
    });
    return parts;
}

TEST(ChangedTiles, NeighbouringTilesOfARowAreOneRunAndRowsStayApart) {
    ChangedTiles tiles;
    EXPECT_FALSE(tiles.Any());
    tiles.Mark(0, 0);
    tiles.Mark(17, 5);  // the next tile of the same row
    tiles.Mark(40, 15); // the tile after it
    tiles.Mark(100, 0); // apart from them
    tiles.Mark(3, 16);  // the next row
    EXPECT_TRUE(tiles.Any());
    EXPECT_EQ(TakeAll(tiles, 640, 480),
              (std::vector<Part>{{0, 48, 0, 16}, {96, 112, 0, 16}, {0, 16, 16, 32}}));
    EXPECT_FALSE(tiles.Any());
    EXPECT_TRUE(TakeAll(tiles, 640, 480).empty());
}

TEST(ChangedTiles, RunsAreClippedToTheModeAtItsLastTiles) {
    ChangedTiles tiles;
    tiles.Mark(719, 347); // Hercules: 720 x 348, the last row of tiles is 12 high
    tiles.Mark(639, 100);
    EXPECT_EQ(TakeAll(tiles, 720, 348),
              (std::vector<Part>{{624, 640, 96, 112}, {704, 720, 336, 348}}));
    tiles.Mark(639, 199); // CGA: 640 x 200, the last row of tiles is 8 high
    EXPECT_EQ(TakeAll(tiles, 640, 200), (std::vector<Part>{{624, 640, 192, 200}}));
}

TEST(ChangedTiles, ClearForgetsEveryMark) {
    ChangedTiles tiles;
    tiles.Mark(320, 240);
    tiles.Clear();
    EXPECT_FALSE(tiles.Any());
    EXPECT_TRUE(TakeAll(tiles, 640, 480).empty());
}

} // namespace
