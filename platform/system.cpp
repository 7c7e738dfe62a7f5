// Start-up and exit: the command line, the exit procedures, the fatal-error
// message and the plain services that go straight to the back end.
#include "platform/system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "arith/fatal.h"
#include "platform/backend.h"
#include "platform/internal.h"

#if defined(__EMSCRIPTEN__)
// A wasm module has no image in memory: a code address (from emscripten's
// offset converter) is already an offset into the module's binary.
static const char* const ImageStart = nullptr;
#else
// The first byte of the executable's image, placed by the linker.
extern "C" const char __executable_start[];
static const char* const ImageStart = __executable_start;
#endif

namespace {

std::string TheCommandLine;
std::vector<void (*)()> ExitProcs;

// Runs the exit procedures, last registered first; each is taken off the list
// before it runs, so one that ends the program itself does not run twice.
void RunExitProcs() {
    while (!ExitProcs.empty()) {
        void (*proc)() = ExitProcs.back();
        ExitProcs.pop_back();
        proc();
    }
}

} // namespace

void PlatformReset() {
    TheCommandLine.clear();
    ExitProcs.clear();
    KeyboardReset();
    GraphicsReset();
}

void OpenStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is taken, which is `fd`: the lower ones are open.
        const int opened = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (opened > fd) close(opened);
    }
}

// The standard streams made safe before anything opens a file or a
// connection; then the back end's own start (its settings and signal
// handlers, in the real display), and the command line, rebuilt as the text
// after the program name.
void PlatformStart(int argc, char** argv) {
    OpenStandardStreams();
    BackendStart();
    TheCommandLine = JoinArguments(argc, argv);
}

std::string JoinArguments(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

std::string_view CommandLine() {
    return TheCommandLine;
}

void AddExitProc(void (*proc)()) {
    ExitProcs.push_back(proc);
}

void Halt(int code) {
    RunExitProcs();
    BackendExit(code);
}

void RunError(std::uint8_t number, const void* location) {
    RunExitProcs();
    // The location as an offset into the executable, split into two 16-bit
    // halves in place of a segment and an offset.
    const auto offset = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(location) -
                                                   reinterpret_cast<std::uintptr_t>(ImageStart));
    char text[48];
    std::snprintf(text, sizeof text, "Runtime error %03u at %04X:%04X.\n", unsigned{number},
                  unsigned{offset >> 16}, unsigned{offset & 0xFFFFu});
    WriteText(text);
    BackendExit(number);
}

void WriteText(std::string_view text) {
    BackendWriteText(text);
}

void WriteErrorLine(std::string_view text) {
    std::string line = std::string(program_invocation_short_name) + ": ";
    line.append(text);
    line += '\n';
    WriteError(line);
}

void WriteError(std::string_view text) {
    WriteAll(STDERR_FILENO, text);
}

void WriteAll(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

TimeOfDay GetTimeOfDay() {
    return BackendTimeOfDay();
}

std::uint16_t CoprocessorInitialWord() {
    return BackendCoprocessorWord();
}
