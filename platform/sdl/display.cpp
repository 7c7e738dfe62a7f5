// The real display: an SDL2 window showing TheScreen, the keyboard of the
// window as the PC's, the pace of the drawing, signals, and the process's
// exit. The program has one working thread: pacing, event pumping and
// presenting all happen inside the per-point calls BackendPollKeyboard and
// BackendPixelChanged, which stay cheap by doing their work once per frame.
// A second thread only waits, and ends the process when a terminating signal
// is not acted on in time.
#include <SDL.h>

#include <fcntl.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/backend.h"
#include "platform/new_file.h"
#include "platform/png.h"
#include "platform/sdl/display_lost.h"
#include "platform/sdl/pc_keys.h"
#include "platform/sdl/scaling.h"
#include "platform/sdl/settings.h"
#include "platform/settings.h"

namespace {

// --- settings and signals, set up before main ---

DisplaySettings Settings;

// Set by the signal handlers, acted on by the main thread.
volatile std::sig_atomic_t InterruptPending = 0;
volatile std::sig_atomic_t EndingSignal = 0;

// A terminating signal ends the process within a bounded time whatever the
// display does: the handlers wake the watchdog thread, which gives the main
// thread WatchdogGrace to act on the signal and end the program; if it is
// stuck (in a call on a display server that no longer answers, say), the
// watchdog ends the process itself, as the main thread would have.
constexpr long WatchdogGrace = 500'000'000; // nanoseconds
int WatchdogPipe[2] = {-1, -1};
std::atomic<int> ExitCode{-1};        // the code BackendExit is ending with
std::atomic<bool> TextWritten{false}; // the main thread began writing its last words

// Async-signal-safe: a byte into the pipe, errno kept.
void WakeWatchdog() {
    const int saved = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = write(WatchdogPipe[1], &byte, 1);
    errno = saved;
}

void OnInterrupt(int) {
    InterruptPending = 1;
    WakeWatchdog();
}
void OnEndingSignal(int number) {
    EndingSignal = number;
    WakeWatchdog();
}

void* Watchdog(void*) {
    char byte;
    while (read(WatchdogPipe[0], &byte, 1) != 1)
        if (errno != EINTR) return nullptr;
    timespec grace = {0, WatchdogGrace};
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &grace, &grace) == EINTR) {
    }
    if (const int code = ExitCode.load(); code >= 0) _exit(code); // the exit itself hangs
    if (const int number = EndingSignal) _exit(128 + number);
    // SIGINT, not yet acted on: what Ctrl-Break writes, unless the main
    // thread got that far.
    if (!TextWritten.exchange(true)) {
        [[maybe_unused]] const ssize_t ignored = write(STDOUT_FILENO, "^C\n", 3);
    }
    _exit(255);
}

// Starts the watchdog with every signal blocked in it, so that the handlers
// run on the main thread and interrupt its sleeps.
void StartWatchdog() {
    if (pipe2(WatchdogPipe, O_CLOEXEC) != 0) return;
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, Watchdog, nullptr) == 0) pthread_detach(thread);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// Hooks `number` unless it was inherited as ignored: under nohup (SIGHUP) or
// in a background job of a shell without job control (SIGINT) it stays so.
void InstallHandler(int number, void (*handler)(int)) {
    struct sigaction previous = {};
    if (sigaction(number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, nullptr);
}

// Reads the settings (a bad one ends the program with exit code 2 before
// anything else happens), hooks SIGINT, SIGTERM and SIGHUP, and ignores
// SIGPIPE: a write to a pipe whose reader has gone fails instead of ending
// the program, which then ends with its own code.
struct StartUp {
    StartUp() {
        OpenStandardStreams(); // before the watchdog's pipe takes a free number
        const std::string error = ReadDisplaySettings(Settings);
        if (!error.empty()) {
            std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, error.c_str());
            std::_Exit(2);
        }
        StartWatchdog();
        InstallHandler(SIGINT, OnInterrupt);
        InstallHandler(SIGTERM, OnEndingSignal);
        InstallHandler(SIGHUP, OnEndingSignal);
        signal(SIGPIPE, SIG_IGN);
    }
} TheStartUp;

// --- time ---

using Nanoseconds = std::int64_t;
constexpr Nanoseconds Second = 1'000'000'000;

