// The real programs in a hostile setting: standard streams closed or a pipe
// nobody reads, signals inherited as ignored, the display server frozen or
// gone, other X clients destroying the window or provoking errors, Print Screen from many instances
// at once, into folders with planted links, and into folders where nothing can be written.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "tests/e2e/fixture.h"
// After GoogleTest, whose names Xlib's macros would clash with.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The Print Screen pictures in `folder`: scatter-YYYYMMDD-HHMMSS[-N].png.
std::vector<std::string> Pictures(const std::string& folder) {
    static const std::regex Name("scatter-[0-9]{8}-[0-9]{6}(-[0-9]+)?\\.png");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (std::regex_match(entry.path().filename().string(), Name))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Everything in `folder` that is neither a driver file nor a Print Screen
// picture: what a failed or racing save would leave behind.
std::vector<std::string> Leftovers(const std::string& folder) {
    static const std::set<std::string> Drivers = {"CGA.BGI", "EGAVGA.BGI", "HERC.BGI",
                                                  "PC3270.BGI"};
    const std::vector<std::string> pictures = Pictures(folder);
    std::vector<std::string> rest;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!Drivers.count(name) && !std::count(pictures.begin(), pictures.end(), name))
            rest.push_back(name);
    }
    return rest;
}

// Waits until `ready` holds, up to `timeout`.
template <typename Condition> bool WaitUntil(Condition ready, Seconds timeout) {
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
    while (!ready()) {
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// --- closed standard streams ---

struct ClosedCase {
    const char* name;
    Launch launch;
    int signal; // sent once the window is up; 0: Print Screen into a folder that went, then q
    int code;
};

void PrintTo(const ClosedCase& c, std::ostream* out) {
    *out << c.name;
}

class ClosedStreams : public ::testing::TestWithParam<ClosedCase> {};

// Whatever takes a closed descriptor's number (the display connection, a
// file) must not receive what was meant for the stream: the program still
// ends on a signal or a key with its own code.
TEST_P(ClosedStreams, TheProgramStillEndsWithItsCode) {
    const ClosedCase& c = GetParam();
    Session session(640, 480);
    Launch launch = c.launch;
    const fs::path work = fs::path(session.folder.Path()) / "work";
    fs::create_directory(work);
    CopyDriverFiles(work.string());
    launch.workFolder = work.string();
    session.Start(SCATTER_PROGRAM, {"30000"}, {}, launch);
    if (c.signal) {
        kill(session.program->Pid(), c.signal);
    } else {
        // The driver files are read; saving into a folder that is gone fails
        // and says so on the closed standard error.
        fs::remove_all(work);
        Type(session.display, session.window, "key Print");
        std::this_thread::sleep_for(Seconds(0.5));
        Type(session.display, session.window, "key q");
    }
    EXPECT_EQ(session.program->Wait(Patience), c.code);
}

Launch Closed(bool input, bool output, bool errors) {
    Launch launch;
    launch.closeInput = input;
    launch.closeOutput = output;
    launch.closeErrors = errors;
    return launch;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ClosedStreams,
    ::testing::Values(ClosedCase{"OutputSigint", Closed(false, true, false), SIGINT, 255},
                      ClosedCase{"AllSigint", Closed(true, true, true), SIGINT, 255},
                      ClosedCase{"ErrorsPrintScreenFails", Closed(false, false, true), 0, 0},
                      ClosedCase{"OutputAndErrorsPrintScreenFails", Closed(false, true, true), 0,
                                 0}),
    [](const auto& test) { return std::string(test.param.name); });

// --- a pipe whose reader has gone ---

// "^C" and the graphics message are written into a pipe nobody reads: the
// write fails, and the exit code stays the documented one (not SIGPIPE's).
TEST(Faults, ClosedPipeKeepsTheExitCodeOfCtrlC) {
    Session session(640, 480);
    Launch launch;
    launch.outputToClosedPipe = true;
    session.Start(SCATTER_PROGRAM, {"30000"}, {}, launch);
    kill(session.program->Pid(), SIGINT);
    EXPECT_EQ(session.program->Wait(Patience), 255);
}

TEST(Faults, ClosedPipeKeepsTheExitCodeOfTheGraphicsMessage) {
    TempFolder folder;
    CopyDriverFiles(folder.Path());
    Launch launch;
    launch.outputToClosedPipe = true;
    Program program(SCATTER_PROGRAM, {},
                    {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}}, folder.Path(),
                    launch);
    EXPECT_EQ(program.Wait(Patience), 1);
}

// --- signals inherited as ignored ---

class IgnoredSignal : public ::testing::TestWithParam<int> {};

// Under nohup (SIGHUP ignored) or as a background job of a shell without job
// control (SIGINT ignored) the signal stays ignored; the program goes on
// drawing and still ends on a key.
TEST_P(IgnoredSignal, StaysIgnored) {
    const Rendering rendering = Render(SCATTER_RENDER, SessionClock, "vga", 20, 1);
    Session session(640, 480);
    Launch launch;
    launch.ignoredSignals = {GetParam()};
    session.Start(SCATTER_PROGRAM, {"30000"}, {}, launch);
    ASSERT_GE(session.WaitFor(rendering, 0, 100), 100);
    kill(session.program->Pid(), GetParam());
    EXPECT_GE(session.WaitFor(rendering, 0, 1500), 1500);
    ASSERT_TRUE(session.program->Running());
    Type(session.display, session.window, "key q");
    EXPECT_EQ(session.program->Wait(Patience), 0);
    EXPECT_EQ(session.program->Output(), "");
}

INSTANTIATE_TEST_SUITE_P(Faults, IgnoredSignal, ::testing::Values(SIGHUP, SIGINT, SIGTERM),
                         [](const auto& test) { return std::string(sigabbrev_np(test.param)); });

// --- a signal while the program starts ---

// The program's shared libraries take milliseconds to load before any of its
// code runs. What users start by the program's name holds the signals the
// program handles until its handlers exist: SIGINT at a random moment of the
// first 10 ms is taken as Ctrl-C at any other time, "^C" and 255, never the
// end by the signal itself. The delays begin at 1 ms: the exec of even a
// program whose first instruction blocks signals takes about 0.3 ms here
// after the starter's fork, and a signal within that can only be held by
// the starter. The delays drawn are printed with a failing run.
TEST(Faults, SignalWhileStartingIsTakenByTheHandler) {
    VirtualDisplay display(640, 480);
    TempFolder folder;
    CopyDriverFiles(folder.Path());
    const unsigned seed = std::random_device{}();
    std::cout << "seed " << seed << "\n";
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(1000, 10000); // microseconds after the exec
    Launch launch;
    launch.untilExec = true;
    for (int run = 0; run < 50; ++run) {
        const char* path = run % 2 ? SCATTER87_PROGRAM : SCATTER_PROGRAM;
        const int after = delay(random);
        SCOPED_TRACE(std::string(path) + ", SIGINT " + std::to_string(after) +
                     " us after the exec");
        Program program(path, {"30000"},
                        {{"DISPLAY", display.Name()},
                         {"WAYLAND_DISPLAY", std::nullopt},
                         {"SCATTER_WINDOW", "640x480"}},
                        folder.Path(), launch);
        std::this_thread::sleep_for(std::chrono::microseconds(after));
        kill(program.Pid(), SIGINT);
        const std::optional<int> code = program.Wait(Patience);
        ASSERT_TRUE(code.has_value()) << "still running after SIGINT";
        EXPECT_EQ(*code, 255) << (*code < 0 ? "ended by the signal" : "");
        EXPECT_EQ(program.Output(), "^C\n");
        EXPECT_EQ(program.Errors(), "");
    }
}

// The program itself (what the first stage starts), with the signals it
// handles blocked and one of them already pending at its exec, as the first
// stage hands a signal over: its handler takes it once installed. Started
// directly with nothing blocked it ends on the signal as well.
struct HeldCase {
    const char* name;
    bool blocked; // the handled signals blocked by the starter, the signal sent at once
    int signal;
    int code;
    const char* output;
};

void PrintTo(const HeldCase& c, std::ostream* out) {
    *out << c.name;
}

class HeldSignal : public ::testing::TestWithParam<HeldCase> {};

TEST_P(HeldSignal, IsTakenOnceTheHandlersExist) {
    const HeldCase& c = GetParam();
    Session session(640, 480);
    Launch launch;
    if (c.blocked) {
        launch.blockedSignals = {SIGINT, SIGTERM, SIGHUP};
        launch.untilExec = true;
        session.program =
            std::make_unique<Program>(SCATTER_PROGRAM_ITSELF, std::vector<std::string>{"30000"},
                                      Program::Environment{{"DISPLAY", session.display.Name()},
                                                           {"WAYLAND_DISPLAY", std::nullopt},
                                                           {"SCATTER_WINDOW", "640x480"}},
                                      session.folder.Path(), launch);
    } else {
        session.Start(SCATTER_PROGRAM_ITSELF, {"30000"});
    }
    kill(session.program->Pid(), c.signal);
    const std::optional<int> code = session.program->Wait(Seconds(10));
    ASSERT_TRUE(code.has_value()) << "the signal was never taken";
    EXPECT_EQ(*code, c.code);
    EXPECT_EQ(session.program->Output(), c.output);
    EXPECT_EQ(session.program->Errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Faults, HeldSignal,
                         ::testing::Values(HeldCase{"HeldInt", true, SIGINT, 255, "^C\n"},
                                           HeldCase{"HeldTerm", true, SIGTERM, 143, ""},
                                           HeldCase{"HeldHup", true, SIGHUP, 129, ""},
                                           HeldCase{"DirectInt", false, SIGINT, 255, "^C\n"}),
                         [](const auto& test) { return std::string(test.param.name); });

// --- the display server frozen or gone ---

class FrozenDisplay : public ::testing::TestWithParam<int> {};

// With the server stopped every call on the display blocks; a terminating
// signal still ends the program within about a second, with its code and,
// for SIGINT, "^C".
TEST_P(FrozenDisplay, SignalStillEndsTheProgram) {
    const int number = GetParam();
    Session session(640, 480);
    session.Start(SCATTER_PROGRAM, {"30000"});
    session.display.Freeze();
    std::this_thread::sleep_for(Seconds(0.3)); // the program is stuck on the display by now
    const auto sent = Clock::now();
    kill(session.program->Pid(), number);
    const std::optional<int> code = session.program->Wait(Seconds(3));
    const Seconds took = Clock::now() - sent;
    ASSERT_TRUE(code.has_value()) << "still running 3 s after the signal";
    EXPECT_EQ(*code, number == SIGINT ? 255 : 128 + number);
    EXPECT_EQ(session.program->Output(), number == SIGINT ? "^C\n" : "");
    EXPECT_EQ(session.program->Errors(), "");
    std::cout << "ended " << took.count() << " s after the signal\n";
}

INSTANTIATE_TEST_SUITE_P(Faults, FrozenDisplay, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const auto& test) { return std::string(sigabbrev_np(test.param)); });

// The server dies while the program draws: one line on standard error, exit
// code 3, nothing on standard output.
TEST(Faults, LostDisplayEndsWithOneLineAndThree) {
    const Rendering rendering = Render(SCATTER_RENDER, SessionClock, "vga", 20, 1);
    Session session(640, 480);
    session.Start(SCATTER_PROGRAM, {"30000"});
    ASSERT_GE(session.WaitFor(rendering, 0, 100), 100);
    session.display.Kill();
    EXPECT_EQ(session.program->Wait(Patience), 3);
    const std::string errors = session.program->Errors();
    EXPECT_TRUE(std::regex_match(errors, std::regex("scatter: [^\n]*display[^\n]*\n"))) << errors;
    EXPECT_EQ(session.program->Output(), "");
}

// --- other X clients ---

struct DestroyedCase {
    const char* name;
    const char* program;
    const char* renderer;
    std::vector<std::string> args;
    bool fullScreen = false;    // else a window of 640 x 480
    bool windowManager = false; // openbox
};

void PrintTo(const DestroyedCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowDestroyed : public ::testing::TestWithParam<DestroyedCase> {};

// Another client destroys the window (xdotool windowclose, xkill): the
// program ends as when the window is closed, quietly and with 0, with a
// window manager or none, full screen or not (under a window manager SDL
// waits, as it takes a full-screen window down, for news of the window that
// never comes).
TEST_P(WindowDestroyed, EndsAsClosingTheWindow) {
    const DestroyedCase& c = GetParam();
    const Rendering rendering = Render(c.renderer, SessionClock, "vga", 20, 1);
    Session session(1024, 768, c.windowManager);
    Program::Environment env = {{"XSCREENSAVER_WINDOW", std::nullopt}};
    if (c.fullScreen) env["SCATTER_WINDOW"] = std::nullopt;
    session.Start(c.program, c.args, env);
    ASSERT_GE(session.WaitFor(rendering, 0, 100), 100) << session.program->Errors();
    ASSERT_EQ(RunOnDisplay(session.display,
                           {SCATTER_XDOTOOL, "windowclose", std::to_string(session.window)}),
              0);
    EXPECT_EQ(session.program->Wait(Patience), 0) << session.program->Errors();
    EXPECT_EQ(session.program->Output(), "");
    EXPECT_EQ(session.program->Errors(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WindowDestroyed,
    ::testing::Values(
        DestroyedCase{"Scatter", SCATTER_PROGRAM, SCATTER_RENDER, {"30000"}},
        DestroyedCase{"Scatter87", SCATTER87_PROGRAM, SCATTER87_RENDER, {"30000"}},
        DestroyedCase{"SaverPreview", SCATTER_SAVER, SCATTER_RENDER, {"-pace", "4000"}},
        DestroyedCase{"ScatterFullScreen", SCATTER_PROGRAM, SCATTER_RENDER, {"30000"}, true},
        DestroyedCase{
            "ScatterFullScreenManaged", SCATTER_PROGRAM, SCATTER_RENDER, {"30000"}, true, true},
        DestroyedCase{"Scatter87FullScreenManaged",
                      SCATTER87_PROGRAM,
                      SCATTER87_RENDER,
                      {"30000"},
                      true,
                      true},
        DestroyedCase{"ScatterManaged", SCATTER_PROGRAM, SCATTER_RENDER, {"30000"}, false, true}),
    [](const auto& test) { return std::string(test.param.name); });

// A drag source says it drags over the window and is gone before the
// program answers: the answer is refused (BadWindow, about a window not
// ours). The program ends with one line naming the request and the error,
// and the code of a lost display.
TEST(Faults, RefusedRequestEndsWithOneLineAndThree) {
    Session session(640, 480);
    session.Start(SCATTER_PROGRAM, {"30000"});
    Display* x = session.display.X();
    const Window source = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(x, source);
    XEvent position = {};
    position.xclient.type = ClientMessage;
    position.xclient.window = session.window;
    position.xclient.message_type = XInternAtom(x, "XdndPosition", False);
    position.xclient.format = 32;
    position.xclient.data.l[0] = static_cast<long>(source);
    XSendEvent(x, session.window, False, NoEventMask, &position);
    XSync(x, False);
    EXPECT_EQ(session.program->Wait(Patience), 3);
    EXPECT_TRUE(IsOneLine(session.program->Errors(),
                          "scatter: the X server refused X_SendEvent: BadWindow (invalid Window "
                          "parameter)"))
        << session.program->Errors();
    EXPECT_EQ(session.program->Output(), "");
}

// --- Print Screen: many at once, planted links ---

// Three programs in one folder, Print Screen pressed in each window in turn,
// four rounds: twelve distinct pictures, each whole, and nothing else.
TEST(PrintScreen, ManyInstancesAndPressesGiveAsManyPictures) {
    constexpr int Instances = 3, Rounds = 4;
    VirtualDisplay display(640, 480);
    TempFolder work;
    CopyDriverFiles(work.Path());
    std::vector<std::unique_ptr<TempFolder>> outputs;
    std::vector<std::unique_ptr<Program>> programs;
    std::vector<unsigned long> windows;
    for (int i = 0; i < Instances; ++i) {
        outputs.push_back(std::make_unique<TempFolder>());
        Launch launch;
        launch.workFolder = work.Path();
        programs.push_back(
            std::make_unique<Program>(SCATTER_PROGRAM, std::vector<std::string>{"30000"},
                                      Program::Environment{{"DISPLAY", display.Name()},
                                                           {"SCATTER_CLOCK", SessionClock},
                                                           {"SCATTER_PACE", "max"},
                                                           {"SCATTER_WINDOW", "640x480"},
                                                           {"SCATTER_ADAPTER", std::nullopt}},
                                      outputs.back()->Path(), launch));
        windows.push_back(WaitForWindow(display, programs.back()->Pid(), Patience));
        ASSERT_NE(windows.back(), 0u) << programs.back()->Errors();
    }
    // One xdotool run for all presses, so that they come milliseconds apart.
    std::vector<std::string> argv = {SCATTER_XDOTOOL};
    for (int round = 0; round < Rounds; ++round)
        for (const unsigned long window : windows)
            for (const char* word : {"windowfocus", "", "key", "Print"})
                argv.push_back(*word ? word : std::to_string(window));
    ASSERT_EQ(RunOnDisplay(display, argv), 0);
    const auto all = [&] { return Pictures(work.Path()).size() >= Instances * Rounds; };
    EXPECT_TRUE(WaitUntil(all, Patience));
    std::this_thread::sleep_for(Seconds(1)); // no more come
    const std::vector<std::string> pictures = Pictures(work.Path());
    EXPECT_EQ(pictures.size(), static_cast<std::size_t>(Instances * Rounds));
    for (const std::string& name : pictures) {
        const std::optional<Image> png = ReadPng(work.Path() + "/" + name);
        ASSERT_TRUE(png.has_value()) << name;
        EXPECT_EQ(png->width, 640);
        EXPECT_EQ(png->height, 480);
    }
    EXPECT_EQ(Leftovers(work.Path()), std::vector<std::string>{});
    for (std::size_t i = 0; i < programs.size(); ++i) {
        EXPECT_EQ(programs[i]->Errors(), "");
        Type(display, windows[i], "key q");
        EXPECT_EQ(programs[i]->Wait(Patience), 0);
    }
}

// The local time stamps of the seconds from `from` to `to` around now, as
// Print Screen names its pictures.
std::vector<std::string> Stamps(int from, int to) {
    std::vector<std::string> stamps;
    const std::time_t now = std::time(nullptr);
    for (int offset = from; offset <= to; ++offset) {
        const std::time_t when = now + offset;
        std::tm local;
        localtime_r(&when, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        stamps.push_back(stamp);
    }
    return stamps;
}

// Links planted at every name a picture of the next seconds could take or
// be written under first: to a file that exists and to one that does not.
// Print Screen neither writes through a link nor replaces one; its picture
// takes a free name.
TEST(PrintScreen, PlantedLinksAreLeftUntouched) {
    Session session(640, 480);
    TempFolder elsewhere;
    const fs::path victim = fs::path(elsewhere.Path()) / "victim";
    const fs::path absent = fs::path(elsewhere.Path()) / "absent";
    std::ofstream(victim) << "keep me";
    session.Start(SCATTER_PROGRAM, {"30000"});
    std::vector<fs::path> links;
    for (const std::string& stamp : Stamps(-1, 8)) {
        const std::string base = session.folder.Path() + "/scatter-" + stamp;
        for (const std::string& name : {base + ".png", base + "-2.png"}) {
            links.push_back(name);
            fs::create_symlink(absent, name);
            links.push_back(name + ".part");
            fs::create_symlink(victim, name + ".part");
        }
    }
    Type(session.display, session.window, "key Print");
    const auto saved = [&] {
        for (const auto& entry : fs::directory_iterator(session.folder.Path()))
            if (entry.is_regular_file() && !entry.is_symlink() &&
                entry.path().extension() == ".png")
                return true;
        return false;
    };
    EXPECT_TRUE(WaitUntil(saved, Patience)) << session.program->Errors();
    EXPECT_EQ(ReadFile(victim), "keep me");
    EXPECT_FALSE(fs::exists(absent));
    for (const fs::path& link : links) {
        ASSERT_TRUE(fs::is_symlink(link)) << link;
        EXPECT_EQ(fs::read_symlink(link), link.extension() == ".part" ? victim : absent) << link;
    }
    Type(session.display, session.window, "key q");
    EXPECT_EQ(session.program->Wait(Patience), 0);
}

// --- Print Screen into a folder where nothing can be written ---

// A private mount namespace for this test's process and its children, so
// that what it mounts is seen by no one else; false where none is allowed.
bool PrivateMounts() {
    static const bool ok = unshare(CLONE_NEWNS) == 0 &&
                           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return ok;
}

// A small memory file system mounted on a folder, unmounted at the end.
struct SmallMount {
    std::string path;
    bool mounted = false;
    explicit SmallMount(const std::string& at) : path(at) {
        mounted = PrivateMounts() && mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallMount() {
        if (mounted) umount2(path.c_str(), MNT_DETACH);
    }
};

// True when user and group 65534 may run `program` in `folder` (a build
// under a private home folder, say, is out of its reach).
bool NobodyCanStart(const std::string& program, const std::string& folder) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
        _exit(access(program.c_str(), X_OK) == 0 && access(folder.c_str(), R_OK | X_OK) == 0 ? 0
                                                                                             : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

enum class Unwritable { FolderGone, PermissionDenied, ReadOnly, Full };

struct UnwritableCase {
    const char* name;
    Unwritable kind;
    const char* reason;
};

void PrintTo(const UnwritableCase& c, std::ostream* out) {
    *out << c.name;
}

class SaveFails : public ::testing::TestWithParam<UnwritableCase> {};

// The failure is one line on standard error with the system's reason; the
// program goes on, leaves nothing behind, and ends on q with 0.
TEST_P(SaveFails, SaysWhyAndGoesOn) {
    const UnwritableCase& c = GetParam();
    Session session(640, 480);
    const fs::path work = fs::path(session.folder.Path()) / "work";
    fs::create_directory(work);
    std::unique_ptr<SmallMount> mounted;
    if (c.kind == Unwritable::ReadOnly || c.kind == Unwritable::Full) {
        mounted = std::make_unique<SmallMount>(work.string());
        if (!mounted->mounted) GTEST_SKIP() << "no private mounts here: " << std::strerror(errno);
    }
    CopyDriverFiles(work.string());
    Launch launch;
    launch.workFolder = work.string();
    if (c.kind == Unwritable::PermissionDenied) {
        fs::permissions(session.folder.Path(), fs::perms(0755));
        fs::permissions(work, fs::perms(0555));
        launch.asNobody = true; // root writes anywhere
        if (geteuid() == 0 && !NobodyCanStart(SCATTER_PROGRAM, work.string()))
            GTEST_SKIP() << "user 65534 cannot start " << SCATTER_PROGRAM;
    }
    if (c.kind == Unwritable::ReadOnly) {
        ASSERT_EQ(mount(nullptr, work.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
            << std::strerror(errno);
    }
    if (c.kind == Unwritable::Full) {
        std::ofstream filler(work / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        for (int i = 0; i < 64 && filler.write(block.data(), std::ssize(block)); ++i)
            filler.flush();
    }
    session.Start(SCATTER_PROGRAM, {"30000"}, {}, launch);
    if (c.kind == Unwritable::FolderGone) fs::remove_all(work);
    Type(session.display, session.window, "key Print");
    const auto said = [&] { return session.program->Errors().find('\n') != std::string::npos; };
    EXPECT_TRUE(WaitUntil(said, Patience));
    const std::string errors = session.program->Errors();
    EXPECT_TRUE(
        std::regex_match(errors, std::regex(std::string("scatter: could not save the screen as "
                                                        "scatter-[0-9]{8}-[0-9]{6}\\.png: ") +
                                            c.reason + "\n")))
        << errors;
    EXPECT_TRUE(session.program->Running());
    if (fs::exists(work)) {
        EXPECT_EQ(Pictures(work.string()), std::vector<std::string>{});
        std::vector<std::string> rest = Leftovers(work.string());
        std::erase(rest, "filler");
        EXPECT_EQ(rest, std::vector<std::string>{});
    }
    Type(session.display, session.window, "key q");
    EXPECT_EQ(session.program->Wait(Patience), 0);
}

INSTANTIATE_TEST_SUITE_P(
    PrintScreen, SaveFails,
    ::testing::Values(
        UnwritableCase{"FolderGone", Unwritable::FolderGone, "No such file or directory"},
        UnwritableCase{"PermissionDenied", Unwritable::PermissionDenied, "Permission denied"},
        UnwritableCase{"ReadOnly", Unwritable::ReadOnly, "Read-only file system"},
        UnwritableCase{"Full", Unwritable::Full, "No space left on device"}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
