// Where the screen changed since it was last presented, in tiles of 16 x 16
// pixels: marked as pixels change, taken back row by row as runs of changed
// tiles, so that a back end copies a few rectangles a frame, not the screen.
#pragma once

#include <algorithm>
#include <iterator>

#include "platform/backend.h"

class ChangedTiles {
public:
    static constexpr int TileSize = 16;

    void Mark(int x, int y) {
        changed_[y / TileSize][x / TileSize] = true;
        any_ = true;
    }
    bool Any() const { return any_; }
    // Forgets every mark (the whole screen is presented instead).
    void Clear() {
        for (auto& row : changed_)
            std::fill(std::begin(row), std::end(row), false);
        any_ = false;
    }
    // Calls part(left, right, top, bottom) for each run of changed tiles of a
    // screen of width x height pixels, clipped to it (right and bottom
    // exclusive), and forgets the marks.
    template <typename Part>
    void Take(int width, int height, Part&& part) {
        const int columns = (width + TileSize - 1) / TileSize;
        const int rows = (height + TileSize - 1) / TileSize;
        for (int row = 0; row < rows; ++row) {
            bool* changed = changed_[row];
            for (int column = 0; column < columns;) {
                if (!changed[column]) {
                    ++column;
                    continue;
                }
                const int first = column;
                while (column < columns && changed[column])
                    changed[column++] = false;
                part(first * TileSize, std::min(column * TileSize, width), row * TileSize,
                     std::min((row + 1) * TileSize, height));
            }
        }
        any_ = false;
    }

private:
    static constexpr int Columns = (ScreenMaxWidth + TileSize - 1) / TileSize;
    static constexpr int Rows = (ScreenMaxHeight + TileSize - 1) / TileSize;
    bool changed_[Rows][Columns] = {};
    bool any_ = false;
};