Nanoseconds Now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return Nanoseconds{now.tv_sec} * Second + now.tv_nsec;
}

// Sleeps until `when`, or until a signal arrives.
void SleepUntil(Nanoseconds when) {
    timespec until;
    until.tv_sec = static_cast<time_t>(when / Second);
    until.tv_nsec = static_cast<long>(when % Second);
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
}

// --- the window and what it shows ---

constexpr int TileSize = 16; // changed pixels are tracked in tiles of this many
constexpr int TileColumns = (ScreenMaxWidth + TileSize - 1) / TileSize;
constexpr int TileRows = (ScreenMaxHeight + TileSize - 1) / TileSize;

struct Display {
    bool videoReady = false;
    int adapter = -1;
    SDL_Window* window = nullptr;
    int width = 0, height = 0; // the mode's pixels
    ScaleMap map;
    Uint32 colours[16] = {};        // TheScreen.palette in the window's pixel format
    std::uint32_t palette[16] = {}; // the palette `colours` was made from
    SDL_Surface* shadow = nullptr;  // only when the window's pixels are not 32-bit
    bool tileChanged[TileRows][TileColumns] = {};
    bool anyChanged = false;
    bool redrawAll = true;
    std::vector<SDL_Rect> rects;
};
Display TheDisplay;

// The surface to draw into: the window's own, or the 32-bit shadow that is
// copied into it.
SDL_Surface* DrawingSurface(SDL_Surface* windowSurface) {
    if (windowSurface->format->BytesPerPixel == 4) return windowSurface;
    if (!TheDisplay.shadow || TheDisplay.shadow->w != windowSurface->w ||
        TheDisplay.shadow->h != windowSurface->h) {
        SDL_FreeSurface(TheDisplay.shadow);
        TheDisplay.shadow = SDL_CreateRGBSurfaceWithFormat(0, windowSurface->w, windowSurface->h,
                                                           32, SDL_PIXELFORMAT_XRGB8888);
    }
    return TheDisplay.shadow;
}

// Fills picture columns [left, right) and rows [top, bottom) of `surface` from TheScreen.
void DrawPicturePart(SDL_Surface* surface, int left, int right, int top, int bottom) {
    const ScaleMap& map = TheDisplay.map;
    for (int y = top; y < bottom; ++y) {
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                              std::ptrdiff_t{map.top + y} * surface->pitch) +
                    map.left;
        const std::uint8_t* in = TheScreen.pixels[map.rowOf[static_cast<std::size_t>(y)]];
        for (int x = left; x < right; ++x)
            out[x] = TheDisplay.colours[in[map.columnOf[static_cast<std::size_t>(x)]] & 15];
    }
}

// The picture rectangle of screen columns [x0, x1) and rows [y0, y1).
SDL_Rect PictureRect(int x0, int x1, int y0, int y1) {
    const ScaleMap& map = TheDisplay.map;
    const int left = map.firstColumn[static_cast<std::size_t>(x0)];
    const int right = map.firstColumn[static_cast<std::size_t>(x1)];
    const int top = map.firstRow[static_cast<std::size_t>(y0)];
    const int bottom = map.firstRow[static_cast<std::size_t>(y1)];
    return SDL_Rect{left, top, right - left, bottom - top};
}

// Gathers the changed tiles, row by row and run by run, as picture rectangles.
void CollectChangedRects() {
    TheDisplay.rects.clear();
    const int columns = (TheDisplay.width + TileSize - 1) / TileSize;
    const int rows = (TheDisplay.height + TileSize - 1) / TileSize;
    for (int row = 0; row < rows; ++row) {
        bool* changed = TheDisplay.tileChanged[row];
        for (int column = 0; column < columns;) {
            if (!changed[column]) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < columns && changed[column])
                changed[column++] = false;
            const SDL_Rect rect =
                PictureRect(first * TileSize, std::min(column * TileSize, TheDisplay.width),
                            row * TileSize, std::min((row + 1) * TileSize, TheDisplay.height));
            if (rect.w > 0 && rect.h > 0) TheDisplay.rects.push_back(rect);
        }
    }
}

