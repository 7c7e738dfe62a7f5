// The background programs on a Wayland desktop (headless sway with outputs
// of different sizes, no X server): each output shows its own whole picture,
// the renderer's for the clock announced for it, behind the windows;
// outputs that come or change size are followed; the compositor killed
// or stopped ends or holds the program as documented; a compositor without
// the layer shell is refused in one line.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <memory>

#include "tests/e2e/background.h"
#include "tests/e2e/wayland.h"

namespace {

const Seconds Patience(30);
// Long pictures at the default pace, so that every screenshot comes within
// the first one (the renderer's account of its first 400 passes: 80 s).
const std::vector<std::string> LongPictures = {"-passes", "1000"};
constexpr long Enough = 2000; // points shown before a picture counts as seen

struct Desktop {
    TempFolder folder;
    HeadlessCompositor compositor;
    std::unique_ptr<Program> program;

    Desktop(int width, int height, int secondWidth, int secondHeight)
        : compositor(width, height, secondWidth, secondHeight) {
        CopyDriverFiles(folder.Path()); // for a program's window in front
    }

    Program::Environment Environment() const {
        Program::Environment changes = compositor.ClientEnvironment();
        changes.emplace("SCATTER_PACE", std::nullopt);
        changes.emplace("SCATTER_CLOCK", std::nullopt);
        changes.emplace("SCATTER_ADAPTER", std::nullopt);
        return changes;
    }

    void Start(const std::string& path, std::vector<std::string> args = LongPictures) {
        program = std::make_unique<Program>(path, args, Environment(), folder.Path());
    }

