// Contact sheets: thumbnails of the pictures drawn by the workers, each with
// its clock and build written under it in a small font of our own, saved as
// a palette PNG.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/quoted.h"
#include "tools/atlas/atlas.h"

namespace {

constexpr int Shrink = 4;                            // a thumbnail pixel is 4 x 4 screen pixels
constexpr int ScreenWidth = 640, ScreenHeight = 480; // the VGA screen the workers draw
constexpr int ThumbWidth = ScreenWidth / Shrink, ThumbHeight = ScreenHeight / Shrink;
constexpr int LabelHeight = 11, Gap = 4;
// A cell is 160 + 4 = 164 wide and 120 + 11 + 4 = 135 high. The 11 label rows hold the lower frame
// line, two blank rows, seven rows of glyph and one blank row, so a taller font needs a larger
// LabelHeight.
constexpr int CellWidth = ThumbWidth + Gap, CellHeight = ThumbHeight + LabelHeight + Gap;
// Indexes into the 16 palette entries that a worker sends, not colours in themselves.
constexpr std::uint8_t LabelColour = 15, FrameColour = 8;

// 5 x 7 glyphs, a string of rows each; '#' is ink.
struct Glyph {
    char character;
    // Each row must have five characters, since DrawText reads columns 0 to 4 without looking at
    // the length.
    const char* rows[7];
};
constexpr Glyph Font[] = {
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {':', {".....", "..#..", "..#..", ".....", "..#..", "..#..", "....."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
    {'c', {".....", ".....", ".###.", "#....", "#....", "#...#", ".###."}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
    {'t', {".#...", ".#...", "###..", ".#...", ".#...", ".#..#", "..##."}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
    {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."}},
};

// Writes `text` with its top left at (x, y); characters without a glyph are
// left blank.
void DrawText(std::vector<std::uint8_t>& image, int width, int x, int y, const std::string& text) {
    // Only ink is written, so the background stays as it was. Nothing is clipped: the caller must
    // keep the text inside the image. Under a thumbnail of 160 pixels there is room for 26
    // characters, 26 * 6 - 1 = 155 pixels.
    for (const char c : text) {
        for (const Glyph& glyph : Font) {
            if (glyph.character != c) continue;
            for (int row = 0; row < 7; ++row)
                for (int column = 0; column < 5; ++column)
                    if (glyph.rows[row][column] == '#')
                        image[static_cast<std::size_t>(y + row) * static_cast<std::size_t>(width) +
                              static_cast<std::size_t>(x + column)] = LabelColour;
        }
        // Five columns of glyph and one blank. A character without a glyph moves on by the same
        // step, which leaves the gap.
        x += 6;
    }
}

} // namespace

// Pictures are drawn grouped by build, with one worker for each build in use, but a picture's cell
// comes from its index in `pictures`, so the sheet keeps the caller's order. `columns` must be at
// least 1, because it divides below; more columns than pictures are cut down to the number of
// pictures.
void WriteSheet(const std::string& path, const std::vector<SheetPicture>& pictures, int passes,
                int columns) {
    if (pictures.empty()) Fail(1, "no pictures to put on the sheet");
    const int count = static_cast<int>(pictures.size());
    if (columns > count) columns = count;
    // Rounded up, so that a last row partly filled is counted: 10 pictures in 4 columns give (10 +
    // 3) / 4 = 3 rows. The extra Gap in the size below closes the right and bottom edges, here 4 *
    // 164 + 4 = 660 by 3 * 135 + 4 = 409.
    const int rowsOfCells = (count + columns - 1) / columns;
    const int width = columns * CellWidth + Gap, height = rowsOfCells * CellHeight + Gap;
    std::vector<std::uint8_t> image(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    auto pixel = [&](int x, int y) -> std::uint8_t& {
        return image[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(x)];
    };
    // Each worker's palette overwrites the one before it, so the palette read last colours the
    // whole sheet.
    std::uint32_t palette[16] = {};

    std::vector<std::uint8_t> screen(std::size_t{ScreenWidth} * ScreenHeight);
    for (const Build build : Builds) {
        std::vector<int> mine;
        for (int i = 0; i < count; ++i)
            if (pictures[static_cast<std::size_t>(i)].build == build) mine.push_back(i);
        if (mine.empty()) continue;
        Worker worker = StartWorker(build, {"screens", std::to_string(passes)});
        // The palette comes once, ahead of the first screen. It has to be taken off the pipe here,
        // or its bytes would be read as the start of a picture.
        if (!ReadFromWorker(worker, palette, sizeof palette))
            Fail(1, "a worker ended before it drew its pictures");
        for (const int i : mine) {
            const SheetPicture& picture = pictures[static_cast<std::size_t>(i)];
            // One clock is sent and its whole screen of 640 * 480 = 307200 bytes read before the
            // next, so the screens need no label to say whose they are.
            WriteToWorker(worker, &picture.clock, sizeof picture.clock);
            if (!ReadFromWorker(worker, screen.data(), screen.size()))
                Fail(1, "a worker ended before it drew its pictures");
            // With 4 columns, picture 5 is in column 1 of row 1: left = 4 + 164 = 168, top = 4 +
            // 135 = 139.
            const int left = Gap + i % columns * CellWidth, top = Gap + i / columns * CellHeight;
            // A thumbnail pixel shows the last lit pixel of its block: the
            // points are sparse, and averaging would lose them.
            for (int y = 0; y < ThumbHeight; ++y)
                for (int x = 0; x < ThumbWidth; ++x) {
                    std::uint8_t colour = 0;
                    for (int dy = 0; dy < Shrink; ++dy)
                        for (int dx = 0; dx < Shrink; ++dx) {
                            // Thumbnail pixel (10, 5) looks at screen columns 40 to 43 of rows 20
                            // to 23.
                            const std::uint8_t c =
                                screen[static_cast<std::size_t>(y * Shrink + dy) * ScreenWidth +
                                       static_cast<std::size_t>(x * Shrink + dx)];
                            if (c != 0) colour = c;
                        }
                    pixel(left + x, top + y) = colour;
                }
            // A frame, so that black pictures show where they are.
            for (int x = -1; x <= ThumbWidth; ++x) {
                // The frame lies one pixel outside the thumbnail, in the gap and the label's first
                // row, so it covers no picture pixel. Gap must stay at least 1 for left - 1 and
                // top - 1 to be inside the image.
                pixel(left + x, top - 1) = FrameColour;
                pixel(left + x, top + ThumbHeight) = FrameColour;
            }
            for (int y = -1; y <= ThumbHeight; ++y) {
                pixel(left - 1, top + y) = FrameColour;
                pixel(left + ThumbWidth, top + y) = FrameColour;
            }
            DrawText(image, width, left, top + ThumbHeight + 3,
                     ClockText(picture.clock) + " " + BuildName(picture.build));
        }
        StopWorker(worker);
    }

    // Written under a temporary name and renamed, so that no half sheet is left.
    const std::string part = path + ".part";
    png_image out;
    // libpng's simplified interface wants the structure zeroed, its opaque pointer null, and the
    // version set before the write call.
    std::memset(&out, 0, sizeof out);
    out.version = PNG_IMAGE_VERSION;
    out.width = static_cast<png_uint_32>(width);
    out.height = static_cast<png_uint_32>(height);
    out.format = PNG_FORMAT_RGB_COLORMAP;
    out.colormap_entries = 16;
    std::uint8_t colourMap[16 * 3];
    for (int i = 0; i < 16; ++i) {
        // An entry holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the casts drop
        // the higher bits. 0xAA5500 becomes 170, 85, 0.
        colourMap[3 * i] = static_cast<std::uint8_t>(palette[i] >> 16);
        colourMap[3 * i + 1] = static_cast<std::uint8_t>(palette[i] >> 8);
        colourMap[3 * i + 2] = static_cast<std::uint8_t>(palette[i]);
    }
    // The stride is `width`, as a colour-mapped pixel is one byte, its index.
    if (png_image_write_to_file(&out, part.c_str(), 0, image.data(), width, colourMap) == 0) {
        std::remove(part.c_str());
        Fail(1, "cannot write " + Quoted(path) + ": " + out.message);
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        // Kept before the remove, which may change errno.
        const int error = errno;
        std::remove(part.c_str());
        Fail(1, "cannot write " + Quoted(path) + ": " + std::strerror(error));
    }
}
