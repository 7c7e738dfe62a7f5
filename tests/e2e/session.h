// What the end-to-end tests need to run the real programs as a user would:
// a virtual X display of their own, the program started in a folder with
// the driver files, keys typed with xdotool, the window read back, and the
// renderer's account of the same pictures to compare with.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using Seconds = std::chrono::duration<double>;

// What the graphics library writes when graphics mode was not entered.
inline const char* const NotInitialised = "BGI Error: Graphics not initialized (use InitGraph)";

// True when `text` is `line` and a line end (CR LF or LF).
inline bool IsOneLine(const std::string& text, const std::string& line) {
    return text == line + "\n" || text == line + "\r\n";
}

// How a program is started besides its environment, as a shell, nohup or a
// careless parent may start it. By default its standard input is /dev/null,
// its output and error go to files, the terminating signals and SIGPIPE have
// their default actions and none is blocked.
struct Launch {
    bool closeInput = false, closeOutput = false, closeErrors = false; // left closed
    bool outputToClosedPipe = false; // standard output a pipe whose reader has gone
    std::vector<int> ignoredSignals; // inherited as ignored (SIG_IGN)
    std::vector<int> blockedSignals; // inherited blocked
    bool untilExec = false;          // Spawn returns once the program's exec has begun
    std::string workFolder;          // where it starts; the output folder when empty
    bool asNobody = false;           // runs as user and group 65534 when we are root
};

// Starts `argv` with the environment `env` (NAME=VALUE entries), in `folder`
// when given, its standard output and error into the files named (or
// /dev/null), keeping the descriptor `keep` open in the child; `launch` says
// what differs. The child has a process group of its own and is killed when
// the test ends.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& folder, const std::string& out, const std::string& err,
            int keep = -1, const Launch& launch = {});
// SIGTERM, then SIGKILL after two seconds; reaps the process.
void Stop(pid_t pid);

// The whole of the file at `path`, byte for byte; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// A folder of its own under the system's temporary folder, removed with
// everything in it at the end.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }
    // The names of the regular files in it, sorted.
    std::vector<std::string> Files() const;

  private:
    std::string path_;
};

// Copies the display driver files of the build into `folder`.
void CopyDriverFiles(const std::string& folder);

// Xvfb on a free display number, with a window manager (openbox) on request.
class VirtualDisplay {
  public:
    VirtualDisplay(int width, int height, bool windowManager = false);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    const std::string& Name() const { return name_; } // ":N"
    struct _XDisplay* X() const {
        return x_;
    }
    // The server stops answering (SIGSTOP) and answers again (SIGCONT); our
    // own connection is not used meanwhile.
    void Freeze();
    void Thaw();
    // The server goes as if it crashed (SIGKILL), after our own connection
    // was closed; nothing more can be done on the display.
    void Kill();

  private:
    pid_t server_ = -1, manager_ = -1;
    std::string name_;
    struct _XDisplay* x_ = nullptr;
};

// A started program. Environment changes: a value sets the variable, an empty
// optional removes it. Standard output and error go to files in `folder`.
class Program {
  public:
    using Environment = std::map<std::string, std::optional<std::string>>;
    Program(const std::string& path, const std::vector<std::string>& args,
            const Environment& changes, const std::string& folder, const Launch& launch = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    pid_t Pid() const { return pid_; }
    // The exit code once the program ended within `timeout` (minus the signal
    // number when a signal killed it), or nothing.
    std::optional<int> Wait(Seconds timeout);
    bool Running();
    std::string Output() const; // standard output
    std::string Errors() const; // standard error

  private:
    pid_t pid_ = -1;
    std::optional<int> code_;
    std::string folder_;
};

// This process's environment with `changes` made (see Program).
std::vector<std::string>
EnvironmentWith(const std::map<std::string, std::optional<std::string>>& changes);

// The program's mapped window on `display`, waiting up to `timeout`; 0 if none.
unsigned long WaitForWindow(const VirtualDisplay& display, pid_t pid, Seconds timeout);

// A picture read back from a window: 0x00RRGGBB per pixel, row by row.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
    std::uint32_t At(int x, int y) const {
        return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)];
    }
};
Image Capture(const VirtualDisplay& display, unsigned long window);

// Runs a helper program on `display` to its end; its exit code.
int RunOnDisplay(const VirtualDisplay& display, const std::vector<std::string>& argv);
// Gives `window` the input focus and runs xdotool with `commands`, words
// separated by blanks ("key q", "keydown alt key KP_1 keyup alt").
void Type(const VirtualDisplay& display, unsigned long window, const std::string& commands);
// Asks the window to close, as a window manager's close button does.
void RequestClose(const VirtualDisplay& display, unsigned long window);

// The renderer's account of pictures: every PutPixel call of each picture.
struct Plot {
    int x, y, colour;
};
struct Rendering {
    int maxX = 0, maxY = 0;
    std::vector<std::vector<Plot>> pictures;
};
Rendering Render(const std::string& renderer, const std::string& clock, const std::string& adapter,
                 int passes, int pictures);

// The largest n for which `shown` shows exactly the first n plots of `plots`
// on a black screen of maxX x maxY in the EGA colours; -1 when it shows no
// prefix at all. A window (`fitted`) shows the screen scaled into its largest
// centred 4:3 rectangle, each window pixel the screen pixel under its centre,
// black elsewhere; otherwise `shown` is the screen at its own size.
long ShownPrefix(const Image& shown, int maxX, int maxY, const std::vector<Plot>& plots,
                 bool fitted = true);

// Waits until the program's window shows at least `minimum` points of
// `plots`; the program is stopped while its window is read so that what is
// read is one finished frame. The prefix length found last (-1 for none).
long WaitForPrefix(const VirtualDisplay& display, Program& program, unsigned long window, int maxX,
                   int maxY, const std::vector<Plot>& plots, long minimum, Seconds timeout);

// The same with any way of reading the window.
long WaitForPrefix(Program& program, const std::function<Image()>& capture, int maxX, int maxY,
                   const std::vector<Plot>& plots, long minimum, Seconds timeout);

// Reads a PNG file into an Image (palette files expanded); nothing when it
// cannot be read.
std::optional<Image> ReadPng(const std::string& path);
