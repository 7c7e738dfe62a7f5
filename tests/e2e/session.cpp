/*
 * Runs programs on a private X server and compares the pixels they show with a renderer's list of
 * plots. Child processes start through one fork-and-exec routine, fed by an environment builder;
 * the display, the program under test and the helper tools all use it. A caller finds the
 * program's window by process id, reads it into an Image and asks which prefix of the plots
 * explains that picture. Waits poll against the steady clock, so changes of the system time don't
 * affect them. A child is reaped once, and its stored pid or exit code records that, because a
 * reaped pid may be reused.
 */
#include "tests/e2e/session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

void Pause(Seconds span) {
    std::this_thread::sleep_for(span);
}

// Gives 0 when the window has no usable _NET_WM_PID, so such a window matches no real process.
unsigned long PidOfWindow(Display* x, Window window) {
    const Atom pidAtom = XInternAtom(x, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long pid = 0;
    if (XGetWindowProperty(x, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        // Xlib hands format 32 data over as an array of longs, even where a long has 64 bits,
        // hence the cast to unsigned long rather than to a 32-bit type.
        if (count == 1 && format == 32) pid = *reinterpret_cast<unsigned long*>(data);
        XFree(data);
    }
    return pid;
}

// Searches depth first and stops at the first match. It has to go below the top level because a
// window manager puts a program's window inside a frame of its own. Gives 0 when nothing matches
// or the tree cannot be read.
Window FindWindow(Display* x, Window under, pid_t pid) {
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x, under, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        // A window with the right pid that is not viewable is not returned, but its children are
        // still searched.
        if (PidOfWindow(x, children[i]) == static_cast<unsigned long>(pid) &&
            XGetWindowAttributes(x, children[i], &attributes) && attributes.map_state == IsViewable)
            found = children[i];
        else
            found = FindWindow(x, children[i], pid);
    }
    if (children) XFree(children);
    return found;
}

// The EGA colour of a 16-colour mode's index.
std::uint32_t EgaColour(int index) {
    static constexpr std::uint32_t Colours[16] = {
        0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    // The mask keeps the index within the table for any int: 17 gives entry 1.
    return Colours[index & 15];
}

} // namespace

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts `argv` with the environment `env`, in `folder` when given, its
// standard output and error into the files named (or /dev/null), keeping
// the descriptor `keep` open in the child; `launch` says what differs.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& folder, const std::string& out, const std::string& err, int keep,
            const Launch& launch) {
    // These arrays borrow the characters of `argv` and `env`, and are filled before the fork
    // because the child must not allocate memory. Both end with the null pointer that execve
    // expects.
    std::vector<char*> args, vars;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& v : env)
        vars.push_back(const_cast<char*>(v.c_str()));
    vars.push_back(nullptr);
    // -1 marks a pipe that was not asked for; the tests for >= 0 below rely on it.
    int closedPipe[2] = {-1, -1};
    if (launch.outputToClosedPipe) {
        if (pipe2(closedPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        close(closedPipe[0]); // the reader is gone before the program starts
    }
    // Closed by the exec (or the child's end): its reader then sees the end.
    int execPipe[2] = {-1, -1};
    if (launch.untilExec && pipe2(execPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const bool asNobody = launch.asNobody && geteuid() == 0;
    const pid_t pid = fork();
    if (pid != 0) {
        if (closedPipe[1] >= 0) close(closedPipe[1]);
        if (execPipe[0] >= 0) {
            // The parent's own copy of the write end must go first, or the read below would never
            // see the end of the pipe. Nothing is ever written: the read returns 0 when the exec
            // or the child's exit closes the last write end.
            close(execPipe[1]);
            char byte;
            while (read(execPipe[0], &byte, 1) < 0 && errno == EINTR) {
            }
            close(execPipe[0]);
        }
        return pid;
    }
    // The child: only async-signal-safe calls from here on.
    setpgid(0, 0); // its own group, so that the terminal's Ctrl-C reaches only the test
    prctl(PR_SET_PDEATHSIG, SIGKILL); // and it ends with the test, however the test ends
    // Signals as a plain shell leaves them, whatever this test inherited.
    sigset_t none;
    sigemptyset(&none);
    // The signal mask survives the exec, so the program starts with exactly these signals blocked.
    for (const int number : launch.blockedSignals)
        sigaddset(&none, number);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // An ignored signal stays ignored across an exec, so the defaults are set explicitly. The
    // ignored list comes afterwards and wins for a signal that is in both.
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT})
        signal(number, SIG_DFL);
    for (const int number : launch.ignoredSignals)
        signal(number, SIG_IGN);
    const int in = open("/dev/null", O_RDONLY);
    // The files are opened before the change of folder and of user below. Relative names therefore
    // refer to the caller's folder, and the files can lie where user 65534 may not write.
    const int o = closedPipe[1] >= 0 ? closedPipe[1]
                                     : open(out.empty() ? "/dev/null" : out.c_str(),
                                            O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.empty() ? "/dev/null" : err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A duplicate made by dup2 does not inherit close-on-exec, so standard output outlives the
    // exec even when it comes from the closed pipe, which was opened with O_CLOEXEC.
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    for (const int fd : {in, o, e})
        if (fd > 2) close(fd);
    if (launch.closeInput) close(0);
    if (launch.closeOutput) close(1);
    if (launch.closeErrors) close(2);
    // Clears close-on-exec in the child alone, so the program can use the descriptor under the
    // same number while the parent's copy keeps its flag.
    if (keep >= 0) fcntl(keep, F_SETFD, 0);
    const std::string& start = launch.workFolder.empty() ? folder : launch.workFolder;
    if (!start.empty() && chdir(start.c_str()) != 0) _exit(126);
    // Groups first, then the group id, then the user id: once the user id is given up, the process
    // may no longer change the others.
    if (asNobody && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
        _exit(125);
    // execve does not search PATH, so the first argument must be a path to the program. A failed
    // start shows as an exit code: 125 for the change of user, 126 for the folder, 127 for the
    // exec. _exit skips the exit handlers and stream buffers copied from the parent.
    execve(args[0], args.data(), vars.data());
    _exit(127);
}

// An inherited entry is dropped as soon as its name occurs in `changes`, and added again only if
// there is a value. {"DISPLAY", ":5"} thus leaves the single entry DISPLAY=:5, and {"DISPLAY",
// nullopt} leaves none.
std::vector<std::string> EnvironmentWith(const Program::Environment& changes) {
    std::vector<std::string> env;
    for (char** v = environ; *v; ++v) {
        const std::string entry = *v;
        const std::string name = entry.substr(0, entry.find('='));
        if (changes.find(name) == changes.end()) env.push_back(entry);
    }
    for (const auto& [name, value] : changes)
        if (value) env.push_back(name + "=" + *value);
    return env;
}

void Stop(pid_t pid) {
    // kill takes 0 and negative numbers as groups of processes, so the -1 of a process that was
    // never started must not reach it.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    kill(pid, SIGCONT); // a stopped process acts on its SIGTERM only once it goes on
    // 200 rounds of 10 ms make up the two seconds of grace. `pid` must be a child that has not
    // been waited for yet.
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        Pause(Seconds(0.01));
    }
    kill(pid, SIGKILL);
    // May block without a limit, since SIGKILL cannot be caught or ignored.
    waitpid(pid, nullptr, 0);
}

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "scatter-e2e-XXXXXX").string();
    // mkdtemp creates the folder with access for its owner only and writes the chosen name over
    // the X's in `pattern`.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The overload with an error code reports failure without throwing, as a destructor should.
    std::filesystem::remove_all(path_, ignored);
}

