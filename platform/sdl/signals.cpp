// Signals: the handlers only note what arrived; the main thread acts on it
// once a frame (or every few hundred points while no window is open).
#include <csignal>

#include "platform/backend.h"
#include "platform/sdl/display.h"

namespace {

volatile std::sig_atomic_t InterruptPending = 0;
volatile std::sig_atomic_t EndingSignal = 0;

void OnInterrupt(int) {
    InterruptPending = 1;
}
void OnEndingSignal(int number) {
    EndingSignal = number;
}

void InstallHandler(int number, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, nullptr);
}

} // namespace

void InstallSignalHandlers() {
    InstallHandler(SIGINT, OnInterrupt);
    InstallHandler(SIGTERM, OnEndingSignal);
    InstallHandler(SIGHUP, OnEndingSignal);
}

// SIGINT is Ctrl-Break; SIGTERM and SIGHUP end the program as a shell would
// report a process killed by them, after the exit procedures.
void HandleSignals() {
    // A screen saver's daemon ends it with SIGTERM: its normal end.
    if (EndingSignal) Halt(EndingSignal == SIGTERM && SaverMode ? 0 : 128 + EndingSignal);
    if (InterruptPending) {
        InterruptPending = 0;
        SignalBreak();
    }
}