// Brings the palette into the window's pixel format; true when it changed.
bool UpdateColours(const SDL_PixelFormat* format) {
    bool changed = false;
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t rgb = TheScreen.palette[i];
        const Uint32 colour = SDL_MapRGB(format, static_cast<Uint8>(rgb >> 16),
                                         static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb));
        changed = changed || colour != TheDisplay.colours[i] || rgb != TheDisplay.palette[i];
        TheDisplay.colours[i] = colour;
        TheDisplay.palette[i] = rgb;
    }
    return changed;
}

// Shows what changed since the last call: the changed tiles, or everything
// after a clear, a resize, an exposure or a palette change.
void Present() {
    if (!TheDisplay.window || !(TheDisplay.anyChanged || TheDisplay.redrawAll)) return;
    SDL_Surface* windowSurface = SDL_GetWindowSurface(TheDisplay.window);
    if (!windowSurface) return;
    SDL_Surface* surface = DrawingSurface(windowSurface);
    if (!surface) return;
    ScaleMap& map = TheDisplay.map;
    if (map.windowWidth != windowSurface->w || map.windowHeight != windowSurface->h ||
        map.screenWidth != TheDisplay.width || map.screenHeight != TheDisplay.height) {
        map =
            BuildScaleMap(TheDisplay.width, TheDisplay.height, windowSurface->w, windowSurface->h);
        TheDisplay.redrawAll = true;
    }
    if (UpdateColours(surface->format)) TheDisplay.redrawAll = true;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    if (TheDisplay.redrawAll) {
        for (auto& row : TheDisplay.tileChanged)
            std::fill(std::begin(row), std::end(row), false);
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        DrawPicturePart(surface, 0, map.width, 0, map.height);
        TheDisplay.rects.assign(1, SDL_Rect{0, 0, windowSurface->w, windowSurface->h});
    } else {
        CollectChangedRects();
        for (const SDL_Rect& rect : TheDisplay.rects)
            DrawPicturePart(surface, rect.x, rect.x + rect.w, rect.y, rect.y + rect.h);
        for (SDL_Rect& rect : TheDisplay.rects) {
            rect.x += map.left;
            rect.y += map.top;
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (surface != windowSurface)
        for (SDL_Rect rect : TheDisplay.rects)
            SDL_BlitSurface(surface, &rect, windowSurface, &rect);
    if (!TheDisplay.rects.empty())
        SDL_UpdateWindowSurfaceRects(TheDisplay.window, TheDisplay.rects.data(),
                                     static_cast<int>(TheDisplay.rects.size()));
    TheDisplay.anyChanged = false;
    TheDisplay.redrawAll = false;
}

// --- Print Screen ---

// Saves TheScreen as <program>-YYYYMMDD-HHMMSS.png in the current directory;
// a second picture within the same second gets -2, -3, ... rather than
// replacing the first, also when other programs save there at once.
void SaveScreenPicture() {
    const std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string stem = std::string(program_invocation_short_name) + "-" + stamp;
    const NewFile file = WriteNewFile(".", stem, ".png", WriteScreenPng);
    if (file.error != 0)
        std::fprintf(stderr, "%s: could not save the screen as %s: %s\n",
                     program_invocation_short_name, file.name.c_str(), std::strerror(file.error));
}

// --- the keyboard ---

struct KeyboardState {
    bool textBelongsToKey = false; // the text of the current key press is already handled
    int altCode = -1;              // a character code typed on the keypad with Alt, or -1
    bool closePending = false;     // the window was closed: Esc still to be queued
};
KeyboardState Keyboard;

void OnKeyDown(const SDL_KeyboardEvent& event) {
    const SDL_Scancode scancode = event.keysym.scancode;
    const Uint16 modifiers = event.keysym.mod;
    Keyboard.textBelongsToKey = KeyPressOwnsText(scancode, modifiers);
    if (scancode == SDL_SCANCODE_PRINTSCREEN) {
        Keyboard.textBelongsToKey = true;
        if (!event.repeat) SaveScreenPicture();
        return;
    }
    if (scancode == SDL_SCANCODE_PAUSE) {
        if ((modifiers & KMOD_CTRL) && !event.repeat) SignalBreak();
        return;
    }
    const int digit = KeypadDigit(scancode);
    if (digit >= 0 && (modifiers & KMOD_LALT)) {
        Keyboard.altCode = (std::max(Keyboard.altCode, 0) * 10 + digit) & 0xFF;
        return;
    }
    if (const auto keystroke = PcKeystrokeOf(scancode, event.keysym.sym, modifiers))
        PushKey(keystroke->character, keystroke->scan);
}

void OnKeyUp(const SDL_KeyboardEvent& event) {
    // Releasing Alt delivers a code typed on the keypad (none for 0).
    if (event.keysym.scancode == SDL_SCANCODE_LALT && Keyboard.altCode >= 0) {
        if (Keyboard.altCode > 0) PushKey(static_cast<std::uint8_t>(Keyboard.altCode), 0);
        Keyboard.altCode = -1;
    }
}

// Queues the characters of a UTF-8 text; those the PC lacks are dropped.
void OnText(const char* text) {
    if (Keyboard.textBelongsToKey) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    while (*bytes) {
        std::uint32_t codePoint = *bytes;
        int following = codePoint >= 0xF0 ? 3 : codePoint >= 0xE0 ? 2 : codePoint >= 0xC0 ? 1 : 0;
        if (following) codePoint &= 0x3Fu >> following;
        ++bytes;
        for (; following > 0 && (*bytes & 0xC0) == 0x80; --following)
            codePoint = codePoint << 6 | (*bytes++ & 0x3Fu);
        if (following == 0)
            if (const auto character = PcCharacterOf(codePoint)) PushKey(*character, 0);
    }
}

// Takes every waiting window event.
void PumpEvents() {
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        switch (event.type) {
        case SDL_QUIT:
            if (WaylandConnectionBroken(TheDisplay.window)) EndDisplayLost();
            Keyboard.closePending = true;
            break;
        case SDL_KEYDOWN:
            OnKeyDown(event.key);
            break;
        case SDL_KEYUP:
            OnKeyUp(event.key);
            break;
        case SDL_TEXTINPUT:
            OnText(event.text.text);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_RESTORED)
                TheDisplay.redrawAll = true;
            break;
        default:
            break;
        }
    }
    // Closing the window is the Esc key; it waits for room in the buffer.
    if (Keyboard.closePending && PushKey(27, 1)) Keyboard.closePending = false;
}

