// The real programs, started as a user would on a virtual X display of
// their own: what the window shows, the keys, Ctrl-Break, signals, closing
// the window, Print Screen, and starting without a display or driver file.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>

#include "tests/e2e/fixture.h"

namespace {

const std::string Clock = SessionClock;

// --- what the window shows ---

struct PictureCase {
    const char* name;
    const char* program;
    const char* renderer;
    const char* adapter;
    const char* window; // SCATTER_WINDOW, or null for full screen
    int screenWidth, screenHeight;
    bool windowManager;
};

void PrintTo(const PictureCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowPicture : public ::testing::TestWithParam<PictureCase> {};

// The window shows a growing prefix of the renderer's picture for the same
// clock (lit pixels scaled into the 4:3 rectangle, in their colours, black
// bars around); a key moves on to the next picture; Esc ends with 0.
TEST_P(WindowPicture, MatchesTheRendererOfTheSameBuild) {
    const PictureCase& c = GetParam();
    const Rendering rendering = Render(c.renderer, Clock, c.adapter, 20, 2);
    ASSERT_EQ(rendering.pictures.size(), 2u);
    Session session(c.screenWidth, c.screenHeight, c.windowManager);
    Program::Environment env = {{"SCATTER_ADAPTER", c.adapter}};
    env["SCATTER_WINDOW"] = c.window ? std::optional<std::string>(c.window) : std::nullopt;
    session.Start(c.program, {"30000"}, env);
    // 2500 points span three colour passes.
    EXPECT_GE(session.WaitFor(rendering, 0, 2500), 2500);
    if (!c.window) {
        const Image image = Capture(session.display, session.window);
        EXPECT_EQ(image.width, c.screenWidth);
        EXPECT_EQ(image.height, c.screenHeight);
    }
    Type(session.display, session.window, "key x");
    EXPECT_GE(session.WaitFor(rendering, 1, 200), 200);
    Type(session.display, session.window, "key Escape");
    EXPECT_EQ(session.program->Wait(Patience), 0);
    EXPECT_EQ(session.program->Output(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Builds, WindowPicture,
    ::testing::Values(PictureCase{"ScatterVgaWindow", SCATTER_PROGRAM, SCATTER_RENDER, "vga",
                                  "640x480", 640, 480, false},
                      PictureCase{"Scatter87VgaWindow", SCATTER87_PROGRAM, SCATTER87_RENDER, "vga",
                                  "640x480", 640, 480, false},
                      // 640 x 350 stretched to 4:3 in a taller window: bars above and below.
                      PictureCase{"Scatter87EgaLetterboxed", SCATTER87_PROGRAM, SCATTER87_RENDER,
                                  "ega", "800x700", 800, 700, false},
                      // Full screen on a wide desktop: bars left and right.
                      PictureCase{"ScatterFullScreen", SCATTER_PROGRAM, SCATTER_RENDER, "vga",
                                  nullptr, 1280, 720, true},
                      // Full screen on a bare X server (a kiosk, a server started by
                      // hand): no window manager to grant it, the window covers the
                      // screen all the same and the picture fills it.
                      PictureCase{"Scatter87FullScreenBare", SCATTER87_PROGRAM, SCATTER87_RENDER,
                                  "ega", nullptr, 1024, 768, false}),
    [](const auto& test) { return std::string(test.param.name); });

// --- keys ---

// Each key ends as many pictures as the codes it gives: one for a character,
// two for an extended key (0, then its scan code). A key that leaks a wrong
// code (Alt+q typing q, a keypad key typing a digit or its operator twice)
// shows up as the wrong picture or as the end of the program.
TEST(Keys, EndPicturesByTheCodesThePcKeyboardGives) {
    struct Step {
        const char* key;
        std::size_t codes;
    };
    const Step steps[] = {{"x", 1},         {"F1", 2},        {"alt+q", 2},      {"ctrl+q", 1},
                          {"shift+Tab", 2}, {"KP_Home", 2},   {"ctrl+Right", 2}, {"Return", 1},
                          {"F5", 2},        {"shift+F12", 2}, {"KP_Add", 1}};
    std::size_t pictures = 1;
    for (const Step& step : steps)
        pictures += step.codes;
    const Rendering rendering =
        Render(SCATTER_RENDER, Clock, "vga", 20, static_cast<int>(pictures));
    Session session(640, 480);
    session.Start(SCATTER_PROGRAM, {"30000"});
    std::size_t picture = 0;
    ASSERT_GE(session.WaitFor(rendering, picture, 100), 100);
    for (const Step& step : steps) {
        Type(session.display, session.window, std::string("key ") + step.key);
        picture += step.codes;
        ASSERT_GE(session.WaitFor(rendering, picture, 100), 100) << "after " << step.key;
    }
    Type(session.display, session.window, "key Escape");
    EXPECT_EQ(session.program->Wait(Patience), 0);
}

class QuitKey : public ::testing::TestWithParam<const char*> {};

// Esc, q and Q, and the keys whose codes include one of them: Page Down
// (0, 81), Alt+F10 (0, 113), the keypad's Page Down, Alt+] (0, 27) and
// Alt with 1, 1, 3 on the keypad (character 113).
TEST_P(QuitKey, EndsTheProgramWithZero) {
    Session session(640, 480);
    session.Start(SCATTER_PROGRAM, {"30000"});
    Type(session.display, session.window, GetParam());
    EXPECT_EQ(session.program->Wait(Patience), 0);
    EXPECT_EQ(session.program->Output(), "");
}

INSTANTIATE_TEST_SUITE_P(Keys, QuitKey,
                         ::testing::Values("key Escape", "key q", "key Q", "key Next",
                                           "key alt+F10", "key KP_Next", "key alt+bracketright",
                                           "keydown alt key KP_1 KP_1 KP_3 keyup alt"),
                         [](const auto& test) {
                             std::string name = test.param;
                             if (name.starts_with("key ")) name.erase(0, 4);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// Characters follow the keyboard layout: on a French layout the key typed as
// q sits where a US keyboard has A, and it still quits.
TEST(Keys, CharactersFollowTheLayout) {
    Session session(640, 480);
    ASSERT_EQ(RunOnDisplay(session.display, {SCATTER_SETXKBMAP, "fr"}), 0);
    session.Start(SCATTER_PROGRAM, {"30000"});
    Type(session.display, session.window, "key q");
    EXPECT_EQ(session.program->Wait(Patience), 0);
}

// --- Ctrl-Break, signals, closing ---

class Break : public ::testing::TestWithParam<bool> {};

// Ctrl+Pause in the window and SIGINT both end with "^C" and 255.
TEST_P(Break, WritesCaretCAndEndsWith255) {
    Session session(640, 480);
    session.Start(SCATTER_PROGRAM, {"30000"});
    if (GetParam())
        kill(session.program->Pid(), SIGINT);
    else
        Type(session.display, session.window, "key ctrl+Pause");
    EXPECT_EQ(session.program->Wait(Patience), 255);
    EXPECT_TRUE(IsOneLine(session.program->Output(), "^C")) << session.program->Output();
}

INSTANTIATE_TEST_SUITE_P(Program, Break, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "Sigint" : "CtrlPause"; });

class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, EndsAtOnceWith128PlusTheSignal) {
    Session session(640, 480);
    session.Start(SCATTER_PROGRAM, {"30000"});
    kill(session.program->Pid(), GetParam());
    EXPECT_EQ(session.program->Wait(Patience), 128 + GetParam());
    EXPECT_EQ(session.program->Output(), "");
}

INSTANTIATE_TEST_SUITE_P(Program, EndingSignal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& test) {
                             return test.param == SIGTERM ? "Sigterm" : "Sighup";
                         });

TEST(Program, ClosingTheWindowActsAsEsc) {
    Session session(640, 480, true);
    session.Start(SCATTER_PROGRAM, {"30000"});
    RequestClose(session.display, session.window);
    EXPECT_EQ(session.program->Wait(Patience), 0);
    EXPECT_EQ(session.program->Output(), "");
}

// --- the pass limit argument ---

class BadPassLimit : public ::testing::TestWithParam<const char*> {};

// An argument that does not convert means no limit: the first picture grows
// past the 12 passes of the default and past any small limit.
TEST_P(BadPassLimit, RunsWithoutLimit) {
    const Rendering rendering = Render(SCATTER_RENDER, Clock, "vga", 40, 1);
    Session session(640, 480);
    session.Start(SCATTER_PROGRAM, {GetParam()}, {{"SCATTER_PACE", "10000"}});
    EXPECT_GT(session.WaitFor(rendering, 0, 12 * 1001 + 1), 12 * 1001);
}

INSTANTIATE_TEST_SUITE_P(Program, BadPassLimit, ::testing::Values("abc", "12x"));

// --- Print Screen ---

// The local time `when` in the zone TimeZone (UTC+14, no summer time), as
// Print Screen names its pictures.
const char* const TimeZone = "<+14>-14";
std::string StampAt(std::time_t when) {
    const std::time_t shifted = when + 14 * 3600;
    std::tm local;
    gmtime_r(&shifted, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

struct PrintScreenCase {
    const char* name;
    const char* program;
    const char* renderer;
};

void PrintTo(const PrintScreenCase& c, std::ostream* out) {
    *out << c.name;
}

class PrintScreen : public ::testing::TestWithParam<PrintScreenCase> {};

// Print Screen saves the screen at the mode's size in its colours as
// PROGRAM-YYYYMMDD-HHMMSS.png in the current folder, stamped with the local
// time of the press; the picture goes on.
TEST_P(PrintScreen, SavesTheScreenAndThePictureGoesOn) {
    const PrintScreenCase& c = GetParam();
    const Rendering rendering = Render(c.renderer, Clock, "ega", 20, 1);
    Session session(640, 480);
    session.Start(c.program, {"30000"}, {{"SCATTER_ADAPTER", "ega"}, {"TZ", TimeZone}});
    ASSERT_GE(session.WaitFor(rendering, 0, 500), 500);
    const std::time_t pressed = std::time(nullptr);
    Type(session.display, session.window, "key Print");
    std::string saved;
    for (int i = 0; i < 600 && saved.empty(); ++i) {
        for (const std::string& name : session.folder.Files())
            if (name.ends_with(".png")) saved = name;
        if (saved.empty()) std::this_thread::sleep_for(Seconds(0.05));
    }
    ASSERT_FALSE(saved.empty());
    std::vector<std::string> names;
    for (std::time_t when = pressed; when <= std::time(nullptr); ++when)
        names.push_back(std::string(c.name) + "-" + StampAt(when) + ".png");
    EXPECT_NE(std::find(names.begin(), names.end(), saved), names.end())
        << saved << " is not " << names.front();
    const std::optional<Image> png = ReadPng(session.folder.Path() + "/" + saved);
    ASSERT_TRUE(png.has_value());
    const long savedPoints =
        ShownPrefix(*png, rendering.maxX, rendering.maxY, rendering.pictures[0], false);
    EXPECT_GE(savedPoints, 500);
    EXPECT_GE(session.WaitFor(rendering, 0, savedPoints + 500), savedPoints + 500);
    EXPECT_TRUE(session.program->Running());
}

INSTANTIATE_TEST_SUITE_P(
    Program, PrintScreen,
    ::testing::Values(PrintScreenCase{"scatter", SCATTER_PROGRAM, SCATTER_RENDER},
                      PrintScreenCase{"scatter87", SCATTER87_PROGRAM, SCATTER87_RENDER}),
    [](const auto& test) { return std::string(test.param.name); });

// --- without a display or a driver file ---

struct NoGraphicsCase {
    const char* name;
    Program::Environment changes;
    bool driverFiles;
    const char* cause;            // the start of the line on standard error after the name,
                                  // FOLDER standing for the folder's path
    const char* egavga = nullptr; // written over EGAVGA.BGI when given
};

void PrintTo(const NoGraphicsCase& c, std::ostream* out) {
    *out << c.name;
}

class NoGraphics : public ::testing::TestWithParam<NoGraphicsCase> {};

// No X or Wayland display (SDL's offscreen and dummy drivers are none), or
// no usable driver file in the current folder: the graphics library's message
// at the first plot, and exit code 1; and one line on standard error with the
// cause.
TEST_P(NoGraphics, EndsWithTheGraphicsMessageAndOne) {
    const NoGraphicsCase& c = GetParam();
    std::unique_ptr<VirtualDisplay> display;
    if (c.changes.count("DISPLAY") == 0) display = std::make_unique<VirtualDisplay>(640, 480);
    TempFolder folder;
    if (c.driverFiles) CopyDriverFiles(folder.Path());
    if (c.egavga != nullptr) std::ofstream(folder.Path() + "/EGAVGA.BGI") << c.egavga;
    Program::Environment changes = c.changes;
    if (display) changes.emplace("DISPLAY", display->Name());
    changes.emplace("WAYLAND_DISPLAY", std::nullopt);
    changes.emplace("SCATTER_WINDOW", "640x480");
    Program program(SCATTER_PROGRAM, {}, changes, folder.Path());
    EXPECT_EQ(program.Wait(Patience), 1);
    EXPECT_TRUE(IsOneLine(program.Output(), NotInitialised)) << program.Output();
    std::string cause = c.cause;
    if (const std::size_t at = cause.find("FOLDER"); at != std::string::npos)
        cause.replace(at, 6, folder.Path());
    const std::string errors = program.Errors();
    EXPECT_TRUE(errors.starts_with("scatter: cannot enter graphics mode: " + cause)) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_TRUE(errors.ends_with("\n")) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Program, NoGraphics,
    ::testing::Values(
        NoGraphicsCase{"DisplayUnset",
                       {{"DISPLAY", std::nullopt}},
                       true,
                       "no display: neither DISPLAY nor WAYLAND_DISPLAY is set\n"},
        NoGraphicsCase{"DisplayUnreachable",
                       {{"DISPLAY", ":9999"}},
                       true,
                       "no display: cannot connect to the X11 display \":9999\""},
        NoGraphicsCase{"DummyDriver",
                       {{"SDL_VIDEODRIVER", "dummy"}},
                       true,
                       "no display: SDL_VIDEODRIVER is \"dummy\", not x11 or wayland\n"},
        NoGraphicsCase{"OffscreenDriver",
                       {{"SDL_VIDEODRIVER", "offscreen"}},
                       true,
                       "no display: SDL_VIDEODRIVER is \"offscreen\", not x11 or wayland\n"},
        NoGraphicsCase{
            "NoDriverFile", {}, false, "driver file EGAVGA.BGI in \"FOLDER\": not found\n"},
        NoGraphicsCase{
            "MalformedDriverFile",
            {},
            true,
            "driver file EGAVGA.BGI in \"FOLDER\": malformed at line 4: ",
            "scatter display driver 1\nfamily EGAVGA\nmode 9 2 639 479 15\nmode 2 9\nend\n"},
        NoGraphicsCase{"DriverFileOfAnotherFamily",
                       {},
                       true,
                       "driver file EGAVGA.BGI in \"FOLDER\": wrong family: CGA, not EGAVGA\n",
                       "scatter display driver 1\nfamily CGA\nmode 9 2 639 479 15\nend\n"}),
    [](const auto& test) { return std::string(test.param.name); });

// --- settings ---

class BadSetting : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

// A bad setting: one line on standard error naming it, exit code 2, and
// nothing else (no window, nothing on standard output).
TEST_P(BadSetting, EndsWithOneLineAndTwo) {
    const auto& [name, value] = GetParam();
    TempFolder folder;
    CopyDriverFiles(folder.Path());
    Program program(SCATTER_PROGRAM, {}, {{name, value}, {"DISPLAY", std::nullopt}}, folder.Path());
    EXPECT_EQ(program.Wait(Patience), 2);
    const std::string errors = program.Errors();
    EXPECT_NE(errors.find(name), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(program.Output(), "");
}

// A value with a line break, terminal escape sequences and 130,000 bytes is
// shown escaped and cut: still one short line, and nothing the terminal acts on.
TEST(Program, BadSettingValueIsShownEscapedAndCut) {
    TempFolder folder;
    CopyDriverFiles(folder.Path());
    const std::string value = "\x1B]2;owned\x07\nfast\x9B" + std::string(130000, '9');
    Program program(SCATTER_PROGRAM, {}, {{"SCATTER_PACE", value}, {"DISPLAY", std::nullopt}},
                    folder.Path());
    EXPECT_EQ(program.Wait(Patience), 2);
    const std::string errors = program.Errors();
    EXPECT_NE(errors.find("SCATTER_PACE"), std::string::npos) << errors;
    EXPECT_NE(errors.find("\"\\x1B]2;owned\\x07\\nfast\\x9B999"), std::string::npos) << errors;
    EXPECT_NE(errors.find("\"... (130016 bytes)\n"), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](char c) { return c != '\n' && (c < 0x20 || c > 0x7E); }),
              0)
        << errors;
    EXPECT_LT(errors.size(), 200u);
}

INSTANTIATE_TEST_SUITE_P(Program, BadSetting,
                         ::testing::Values(std::pair{"SCATTER_WINDOW", "640"},
                                           std::pair{"SCATTER_PACE", "fast"},
                                           std::pair{"SCATTER_ADAPTER", "svga"},
                                           std::pair{"SCATTER_CLOCK", "25:00:00.00"}),
                         [](const auto& test) { return std::string(test.param.first); });

} // namespace
