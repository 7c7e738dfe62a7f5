// The real programs on a native Wayland desktop (headless sway, no X server
// at all): the window shows the renderer's picture, q quits with 0 and
// Ctrl+Pause ends with "^C" and 255.
#include <gtest/gtest.h>

#include <signal.h>

#include <memory>

#include "tests/e2e/session.h"
#include "tests/e2e/wayland.h"

namespace {

const std::string Clock = "13:45:30.25";
const Seconds Patience(30);

struct WaylandSession {
    TempFolder folder;
    HeadlessCompositor desktop{800, 600};
    std::unique_ptr<Program> program;

    WaylandSession() { CopyDriverFiles(folder.Path()); }

    void Start(const std::string& path, Program::Environment changes = {}) {
        for (const auto& [name, value] : desktop.ClientEnvironment())
            changes.emplace(name, value);
        changes.emplace("SCATTER_CLOCK", Clock);
        changes.emplace("SCATTER_PACE", "2000");
        changes.emplace("SCATTER_ADAPTER", std::nullopt);
        changes.emplace("SDL_VIDEODRIVER", std::nullopt);
        program = std::make_unique<Program>(path, std::vector<std::string>{"30000"}, changes,
                                            folder.Path());
        ASSERT_TRUE(desktop.WaitForWindow(program->Pid(), Patience))
            << "no window; stderr: " << program->Errors();
    }