// Acts on the signals that arrived since the last look.
void HandleSignals() {
    if (EndingSignal) Halt(128 + EndingSignal);
    if (InterruptPending) {
        InterruptPending = 0;
        SignalBreak();
    }
}

// --- the pace ---

constexpr std::uint64_t PointsBetweenClockReads = 256;

struct Pacer {
    std::uint64_t points = 0;  // keyboard tests so far, one per point
    std::uint64_t checkAt = 1; // the count at which to look at the clock next
    Nanoseconds period = Second / 60;
    Nanoseconds frameEnd = 0;
    std::uint64_t budgetEnd = 0;       // points allowed before the frame ends
    std::uint64_t budgetRemainder = 0; // carried fraction of a point, times Second
};
Pacer Pace;

// Starts the frame after `now`, and its budget of points at the pace.
void StartFrame(Nanoseconds now) {
    Pace.frameEnd += Pace.period;
    if (Pace.frameEnd <= now) Pace.frameEnd = now + Pace.period; // late: no catching up
    const std::uint64_t share =
        Settings.pace * static_cast<std::uint64_t>(Pace.period) + Pace.budgetRemainder;
    Pace.budgetEnd = Pace.points + share / Second;
    Pace.budgetRemainder = share % Second;
}

// Once a frame: events, signals, presenting.
void EndFrame(Nanoseconds now) {
    PumpEvents();
    HandleSignals();
    Present();
    StartFrame(now);
}

// The slow path of BackendPollKeyboard, taken every PointsBetweenClockReads
// points or when the frame's budget is spent.
void PaceTick() {
    if (!TheDisplay.window) {
        HandleSignals();
        Pace.checkAt = Pace.points + PointsBetweenClockReads;
        return;
    }
    Nanoseconds now = Now();
    const bool paced = Settings.pace != 0;
    if (paced && Pace.points >= Pace.budgetEnd) {
        // Ahead of the pace: sleep out the frame.
        if (now < Pace.frameEnd) {
            SleepUntil(Pace.frameEnd);
            now = Now();
        }
        EndFrame(now);
    } else if (now >= Pace.frameEnd) {
        EndFrame(now);
    }
    Pace.checkAt = Pace.points + PointsBetweenClockReads;
    if (paced) Pace.checkAt = std::min(Pace.checkAt, Pace.budgetEnd);
}

