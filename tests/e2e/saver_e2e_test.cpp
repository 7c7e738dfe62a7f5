// The screen savers in a stand-in for the daemon: an X window of the test's
// own whose id the saver is given, as XScreenSaver gives its hacks. The
// picture appears in it, follows its size, and the saver ends when the
// window goes or SIGTERM comes.
#include <gtest/gtest.h>
#include <signal.h>
// After GoogleTest, whose names Xlib's macros would clash with.
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "tests/e2e/session.h"

namespace {

const std::string Clock = "13:45:30.25";
const Seconds Patience(30);

// A plain window on the display, as a screen-saver daemon makes one.
class DaemonWindow {
  public:
    DaemonWindow(const VirtualDisplay& display, int width, int height, int left = 0)
        : x_(display.X()) {
        id_ = XCreateSimpleWindow(x_, DefaultRootWindow(x_), left, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 0, 0, 0);
        XMapWindow(x_, id_);
        XSync(x_, False);
    }
    ~DaemonWindow() { Destroy(); }
    DaemonWindow(const DaemonWindow&) = delete;
    DaemonWindow& operator=(const DaemonWindow&) = delete;
    unsigned long Id() const { return id_; }
    std::string Hex() const {
        char text[32];
        std::snprintf(text, sizeof text, "0x%lx", id_);
        return text;
    }
    void Resize(int width, int height) {
        XResizeWindow(x_, id_, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(x_, False);
    }
    void Destroy() {
        if (!id_) return;
        XDestroyWindow(x_, id_);
        XSync(x_, False);
        id_ = 0;
    }

  private:
    Display* x_;
    Window id_ = 0;
};

struct SaverSession {
    TempFolder folder;
    VirtualDisplay display{800, 600};
    std::unique_ptr<Program> saver;

    SaverSession() { CopyDriverFiles(folder.Path()); }