// Does not look into subfolders. Names with a leading dot are included, so a Program's .stdout and
// .stderr appear when it ran in this folder. Sorting is needed because directory iteration has no
// defined order.
std::vector<std::string> TempFolder::Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void CopyDriverFiles(const std::string& folder) {
    for (const char* name : {"CGA.BGI", "EGAVGA.BGI", "HERC.BGI", "PC3270.BGI"})
        std::filesystem::copy_file(std::filesystem::path(SCATTER_BUILD_DIR) / name,
                                   std::filesystem::path(folder) / name);
}

VirtualDisplay::VirtualDisplay(int width, int height, bool windowManager) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    server_ = Spawn({SCATTER_XVFB, "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                     "-nolisten", "tcp", "-noreset"},
                    EnvironmentWith({}), "", "", "", fds[1]);
    // With this copy closed, the server holds the last write end, and if it dies the read below
    // ends instead of waiting.
    close(fds[1]);
    // Xvfb writes the display number it chose once it is ready.
    std::string number;
    pollfd ready = {fds[0], POLLIN, 0};
    char c = 0;
    // The 30 seconds apply to each byte, not to the whole number. The digits before the newline
    // become the name: "5" gives ":5". A timeout or an early end before the first digit leaves
    // `number` empty.
    while (poll(&ready, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not start");
    name_ = ":" + number;
    // Windows come and go while the tests look at them: a request about a
    // window that has just gone fails, and the looking goes on.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    x_ = XOpenDisplay(name_.c_str());
    if (!x_) throw std::runtime_error("cannot open " + name_);
    if (!windowManager) return;
    manager_ =
        Spawn({SCATTER_OPENBOX, "--sm-disable"}, EnvironmentWith({{"DISPLAY", name_}}), "", "", "");
    // The manager is ready once it manages new windows: a probe window of
    // ours gets its frame. (Its announcement on the root window comes before
    // it handles requests, and a program mapping its window in between may
    // never see it mapped.)
    const Window probe = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, 1, 1, 0, 0, 0);
    // Has to come before the mapping, or the ReparentNotify the loop waits for could be missed.
    XSelectInput(x_, probe, StructureNotifyMask);
    XMapWindow(x_, probe);
    XFlush(x_);
    const auto end = Clock::now() + std::chrono::seconds(30);
    for (bool framed = false; !framed;) {
        if (Clock::now() >= end) throw std::runtime_error("the window manager did not start");
        XEvent event;
        // Does not block, so the deadline is checked again every 10 ms. Being given a parent other
        // than the root window is the sign of a frame.
        if (XCheckTypedWindowEvent(x_, probe, ReparentNotify, &event))
            framed = event.xreparent.parent != DefaultRootWindow(x_);
        else
            Pause(Seconds(0.01));
    }
    XDestroyWindow(x_, probe);
    // Waits until the server has carried out the destruction, so no search of the window tree
    // finds the probe.
    XSync(x_, False);
}

VirtualDisplay::~VirtualDisplay() {
    // A frozen server could neither answer while the connection is closed nor act on its SIGTERM.
    // After Kill() each step here does nothing, as the pids are -1 and the connection is null.
    Thaw();
    if (x_) XCloseDisplay(x_);
    Stop(manager_);
    Stop(server_);
}

void VirtualDisplay::Freeze() {
    if (server_ > 0) kill(server_, SIGSTOP);
}

void VirtualDisplay::Thaw() {
    if (server_ > 0) kill(server_, SIGCONT);
}

void VirtualDisplay::Kill() {
    // Closed while the server still lives, because Xlib ends the whole process when it finds a
    // connection broken.
    if (x_) XCloseDisplay(x_);
    x_ = nullptr;
    Stop(manager_);
    manager_ = -1;
    kill(server_, SIGKILL);
    waitpid(server_, nullptr, 0);
    server_ = -1;
}

Program::Program(const std::string& path, const std::vector<std::string>& args,
                 const Environment& changes, const std::string& folder, const Launch& launch)
    : folder_(folder) {
    std::vector<std::string> argv = {path};
    argv.insert(argv.end(), args.begin(), args.end());
    // The output files are created in `folder` even if launch.workFolder makes the program start
    // elsewhere, so Output() and Errors() find them in either case.
    pid_ = Spawn(argv, EnvironmentWith(changes), folder, folder + "/.stdout", folder + "/.stderr",
                 -1, launch);
}

Program::~Program() {
    // A stored code means the process was already reaped, and its pid may by now belong to another
    // one.
    if (!code_) {
        kill(pid_, SIGCONT);
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

// Reaping happens here, and the result is kept in code_, so later calls return it at once. An exit
// with 3 gives 3, a death by SIGKILL gives -9. A zero timeout still checks once, and a merely
// stopped process does not count as ended.
std::optional<int> Program::Wait(Seconds timeout) {
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
    while (!code_) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_)
            code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        else if (Clock::now() >= end)
            break;
        else
            Pause(Seconds(0.005));
    }
    return code_;
}

// Not const, because the check reaps a program that has ended and stores its code.
bool Program::Running() {
    return !Wait(Seconds(0));
}

std::string Program::Output() const {
    // Can be called while the program runs; it then gives what has been written so far.
    return ReadFile(folder_ + "/.stdout");
}
std::string Program::Errors() const {
    return ReadFile(folder_ + "/.stderr");
}

unsigned long WaitForWindow(const VirtualDisplay& display, pid_t pid, Seconds timeout) {
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
    // Looks at least once, even with a zero timeout.
    do {
        if (const Window window = FindWindow(display.X(), DefaultRootWindow(display.X()), pid))
            return window;
        Pause(Seconds(0.01));
    } while (Clock::now() < end);
    return 0;
}

// Gives an empty Image, with width 0, when the window has gone or cannot be read; ShownPrefix
// turns that into -1.
Image Capture(const VirtualDisplay& display, unsigned long window) {
    Image image;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display.X(), window, &attributes)) return image;
    XImage* x = XGetImage(display.X(), window, 0, 0, static_cast<unsigned>(attributes.width),
                          static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!x) return image;
    image.width = attributes.width;
    image.height = attributes.height;
    image.rgb.resize(static_cast<std::size_t>(image.width) *
                     static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        for (int px = 0; px < image.width; ++px)
            image.rgb[static_cast<std::size_t>(y * image.width + px)] =
                static_cast<std::uint32_t>(XGetPixel(x, px, y) & 0xFFFFFF);
    XDestroyImage(x);
    return image;
}