    // The output `name` shows the first picture of `clock`, at least
    // `minimum` points of it.
    void ExpectPicture(const std::string& name, const std::string& clock,
                       const std::string& renderer = SCATTER_RENDER, long minimum = Enough) {
        const Rendering& rendering = RenderingOf(renderer, clock);
        Image last;
        const long shown = WaitForGroupPrefix(
            *program,
            [&] {
                last = compositor.Capture(name);
                return last;
            },
            rendering, minimum, Patience);
        EXPECT_GE(shown, minimum) << name << " does not show the picture of " << clock
                                  << "; stderr: " << program->Errors();
        KeepShot(last, std::string("wayland-") +
                           testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                           name);
    }
};

TEST(BackgroundWayland, EachOutputShowsItsOwnPictureBehindTheWindows) {
    Desktop desktop(800, 600, 1280, 720);
    desktop.Start(SCATTER_BACKGROUND);
    const auto clocks =
        desktop.program->Running()
            ? WaitForClocks(*desktop.program, {"HEADLESS-1", "HEADLESS-2"}, Patience)
            : std::map<std::string, std::string>{};
    ASSERT_EQ(clocks.size(), 2u) << desktop.program->Output() << desktop.program->Errors();
    EXPECT_NE(clocks.at("HEADLESS-1"), clocks.at("HEADLESS-2"));
    desktop.ExpectPicture("HEADLESS-1", clocks.at("HEADLESS-1"));
    desktop.ExpectPicture("HEADLESS-2", clocks.at("HEADLESS-2"));

    // A full-screen window on the first output covers its background; the
    // second output's stays in view, and comes back on the first when the
    // window goes.
    Program::Environment changes = desktop.Environment();
    changes["SCATTER_CLOCK"] = "13:45:30.25";
    changes["SCATTER_PACE"] = "20000";
    Program window(SCATTER_PROGRAM, {"100"}, changes, desktop.folder.Path());
    ASSERT_TRUE(desktop.compositor.WaitForWindow(window.Pid(), Patience)) << window.Errors();
    ASSERT_EQ(desktop.compositor.OutputOf(window.Pid()), "HEADLESS-1");
    const Rendering& covering = RenderingOf(SCATTER_RENDER, "13:45:30.25", 100);
    EXPECT_GE(WaitForPrefix(
                  window, [&] { return desktop.compositor.Capture("HEADLESS-1"); }, covering.maxX,
                  covering.maxY, covering.pictures[0], Enough, Patience),
              Enough)
        << "the window is not in front of the background";
    desktop.ExpectPicture("HEADLESS-2", clocks.at("HEADLESS-2"));
    kill(window.Pid(), SIGTERM);
    ASSERT_TRUE(window.Wait(Patience));
    desktop.ExpectPicture("HEADLESS-1", clocks.at("HEADLESS-1"));
    EXPECT_EQ(desktop.program->Errors(), "");
}

// (sway 1.7 keeps the output of a disabled output and has no way to unplug
// a headless one, so monitors that go are tested on X11.)
TEST(BackgroundWayland, FollowsOutputsThatComeAndChangeSize) {
    Desktop desktop(800, 600, 1024, 768);
    desktop.Start(SCATTER87_BACKGROUND);
    auto clocks = WaitForClocks(*desktop.program, {"HEADLESS-1", "HEADLESS-2"}, Patience);
    ASSERT_EQ(clocks.size(), 2u) << desktop.program->Output() << desktop.program->Errors();
    desktop.ExpectPicture("HEADLESS-1", clocks.at("HEADLESS-1"), SCATTER87_RENDER);

    desktop.compositor.Command({"create_output"});
    desktop.compositor.Command({"output", "HEADLESS-3", "resolution", "640x480"});
    clocks = WaitForClocks(*desktop.program, {"HEADLESS-3"}, Patience);
    ASSERT_TRUE(clocks.contains("HEADLESS-3")) << desktop.program->Output();
    EXPECT_NE(clocks.at("HEADLESS-3"), clocks.at("HEADLESS-2"));
    desktop.ExpectPicture("HEADLESS-3", clocks.at("HEADLESS-3"), SCATTER87_RENDER);
    EXPECT_EQ(ChildCount(desktop.program->Pid()), 3);

    // A new size: the same picture, letterboxed anew. (Smaller, so that
    // the outputs do not overlap: grim would show both where they do.)
    desktop.compositor.Command({"output", "HEADLESS-2", "resolution", "800x450"});
    for (int i = 0; i < 200 && desktop.compositor.Capture("HEADLESS-2").width != 800; ++i)
        SleepFor(Seconds(0.05));
    EXPECT_EQ(desktop.compositor.Capture("HEADLESS-2").width, 800);
    desktop.ExpectPicture("HEADLESS-2", clocks.at("HEADLESS-2"), SCATTER87_RENDER, 3 * Enough);

    // A scale of 2: the picture in the output's own pixels, not its
    // logical ones doubled.
    desktop.compositor.Command({"output", "HEADLESS-2", "scale", "2"});
    SleepFor(Seconds(0.5));
    desktop.ExpectPicture("HEADLESS-2", clocks.at("HEADLESS-2"), SCATTER87_RENDER, 4 * Enough);
    EXPECT_EQ(desktop.program->Errors(), "");
}

TEST(BackgroundWayland, SameShowsOnePictureOnEveryOutput) {
    Desktop desktop(640, 480, 1280, 720);
    desktop.Start(SCATTER_BACKGROUND, {"-same", "-passes", "1000"});
    const auto clocks = WaitForClocks(*desktop.program, {"every monitor"}, Patience);
    ASSERT_EQ(clocks.size(), 1u) << desktop.program->Output() << desktop.program->Errors();
    desktop.ExpectPicture("HEADLESS-1", clocks.at("every monitor"));
    desktop.ExpectPicture("HEADLESS-2", clocks.at("every monitor"));
}

// The compositor killed: exit 3 and one line, with a process for each
// output or one for all (-same); stopped: the program waits for it, ends at
// once on SIGTERM, and draws on when it answers again.
TEST(BackgroundWayland, CompositorKilledOrStopped) {
    enum class Way { Killed, KilledSame, Stopped };
    for (const Way way : {Way::Killed, Way::KilledSame, Way::Stopped}) {
        SCOPED_TRACE(static_cast<int>(way));
        Desktop desktop(800, 600, 640, 480);
        std::vector<std::string> args = LongPictures;
        if (way == Way::KilledSame) args.push_back("-same");
        desktop.Start(SCATTER_BACKGROUND, args);
        const std::vector<std::string> names =
            way == Way::KilledSame ? std::vector<std::string>{"every monitor"}
                                   : std::vector<std::string>{"HEADLESS-1", "HEADLESS-2"};
        const auto clocks = WaitForClocks(*desktop.program, names, Patience);
        ASSERT_EQ(clocks.size(), names.size()) << desktop.program->Errors();
        desktop.ExpectPicture("HEADLESS-2", clocks.at(names.back()));
        const pid_t server = desktop.compositor.ServerPid();
        if (way != Way::Stopped) {
            kill(server, SIGKILL);
            EXPECT_EQ(desktop.program->Wait(Seconds(10)), 3);
            EXPECT_TRUE(IsOneLine(desktop.program->Errors(),
                                  "scatter-background: lost the connection to the display"))
                << desktop.program->Errors();
            continue;
        }
        kill(server, SIGSTOP);
        SleepFor(Seconds(2));
        EXPECT_TRUE(desktop.program->Running());
        kill(server, SIGCONT);
        desktop.ExpectPicture("HEADLESS-2", clocks.at("HEADLESS-2"), SCATTER_RENDER, 4 * Enough);
        kill(server, SIGSTOP);
        SleepFor(Seconds(0.5));
        kill(desktop.program->Pid(), SIGTERM);
        EXPECT_EQ(desktop.program->Wait(Seconds(2)), 0);
        kill(server, SIGCONT);
        EXPECT_EQ(desktop.program->Errors(), "");
    }
}

TEST(BackgroundWayland, ACompositorWithoutTheLayerShellIsRefusedInOneLine) {
    TempFolder folder;
    const std::string runtime = folder.Path();
    const pid_t server =
        Spawn({SCATTER_BARE_COMPOSITOR}, EnvironmentWith({{"XDG_RUNTIME_DIR", runtime}}), "",
              runtime + "/socket", "");
    std::string socket;
    for (int i = 0; i < 500 && socket.empty(); ++i) {
        socket = ReadFile(runtime + "/socket");
        if (!socket.empty() && socket.back() == '\n')
            socket.pop_back();
        else
            socket.clear(), SleepFor(Seconds(0.01));
    }
    ASSERT_FALSE(socket.empty());
    for (const char* path : {SCATTER_BACKGROUND, SCATTER87_BACKGROUND}) {
        Program program(
            path, {},
            {{"WAYLAND_DISPLAY", socket}, {"XDG_RUNTIME_DIR", runtime}, {"DISPLAY", ":0"}},
            folder.Path());
        EXPECT_EQ(program.Wait(Patience), 2);
        const std::string name = std::string(path).substr(std::string(path).rfind('/') + 1);
        EXPECT_TRUE(IsOneLine(program.Errors(),
                              name + ": the Wayland compositor has no layer shell "
                                     "(zwlr_layer_shell_v1), so it cannot show a background "
                                     "drawn by another program"))
            << program.Errors();
        EXPECT_EQ(program.Output(), "");
    }
    Stop(server);
}

} // namespace
