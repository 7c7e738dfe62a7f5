// The display's parts that need no window: the settings' forms and where the
// screen lands in a window.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/display/display_settings.h"
#include "platform/display/scaling.h"
#include "platform/quoted.h"

namespace {

// Calls the setting parsers, the value quoting and the scale map directly with fixed inputs. The
// parsers share one contract: an empty string means success, with the result written through a
// reference, while a failure returns a message naming the variable and leaves the reference at its
// old value. Quoting is compared with a table file whose two fields QuotedCaseField decodes first,
// then seen again inside whole messages. The scaling tests check the placed rectangle, then the
// forward and inverse tables against each other.
TEST(WindowSetting, AcceptsWidthByHeight) {
    const struct {
        const char* text;
        int width, height;
    } cases[] = {
        {"640x480", 640, 480}, {"1X1", 1, 1}, {"16384x200", 16384, 200}, {"0800x0600", 800, 600}};
    for (const auto& c : cases) {
        int width = 0, height = 0;
        EXPECT_EQ(ParseWindowSetting(c.text, width, height), "") << c.text;
        EXPECT_EQ(width, c.width) << c.text;
        EXPECT_EQ(height, c.height) << c.text;
    }
}

TEST(WindowSetting, RejectsOtherFormsAndLeavesTheSizeAlone) {
    // Several texts have one good side, such as "640x0" and "16385x480", so storing a side before
    // both are checked would show up below. The last one has a number too large for 32 bits.
    for (const char* text : {"", "640", "640x", "x480", "0x480", "640x0", "16385x480", "-640x480",
                             "+640x480", "640 x 480", "640x480x24", "640*480", "99999999999x1"}) {
        // Neither 7 nor 9 occurs as a side in the texts above, so a partial write cannot pass for
        // the old value.
        int width = 7, height = 9;
        const std::string error = ParseWindowSetting(text, width, height);
        EXPECT_NE(error.find("SCATTER_WINDOW"), std::string::npos) << text;
        EXPECT_EQ(error.find('\n'), std::string::npos) << text;
        EXPECT_EQ(width, 7) << text;
        EXPECT_EQ(height, 9) << text;
    }
}

// The bytes a field of tests/data/quoted_values.txt stands for: %XX a byte,
// *N after a character N copies of it in all, any other character itself.
std::string QuotedCaseField(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size();) {
        if (field[i] == '%' && i + 2 < field.size() &&
            std::isxdigit(static_cast<unsigned char>(field[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(field[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(field.substr(i + 1, 2)), nullptr, 16));
            i += 3;
        } else if (field[i] == '*' && !out.empty()) {
            std::size_t end = i + 1;
            while (end < field.size() && std::isdigit(static_cast<unsigned char>(field[end])))
                ++end;
            const std::size_t copies = std::stoul(std::string(field.substr(i + 1, end - i - 1)));
            out.append(copies - 1, out.back());
            i = end;
        } else {
            out += field[i++];
        }
    }
    return out;
}

// Values in messages: escaped so that nothing reaches the terminal as a
// control, and cut after 60 characters; the table is the page's too.
TEST(Quoted, EscapesControlsAndBadBytesAndCutsLongValues) {
    std::ifstream table(SCATTER_TEST_DATA_DIR "/quoted_values.txt");
    ASSERT_TRUE(table) << SCATTER_TEST_DATA_DIR "/quoted_values.txt";
    int cases = 0;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') continue;
        // The first tab ends the input field, so a tab within the input has to be written %09.
        const std::size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const std::string text = QuotedCaseField(std::string_view(line).substr(0, tab));
        EXPECT_EQ(Quoted(text), QuotedCaseField(std::string_view(line).substr(tab + 1))) << line;
        ++cases;
    }
    // Without this, a table holding only comments and blank lines would pass with nothing
    // compared.
    EXPECT_GT(cases, 0) << "no cases in the table";
}

// A bad setting's message is one line that shows the value quoted.
TEST(SettingMessage, ShowsTheValueEscapedAndCut) {
    int width = 0, height = 0;
    EXPECT_EQ(ParseWindowSetting("640\n\x1B[2J", width, height),
              "SCATTER_WINDOW must be WIDTHxHEIGHT with sides from 1 to 16384, not "
              "\"640\\n\\x1B[2J\"");
    std::uint32_t pace = 0;
    // 130000 nines and the "x" make the 130001 bytes the message reports, of which the first 60
    // are shown.
    const std::string error = ParsePaceSetting(std::string(130000, '9') + "x", pace);
    EXPECT_EQ(error, "SCATTER_PACE must be points per second (1 to 100000000) or max, not \"" +
                         std::string(60, '9') + "\"... (130001 bytes)");
    ASSERT_EQ(setenv("SCATTER_CLOCK", "12:00\x1B]2;title\x07", 1), 0);
    DisplaySettings settings;
    EXPECT_EQ(ReadDisplaySettings(settings),
              "SCATTER_CLOCK must be HH:MM:SS.hh (for instance 13:45:30.25), not "
              "\"12:00\\x1B]2;title\\x07\"");
    // The environment belongs to the whole process, so the bad clock would otherwise still be set
    // for tests that run later in it.
    unsetenv("SCATTER_CLOCK");
}

TEST(PaceSetting, AcceptsPointsPerSecondOrMax) {
    // Starts at 1 because "max" is stored as 0; a start at 0 would hide a missing write.
    std::uint32_t pace = 1;
    EXPECT_EQ(ParsePaceSetting("max", pace), "");
    EXPECT_EQ(pace, 0u);
    EXPECT_EQ(ParsePaceSetting("5000", pace), "");
    EXPECT_EQ(pace, 5000u);
    EXPECT_EQ(ParsePaceSetting("100000000", pace), "");
    EXPECT_EQ(pace, 100000000u);
    // "0" is refused as a number although 0 is the stored form of "max", and 100000001 is one
    // above the upper limit.
    for (const char* text : {"", "0", "-5", "5k", "MAX", "100000001", "1e4", " 50"}) {
        pace = 42;
        EXPECT_NE(ParsePaceSetting(text, pace).find("SCATTER_PACE"), std::string::npos) << text;
        EXPECT_EQ(pace, 42u) << text;
    }
}

TEST(DisplaySetting, AcceptsADisplayIndex) {
    for (const auto& [text, index] :
         {std::pair{"0", 0}, std::pair{"1", 1}, std::pair{"255", 255}, std::pair{"01", 1}}) {
        int display = -1;
        EXPECT_EQ(ParseDisplaySetting(text, display), "") << text;
        EXPECT_EQ(display, index) << text;
    }
    for (const char* text : {"", "-1", "256", "+1", "1 ", "one", "1.0", "99999999999"}) {
        int display = 7;
        const std::string error = ParseDisplaySetting(text, display);
        EXPECT_NE(error.find("SCATTER_DISPLAY"), std::string::npos) << text;
        EXPECT_EQ(display, 7) << text;
    }
    // The highest index offered is the count less one: with 2 displays the range ends at 1, so
    // index 2 is just past it.
    EXPECT_EQ(NoSuchDisplay(2, 2),
              "SCATTER_DISPLAY must be a display index from 0 to 1 (there are 2 displays), not "
              "\"2\"");
    EXPECT_EQ(NoSuchDisplay(1, 1),
              "SCATTER_DISPLAY must be a display index from 0 to 0 (there is 1 display), not "
              "\"1\"");
}

TEST(ScaleMap, FitsTheLargestCentredFourByThreeRectangle) {
    const struct {
        int screenW, screenH, windowW, windowH;
        int left, top, width, height;
    } cases[] = {
        {640, 480, 640, 480, 0, 0, 640, 480},     {640, 480, 1920, 1080, 240, 0, 1440, 1080},
        {640, 350, 1280, 1024, 0, 32, 1280, 960}, {720, 348, 1366, 768, 171, 0, 1024, 768},
        {640, 200, 800, 700, 0, 50, 800, 600},    {640, 480, 1, 1, 0, 0, 1, 1},
        {640, 480, 1000, 749, 0, 0, 999, 749}, // 998.67 rounds up; the odd pixel goes right
    };
    // The rectangle is 4:3 whatever the mode's own proportions: 640x350 in 1280x1024 gives
    // 1280x960, and the 64 rows left over are halved into a top of 32.
    for (const auto& c : cases) {
        const ScaleMap map = BuildScaleMap(c.screenW, c.screenH, c.windowW, c.windowH);
        EXPECT_EQ(map.left, c.left) << c.windowW << "x" << c.windowH;
        EXPECT_EQ(map.top, c.top) << c.windowW << "x" << c.windowH;
        EXPECT_EQ(map.width, c.width) << c.windowW << "x" << c.windowH;
        EXPECT_EQ(map.height, c.height) << c.windowW << "x" << c.windowH;
    }
}

// Enlarging shows every screen pixel as a block of whole window pixels in
// order, and the inverse tables name exactly the window pixels of each.
TEST(ScaleMap, EnlargingShowsEveryScreenPixelAsOneBlock) {
    for (const auto& [w, h, ww, wh] :
         {std::array{640, 480, 1920, 1080}, std::array{640, 350, 1024, 768},
          std::array{720, 348, 1366, 768}, std::array{640, 200, 640, 480}}) {
        const ScaleMap map = BuildScaleMap(w, h, ww, wh);
        const auto check = [](const std::vector<int>& of, const std::vector<int>& first,
                              int screen) {
            // The table has one entry more than there are screen cells, so the last cell also
            // finds its end at s + 1. A wrong size must stop the check here, since the loop
            // indexes by that size; the ASSERT leaves only the lambda.
            ASSERT_EQ(first.size(), static_cast<std::size_t>(screen) + 1);
            EXPECT_EQ(first.front(), 0);
            EXPECT_EQ(first.back(), static_cast<int>(of.size()));
            for (int s = 0; s < screen; ++s) {
                const auto a = static_cast<std::size_t>(first[static_cast<std::size_t>(s)]);
                const auto b = static_cast<std::size_t>(first[static_cast<std::size_t>(s) + 1]);
                // Cell s owns the window pixels from a up to but not including b, so equal ends
                // would mean it is not shown.
                EXPECT_LT(a, b) << "screen cell " << s << " not shown";
                for (std::size_t i = a; i < b; ++i)
                    EXPECT_EQ(of[i], s);
            }
        };
        check(map.columnOf, map.firstColumn, w);
        check(map.rowOf, map.firstRow, h);
    }
}

// Shrinking (a window smaller than the mode) drops pixels evenly and keeps
// the inverse tables consistent, so a changed screen pixel that is not shown
// maps to an empty rectangle rather than a wrong one.
TEST(ScaleMap, ShrinkingKeepsTheTablesConsistent) {
    const ScaleMap map = BuildScaleMap(640, 480, 320, 240);
    ASSERT_EQ(map.width, 320);
    // Two screen columns fall on each window column and the odd one is kept: window column 0 shows
    // screen column 1, and column 319 shows 639.
    for (int x = 0; x < 320; ++x)
        EXPECT_EQ(map.columnOf[static_cast<std::size_t>(x)], 2 * x + 1);
    for (int s = 0; s < 640; ++s) {
        const int a = map.firstColumn[static_cast<std::size_t>(s)];
        const int b = map.firstColumn[static_cast<std::size_t>(s) + 1];
        // Even columns are dropped and get an empty range, odd ones get one pixel: entries 0, 1
        // and 2 of firstColumn are 0, 0 and 1.
        EXPECT_EQ(b - a, s % 2) << s;
    }
}

// Several areas of one window (the monitors of a root window): each picture
// is letterboxed in its own area, clipped to the window, placed in window
// coordinates; areas outside the window are dropped, and with none left the
// window is one area.
TEST(ScaleMap, EachAreaHasAPictureOfItsOwn) {
    struct Placed {
        int left, top, width, height;
    };
    const struct {
        const char* what;
        std::vector<PictureArea> areas;
        std::vector<Placed> placed;
    } cases[] = {
        {"two side by side, different sizes",
         {{0, 0, 1024, 768}, {1024, 0, 800, 600}},
         {{0, 0, 1024, 768}, {1024, 0, 800, 600}}},
        {"a wide one letterboxed in its own rectangle",
         {{0, 0, 1024, 768}, {1024, 0, 800, 450}},
         {{0, 0, 1024, 768}, {1124, 0, 600, 450}}},
        {"clipped to the window", {{1024, 600, 1600, 1200}}, {{1312, 600, 224, 168}}},
        {"outside the window: the whole window", {{1824, 0, 100, 100}}, {{400, 0, 1024, 768}}},
        {"none: the whole window", {}, {{400, 0, 1024, 768}}},
    };
    for (const auto& c : cases) {
        const auto maps = BuildScaleMaps(640, 480, 1824, 768, c.areas);
        ASSERT_EQ(maps.size(), c.placed.size()) << c.what;
        for (std::size_t i = 0; i < maps.size(); ++i) {
            EXPECT_EQ(maps[i].left, c.placed[i].left) << c.what;
            EXPECT_EQ(maps[i].top, c.placed[i].top) << c.what;
            EXPECT_EQ(maps[i].width, c.placed[i].width) << c.what;
            EXPECT_EQ(maps[i].height, c.placed[i].height) << c.what;
            EXPECT_EQ(maps[i].columnOf.size(), static_cast<std::size_t>(maps[i].width)) << c.what;
        }
    }
}

} // namespace
