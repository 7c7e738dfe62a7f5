// The background programs, and the screen saver on the root window, on an X
// server with two RandR monitors of different sizes side by side: each
// monitor shows one whole picture (the renderer's, for the clock announced
// for it), none across the seam; monitors that come, go or change size are
// followed; the server killed or stopped ends or holds the program as
// documented.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>

#include <memory>

#include "tests/e2e/background.h"

namespace {

const Seconds Patience(30);
// Long pictures at the default pace, so that every screenshot comes within
// the first one (the renderer's account of its first 400 passes: 80 s).
const std::vector<std::string> LongPictures = {"-passes", "1000"};
constexpr long Enough = 2000;

struct Area {
    std::string name;
    int x, y, width, height;
};
// LEFT takes the screen's one output, so that the server's own monitor for
// it goes; RIGHT has none.
const Area Left{"LEFT", 0, 0, 1024, 768};
const Area Right{"RIGHT", 1024, 0, 800, 600};

struct Monitors {
    TempFolder folder;
    VirtualDisplay display{1824, 768};
    std::unique_ptr<Program> program;

    Monitors() {
        SetMonitor(Left, "screen");
        SetMonitor(Right, "none");
    }

    void SetMonitor(const Area& area, const std::string& output) const {
        const std::string geometry = std::to_string(area.width) + "/300x" +
                                     std::to_string(area.height) + "/225+" +
                                     std::to_string(area.x) + "+" + std::to_string(area.y);
        ASSERT_EQ(
            RunOnDisplay(display, {SCATTER_XRANDR, "--setmonitor", area.name, geometry, output}),
            0);
    }

    void Start(const std::string& path, const std::vector<std::string>& args,
               Program::Environment changes = {}) {
        changes.emplace("DISPLAY", display.Name());
        changes.emplace("WAYLAND_DISPLAY", std::nullopt);
        changes.emplace("SCATTER_PACE", std::nullopt);
        changes.emplace("SCATTER_CLOCK", std::nullopt);
        changes.emplace("SCATTER_ADAPTER", std::nullopt);
        program = std::make_unique<Program>(path, args, changes, folder.Path());
    }

    Image Root() const { return Capture(display, DefaultRootWindow(display.X())); }

