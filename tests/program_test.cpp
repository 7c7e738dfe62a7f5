// The whole program on the memory back end: keys at the end of pictures, the
// exits and their messages.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "arith/generator.h"
#include "platform/screen.h"
#include "tests/platform_support.h"
#include "viewer/viewer.h"

namespace {

class ProgramTest : public PlatformTest {
  protected:
    // Runs the program with `argument` as its command line; the exit code.
    static int Run(std::string argument = "") {
        std::vector<char*> argv{const_cast<char*>("scatter")};
        if (!argument.empty()) argv.push_back(argument.data());
        return ExitCodeOf([&] { RunProgram(static_cast<int>(argv.size()), argv.data()); });
    }
    static bool ScreenBlank() {
        for (const auto& row : TheScreen.pixels)
            for (std::uint8_t index : row)
                if (index != 0) return false;
        return true;
    }
};

using Sizes = std::vector<std::size_t>;

TEST_F(ProgramTest, QuitKeysEndInTextModeWithCodeZero) {
    for (std::uint8_t key : {std::uint8_t{27}, std::uint8_t{'q'}, std::uint8_t{'Q'}}) {
        SetUp();
        MemoryTypeKey(99, key);
        EXPECT_EQ(Run(), 0) << int{key};
        EXPECT_EQ(Drawn.Sizes(), Sizes{100}) << int{key};
        EXPECT_FALSE(MemoryGraphicsOpen());
        EXPECT_TRUE(ScreenBlank());
        EXPECT_EQ(MemoryOutput(), "");
    }
}

TEST_F(ProgramTest, PictureAtItsLimitLeavesTheLoopGoing) {
    // Each picture of one pass makes 1001 key tests while drawing and one
    // after the clear; q arrives during the third picture.
    MemoryTypeKey(2500, 'q');
    EXPECT_EQ(Run("1"), 0);
    EXPECT_EQ(Drawn.Sizes(), (Sizes{1001, 1001, 2501 - 2 * 1002}));
}

TEST_F(ProgramTest, TypeAheadEndsOnePictureAKey) {
    MemoryTypeKey(10, 'x');
    MemoryTypeKey(10, 'q');
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Drawn.Sizes(), (Sizes{11, 1}));
}

TEST_F(ProgramTest, ExtendedKeyEndsTwoPicturesAndDrawingGoesOn) {
    MemoryTypeKey(5, 0, 59); // F1
    MemoryTypeKey(100, 'q');
    EXPECT_EQ(Run("0"), 0);
    // Tests 1-6 draw the first picture, 7 reads the 0, 8 ends the second
    // picture on the pending scan code and 9 reads it; the third runs to 101.
    EXPECT_EQ(Drawn.Sizes(), (Sizes{6, 1, 101 - 9}));
}

TEST_F(ProgramTest, ExtendedKeysWithQuitScanCodesQuitAfterAOnePointPicture) {
    for (std::uint8_t scan : {std::uint8_t{81}, std::uint8_t{113}}) { // Page Down, Alt+F10
        SetUp();
        MemoryTypeKey(30, 0, scan);
        EXPECT_EQ(Run(), 0) << int{scan};
        EXPECT_EQ(Drawn.Sizes(), (Sizes{31, 1})) << int{scan};
        EXPECT_FALSE(MemoryGraphicsOpen());
    }
}

TEST_F(ProgramTest, CtrlCIsAnOrdinaryKey) {
    MemoryTypeKey(5, 3);
    MemoryTypeKey(50, 'Q');
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Drawn.Sizes(), (Sizes{6, 50 - 6}));
    EXPECT_EQ(MemoryOutput(), "");
}

TEST_F(ProgramTest, CtrlBreakClearsWritesCaretCAndLeavesGraphicsOn) {
    MemoryTypeKey(20, 'q'); // typed first, but the break is acted on first
    MemoryBreakAfter(20);
    EXPECT_EQ(Run(), 255);
    EXPECT_EQ(Drawn.Sizes(), Sizes{21});
    EXPECT_EQ(MemoryOutput(), "^C\n");
    EXPECT_TRUE(MemoryGraphicsOpen());
    EXPECT_TRUE(ScreenBlank());
}

TEST_F(ProgramTest, WithoutGraphicsTheFirstPlotEndsWithTheLibraryMessage) {
    char folder[] = "/tmp/scatter-no-drivers-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    for (bool noDisplay : {false, true}) {
        SetUp();
        if (noDisplay)
            MemorySetAdapter(-1);
        else
            MemorySetDriverFolder(folder);
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(MemoryOutput(), "BGI Error: Graphics not initialized (use InitGraph)\n");
        EXPECT_TRUE(Drawn.open.empty() && Drawn.pictures.empty());
        EXPECT_FALSE(MemoryGraphicsOpen());
    }
    rmdir(folder);
}

TEST_F(ProgramTest, CoprocessorCheckComesBeforeAnythingElse) {
    for (std::uint16_t word :
         {std::uint16_t{0x0000}, std::uint16_t{0xFFFF}, std::uint16_t{0x037E}}) {
        SetUp();
        MemorySetCoprocessorWord(word);
        MemoryTypeKey(0, 'q');
        GeneratorSeed = 0;
        const int code = Run();
#if defined(SCATTER_COPROCESSOR)
        EXPECT_EQ(code, 255) << word;
        EXPECT_EQ(MemoryOutput(), "Numeric co-processor required\n");
        EXPECT_EQ(GeneratorSeed, 0u) << "the clock was read";
        EXPECT_EQ(MemoryKeyTests(), 0u);
        EXPECT_EQ(TheScreen.adapter, nullptr);
#else
        EXPECT_EQ(code, 0) << word; // the software build needs no coprocessor
        EXPECT_EQ(MemoryOutput(), "");
#endif
    }
}

TEST_F(ProgramTest, CoprocessorThatAnswersIsAccepted) {
    // Bits outside 0x0F3F do not matter.
    MemorySetCoprocessorWord(0xF37F);
    MemoryTypeKey(0, 27);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Drawn.Sizes(), Sizes{1});
}

} // namespace