    long WaitFor(const Rendering& rendering, std::size_t picture, long minimum) {
        return WaitForPrefix(
            *program, [this] { return desktop.Capture(); }, rendering.maxX, rendering.maxY,
            rendering.pictures.at(picture), minimum, Patience);
    }
};

struct WaylandCase {
    const char* name;
    const char* program;
    const char* renderer;
    const char* window; // SCATTER_WINDOW, or null for full screen
};

void PrintTo(const WaylandCase& c, std::ostream* out) {
    *out << c.name;
}

class WaylandPicture : public ::testing::TestWithParam<WaylandCase> {};

// The output shows a growing prefix of the renderer's picture, scaled into
// the 4:3 rectangle; a key moves on to the next picture; q ends with 0.
TEST_P(WaylandPicture, MatchesTheRendererAndQuitsOnQ) {
    const WaylandCase& c = GetParam();
    const Rendering rendering = Render(c.renderer, Clock, "vga", 20, 2);
    ASSERT_EQ(rendering.pictures.size(), 2u);
    WaylandSession session;
    Program::Environment env;
    env["SCATTER_WINDOW"] = c.window ? std::optional<std::string>(c.window) : std::nullopt;
    ASSERT_NO_FATAL_FAILURE(session.Start(c.program, env));
    EXPECT_GE(session.WaitFor(rendering, 0, 2500), 2500) << session.program->Errors();
    session.desktop.Type("x");
    EXPECT_GE(session.WaitFor(rendering, 1, 200), 200);
    session.desktop.Type("q");
    EXPECT_EQ(session.program->Wait(Patience), 0);
    EXPECT_EQ(session.program->Output(), "");
}

INSTANTIATE_TEST_SUITE_P(Builds, WaylandPicture,
                         ::testing::Values(WaylandCase{"ScatterWindow", SCATTER_PROGRAM,
                                                       SCATTER_RENDER, "640x480"},
                                           WaylandCase{"Scatter87FullScreen", SCATTER87_PROGRAM,
                                                       SCATTER87_RENDER, nullptr}),
                         [](const auto& test) { return std::string(test.param.name); });

// The window follows a new size of the output (new buffers, the picture
// scaled again: bars left and right, then above and below) and goes on.
TEST(Wayland, FollowsANewSize) {
    const Rendering rendering = Render(SCATTER_RENDER, Clock, "vga", 20, 1);
    WaylandSession session;
    ASSERT_NO_FATAL_FAILURE(session.Start(SCATTER_PROGRAM));
    ASSERT_GE(session.WaitFor(rendering, 0, 1000), 1000);
    session.desktop.ResizeOutput(1000, 500);
    EXPECT_GE(session.WaitFor(rendering, 0, 2000), 2000);
    EXPECT_EQ(session.desktop.Capture().width, 1000);
    session.desktop.ResizeOutput(500, 700);
    EXPECT_GE(session.WaitFor(rendering, 0, 3000), 3000);
    EXPECT_EQ(session.desktop.Capture().height, 700);
    EXPECT_TRUE(session.program->Running());
}

TEST(Wayland, CtrlPauseWritesCaretCAndEndsWith255) {
    WaylandSession session;
    ASSERT_NO_FATAL_FAILURE(session.Start(SCATTER_PROGRAM));
    session.desktop.Type("-M ctrl -k Pause -m ctrl");
    EXPECT_EQ(session.program->Wait(Patience), 255);
    const std::string output = session.program->Output();
    EXPECT_TRUE(IsOneLine(output, "^C")) << output;
}

// The compositor dies while the program draws: one line on standard error
// and exit code 3, as when an X server goes (SDL alone would report a
// closed window and 0), and nothing of libwayland's own (which writes
// "Error sending request: Broken pipe" of a request sent after the death),
// at a slow pace and at the default one, which sends more requests.
class LostCompositor : public ::testing::TestWithParam<const char*> {};

TEST_P(LostCompositor, EndsWithOneLineAndThree) {
    const Rendering rendering = Render(SCATTER_RENDER, Clock, "vga", 20, 1);
    WaylandSession session;
    Program::Environment env;
    env["SCATTER_PACE"] = *GetParam() ? std::optional<std::string>(GetParam()) : std::nullopt;
    ASSERT_NO_FATAL_FAILURE(session.Start(SCATTER_PROGRAM, env));
    ASSERT_GE(session.WaitFor(rendering, 0, 100), 100);
    kill(session.desktop.ServerPid(), SIGKILL);
    EXPECT_EQ(session.program->Wait(Patience), 3);
    EXPECT_TRUE(IsOneLine(session.program->Errors(), "scatter: lost the connection to the display"))
        << session.program->Errors();
    EXPECT_EQ(session.program->Output(), "");
}

INSTANTIATE_TEST_SUITE_P(Wayland, LostCompositor, ::testing::Values("2000", ""),
                         [](const auto& test) {
                             return std::string(*test.param ? "Pace2000" : "DefaultPace");
                         });

// A virtual keyboard that stays (an on-screen keyboard's, an automation
// tool's) while programs come and go: the second program meets a seat whose
// last keyboard went, and gets the keyboard's focus and modifiers before any
// keymap (SDL 2.26 crashed on that). Its keys work once a keymap comes, also
// after layout switches while it runs.
TEST(Wayland, TheNextProgramOnAVirtualKeyboardReadsKeys) {
    const Rendering rendering = Render(SCATTER_RENDER, Clock, "vga", 20, 3);
    ASSERT_EQ(rendering.pictures.size(), 3u);
    WaylandSession session;
    ASSERT_NO_FATAL_FAILURE(session.Start(SCATTER_PROGRAM));
    ASSERT_GE(session.WaitFor(rendering, 0, 100), 100) << session.program->Errors();
    session.desktop.Type("q");
    ASSERT_EQ(session.program->Wait(Patience), 0) << session.program->Errors();

    ASSERT_NO_FATAL_FAILURE(session.Start(SCATTER_PROGRAM));
    EXPECT_GE(session.WaitFor(rendering, 0, 500), 500) << session.program->Errors();
    ASSERT_TRUE(session.program->Running()) << "ended with " << *session.program->Wait(Seconds(0));
    session.desktop.SetKeyboardLayout("fr");
    session.desktop.Type("x");
    EXPECT_GE(session.WaitFor(rendering, 1, 200), 200);
    session.desktop.SetKeyboardLayout("us");
    session.desktop.Type("x");
    EXPECT_GE(session.WaitFor(rendering, 2, 200), 200);
    session.desktop.Type("q");
    EXPECT_EQ(session.program->Wait(Patience), 0) << session.program->Errors();
    EXPECT_EQ(session.program->Output(), "");
}

// SCATTER_DISPLAY picks the output, as SDL numbers them (by position here:
// 0 is the left one); by default the first. (A desktop for each start, so
// that each program is its compositor's first client.)
TEST(Wayland, FullScreenOnTheDisplayNamed) {
    TempFolder folder;
    CopyDriverFiles(folder.Path());
    for (const auto& [setting, output] :
         {std::pair<const char*, const char*>{nullptr, "HEADLESS-1"},
          std::pair<const char*, const char*>{"0", "HEADLESS-1"},
          std::pair<const char*, const char*>{"1", "HEADLESS-2"}}) {
        HeadlessCompositor desktop(800, 600, 640, 480);
        Program::Environment env = desktop.ClientEnvironment();
        env["SCATTER_DISPLAY"] = setting ? std::optional<std::string>(setting) : std::nullopt;
        env["SCATTER_WINDOW"] = std::nullopt;
        env["SDL_VIDEODRIVER"] = std::nullopt;
        Program program(SCATTER_PROGRAM, {}, env, folder.Path());
        ASSERT_TRUE(desktop.WaitForWindow(program.Pid(), Patience)) << program.Errors();
        EXPECT_EQ(desktop.OutputOf(program.Pid()), output) << (setting ? setting : "unset");
        kill(program.Pid(), SIGTERM); // the keyboard's focus stays on the first output
        EXPECT_EQ(program.Wait(Patience), 128 + SIGTERM);
    }
}

} // namespace