int RunOnDisplay(const VirtualDisplay& display, const std::vector<std::string>& argv) {
    const pid_t pid = Spawn(argv, EnvironmentWith({{"DISPLAY", display.Name()}}), "", "", "");
    int status = 0;
    waitpid(pid, &status, 0);
    // A helper killed by a signal gives -1; one that could not be started gives Spawn's own 125 to
    // 127.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Type(const VirtualDisplay& display, unsigned long window, const std::string& commands) {
    XSetInputFocus(display.X(), window, RevertToParent, CurrentTime);
    // xdotool uses a connection of its own, and requests on two connections have no fixed order.
    // The server must have moved the focus before the first key arrives.
    XSync(display.X(), False);
    std::vector<std::string> argv = {SCATTER_XDOTOOL};
    std::istringstream words(commands);
    // Splits at blanks without any quoting, so an argument cannot itself contain a blank.
    for (std::string word; words >> word;)
        argv.push_back(word);
    RunOnDisplay(display, argv);
}

void RequestClose(const VirtualDisplay& display, unsigned long window) {
    Display* x = display.X();
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. That program
    // decides what to do with it, so the window may still be there on return.
    XSendEvent(x, window, False, NoEventMask, &event);
    XSync(x, False);
}

Rendering Render(const std::string& renderer, const std::string& clock, const std::string& adapter,
                 int passes, int pictures) {
    TempFolder folder;
    const std::string out = folder.Path() + "/pixels";
    const pid_t pid =
        Spawn({renderer, "--clock", clock, "--adapter", adapter, "--passes", std::to_string(passes),
               "--pictures", std::to_string(pictures), "--pixels"},
              EnvironmentWith({}), folder.Path(), out, "");
    int status = 0;
    // The file is read only after the renderer has ended, so the account is complete.
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the renderer failed");
    // "screen MAXX MAXY centre X Y", then each picture's "X Y COLOUR" lines
    // closed by its "picture ..." line.
    Rendering rendering;
    std::ifstream in(out);
    std::string line;
    std::vector<Plot> current;
    while (std::getline(in, line)) {
        if (line.starts_with("screen ")) {
            std::sscanf(line.c_str(), "screen %d %d", &rendering.maxX, &rendering.maxY);
        } else if (line.starts_with("picture ")) {
            rendering.pictures.push_back(std::move(current));
            // A vector that was moved from has unspecified contents; clearing it gives the next
            // picture a defined empty start.
            current.clear();
        } else {
            Plot plot{};
            // A line without three leading numbers is skipped. Plots after the last "picture" line
            // belong to no picture and are dropped.
            if (std::sscanf(line.c_str(), "%d %d %d", &plot.x, &plot.y, &plot.colour) == 3)
                current.push_back(plot);
        }
    }
    return rendering;
}

