// Signals: the handlers only note what arrived; the main thread acts on it
// once a frame (or every few hundred points while no window is open).
//
// A terminating signal ends the process within a bounded time whatever the
// display does: the handlers also wake a watchdog thread, which gives the
// main thread WatchdogGrace to end the program; if it is stuck (in a call on
// a display server that no longer answers, say), the watchdog ends the
// process itself, with the code and text the main thread would have used.
// Closing the window is bounded the same way: SDL may wait there for news of
// a window that another client destroyed, news that never comes.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>

#include "platform/backend.h"
#include "platform/sdl/held_signals.h"
#include "platform/sdl/internal.h"

namespace sdl {

namespace {

constexpr long WatchdogGrace = 500'000'000; // nanoseconds

volatile std::sig_atomic_t InterruptPending = 0;
volatile std::sig_atomic_t EndingSignal = 0;

volatile std::sig_atomic_t InterruptArrived = 0; // SIGINT came: the program is ending

int WatchdogPipe[2] = {-1, -1};
std::atomic<int> ExitCode{-1};        // the code BackendExit is ending with
std::atomic<int> ClosingCode{-1};     // the window is closing: the code if that hangs
std::atomic<unsigned> Closings{0};    // how many closings began
std::atomic<bool> TextWritten{false}; // the main thread began writing its last words

// The exit code after SIGTERM or SIGHUP: 128 + the signal, as a shell
// reports a process killed by it; but a screen saver's daemon ends it with
// SIGTERM, its normal end. The main thread and the watchdog both use it.
int EndingCode(int number) {
    return number == SIGTERM && SaverMode ? 0 : 128 + number;
}

// Async-signal-safe: a byte into the pipe, errno kept.
void WakeWatchdog() {
    const int saved = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = write(WatchdogPipe[1], &byte, 1);
    errno = saved;
}

void OnInterrupt(int) {
    InterruptPending = 1;
    InterruptArrived = 1;
    WakeWatchdog();
}
void OnEndingSignal(int number) {
    EndingSignal = number;
    WakeWatchdog();
}

// True once the program is certain to end: a signal came or BackendExit began.
bool Ending() {
    return ExitCode.load() >= 0 || EndingSignal != 0 || InterruptArrived != 0;
}

// Waits for a byte in the pipe for up to `milliseconds` (forever when
// negative); false when the time ran out first.
bool AwaitWake(int milliseconds) {
    pollfd wake = {WatchdogPipe[0], POLLIN, 0};
    for (;;) {
        const int ready = poll(&wake, 1, milliseconds);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char bytes[16];
        [[maybe_unused]] const ssize_t ignored = read(WatchdogPipe[0], bytes, sizeof bytes);
        return true;
    }
}

// Once the program is ending, the main thread has WatchdogGrace to end it.
[[noreturn]] void EndAfterGrace() {
    timespec grace = {0, WatchdogGrace};
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &grace, &grace) == EINTR) {
    }
    if (const int code = ExitCode.load(); code >= 0) _exit(code); // the way out hangs
    if (const int number = EndingSignal) _exit(EndingCode(number));
    // SIGINT not acted on: what Ctrl-Break writes, unless the main thread
    // got that far.
    if (!TextWritten.exchange(true)) {
        [[maybe_unused]] const ssize_t ignored = write(STDOUT_FILENO, "^C\n", 3);
    }
    _exit(255);
}

void* Watchdog(void*) {
    for (;;) {
        if (!AwaitWake(-1)) return nullptr;
        // A closing of the window that has not returned within the grace
        // ends the process, unless something else woke us meanwhile (the
        // closing's end, a signal, the way out), which is looked at again.
        while (!Ending() && ClosingCode.load() >= 0) {
            const unsigned closing = Closings.load();
            if (!AwaitWake(static_cast<int>(WatchdogGrace / 1'000'000))) {
                const int code = ClosingCode.load();
                if (code >= 0 && Closings.load() == closing && !Ending()) _exit(code);
            }
        }
        if (Ending()) EndAfterGrace();
    }
}

// Starts the watchdog with every signal blocked in it, so that the handlers
// run on the main thread and cut its sleeps short.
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

} // namespace

// SIGPIPE is ignored: a write to a pipe whose reader has gone fails instead
// of ending the program, which then ends with its own code. The handled
// signals come blocked from the programs' first stage, so that one sent
// while the program was still loading waits for its handler: unblocked here,
// once the handlers exist, it is taken as any other (started directly,
// nothing is blocked and this changes nothing).
void InstallSignalHandlers() {
    StartWatchdog();
    InstallHandler(SIGINT, OnInterrupt);
    InstallHandler(SIGTERM, OnEndingSignal);
    InstallHandler(SIGHUP, OnEndingSignal);
    std::signal(SIGPIPE, SIG_IGN);
    const sigset_t held = HeldSignalSet();
    pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
}

// SIGINT is Ctrl-Break; SIGTERM and SIGHUP end the program as a shell would
// report a process killed by them, after the exit procedures.
void HandleSignals() {
    if (EndingSignal) Halt(EndingCode(EndingSignal));
    if (InterruptPending) {
        InterruptPending = 0;
        SignalBreak();
    }
}

void WatchExit(int code) {
    ExitCode = code;
    WakeWatchdog();
}

void WatchClosing(int code) {
    ++Closings;
    ClosingCode = code;
    WakeWatchdog();
}

void ClosingDone() {
    ClosingCode = -1;
    WakeWatchdog();
}

void NoteTextWritten() {
    TextWritten = true;
}

} // namespace sdl
