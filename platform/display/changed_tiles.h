// Where the screen changed since it was last presented, in tiles of 16 x 16
// pixels: marked as pixels change, taken back row by row as runs of changed
// tiles, so that a back end copies a few rectangles a frame, not the screen.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "platform/screen.h"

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
    // Marks every tile that `other` has marked.
    void Add(const ChangedTiles& other) {
        for (int row = 0; row < Rows; ++row)
            for (int column = 0; column < Columns; ++column)
                changed_[row][column] = changed_[row][column] || other.changed_[row][column];
        any_ = any_ || other.any_;
    }
    // Calls part(left, right, top, bottom) for each run of changed tiles of a
    // screen of width x height pixels, clipped to it (right and bottom
    // exclusive), and forgets the marks.
    template <typename Part> void Take(int width, int height, Part&& part) {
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

// Where the screen changed, at the size of what changed: while the changes
// since the last presentation are few, each changed pixel; once they are
// many, the changed tiles. Taken back as rectangles: neighbouring pixels of
// a row are one rectangle, and so are rectangles of the same columns in
// rows that touch, so that a back end copies and sends what changed, not the
// tiles around it.
class ChangedRegion {
  public:
    // Changed pixels kept one by one; past these, the tiles stand for them.
    static constexpr int MaxPoints = 1024;

    void Mark(int x, int y) {
        tiles_.Mark(x, y);
        if (count_ > MaxPoints) return;
        // A pixel marked again (an orbit that keeps to a few pixels marks
        // them over and over) is kept once.
        const auto at = static_cast<std::size_t>(y) * ScreenMaxWidth + static_cast<std::size_t>(x);
        const std::uint64_t bit = std::uint64_t{1} << (at % 64);
        if (seen_[at / 64] & bit) return;
        if (count_ == MaxPoints) {
            count_ = MaxPoints + 1; // too many: the tiles stand for them
            return;
        }
        seen_[at / 64] |= bit;
        points_[count_++] = static_cast<std::uint32_t>(y) << 16 | static_cast<std::uint32_t>(x);
    }
    // Marks the tiles that `tiles` has marked: from now until taken, the
    // changes are kept as tiles.
    void MarkTiles(const ChangedTiles& tiles) {
        tiles_.Add(tiles);
        Forget();
        count_ = MaxPoints + 1;
    }
    bool Any() const { return tiles_.Any(); }
    // True while the changes are kept pixel by pixel.
    bool Fine() const { return count_ <= MaxPoints; }
    // Forgets every mark (the whole screen is presented instead).
    void Clear() {
        tiles_.Clear();
        Forget();
    }
    // Calls part(left, right, top, bottom) for each rectangle of what changed
    // on a screen of width x height pixels, clipped to it (right and bottom
    // exclusive), and forgets the marks. The rectangles do not overlap.
    template <typename Part> void Take(int width, int height, Part&& part) {
        RowMerger<Part> merger(part);
        if (Fine()) {
            tiles_.Clear();
            std::sort(points_, points_ + count_);
            for (int i = 0; i < count_;) {
                const int y = static_cast<int>(points_[i] >> 16);
                const int left = static_cast<int>(points_[i] & 0xFFFF);
                int right = left + 1;
                for (++i; i < count_ && points_[i] >> 16 == static_cast<std::uint32_t>(y) &&
                          static_cast<int>(points_[i] & 0xFFFF) <= right;
                     ++i)
                    right = static_cast<int>(points_[i] & 0xFFFF) + 1;
                if (left < width && y < height) merger.Add(left, std::min(right, width), y, y + 1);
            }
        } else {
            tiles_.Take(width, height, [&](int left, int right, int top, int bottom) {
                merger.Add(left, right, top, bottom);
            });
        }
        merger.Finish();
        Forget();
    }

  private:
    // Forgets the pixels kept one by one.
    void Forget() {
        for (int i = 0; i < std::min(count_, MaxPoints); ++i) {
            const std::size_t at =
                (points_[i] >> 16) * std::size_t{ScreenMaxWidth} + (points_[i] & 0xFFFF);
            seen_[at / 64] &= ~(std::uint64_t{1} << (at % 64));
        }
        count_ = 0;
    }

    // Joins the rectangles of each band of rows (given band by band from the
    // top, left to right within a band, all of a band with the same top and
    // bottom) with those of the band just above that have the same columns.
    template <typename Part> class RowMerger {
      public:
        explicit RowMerger(Part& part) : part_(part) {}
        void Add(int left, int right, int top, int bottom) {
            if (top != bandTop_) StartBand(top);
            // Those of the band above that end left of this one grow no more.
            while (read_ < aboveCount_ &&
                   (above_[read_].left < left ||
                    (above_[read_].left == left && above_[read_].right < right)))
                Emit(above_[read_++]);
            Rect rect{left, right, top, bottom};
            if (read_ < aboveCount_ && above_[read_].left == left && above_[read_].right == right)
                rect.top = above_[read_++].top;
            if (bandCount_ == Capacity) Emit(band_[--bandCount_]); // never: runs do not touch
            band_[bandCount_++] = rect;
        }
        void Finish() { StartBand(-1); }

      private:
        struct Rect {
            int left, right, top, bottom;
        };
        // Runs that neither overlap nor touch: at most one in two columns.
        static constexpr int Capacity = (ScreenMaxWidth + 1) / 2;

        // What is left of the band above is done; this band's rectangles
        // become the band above when the new band starts where they end.
        void StartBand(int top) {
            for (int i = read_; i < aboveCount_; ++i)
                Emit(above_[i]);
            aboveCount_ = 0;
            if (bandCount_ > 0 && band_[0].bottom == top) {
                std::copy(band_, band_ + bandCount_, above_);
                aboveCount_ = bandCount_;
            } else {
                for (int i = 0; i < bandCount_; ++i)
                    Emit(band_[i]);
            }
            bandCount_ = 0;
            read_ = 0;
            bandTop_ = top;
        }
        void Emit(const Rect& r) { part_(r.left, r.right, r.top, r.bottom); }

        Part& part_;
        Rect above_[Capacity]; // the band above, left to right
        Rect band_[Capacity];  // this band's so far, left to right
        int aboveCount_ = 0, read_ = 0, bandCount_ = 0;
        int bandTop_ = -1;
    };

    ChangedTiles tiles_;
    std::uint32_t points_[MaxPoints]; // y << 16 | x, each once
    int count_ = 0;                   // MaxPoints + 1: too many, the tiles count
    std::uint64_t seen_[(ScreenMaxWidth * ScreenMaxHeight + 63) / 64] = {}; // the points kept
};
