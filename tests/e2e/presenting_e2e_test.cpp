// Where and whether the programs' window can be shown: the monitor that
// SCATTER_DISPLAY names, and a window whose pixels cannot be had.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "tests/e2e/session.h"

namespace {

const Seconds Patience(30);

// SCATTER_DISPLAY must name one of the displays there are: an X display
// of one screen has display 0 only. (Where the window opens is tested on a
// Wayland desktop of two outputs: SDL 2.26 places windows by the displays'
// bounds, and the screens of one Xvfb all start at 0,0.)
TEST(DisplaySetting, AnIndexPastTheDisplaysIsABadSetting) {
    VirtualDisplay display(640, 480);
    TempFolder folder;
    CopyDriverFiles(folder.Path());
    Program program(
        SCATTER_PROGRAM, {},
        {{"DISPLAY", display.Name()}, {"SCATTER_DISPLAY", "1"}, {"WAYLAND_DISPLAY", std::nullopt}},
        folder.Path());
    EXPECT_EQ(program.Wait(Patience), 2);
    const std::string errors = program.Errors();
    EXPECT_NE(errors.find("SCATTER_DISPLAY must be a display index from 0 to 0"), std::string::npos)
        << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(program.Output(), "");
}

// Too little memory for the window's pixels (a huge window, or a tiny
// limit): one line on standard error says so, then the graphics message and
// exit code 1, never a window that stays black.
TEST(Presenting, AWindowThatCannotBeDrawnEndsWithTheReason) {
#if defined(SCATTER_SANITIZED)
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under ulimit -v";
#endif
    VirtualDisplay display(640, 480);
    TempFolder folder;
    CopyDriverFiles(folder.Path());
    for (const auto& [limit, window] :
         {std::pair{"300000", "16384x16384"}, std::pair{"26000", "640x480"}}) {
        Program program("/bin/sh",
                        {"-c", std::string("ulimit -v ") + limit + " && exec " + SCATTER_PROGRAM},
                        {{"DISPLAY", display.Name()},
                         {"WAYLAND_DISPLAY", std::nullopt},
                         {"SCATTER_WINDOW", window}},
                        folder.Path());
        EXPECT_EQ(program.Wait(Patience), 1) << limit;
        EXPECT_TRUE(IsOneLine(program.Output(), NotInitialised)) << program.Output();
        const std::string errors = program.Errors();
        EXPECT_NE(errors.find("scatter: cannot enter graphics mode: the window cannot be drawn: "),
                  std::string::npos)
            << limit << ": " << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
}

} // namespace
