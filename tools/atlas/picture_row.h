// One row of the atlas: the clock and build of a first picture and the
// measures of its finished screen, as a worker sends it to the atlas and the
// atlas stores it. Plain data, the same in every process of one machine.
#pragma once

#include <cstdint>

// Clocks are numbered by hundredths of the day: 0 is 00:00:00.00 and
// ClocksPerDay - 1 is 23:59:59.99.
inline constexpr std::uint32_t ClocksPerDay = 24u * 3600u * 100u;

struct PictureRow {
    std::uint32_t clock = 0;     // hundredths of the day
    std::uint32_t lit = 0;       // pixels not black on the finished screen
    std::uint32_t offscreen = 0; // points plotted outside the screen
    std::uint32_t symmetric = 0; // lit pixels whose half-turn about the centre is lit
    // The bounding box of the lit pixels, inclusive; all -1 when none is lit.
    std::int16_t left = -1, top = -1, right = -1, bottom = -1;
    std::uint16_t colours = 0;  // how many colours the finished screen shows
    std::uint16_t unused16 = 0; // these two keep the record free of padding
    std::uint32_t unused32 = 0;
    std::uint64_t signature = 0; // the 8 x 8 likeness grid, bit 63 the top left
};
static_assert(sizeof(PictureRow) == 40);