long ShownPrefix(const Image& shown, int maxX, int maxY, const std::vector<Plot>& plots,
                 bool fitted) {
    // maxX and maxY are the largest coordinates, not sizes: 639 means 640 columns.
    const int width = maxX + 1, height = maxY + 1;
    if (shown.width <= 0 || shown.height <= 0) return -1;
    if (!fitted && (shown.width != width || shown.height != height)) return -1;
    // The 4:3 picture rectangle, rounded to whole pixels and centred.
    int pw = shown.width, ph = shown.height;
    // Compares the window's shape with 4:3 in 64-bit integers. A window of 800x480 is wide (2400
    // >= 1920): pw becomes 640 and left 80. One of 600x800 is not (1800 < 3200): ph becomes 450
    // and top 175.
    const bool wide = std::int64_t{shown.width} * 3 >= std::int64_t{shown.height} * 4;
    if (fitted && wide)
        pw = std::min(shown.width, static_cast<int>(std::lround(shown.height * 4.0 / 3.0)));
    if (fitted && !wide)
        ph = std::min(shown.height, static_cast<int>(std::lround(shown.width * 3.0 / 4.0)));
    const int left = (shown.width - pw) / 2, top = (shown.height - ph) / 2;
    // What each screen pixel shows; a screen pixel whose window pixels differ,
    // or a lit pixel outside the picture, matches no prefix.
    std::vector<std::int64_t> seen(static_cast<std::size_t>(width * height), -1);
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            const std::uint32_t colour = shown.At(x, y);
            const bool inside = x >= left && x < left + pw && y >= top && y < top + ph;
            if (!inside) {
                if (colour != 0) return -1;
                continue;
            }
            // Maps the centre of the window pixel, x - left + 0.5, with everything doubled to stay
            // in integers. With a width of 320 shown at pw 640, offset 3 gives 7 * 320 / 1280 = 1,
            // and the last offset, 639, gives 319, still inside.
            const auto sx = static_cast<int>((2LL * (x - left) + 1) * width / (2LL * pw));
            const auto sy = static_cast<int>((2LL * (y - top) + 1) * height / (2LL * ph));
            std::int64_t& cell = seen[static_cast<std::size_t>(sy * width + sx)];
            if (cell >= 0 && cell != colour) return -1;
            cell = colour;
        }
    // Replays the plots, counting the screen pixels that differ from the window.
    std::vector<std::uint32_t> screen(seen.size(), 0);
    // Counts the visible pixels where the replayed screen and the window disagree. The replay
    // starts black, so at first these are the lit ones; if there are none, the empty prefix
    // already matches.
    long differing = 0;
    for (std::size_t i = 0; i < seen.size(); ++i)
        differing += seen[i] >= 0 && seen[i] != 0;
    long longest = differing == 0 ? 0 : -1;
    for (std::size_t n = 0; n < plots.size(); ++n) {
        const Plot& plot = plots[n];
        if (plot.x < 0 || plot.x >= width || plot.y < 0 || plot.y >= height) {
            // A plot off the screen changes nothing, so it extends a prefix that matched just
            // before it.
            if (differing == 0) longest = static_cast<long>(n) + 1;
            continue;
        }
        const auto at = static_cast<std::size_t>(plot.y * width + plot.x);
        const bool shownHere = seen[at] >= 0;
        // Takes out the pixel's old contribution and adds the new one, so a plot costs the same
        // whatever the screen's size. Where the window is black, plotting colour 4 adds one and a
        // later plot of colour 0 removes it.
        if (shownHere) differing -= seen[at] != screen[at];
        screen[at] = EgaColour(plot.colour);
        if (shownHere) differing += seen[at] != screen[at];
        // The replay goes on after a match, because a later plot may repeat a colour already there
        // or restore the picture, and the longest prefix is wanted.
        if (differing == 0) longest = static_cast<long>(n) + 1;
    }
    return longest;
}

