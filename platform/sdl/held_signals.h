// The signals the window back end handles (signals.cpp), which the programs'
// first stage (viewer/launcher.cpp) blocks before it starts the program and
// the program unblocks once its handlers are installed. A header of the C
// library's names only: the first stage links nothing else.
#pragma once

#include <signal.h>

inline constexpr int HeldSignals[] = {SIGINT, SIGTERM, SIGHUP};

// `HeldSignals` as a set, for sigprocmask.
inline sigset_t HeldSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int number : HeldSignals)
        sigaddset(&set, number);
    return set;
}
