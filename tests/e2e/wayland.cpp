/*
 * Runs a sway compositor without a screen and drives it through command-line tools. The
 * constructor writes a configuration, starts sway and polls until its sockets exist and a command
 * is answered; the other methods need the socket names found there. Queries, screenshots and
 * typing then go through one routine that runs a tool to its end and can return its output as
 * text. Sockets, log, tool output and screenshots share one temporary folder, where fixed file
 * names are reused, so calls on one object must not overlap.
 */
#include "tests/e2e/wayland.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The first entry of `folder` whose name starts with `prefix` and does not
// end with `.lock`.
std::string EntryStartingWith(const std::string& folder, const std::string& prefix) {
    // With the error code, a folder that cannot be opened gives an empty result instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // A Wayland socket such as wayland-1 has a wayland-1.lock beside it, which nobody can
        // connect to.
        if (name.starts_with(prefix) && !name.ends_with(".lock")) return name;
    }
    return {};
}

} // namespace

HeadlessCompositor::HeadlessCompositor(int width, int height, int secondWidth, int secondHeight) {
    // sway refuses to run as root: as root it runs as nobody, in a runtime
    // folder that nobody owns (root reaches its sockets all the same).
    runtime_ = folder_.Path() + "/runtime";
    mkdir(runtime_.c_str(), 0700);
    std::vector<std::string> argv;
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody) throw std::runtime_error("no user nobody to run sway as");
        // The temporary folder is open to its owner alone, so besides owning the runtime folder,
        // nobody needs 0755 on the parent to reach it and the configuration.
        if (chown(runtime_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0 ||
            chmod(folder_.Path().c_str(), 0755) != 0)
            throw std::runtime_error("cannot hand the runtime folder to nobody");
        // setpriv replaces itself with the command after "--", so the pid kept in server_ is that
        // of sway. Without root, argv stays empty here and sway is started directly.
        argv = {SCATTER_SETPRIV, "--reuid=" + std::to_string(nobody->pw_uid),
                "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups", "--"};
    }
    const std::string config = folder_.Path() + "/sway.conf";
    std::ofstream out(config);
    out << "output HEADLESS-1 resolution " << width << "x" << height << " position 0 0\n";
    // The second output begins where the first one ends: with a width of 800 its position is 800
    // 0.
    if (secondWidth > 0)
        out << "output HEADLESS-2 resolution " << secondWidth << "x" << secondHeight << " position "
            << width << " 0\n";
    out << "default_border none\ndefault_floating_border none\nfocus_follows_mouse no\n";
    // Closing flushes the text to disk before sway reads it. The mode is then set explicitly,
    // because a strict umask could keep nobody from reading the file.
    out.close();
    chmod(config.c_str(), 0644);
    argv.insert(argv.end(), {SCATTER_SWAY, "-c", config});
    // The three removed variables could otherwise point sway or its clients at the desktop session
    // the tests are started from.
    server_ = Spawn(argv,
                    EnvironmentWith({{"XDG_RUNTIME_DIR", runtime_},
                                     {"HOME", runtime_},
                                     {"WLR_BACKENDS", "headless"},
                                     {"WLR_RENDERER", "pixman"},
                                     {"WLR_LIBINPUT_NO_DEVICES", "1"},
                                     {"WLR_HEADLESS_OUTPUTS", secondWidth > 0 ? "2" : "1"},
                                     {"WAYLAND_DISPLAY", std::nullopt},
                                     {"DISPLAY", std::nullopt},
                                     {"SWAYSOCK", std::nullopt}}),
                    "", "", folder_.Path() + "/sway.log");
    // Ready once both its Wayland socket and its command socket are there
    // and it answers a command.
    const auto end = Clock::now() + std::chrono::seconds(30);
    for (;;) {
        if (socket_.empty()) socket_ = EntryStartingWith(runtime_, "wayland-");
        if (ipc_.empty()) {
            const std::string name = EntryStartingWith(runtime_, "sway-ipc.");
            if (!name.empty()) ipc_ = runtime_ + "/" + name;
        }
        // A socket file may exist before anything answers on it, so a real reply is required. The
        // order of the conditions keeps swaymsg from being run before both names are known.
        if (!socket_.empty() && !ipc_.empty() &&
            Run({SCATTER_SWAYMSG, "-s", ipc_, "-t", "get_outputs"}).find("HEADLESS-1") !=
                std::string::npos)
            break;
        int status = 0;
        if (waitpid(server_, &status, WNOHANG) == server_) {
            // The process has been reaped, so its pid must not be signalled any more.
            server_ = -1;
            throw std::runtime_error("sway ended: " + ReadFile(folder_.Path() + "/sway.log"));
        }
        if (Clock::now() >= end) throw std::runtime_error("sway did not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A keyboard that stays: the seat has none of its own, and a client sees
    // keys only while the seat has a keyboard, which each wtype below only
    // adds for its own short life.
    keyboard_ =
        Spawn({SCATTER_WTYPE, "-s", "3600000"}, EnvironmentWith(ClientEnvironment()), "", "", "");
}

HeadlessCompositor::~HeadlessCompositor() {
    // The keyboard is a client of sway, so it is ended while the compositor still runs.
    Stop(keyboard_);
    Stop(server_);
}

Program::Environment HeadlessCompositor::ClientEnvironment() const {
    // DISPLAY is removed so that a program able to use both systems cannot fall back to X11.
    return {{"WAYLAND_DISPLAY", socket_}, {"XDG_RUNTIME_DIR", runtime_}, {"DISPLAY", std::nullopt}};
}

// Waits without a time limit and does not report the exit code; callers judge by the text or file
// produced. The default output file is truncated on each run. When `out` is given, the text stays
// in that file and the result is empty.
std::string HeadlessCompositor::Run(const std::vector<std::string>& argv,
                                    const std::string& out) const {
    const std::string output = out.empty() ? folder_.Path() + "/.out" : out;
    const pid_t pid = Spawn(argv, EnvironmentWith(ClientEnvironment()), "", output, "");
    int status = 0;
    waitpid(pid, &status, 0);
    return out.empty() ? ReadFile(output) : std::string{};
}

bool HeadlessCompositor::WaitForWindow(pid_t pid, Seconds timeout) const {
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
    // The comma ends the number, so pid 12 does not match an entry for 123.
    const std::string mark = "\"pid\": " + std::to_string(pid) + ",";
    do {
        // Only mapped windows are in the tree.
        if (Run({SCATTER_SWAYMSG, "-s", ipc_, "-t", "get_tree"}).find(mark) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (Clock::now() < end);
    return false;
}

std::string HeadlessCompositor::OutputOf(pid_t pid) const {
    // In the tree each output's node comes before the windows on it.
    const std::string tree = Run({SCATTER_SWAYMSG, "-s", ipc_, "-t", "get_tree"});
    const std::size_t window = tree.find("\"pid\": " + std::to_string(pid) + ",");
    if (window == std::string::npos) return {};
    // Searching backwards from the window finds the nearest output name before it, which is the
    // output that holds it. An unknown pid gives an empty string.
    const std::size_t output = tree.rfind("\"name\": \"HEADLESS-", window);
    if (output == std::string::npos) return {};
    const std::size_t start = output + std::string("\"name\": \"").size();
    return tree.substr(start, tree.find('"', start) - start);
}

Image HeadlessCompositor::Capture() const {
    return Capture("HEADLESS-1");
}

Image HeadlessCompositor::Capture(const std::string& name) const {
    const std::string path = folder_.Path() + "/shot.png";
    // If grim fails, the file is then missing and the result is an empty Image, not the previous
    // screenshot.
    std::filesystem::remove(path);
    Run({SCATTER_GRIM, "-o", name, "-t", "png", "-l", "0", path}, "/dev/null");
    return ReadPng(path).value_or(Image{});
}

void HeadlessCompositor::Command(const std::vector<std::string>& words) const {
    std::vector<std::string> argv = {SCATTER_SWAYMSG, "-s", ipc_};
    // Each element reaches swaymsg as one argument, and its reply is dropped, so a rejected
    // command goes unnoticed here.
    argv.insert(argv.end(), words.begin(), words.end());
    Run(argv);
}

void HeadlessCompositor::ResizeOutput(int width, int height) const {
    // Returns when swaymsg has ended; nothing here waits for clients to redraw at the new size.
    Run({SCATTER_SWAYMSG, "-s", ipc_, "output", "HEADLESS-1", "resolution",
         std::to_string(width) + "x" + std::to_string(height)});
}

void HeadlessCompositor::SetKeyboardLayout(const std::string& layout) const {
    // Selects keyboards by type, so no device name has to be known.
    Run({SCATTER_SWAYMSG, "-s", ipc_, "input", "type:keyboard", "xkb_layout", layout});
}

void HeadlessCompositor::Type(const std::string& args) const {
    std::vector<std::string> argv = {SCATTER_WTYPE};
    std::istringstream words(args);
    // Splits at blanks without quoting. No window is named: the keys go to whichever one has the
    // focus.
    for (std::string word; words >> word;)
        argv.push_back(word);
    Run(argv, "/dev/null");
}
