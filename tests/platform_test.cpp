// The platform's common code on the memory back end: the keyboard, the exits,
// drawing outside graphics mode, settings and PNG files.
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "arith/fatal.h"
#include "platform/backend.h"
#include "platform/display/setting_forms.h"
#include "platform/files/png.h"
#include "platform/graphics/graphics.h"
#include "platform/keyboard/keyboard.h"
#include "tests/platform_support.h"

// Feeds keys, breaks and drawing calls into the platform and checks what comes back: key codes,
// exit codes, text written and points recorded. The keyboard, exit and drawing fixtures derive
// from PlatformTest, so their tests start on a reset platform, while the settings and PNG tests do
// without it. Calls that end the program go through ExitCodeOf, which hands back the code and lets
// the test go on to read MemoryOutput. The exit tests also share the global Order, which they
// clear before use.
extern "C" const char __executable_start[];

namespace {

class KeyboardTest : public PlatformTest {};

TEST_F(KeyboardTest, KeysReadAsTheirCodesInOrder) {
    EXPECT_FALSE(KeyPressed());
    PushKey('x', 45);
    PushKey(0, 81); // Page Down: 0, then its scan code
    PushKey(0, 0);  // the Ctrl-Break keystroke
    PushKey(3, 46); // Ctrl-C
    // Four keystrokes give five codes: Page Down takes two reads, while the keystroke 0, 0 takes
    // one and reads as 3, just like Ctrl-C.
    const std::uint8_t expected[] = {'x', 0, 81, 3, 3};
    for (std::uint8_t code : expected) {
        ASSERT_TRUE(KeyPressed());
        EXPECT_EQ(ReadKey(), code);
    }
    EXPECT_FALSE(KeyPressed());
}

TEST_F(KeyboardTest, PendingScanCodeCountsAsAWaitingKey) {
    PushKey(0, 59);
    EXPECT_EQ(ReadKey(), 0);
    // The first read took only the 0 of the pair; the scan code 59 still has to be announced, or a
    // caller polling KeyPressed would miss it.
    EXPECT_TRUE(KeyPressed());
    EXPECT_TRUE(KeyPressed()) << "the test removes nothing";
    EXPECT_EQ(ReadKey(), 59);
    EXPECT_FALSE(KeyPressed());
}

TEST_F(KeyboardTest, TypeAheadHoldsFifteenKeys) {
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE(PushKey(static_cast<std::uint8_t>('a' + i), 0));
    // A sixteenth key is refused with false and overwrites nothing: the fifteen read back below
    // are still 'a' to 'o'.
    EXPECT_FALSE(PushKey('z', 0));
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(ReadKey(), 'a' + i);
    EXPECT_FALSE(KeyPressed());
    // The ring goes on after wrapping.
    EXPECT_TRUE(PushKey('1', 0));
    EXPECT_EQ(ReadKey(), '1');
}

TEST_F(KeyboardTest, ScriptedKeysArriveAfterTheirKeyTests) {
    // The first argument is the number of key tests that must have been made before the key
    // arrives, so 'a' comes first although it is scheduled second.
    MemoryTypeKey(2, 'b');
    MemoryTypeKey(0, 'a');
    EXPECT_TRUE(KeyPressed()); // test 1
    EXPECT_EQ(ReadKey(), 'a');
    EXPECT_FALSE(KeyPressed()); // test 2
    EXPECT_TRUE(KeyPressed());  // test 3
    EXPECT_EQ(ReadKey(), 'b');
    // The two ReadKey calls are not counted as key tests.
    EXPECT_EQ(MemoryKeyTests(), 3u);
}

TEST_F(KeyboardTest, BreakIsActedOnByTheKeyReadOnly) {
    PushKey('q', 16);
    MemoryBreakAfter(0);
    EXPECT_TRUE(KeyPressed()); // finds the keys, ends nothing
    EXPECT_EQ(MemoryOutput(), "");
    // The pending break wins over the waiting 'q': ReadKey ends the program with 255 instead of
    // returning the key.
    EXPECT_EQ(ExitCodeOf([] { ReadKey(); }), 255);
    EXPECT_EQ(MemoryOutput(), "^C\n");
    EXPECT_FALSE(KeyPressed()) << "the typed keys were discarded";
}

TEST_F(KeyboardTest, TextModeClosesTheGraphicsScreen) {
    std::int16_t driver = 0, mode = 0;
    DetectGraph(driver, mode);
    InitGraph(driver, mode, "");
    // Without this check the test would also pass if InitGraph had failed, as the screen would
    // never have been open.
    EXPECT_TRUE(MemoryGraphicsOpen());
    TextMode(3);
    EXPECT_FALSE(MemoryGraphicsOpen());
}

// The letters that exit procedures append as they run. It is a global because those lambdas
// capture nothing, and it outlives a test, so a test clears it first.
std::string Order;

// Every way the program ends: Halt, Ctrl-Break, a fatal error, drawing
// outside graphics mode.
struct ExitWay {
    // Becomes the last part of the test's name through ExitWayName, so it must be unique and hold
    // just letters, digits or underscores, as GoogleTest demands.
    const char* name;
    void (*end)();
    int code;
    const char* message;
};

const ExitWay ExitWays[] = {
    {"halt", [] { Halt(0); }, 0, ""},
    {"break",
     [] {
         // The signal only leaves a break pending; the ReadKey that follows is what ends the
         // program.
         SignalBreak();
         ReadKey();
     },
     255, "^C\n"},
    {"fatal", [] { RunError(205, __executable_start + 0x1A2B); }, 205,
     "Runtime error 205 at 0000:1A2B.\n"},
    {"graphics", [] { PutPixel(0, 0, 1); }, 1,
     "BGI Error: Graphics not initialized (use InitGraph)\n"},
};

class ExitWayTest : public PlatformTest, public testing::WithParamInterface<ExitWay> {};

std::string ExitWayName(const testing::TestParamInfo<ExitWay>& info) {
    return info.param.name;
}

TEST_P(ExitWayTest, ExitProceduresRunInReverse) {
    const ExitWay& way = GetParam();
    Order.clear();
    AddExitProc([] { Order += 'a'; });
    AddExitProc([] { Order += 'b'; });
    EXPECT_EQ(ExitCodeOf(way.end), way.code);
    // Last registered, first run: 'a' was added before 'b', so 'b' comes out first.
    EXPECT_EQ(Order, "ba");
    EXPECT_EQ(MemoryOutput(), way.message);
}

// A procedure that ends the program itself: the others still run, each once,
// and none runs again at a later exit.
TEST_P(ExitWayTest, AnExitProcedureThatEndsTheProgramLetsTheOthersRunOnce) {
    const ExitWay& way = GetParam();
    Order.clear();
    AddExitProc([] { Order += '1'; });
    AddExitProc([] { Order += '2'; });
    // Registered last, so it runs first. Its Halt starts a second exit while the first is under
    // way; procedures 2 and 1 must still follow, and 3 must not be entered again.
    AddExitProc([] {
        Order += '3';
        Halt(9);
    });
    // The code of the nested Halt replaces the one the program was first ending with, whichever
    // way that was.
    EXPECT_EQ(ExitCodeOf(way.end), 9);
    EXPECT_EQ(Order, "321");
    EXPECT_EQ(ExitCodeOf([] { Halt(4); }), 4);
    EXPECT_EQ(Order, "321");
}

INSTANTIATE_TEST_SUITE_P(EveryWayOut, ExitWayTest, testing::ValuesIn(ExitWays), ExitWayName);

struct FatalCase {
    std::uint8_t number;
    // Distance in bytes from the start of the executable image; the message shows it as two 16-bit
    // halves in hexadecimal.
    std::uintptr_t offset;
    const char* message;
};

class FatalErrorTest : public PlatformTest, public testing::WithParamInterface<FatalCase> {};

TEST_P(FatalErrorTest, MessageNamesNumberAndPlace) {
    const FatalCase& c = GetParam();
    const void* place = __executable_start + c.offset;
    EXPECT_EQ(ExitCodeOf([place, &c] { RunError(c.number, place); }), c.number);
    EXPECT_EQ(MemoryOutput(), c.message);
}

// 0x2BCDEF splits into 002B and CDEF. 0xFFFF and 0x10000 lie on either side of the carry into the
// upper half, and error 5 shows the padding to three digits.
INSTANTIATE_TEST_SUITE_P(
    Places, FatalErrorTest,
    testing::Values(FatalCase{207, 0x0, "Runtime error 207 at 0000:0000.\n"},
                    FatalCase{200, 0x2BCDEF, "Runtime error 200 at 002B:CDEF.\n"},
                    FatalCase{5, 0xFFFF, "Runtime error 005 at 0000:FFFF.\n"},
                    FatalCase{255, 0x10000, "Runtime error 255 at 0001:0000.\n"}));

class DrawingOutsideGraphicsTest : public PlatformTest,
                                   public testing::WithParamInterface<void (*)()> {};

TEST_P(DrawingOutsideGraphicsTest, EndsWithCodeOne) {
    EXPECT_EQ(ExitCodeOf(GetParam()), 1);
    EXPECT_EQ(MemoryOutput(), "BGI Error: Graphics not initialized (use InitGraph)\n");
    EXPECT_TRUE(Drawn.open.empty() && Drawn.pictures.empty());
}

// The unary plus turns each lambda into a plain function pointer, which is the fixture's parameter
// type.
INSTANTIATE_TEST_SUITE_P(PutPixelAndClearDevice, DrawingOutsideGraphicsTest,
                         testing::Values(
                             +[] { PutPixel(1, 1, 9); }, +[] { ClearDevice(); }));

TEST(SettingsTest, TimeOfDayIsTwoDigitFields) {
    const auto clock = ParseTimeOfDay("13:45:30.25");
    ASSERT_TRUE(clock.has_value());
    EXPECT_EQ(clock->hour, 13);
    EXPECT_EQ(clock->minute, 45);
    EXPECT_EQ(clock->second, 30);
    EXPECT_EQ(clock->hundredths, 25);
    EXPECT_TRUE(ParseTimeOfDay("00:00:00.00").has_value());
    EXPECT_TRUE(ParseTimeOfDay("23:59:59.99").has_value());
    // The first three are one past the range of hour, minute and second; the others break the
    // fixed form of two-digit fields with its separators.
    for (const char* bad : {"24:00:00.00", "12:60:00.00", "12:00:60.00", "1:45:30.25", "13:45:30",
                            "13:45:30.255", "13-45-30.25", "13:45:30.2x", "", "+3:45:30.25"})
        EXPECT_FALSE(ParseTimeOfDay(bad).has_value()) << bad;
}

TEST(SettingsTest, AdapterNamesAreTheTableRowsInOrder) {
    const char* names[] = {"cga", "mcga", "ega", "ega64", "egamono", "herc", "vga", "pc3270"};
    for (int i = 0; i < AdapterCount; ++i)
        EXPECT_EQ(ParseAdapter(names[i]), i) << names[i];
    // Names must match whole and in lower case: a capital or a trailing space is enough for
    // refusal.
    for (const char* bad : {"", "VGA", "xga", "vga "})
        EXPECT_FALSE(ParseAdapter(bad)) << bad;
    // The list that messages about a bad name give.
    EXPECT_EQ(AdapterNames(), "cga, mcga, ega, ega64, egamono, herc, vga, pc3270");
}

TEST(PngTest, WritesIndicesInThePalette) {
    const std::uint32_t palette[16] = {0x000000, 0x5555FF, 0xFFFF55, 0xABCDEF};
    // Two rows of three, four bytes apart.
    const std::uint8_t indices[] = {0, 1, 2, 9, 3, 2, 1, 9};
    const std::string path = testing::TempDir() + "scatter-png-test.png";
    ASSERT_TRUE(WritePng(path.c_str(), indices, 3, 2, 4, palette));

    png_image image;
    // libpng's simplified interface requires the structure zeroed and its version set before
    // reading begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    // Asks libpng to expand palette indices to three bytes a pixel. It must be set before
    // PNG_IMAGE_SIZE, which depends on it: 3 * 2 * 3 = 18 bytes here.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    // The indices without the padding 9 that ends each row; a writer that took the width 3 as the
    // row distance would start the second row with that 9.
    const std::uint8_t read[] = {0, 1, 2, 3, 2, 1};
    for (std::size_t i = 0; i < 6; ++i) {
        const std::uint32_t colour =
            std::uint32_t{rgb[3 * i]} << 16 | std::uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
        EXPECT_EQ(colour, palette[read[i]]) << "pixel " << i;
    }
    std::remove(path.c_str());
    // A file that cannot be created is reported by false.
    EXPECT_FALSE(WritePng("/nonexistent-folder/x.png", indices, 3, 2, 4, palette));
}

} // namespace
