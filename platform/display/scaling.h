// Where the mode's framebuffer lands in the window: the largest rectangle of
// the 4:3 shape the old monitors showed, centred (black bars elsewhere), and
// which screen pixel each window pixel shows (nearest neighbour, sampled at
// the window pixel's centre).
#pragma once

#include <vector>

struct ScaleMap {
    int screenWidth = 0, screenHeight = 0; // the mode's pixels
    int windowWidth = 0, windowHeight = 0;
    int left = 0, top = 0, width = 0, height = 0; // the picture in the window
    std::vector<int> columnOf, rowOf; // screen column (row) of each picture column (row)
    // First picture column (row) showing screen column (row) i, for i up to
    // and including the screen width (height): screen columns [a, b) fill
    // picture columns [firstColumn[a], firstColumn[b]).
    std::vector<int> firstColumn, firstRow;
};

// The map of a screen of the given size into a window of the given size.
ScaleMap BuildScaleMap(int screenWidth, int screenHeight, int windowWidth, int windowHeight);

// A rectangle of a window that shows a picture of its own (a monitor's part
// of a root window that spans several).
struct PictureArea {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PictureArea&) const = default;
};

// The maps of a screen into `areas` of a window: each area clipped to the
// window (one left with nothing is dropped), each map's `left` and `top` in
// the window's coordinates, so that no picture crosses from one area into
// another. The whole window is the one area when none is left.
std::vector<ScaleMap> BuildScaleMaps(int screenWidth, int screenHeight, int windowWidth,
                                     int windowHeight, const std::vector<PictureArea>& areas);
