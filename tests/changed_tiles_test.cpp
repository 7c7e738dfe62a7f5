// The changed-tile record the back ends present from: runs per tile row,
// clipped to the mode, and nothing left marked once taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <tuple>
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
    // Every adapter's width is whole tiles; a screen's that is not is clipped too.
    tiles.Mark(90, 0);
    tiles.Mark(99, 0);
    tiles.Mark(99, 20);
    EXPECT_EQ(TakeAll(tiles, 100, 30), (std::vector<Part>{{80, 100, 0, 16}, {96, 100, 16, 30}}));
}

TEST(ChangedTiles, ClearForgetsEveryMark) {
    ChangedTiles tiles;
    tiles.Mark(320, 240);
    tiles.Clear();
    EXPECT_FALSE(tiles.Any());
    EXPECT_TRUE(TakeAll(tiles, 640, 480).empty());
}

} // namespace

namespace {

std::vector<Part> TakeAll(ChangedRegion& region, int width, int height) {
    std::vector<Part> parts;
    region.Take(width, height, [&](int left, int right, int top, int bottom) {
        parts.push_back({left, right, top, bottom});
    });
    std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
        return std::tie(a[2], a[0]) < std::tie(b[2], b[0]);
    });
    return parts;
}

// Few changes come back pixel by pixel, joined where they touch.
TEST(ChangedRegion, FewPixelsAreTheirOwnRectanglesJoinedWhereTheyTouch) {
    const struct {
        const char* what;
        std::vector<std::array<int, 2>> pixels;
        std::vector<Part> parts;
    } cases[] = {
        {"one pixel", {{5, 7}}, {{5, 6, 7, 8}}},
        {"a run of a row, marked out of order", {{12, 3}, {10, 3}, {11, 3}}, {{10, 13, 3, 4}}},
        {"a pixel marked again and again", {{4, 4}, {4, 4}, {4, 4}}, {{4, 5, 4, 5}}},
        {"a column", {{9, 1}, {9, 2}, {9, 3}}, {{9, 10, 1, 4}}},
        {"a square", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {{0, 2, 0, 2}}},
        {"rows of different spans stay apart",
         {{0, 0}, {1, 0}, {0, 1}},
         {{0, 2, 0, 1}, {0, 1, 1, 2}}},
        {"a gap of a row parts a column", {{3, 0}, {3, 2}}, {{3, 4, 0, 1}, {3, 4, 2, 3}}},
        {"diagonal neighbours stay apart", {{3, 3}, {4, 4}}, {{3, 4, 3, 4}, {4, 5, 4, 5}}},
        {"the mode's last pixels",
         {{639, 479}, {719, 347}},
         {{719, 720, 347, 348}, {639, 640, 479, 480}}},
    };
    for (const auto& c : cases) {
        ChangedRegion region;
        for (const auto& [x, y] : c.pixels)
            region.Mark(x, y);
        EXPECT_TRUE(region.Any()) << c.what;
        EXPECT_EQ(TakeAll(region, 720, 480), c.parts) << c.what;
        EXPECT_FALSE(region.Any()) << c.what;
        EXPECT_TRUE(TakeAll(region, 720, 480).empty()) << c.what;
    }
}