long WaitForPrefix(Program& program, const std::function<Image()>& capture, int maxX, int maxY,
                   const std::vector<Plot>& plots, long minimum, Seconds timeout) {
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
    long prefix = -1;
    do {
        kill(program.Pid(), SIGSTOP);
        Pause(Seconds(0.05)); // lets the server finish what the program sent
        // The program is stopped during this call, so `capture` must not depend on an answer from
        // it.
        const Image image = capture();
        kill(program.Pid(), SIGCONT);
        prefix = ShownPrefix(image, maxX, maxY, plots);
        // Checked after the picture was judged, so the last picture of a program that has just
        // ended still counts. The result can be below `minimum` on that path and on a timeout.
        if (prefix >= minimum || !program.Running()) break;
        Pause(Seconds(0.05));
    } while (Clock::now() < end);
    return prefix;
}

long WaitForPrefix(const VirtualDisplay& display, Program& program, unsigned long window, int maxX,
                   int maxY, const std::vector<Plot>& plots, long minimum, Seconds timeout) {
    return WaitForPrefix(
        program, [&] { return Capture(display, window); }, maxX, maxY, plots, minimum, timeout);
}

std::optional<Image> ReadPng(const std::string& path) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
    // Must be set between the two libpng calls and before PNG_IMAGE_SIZE, which computes the
    // buffer from it. libpng then converts whatever the file holds to three bytes per pixel.
    png.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) return std::nullopt;
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(bytes.size() / 3);
    // The rows were read without padding, so pixel i starts at byte 3 * i. The bytes AA 55 00
    // become 0xAA5500, the same layout that Capture produces.
    for (std::size_t i = 0; i < image.rgb.size(); ++i)
        image.rgb[i] = std::uint32_t{bytes[3 * i]} << 16 | std::uint32_t{bytes[3 * i + 1]} << 8 |
                       bytes[3 * i + 2];
    return image;
}