    void Start(const std::vector<std::string>& args, const char* daemonWindow,
               const char* path = SCATTER_SAVER) {
        Program::Environment env = {
            {"DISPLAY", display.Name()},       {"SCATTER_CLOCK", Clock},
            {"SCATTER_PACE", std::nullopt},    {"SCATTER_WINDOW", std::nullopt},
            {"SCATTER_ADAPTER", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
        env["XSCREENSAVER_WINDOW"] =
            daemonWindow ? std::optional<std::string>(daemonWindow) : std::nullopt;
        saver = std::make_unique<Program>(path, args, env, folder.Path());
    }

    long WaitFor(unsigned long window, const Rendering& rendering, std::size_t picture,
                 long minimum) {
        return WaitForPrefix(display, *saver, window, rendering.maxX, rendering.maxY,
                             rendering.pictures.at(picture), minimum, Patience);
    }

    // How the saver is, for failure messages.
    std::string State() {
        const std::optional<int> code = saver->Wait(Seconds(0));
        return (code ? "ended with " + std::to_string(*code) : std::string("running")) +
               "; stderr: " + saver->Errors();
    }
};

bool AllBlack(const Image& image) {
    for (const std::uint32_t colour : image.rgb)
        if (colour != 0) return false;
    return !image.rgb.empty();
}

// The picture appears in the daemon's window as the renderer draws it (the
// same viewer and arithmetic, letterboxed at 4:3), follows the window when
// it is resized, and SIGTERM ends the saver at once with 0.
TEST(Saver, DrawsInTheDaemonWindowAndFollowsItsSize) {
    const Rendering rendering = Render(SCATTER_RENDER, Clock, "vga", 20, 1);
    SaverSession session;
    DaemonWindow daemon(session.display, 640, 480);
    session.Start({"-root", "-passes", "20", "-pace", "4000"}, daemon.Hex().c_str());
    EXPECT_GE(session.WaitFor(daemon.Id(), rendering, 0, 1500), 1500) << session.State();
    daemon.Resize(800, 450); // wide: bars left and right
    long shown = session.WaitFor(daemon.Id(), rendering, 0, 3000);
    EXPECT_GE(shown, 3000);
    const Image wide = Capture(session.display, daemon.Id());
    EXPECT_EQ(wide.width, 800);
    EXPECT_GE(ShownPrefix(wide, rendering.maxX, rendering.maxY, rendering.pictures[0]), 3000);
    daemon.Resize(300, 500); // tall: bars above and below
    EXPECT_GE(session.WaitFor(daemon.Id(), rendering, 0, 5000), 5000);
    const auto before = std::chrono::steady_clock::now();
    kill(session.saver->Pid(), SIGTERM);
    EXPECT_EQ(session.saver->Wait(Patience), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    EXPECT_EQ(session.saver->Output(), "");
}

// The coprocessor build's saver draws its own build's picture.
TEST(Saver, CoprocessorBuildDrawsItsPicture) {
    const Rendering rendering = Render(SCATTER87_RENDER, Clock, "ega", 20, 1);
    SaverSession session;
    DaemonWindow daemon(session.display, 640, 480);
    session.Start({"-adapter", "ega", "-pace", "4000"}, daemon.Hex().c_str(), SCATTER87_SAVER);
    EXPECT_GE(session.WaitFor(daemon.Id(), rendering, 0, 1500), 1500) << session.State();
}

// The daemon takes its window away: the saver ends quietly with 0.
TEST(Saver, EndsQuietlyWhenTheWindowGoes) {
    const Rendering rendering = Render(SCATTER_RENDER, Clock, "vga", 12, 1);
    SaverSession session;
    DaemonWindow daemon(session.display, 640, 480);
    session.Start({"-pace", "4000"}, daemon.Hex().c_str());
    ASSERT_GE(session.WaitFor(daemon.Id(), rendering, 0, 500), 500);
    daemon.Destroy();
    EXPECT_EQ(session.saver->Wait(Patience), 0);
    EXPECT_EQ(session.saver->Output(), "");
    EXPECT_EQ(session.saver->Errors(), "");
}

// -window-id names the window even when the daemon's variable names another;
// the other stays black.
TEST(Saver, WindowIdOptionWinsOverTheVariable) {
    const Rendering rendering = Render(SCATTER_RENDER, Clock, "vga", 12, 1);
    SaverSession session;
    DaemonWindow named(session.display, 400, 300), other(session.display, 400, 300, 400);
    session.Start({"-window-id", std::to_string(named.Id()), "-pace", "4000"}, other.Hex().c_str());
    EXPECT_GE(session.WaitFor(named.Id(), rendering, 0, 500), 500) << session.State();
    EXPECT_TRUE(AllBlack(Capture(session.display, other.Id())));
}

// -root without the daemon's window: the root window itself.
TEST(Saver, RootDrawsOnTheRootWindow) {
    const Rendering rendering = Render(SCATTER_RENDER, Clock, "vga", 12, 1);
    SaverSession session;
    session.Start({"-root", "-pace", "4000"}, nullptr);
    EXPECT_GE(session.WaitFor(DefaultRootWindow(session.display.X()), rendering, 0, 500), 500)
        << session.State();
}

// Neither: a preview window of the saver's own.
TEST(Saver, PreviewInAWindowOfItsOwn) {
    const Rendering rendering = Render(SCATTER_RENDER, Clock, "vga", 12, 1);
    SaverSession session;
    session.Start({"-pace", "4000"}, nullptr);
    const unsigned long window = WaitForWindow(session.display, session.saver->Pid(), Patience);
    ASSERT_NE(window, 0u) << session.State();
    EXPECT_GE(session.WaitFor(window, rendering, 0, 500), 500);
}

// A window the saver cannot draw into (an input-only one here): why on
// standard error, the graphics message and 1.
TEST(Saver, InputOnlyWindowCannotBeDrawnInto) {
    SaverSession session;
    Display* x = session.display.X();
    XSetWindowAttributes attributes = {};
    const Window window = XCreateWindow(x, DefaultRootWindow(x), 0, 0, 640, 480, 0, 0, InputOnly,
                                        CopyFromParent, 0, &attributes);
    XMapWindow(x, window);
    XSync(x, False);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", window);
    session.Start({"-window-id", id}, nullptr);
    EXPECT_EQ(session.saver->Wait(Patience), 1);
    EXPECT_TRUE(IsOneLine(session.saver->Output(), NotInitialised)) << session.saver->Output();
    EXPECT_TRUE(IsOneLine(session.saver->Errors(), "scatter-saver: cannot enter graphics mode: "
                                                   "the window " +
                                                       std::string(id) +
                                                       " cannot be drawn into: it is input-only"))
        << session.State();
}

// A window id that names no window: why on standard error, the graphics
// message and 1. A bad option: the usage line and 2.
TEST(Saver, NoSuchWindowOrBadOptions) {
    SaverSession session;
    session.Start({"-window-id", "0x3fffff0"}, nullptr);
    EXPECT_EQ(session.saver->Wait(Patience), 1);
    EXPECT_TRUE(IsOneLine(session.saver->Output(), NotInitialised)) << session.saver->Output();
    EXPECT_NE(session.saver->Errors().find("0x3fffff0"), std::string::npos) << session.State();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-window-id", "zz"}, std::vector<std::string>{"-fps"},
          std::vector<std::string>{"20"}}) {
        session.Start(args, nullptr);
        EXPECT_EQ(session.saver->Wait(Patience), 2);
        const std::string errors = session.saver->Errors();
        EXPECT_NE(errors.find("usage: scatter-saver [-root]"), std::string::npos) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
    session.Start({}, "not-a-window");
    EXPECT_EQ(session.saver->Wait(Patience), 2);
}

} // namespace
