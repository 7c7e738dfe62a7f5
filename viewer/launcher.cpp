// The first stage of a program that handles signals: what users start as
// `scatter` or `scatter87`. It blocks the signals the program handles, then
// replaces itself with the program (the same process, the same name), which
// installs its handlers and unblocks them. Loading the program's shared
// libraries takes milliseconds before any of its code runs; a signal that
// comes then stays pending across the exec instead of ending the process by
// the signal's default action, and is taken by the program's handler as soon
// as it exists.
//
// It uses nothing but the C library, so that little happens before the
// signals are blocked. The program is found at a path fixed at build time
// (SCATTER_LAUNCHED: relative to this executable's own folder, read from
// /proc/self/exe, never from the environment or the command line); the
// arguments and the environment go to it unchanged.
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include "platform/sdl/held_signals.h"

#ifndef SCATTER_LAUNCHED
#error "SCATTER_LAUNCHED names the program to start, relative to this executable's folder"
#endif

// The exit code when the program cannot be started, the code it uses itself
// when graphics mode cannot be entered.
constexpr int CannotStart = 1;

namespace {

// Appends `text` to `line` at `length`, within `size`; C0 controls and DEL
// as \xHH, so that the message stays one line that a terminal does not act
// on.
void Append(char* line, size_t size, size_t& length, const char* text, bool escape) {
    static const char Hex[] = "0123456789ABCDEF";
    for (; *text != '\0'; ++text) {
        const unsigned char byte = static_cast<unsigned char>(*text);
        if (escape && (byte < 0x20 || byte == 0x7F)) {
            const char escaped[] = {'\\', 'x', Hex[byte >> 4], Hex[byte & 15], '\0'};
            Append(line, size, length, escaped, false);
            continue;
        }
        if (length + 1 < size) line[length++] = static_cast<char>(byte);
    }
}

// "NAME: cannot start PATH: REASON" on standard error, NAME as the program's
// own messages begin.
void SayCannotStart(const char* path, int error) {
    char line[PATH_MAX + 256];
    size_t length = 0;
    // The name it was started by; without one (an exec with no arguments at
    // all), the program's own.
    const char* name = program_invocation_short_name;
    if (name == nullptr || *name == '\0') {
        name = strrchr(SCATTER_LAUNCHED, '/');
        name = name ? name + 1 : SCATTER_LAUNCHED;
    }
    Append(line, sizeof line - 1, length, name, true);
    Append(line, sizeof line - 1, length, ": cannot start ", false);
    Append(line, sizeof line - 1, length, path, true);
    Append(line, sizeof line - 1, length, ": ", false);
    Append(line, sizeof line - 1, length, strerror(error), true);
    line[length++] = '\n';
    for (size_t written = 0; written < length;) {
        const ssize_t n = write(STDERR_FILENO, line + written, length - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        written += static_cast<size_t>(n);
    }
}

} // namespace

int main(int, char** argv) {
    const sigset_t held = HeldSignalSet();
    sigprocmask(SIG_BLOCK, &held, nullptr);

    // This executable's folder, joined with the program's relative path.
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof path) {
        SayCannotStart(SCATTER_LAUNCHED, length < 0 ? errno : ENAMETOOLONG);
        return CannotStart;
    }
    size_t folder = static_cast<size_t>(length);
    while (folder > 0 && path[folder - 1] != '/')
        --folder;
    const size_t relative = strlen(SCATTER_LAUNCHED);
    if (folder + relative >= sizeof path) {
        path[folder] = '\0';
        SayCannotStart(path, ENAMETOOLONG);
        return CannotStart;
    }
    memcpy(path + folder, SCATTER_LAUNCHED, relative + 1);

    execv(path, argv);
    SayCannotStart(path, errno);
    return CannotStart;
}