    // The monitor `area` shows the first picture of `clock` whole in its
    // own rectangle.
    void ExpectPicture(const Area& area, const std::string& clock, const std::string& shot,
                       const std::string& renderer = SCATTER_RENDER, long minimum = Enough) {
        const Rendering& rendering = RenderingOf(renderer, clock);
        Image last;
        const long shown = WaitForGroupPrefix(
            *program,
            [&] {
                last = Root();
                return Crop(last, area.x, area.y, area.width, area.height);
            },
            rendering, minimum, Patience);
        EXPECT_GE(shown, minimum) << area.name << " does not show the picture of " << clock
                                  << "; stderr: " << program->Errors();
        KeepShot(last, shot + "-" + area.name);
    }
};

TEST(BackgroundX11, EachMonitorShowsItsOwnPicture) {
    for (const char* path : {SCATTER_BACKGROUND, SCATTER87_BACKGROUND}) {
        SCOPED_TRACE(path);
        const bool coprocessor = std::string(path) == SCATTER87_BACKGROUND;
        Monitors monitors;
        monitors.Start(path, LongPictures);
        const auto clocks = WaitForClocks(*monitors.program, {"LEFT", "RIGHT"}, Patience);
        ASSERT_EQ(clocks.size(), 2u) << monitors.program->Output() << monitors.program->Errors();
        EXPECT_NE(clocks.at("LEFT"), clocks.at("RIGHT"));
        const std::string renderer = coprocessor ? SCATTER87_RENDER : SCATTER_RENDER;
        const std::string shot = coprocessor ? "x11-87" : "x11";
        monitors.ExpectPicture(Left, clocks.at("LEFT"), shot, renderer);
        monitors.ExpectPicture(Right, clocks.at("RIGHT"), shot, renderer);
        EXPECT_EQ(monitors.program->Errors(), "");
    }
}

TEST(BackgroundX11, SameShowsOnePictureOnEveryMonitor) {
    Monitors monitors;
    monitors.Start(SCATTER_BACKGROUND, {"--same", "-passes", "1000"});
    const auto clocks = WaitForClocks(*monitors.program, {"every monitor"}, Patience);
    ASSERT_EQ(clocks.size(), 1u) << monitors.program->Output() << monitors.program->Errors();
    monitors.ExpectPicture(Left, clocks.at("every monitor"), "x11-same");
    monitors.ExpectPicture(Right, clocks.at("every monitor"), "x11-same");
}

TEST(BackgroundX11, FollowsMonitorsThatComeGoAndChangeSize) {
    Monitors monitors;
    monitors.Start(SCATTER_BACKGROUND, LongPictures);
    auto clocks = WaitForClocks(*monitors.program, {"LEFT", "RIGHT"}, Patience);
    ASSERT_EQ(clocks.size(), 2u) << monitors.program->Errors();
    monitors.ExpectPicture(Right, clocks.at("RIGHT"), "x11-follow");

    // RIGHT smaller: its picture goes on, letterboxed in the new rectangle.
    // (xrandr cannot set a monitor that is there, so it is deleted and set
    // again; if the program saw it gone in between, RIGHT has a new clock.)
    const Area smaller{"RIGHT", 1024, 0, 640, 480};
    ASSERT_EQ(RunOnDisplay(monitors.display, {SCATTER_XRANDR, "--delmonitor", "RIGHT"}), 0);
    monitors.SetMonitor(smaller, "none");
    SleepFor(Seconds(3)); // a drawing that ended at once starts again after 2 s
    clocks = AnnouncedClocks(monitors.program->Output());
    monitors.ExpectPicture(smaller, clocks.at("RIGHT"), "x11-follow");
    // A monitor in the space that left: a picture of its own.
    const Area below{"BELOW", 1024, 480, 800, 288};
    monitors.SetMonitor(below, "none");
    clocks = WaitForClocks(*monitors.program, {"BELOW"}, Patience);
    ASSERT_TRUE(clocks.contains("BELOW")) << monitors.program->Output();
    monitors.ExpectPicture(below, clocks.at("BELOW"), "x11-follow");
    EXPECT_EQ(ChildCount(monitors.program->Pid()), 3);
    // And gone again: its drawing process ends, the others draw on.
    ASSERT_EQ(RunOnDisplay(monitors.display, {SCATTER_XRANDR, "--delmonitor", "BELOW"}), 0);
    for (int i = 0; i < 200 && ChildCount(monitors.program->Pid()) != 2; ++i)
        SleepFor(Seconds(0.05));
    EXPECT_EQ(ChildCount(monitors.program->Pid()), 2);
    monitors.ExpectPicture(Left, clocks.at("LEFT"), "x11-follow", SCATTER_RENDER, 3 * Enough);
    EXPECT_EQ(monitors.program->Errors(), "");
}

TEST(BackgroundX11, ServerKilledOrStopped) {
    for (const bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "killed" : "stopped");
        Monitors monitors;
        monitors.Start(SCATTER_BACKGROUND, LongPictures);
        const auto clocks = WaitForClocks(*monitors.program, {"LEFT", "RIGHT"}, Patience);
        ASSERT_EQ(clocks.size(), 2u) << monitors.program->Errors();
        monitors.ExpectPicture(Left, clocks.at("LEFT"), "x11-server");
        if (killed) {
            monitors.display.Kill();
            EXPECT_EQ(monitors.program->Wait(Seconds(10)), 3);
            EXPECT_TRUE(IsOneLine(monitors.program->Errors(),
                                  "scatter-background: lost the connection to the display"))
                << monitors.program->Errors();
            continue;
        }
        monitors.display.Freeze();
        SleepFor(Seconds(2));
        EXPECT_TRUE(monitors.program->Running());
        monitors.display.Thaw();
        monitors.ExpectPicture(Left, clocks.at("LEFT"), "x11-server", SCATTER_RENDER, 4 * Enough);
        monitors.display.Freeze();
        SleepFor(Seconds(0.5));
        kill(monitors.program->Pid(), SIGTERM);
        EXPECT_EQ(monitors.program->Wait(Seconds(2)), 0);
        monitors.display.Thaw();
        EXPECT_EQ(monitors.program->Errors(), "");
    }
}

// The screen saver on the root window draws the same per-monitor layout:
// one whole picture in each monitor, none across the seam.
TEST(SaverRoot, OneWholePictureInEachMonitor) {
    Monitors monitors;
    monitors.Start(SCATTER_SAVER, {"-root", "-passes", "1000"}, {{"SCATTER_CLOCK", "21:12:07.50"}});
    monitors.ExpectPicture(Left, "21:12:07.50", "saver-root");
    monitors.ExpectPicture(Right, "21:12:07.50", "saver-root");
}

} // namespace
