#include "tools/atlas/measure.h"

#include <cstring>

namespace {

// Calls visit(x, colour) for every pixel of `line` from `from` to `to`
// (exclusive) that is not black. Screens are mostly black: whole words of
// black are skipped.
template <typename Visit>
void ForEachLit(const std::uint8_t* line, int from, int to, Visit visit) {
    int x = from;
    while (x < to) {
        if (x + 8 <= to) {
            std::uint64_t word;
            std::memcpy(&word, line + x, sizeof word);
            if (word == 0) {
                x += 8;
                continue;
            }
        }
        if (line[x] != 0) visit(x, line[x]);
        ++x;
    }
}

} // namespace

void MeasureScreen(const ScreenView& screen, PictureRow& row) {
    row.lit = 0;
    row.symmetric = 0;
    row.left = row.top = row.right = row.bottom = -1;
    row.colours = 0;
    row.signature = 0;

    // The count, the box, the colours and the half-turn in one pass.
    int left = screen.width, right = -1, top = -1, bottom = -1;
    std::uint32_t colourMask = 0;
    for (int y = 0; y < screen.height; ++y) {
        const std::uint8_t* line = screen.pixels + static_cast<std::ptrdiff_t>(y) * screen.stride;
        const int turnedY = 2 * screen.centreY - y;
        const bool turnedRowOnScreen = turnedY >= 0 && turnedY < screen.height;
        const std::uint8_t* turnedLine =
            turnedRowOnScreen ? screen.pixels + static_cast<std::ptrdiff_t>(turnedY) * screen.stride
                              : nullptr;
        ForEachLit(line, 0, screen.width, [&](int x, std::uint8_t colour) {
            ++row.lit;
            colourMask |= 1u << (colour & 31);
            if (x < left) left = x;
            if (x > right) right = x;
            if (top < 0) top = y;
            bottom = y;
            const int turnedX = 2 * screen.centreX - x;
            if (turnedLine != nullptr && turnedX >= 0 && turnedX < screen.width &&
                turnedLine[turnedX] != 0)
                ++row.symmetric;
        });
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
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t* line = screen.pixels + static_cast<std::ptrdiff_t>(y) * screen.stride;
        const int cellRow = (y - top) * 8 / boxHeight;
        ForEachLit(line, left, right + 1, [&](int x, std::uint8_t) {
            ++cells[cellRow * 8 + (x - left) * 8 / boxWidth];
        });
    }
    // More lit pixels than the average cell: count * 64 > lit.
    for (int cell = 0; cell < 64; ++cell)
        if (std::uint64_t{cells[cell]} * 64 > row.lit)
            row.signature |= std::uint64_t{1} << (63 - cell);
}
