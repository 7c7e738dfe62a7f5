// Entering graphics mode on every adapter, the centre, plotting with its
// clipping, wrap and ties, colours and clearing.
#include <cmath>
#include <string>

#include "platform/graphics/graphics.h"
#include "platform/screen.h"
#include "tests/platform_support.h"
#include "viewer/viewer.h"

namespace {

// Starts the viewer on a chosen adapter and checks the state that drawing leaves behind. Tests
// read it from globals: MaxX, MaxY, CenterX and CenterY for the mode, TheScreen for the stored
// pixels and palette, and Drawn for the record of plotted points. Start has to run first in each
// test, because the size, centre and palette all depend on the adapter. Where the two arithmetic
// builds round differently, a table holds both results and Coprocessor picks one.
class ScreenTest : public PlatformTest {
  protected:
    // Starts the program on the adapter of table row `adapter`.
    static void Start(int adapter) {
        // The adapter must be set before StartViewer, which enters that adapter's graphics mode.
        MemorySetAdapter(adapter);
        StartViewer(12);
    }
};

#if defined(SCATTER_COPROCESSOR)
// As a constant instead of a macro it lets both expectations compile in either build.
constexpr bool Coprocessor = true;
#else
constexpr bool Coprocessor = false;
#endif

// maxX and maxY are the highest coordinates, not counts: 639 means 640 columns.
struct ModeRow {
    const char* name;
    std::int16_t maxX, maxY;
    std::int16_t centreX, centreYSoftware, centreYCoprocessor;
};

// ScreenTest already is a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class AdapterModeTest : public ScreenTest, public ::testing::WithParamInterface<ModeRow> {};

TEST_P(AdapterModeTest, EntersItsModeWithItsCentre) {
    const ModeRow& row = GetParam();
    Start(FindAdapter(row.name));
    EXPECT_TRUE(MemoryGraphicsOpen()) << row.name;
    EXPECT_EQ(GraphResult(), 0) << row.name;
    EXPECT_EQ(MaxX, row.maxX) << row.name;
    EXPECT_EQ(MaxY, row.maxY) << row.name;
    EXPECT_EQ(CenterX, row.centreX) << row.name;
    EXPECT_EQ(CenterY, Coprocessor ? row.centreYCoprocessor : row.centreYSoftware) << row.name;
}
// Each centre is half the highest coordinate, rounded. 349 / 2 = 174.5 gives 175 when halves go
// away from zero and 174 when they go to even, so only the modes with 350 rows differ. 199 / 2 =
// 99.5 gives 100 either way.
INSTANTIATE_TEST_SUITE_P(EveryAdapter, AdapterModeTest,
                         ::testing::Values(ModeRow{"cga", 639, 199, 320, 100, 100},
                                           ModeRow{"mcga", 639, 479, 320, 240, 240},
                                           ModeRow{"ega", 639, 349, 320, 175, 174},
                                           ModeRow{"ega64", 639, 199, 320, 100, 100},
                                           ModeRow{"egamono", 639, 349, 320, 175, 174},
                                           ModeRow{"herc", 719, 347, 360, 174, 174},
                                           ModeRow{"vga", 639, 479, 320, 240, 240},
                                           ModeRow{"pc3270", 719, 349, 360, 175, 174}),
                         [](const ::testing::TestParamInfo<ModeRow>& row) {
                             return std::string(row.param.name);
                         });

// The offset is rounded first and the centre added afterwards: in software -0.5 becomes -1 and so
// column 319, whereas rounding the sum 319.5 would give 320. The sum then wraps to 16 bits: 65316
// + 320 = 65636 reads as 100, which is on the screen again.
TEST_F(ScreenTest, PlotPointRoundsClipsAndWraps) {
    struct Case {
        double px, py;
        int columnSoftware, columnCoprocessor, row, rowCoprocessor = -99; // -99: as in software
    };
    // On vga the centre is (320, 240).
    const Case cases[] = {
        {0, 0, 320, 320, 240},
        {10, 10, 330, 330, 250},
        {-320, -240, 0, 0, 0},     // the top-left corner
        {319, 239, 639, 639, 479}, // the bottom-right corner
        {-321, 0, -1, -1, 240},    // one further out on each side: not drawn
        {320, 0, 640, 640, 240},
        {0, -241, 320, 320, -1},
        {0, 240, 320, 320, 480},
        {0.5, 0, 321, 320, 240}, // halves: away from zero, or to even
        {2.5, 0, 323, 322, 240},
        {-0.5, 0, 319, 320, 240},
        {1.5, 0, 322, 322, 240},
        {0, 0.5, 320, 320, 241, 240},
        {0, -2.5, 320, 320, 237, 238},
        {0.5 - 0x1p-30, 0, 320, 320, 240},     // just below a half
        {65536 + 100 - 320, 0, 100, 100, 240}, // the sum wraps to 16 bits
        {32768 - 320, 0, -32768, -32768, 240}, // 2^15 reads as -2^15
        {-2147483000.0, 0, (-2147483000 + 320) & 0xFFFF, (-2147483000 + 320) & 0xFFFF, 240},
    };
    Start(FindAdapter("vga"));
    for (const Case& c : cases) {
        // Each case starts with an empty record and a blank screen, so the counts below belong to
        // this point alone.
        Drawn.open.clear();
        ClearDevice();
        PlotPoint(HeldOf(Real6Of(c.px)), HeldOf(Real6Of(c.py)), 12);
        const auto column =
            static_cast<std::int16_t>(Coprocessor ? c.columnCoprocessor : c.columnSoftware);
        const auto row = static_cast<std::int16_t>(
            Coprocessor && c.rowCoprocessor != -99 ? c.rowCoprocessor : c.row);
        // A point outside the screen is still recorded, with its wrapped coordinates; clipping
        // only keeps it out of TheScreen. The assertion also guards the index on the next line.
        ASSERT_EQ(Drawn.open.size(), 1u);
        EXPECT_EQ(Drawn.open[0], (Pixel{column, row, 12})) << "px " << c.px << " py " << c.py;
        // Column and row can be negative here, so this must be known before they index the pixels.
        const bool onScreen = column >= 0 && column <= 639 && row >= 0 && row <= 479;
        if (onScreen) {
            EXPECT_EQ(TheScreen.pixels[row][column], 12) << c.px << ", " << c.py;
        }
        // Counting over the whole screen finds a point that landed in the wrong place, such as on
        // a neighbouring line.
        int lit = 0;
        for (const auto& line : TheScreen.pixels)
            for (std::uint8_t index : line)
                lit += index != 0;
        EXPECT_EQ(lit, onScreen ? 1 : 0) << c.px << ", " << c.py;
    }
}

// `stored` is the palette index kept in the pixel, `shown` the 0xRRGGBB colour the palette gives
// for it.
struct ColourCase {
    const char* adapter;
    std::uint16_t colour;
    std::uint8_t stored;
    std::uint32_t shown;
};

class ModeColourTest : public ScreenTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ModeColourTest, FollowsTheModesPalette) {
    const ColourCase& c = GetParam();
    Start(FindAdapter(c.adapter));
    PutPixel(5, 6, c.colour);
    // Pixels are indexed row first, and the unequal coordinates 5 and 6 would expose a swap.
    const std::uint8_t stored = TheScreen.pixels[6][5];
    EXPECT_EQ(stored, c.stored) << c.adapter << " colour " << c.colour;
    EXPECT_EQ(TheScreen.palette[stored], c.shown) << c.adapter << " colour " << c.colour;
}
// Only the low bits of a colour are kept, as many as the mode has: four on vga (0x1FF becomes 15),
// two on egamono (11 becomes 3, 12 becomes 0), one on cga (10 becomes 0).
INSTANTIATE_TEST_SUITE_P(
    Colours, ModeColourTest,
    ::testing::Values(ColourCase{"vga", 9, 9, 0x5555FF}, ColourCase{"vga", 10, 10, 0x55FF55},
                      ColourCase{"vga", 11, 11, 0x55FFFF}, ColourCase{"vga", 12, 12, 0xFF5555},
                      ColourCase{"vga", 13, 13, 0xFF55FF}, ColourCase{"vga", 14, 14, 0xFFFF55},
                      ColourCase{"vga", 15, 15, 0xFFFFFF}, ColourCase{"vga", 16, 0, 0x000000},
                      ColourCase{"vga", 0x1FF, 15, 0xFFFFFF}, ColourCase{"ega", 6, 6, 0xAA5500},
                      ColourCase{"ega64", 9, 9, 0x5555FF}, ColourCase{"ega64", 14, 14, 0xFFFF55},
                      ColourCase{"ega64", 6, 6, 0xAA5500}, ColourCase{"ega64", 7, 7, 0xAAAAAA},
                      ColourCase{"cga", 9, 1, 0xFFFFFF}, ColourCase{"cga", 10, 0, 0x000000},
                      ColourCase{"herc", 15, 1, 0xFFFFFF}, ColourCase{"pc3270", 16, 0, 0x000000},
                      ColourCase{"egamono", 9, 1, 0x555555}, ColourCase{"egamono", 11, 3, 0xFFFFFF},
                      ColourCase{"egamono", 12, 0, 0x000000}),
    [](const ::testing::TestParamInfo<ColourCase>& row) {
        // Adapters repeat in the table, so the colour is needed to keep names unique, as in vga_9.
        return std::string(row.param.adapter) + "_" + std::to_string(row.param.colour);
    });

TEST_F(ScreenTest, ClearDeviceBlanksTheWholeScreen) {
    Start(FindAdapter("herc"));
    PutPixel(0, 0, 1);
    // The last column and row of herc, so both extreme corners must be cleared.
    PutPixel(719, 347, 1);
    ClearDevice();
    for (const auto& line : TheScreen.pixels)
        for (std::uint8_t index : line)
            ASSERT_EQ(index, 0);
    // Clearing also ends the current picture: its two points move to Drawn.pictures as one entry,
    // and entering the mode has added none.
    ASSERT_EQ(Drawn.pictures.size(), 1u);
    EXPECT_EQ(Drawn.pictures[0].size(), 2u);
}

} // namespace
