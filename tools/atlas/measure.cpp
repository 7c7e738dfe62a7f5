/*
 * Measures a finished screen in two passes over a list of pixels. The first finds the lit pixels,
 * their box, colours and half-turn matches; the second needs that box to sort the same pixels into
 * the signature's cells. MeasureScreen builds the list from a whole screen and hands it to
 * MeasurePixels, so both entry points give the same measures.
 */
#include "tools/atlas/measure.h"

#include <cstring>
#include <vector>

void MeasurePixels(const ScreenView& screen, const std::uint32_t* candidates, std::size_t count,
                   PictureRow& row) {
    // The caller may reuse one row for many pictures, so old measures are cleared first; a black
    // screen returns early with these values.
    row.lit = 0;
    row.symmetric = 0;
    row.left = row.top = row.right = row.bottom = -1;
    row.colours = 0;
    row.signature = 0;

    auto at = [&](int x, int y) {
        return screen.pixels[static_cast<std::ptrdiff_t>(y) * screen.stride + x];
    };
    // The count, the box, the colours and the half-turn in one pass.
    int left = screen.width, right = -1, top = screen.height, bottom = -1;
    std::uint32_t colourMask = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int x = static_cast<int>(candidates[i] & 0xFFFF);
        const int y = static_cast<int>(candidates[i] >> 16);
        const std::uint8_t colour = at(x, y);
        if (colour == 0) continue;
        ++row.lit;
        // Masking with 31 keeps the shift inside 32 bits, so indices 1 and 33 would count as one
        // colour.
        colourMask |= 1u << (colour & 31);
        if (x < left) left = x;
        if (x > right) right = x;
        if (y < top) top = y;
        if (y > bottom) bottom = y;
        // With centreX 320, x 100 turns to 540. A pixel whose turn falls off the screen is not
        // symmetric, and the centre pixel matches itself.
        const int turnedX = 2 * screen.centreX - x, turnedY = 2 * screen.centreY - y;
        if (turnedX >= 0 && turnedX < screen.width && turnedY >= 0 && turnedY < screen.height &&
            at(turnedX, turnedY) != 0)
            ++row.symmetric;
    }
    if (row.lit == 0) return;
    row.left = static_cast<std::int16_t>(left);
    row.right = static_cast<std::int16_t>(right);
    row.top = static_cast<std::int16_t>(top);
    row.bottom = static_cast<std::int16_t>(bottom);
    row.colours = static_cast<std::uint16_t>(__builtin_popcount(colourMask));

    // The signature's cells over the box.
    const int boxWidth = right - left + 1, boxHeight = bottom - top + 1;
    std::uint32_t cells[64] = {};
    for (std::size_t i = 0; i < count; ++i) {
        const int x = static_cast<int>(candidates[i] & 0xFFFF);
        const int y = static_cast<int>(candidates[i] >> 16);
        if (at(x, y) == 0) continue;
        // The division comes before the second * 8, giving a whole row number from 0 to 7. In a
        // box 20 wide, the last column gives 19 * 8 / 20 = 7.
        ++cells[(y - top) * 8 / boxHeight * 8 + (x - left) * 8 / boxWidth];
    }
    // More lit pixels than the average cell: count * 64 > lit.
    for (int cell = 0; cell < 64; ++cell)
        if (std::uint64_t{cells[cell]} * 64 > row.lit)
            row.signature |= std::uint64_t{1} << (63 - cell);
}

void MeasureScreen(const ScreenView& screen, PictureRow& row) {
    // Screens are mostly black: whole words of black are skipped.
    std::vector<std::uint32_t> lit;
    for (int y = 0; y < screen.height; ++y) {
        const std::uint8_t* line = screen.pixels + static_cast<std::ptrdiff_t>(y) * screen.stride;
        for (int x = 0; x < screen.width;) {
            // The last few pixels of a row are read singly, so the 8-byte copy stays within the
            // width.
            if (x + 8 <= screen.width) {
                std::uint64_t word;
                std::memcpy(&word, line + x, sizeof word);
                if (word == 0) {
                    x += 8;
                    continue;
                }
            }
            if (line[x] != 0) lit.push_back(PixelAt(x, y));
            ++x;
        }
    }
    MeasurePixels(screen, lit.data(), lit.size(), row);
}