// Every pixel marked is in exactly one rectangle; while the changes are
// kept pixel by pixel nothing else is, and once they are tiles, nothing
// outside a changed tile is. Random pixels, few and many, and an orbit's
// way of marking the same few pixels over and over.
TEST(ChangedRegion, RectanglesCoverWhatChangedOnceAndNoMore) {
    constexpr int Width = 640, Height = 480, Tile = ChangedTiles::TileSize;
    std::mt19937 random(19);
    for (const int count : {1, 300, ChangedRegion::MaxPoints, 5000, 200000}) {
        for (const bool cycle : {false, true}) {
            ChangedRegion region;
            std::vector<int> marked(Width * Height, 0), covered(Width * Height, 0);
            std::vector<bool> tile(Width / Tile * (Height / Tile), false);
            std::vector<std::array<int, 2>> few;
            for (int i = 0; i < 7; ++i)
                few.push_back(
                    {static_cast<int>(random() % Width), static_cast<int>(random() % Height)});
            for (int i = 0; i < count; ++i) {
                const int x = cycle ? few[static_cast<std::size_t>(i % 7)][0]
                                    : static_cast<int>(random() % Width);
                const int y = cycle ? few[static_cast<std::size_t>(i % 7)][1]
                                    : static_cast<int>(random() % Height);
                region.Mark(x, y);
                marked[static_cast<std::size_t>(y * Width + x)] = 1;
                tile[static_cast<std::size_t>(y / Tile * (Width / Tile) + x / Tile)] = true;
            }
            const bool fine = region.Fine();
            EXPECT_EQ(fine, cycle || count <= ChangedRegion::MaxPoints) << count;
            for (const Part& p : TakeAll(region, Width, Height))
                for (int y = p[2]; y < p[3]; ++y)
                    for (int x = p[0]; x < p[1]; ++x)
                        ++covered[static_cast<std::size_t>(y * Width + x)];
            for (int y = 0; y < Height; ++y)
                for (int x = 0; x < Width; ++x) {
                    const auto at = static_cast<std::size_t>(y * Width + x);
                    const bool inTile =
                        tile[static_cast<std::size_t>(y / Tile * (Width / Tile) + x / Tile)];
                    ASSERT_EQ(covered[at], fine ? marked[at] : (inTile ? 1 : 0))
                        << count << (cycle ? " on a cycle" : "") << " at " << x << "," << y;
                }
            EXPECT_TRUE(region.Fine()); // taken: pixel by pixel again
        }
    }
}

// Many changes come back as tiles, with rows of tiles of the same columns
// as one rectangle: a whole screen changed is one copy.
TEST(ChangedRegion, ManyChangesAreTilesJoinedAcrossRows) {
    ChangedRegion region;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 640; ++x)
            region.Mark(x, y);
    EXPECT_FALSE(region.Fine());
    EXPECT_EQ(TakeAll(region, 640, 200), (std::vector<Part>{{0, 640, 0, 200}}));
    for (int y = 0; y < 40; ++y) // two tile rows of columns 0-2, a third of column 0
        for (int x = 0; x < (y < 32 ? 48 : 16); ++x)
            region.Mark(x, y);
    EXPECT_EQ(TakeAll(region, 640, 200), (std::vector<Part>{{0, 48, 0, 32}, {0, 16, 32, 48}}));
}

// Tiles marked elsewhere (what a cleared screen had drawn on it) turn the
// pixels marked before and after into their tiles too, until taken.
TEST(ChangedRegion, MarkedTilesTakeThePixelsWithThem) {
    ChangedRegion region;
    ChangedTiles lit;
    lit.Mark(100, 100);
    region.Mark(5, 5);
    region.MarkTiles(lit);
    region.Mark(20, 3);
    EXPECT_FALSE(region.Fine());
    EXPECT_EQ(TakeAll(region, 640, 480), (std::vector<Part>{{0, 32, 0, 16}, {96, 112, 96, 112}}));
    region.Mark(5, 5);
    EXPECT_EQ(TakeAll(region, 640, 480), (std::vector<Part>{{5, 6, 5, 6}}));
}

TEST(ChangedRegion, ClearForgetsEveryMark) {
    ChangedRegion region;
    region.Mark(320, 240);
    for (int i = 0; i < 2 * ChangedRegion::MaxPoints; ++i)
        region.Mark(i % 640, i / 640);
    region.Clear();
    EXPECT_FALSE(region.Any());
    EXPECT_TRUE(region.Fine());
    EXPECT_TRUE(TakeAll(region, 640, 480).empty());
}

} // namespace