Nanoseconds RefreshPeriod(SDL_Window* window) {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 30 &&
        mode.refresh_rate <= 500)
        return Second / mode.refresh_rate;
    return Second / 60;
}

// Initialises SDL's video with the driver `name`; false when it is not the
// driver that answers.
bool StartVideo(const char* name) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, name, SDL_HINT_OVERRIDE);
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        const char* current = SDL_GetCurrentVideoDriver();
        if (current && std::strcmp(current, name) == 0) {
            if (std::strcmp(name, "x11") == 0) CatchX11DisplayLoss();
            return true;
        }
    }
    SDL_Quit();
    return false;
}

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// Opens a connection to a real display: X11 or Wayland, never SDL's
// offscreen or dummy drivers nor the console.
bool OpenVideo() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // the signals are ours
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The window surface straight through X11 shared memory: cheaper than a
    // GL texture when there is no GPU, and no worse with one for the few
    // small rectangles a frame changes.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (IsSet("SDL_VIDEODRIVER")) {
        const char* requested = std::getenv("SDL_VIDEODRIVER");
        const bool real =
            std::strcmp(requested, "x11") == 0 || std::strcmp(requested, "wayland") == 0;
        return real && StartVideo(requested);
    }
    return (IsSet("DISPLAY") && StartVideo("x11")) ||
           (IsSet("WAYLAND_DISPLAY") && StartVideo("wayland"));
}

} // namespace

// --- the seam ---

int BackendDetectAdapter() {
    if (!TheDisplay.videoReady) {
        if (!OpenVideo()) return -1;
        TheDisplay.videoReady = true;
        TheDisplay.adapter = Settings.adapter;
    }
    return TheDisplay.adapter;
}

bool BackendOpenGraphics() {
    if (!TheDisplay.videoReady || !TheScreen.adapter) return false;
    TheDisplay.width = TheScreen.adapter->maxX + 1;
    TheDisplay.height = TheScreen.adapter->maxY + 1;
    if (!TheDisplay.window) {
        const bool fullScreen = Settings.windowWidth == 0;
        const Uint32 flags = fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_RESIZABLE;
        TheDisplay.window = SDL_CreateWindow(
            program_invocation_short_name, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
            fullScreen ? TheDisplay.width : Settings.windowWidth,
            fullScreen ? TheDisplay.height : Settings.windowHeight, flags);
        if (!TheDisplay.window) return false;
        SDL_ShowCursor(SDL_DISABLE);
        SDL_StartTextInput();
        Pace.period = RefreshPeriod(TheDisplay.window);
    }
    TheDisplay.redrawAll = true;
    Present();
    Pace.frameEnd = Now();
    StartFrame(Pace.frameEnd);
    return true;
}

void BackendPixelChanged(int x, int y) {
    TheDisplay.tileChanged[y / TileSize][x / TileSize] = true;
    TheDisplay.anyChanged = true;
}

void BackendScreenCleared() {
    TheDisplay.redrawAll = true;
}

void BackendPollKeyboard() {
    if (++Pace.points >= Pace.checkAt) PaceTick();
}

void BackendCloseGraphics() {
    if (TheDisplay.window && !DisplayLost) SDL_DestroyWindow(TheDisplay.window);
    TheDisplay.window = nullptr;
}

void BackendWriteText(std::string_view text) {
    TextWritten = true;
    while (!text.empty()) {
        const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void BackendExit(int code) {
    // Closing the window and SDL talk to the display; if that hangs, the
    // watchdog ends the process with the same code.
    ExitCode = code;
    WakeWatchdog();
    BackendCloseGraphics();
    if (TheDisplay.videoReady && !DisplayLost) SDL_Quit();
    std::fflush(nullptr);
    _exit(code);
}

TimeOfDay BackendTimeOfDay() {
    return Settings.clockFixed ? Settings.clock : HostTimeOfDay();
}

std::uint16_t BackendCoprocessorWord() {
    return 0x037F;
}
