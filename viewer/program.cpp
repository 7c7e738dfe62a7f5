// Start-up, the command line and the picture loop.
#include "arith/build.h"
#include "platform/graphics/graphics.h"
#include "platform/keyboard/keyboard.h"
#include "platform/system.h"
#include "viewer/viewer.h"

namespace {

bool IsDigit(char c, bool hexadecimal) {
    if (c >= '0' && c <= '9') return true;
    return hexadecimal && ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'));
}

unsigned DigitValue(char c) {
    if (c <= '9') return static_cast<unsigned>(c - '0');
    return static_cast<unsigned>((c | 0x20) - 'a' + 10);
}

// Bytes up to 0x20, compared unsigned, separate arguments.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

} // namespace

std::optional<std::int32_t> ReadInt32(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::size_t at = 0;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        if (++at == text.size()) return std::nullopt;
    }
    const bool hexadecimal = text[at] == '$';
    if (hexadecimal && ++at == text.size()) return std::nullopt;
    std::uint32_t value = 0;
    for (; at < text.size() && IsDigit(text[at], hexadecimal); ++at) {
        if (hexadecimal) {
            if ((value >> 28) != 0) return std::nullopt; // a 1 bit would leave the 32 bits
            value = value << 4 | DigitValue(text[at]);
        } else {
            if (value >= (1u << 28)) return std::nullopt;
            value = value * 10 + DigitValue(text[at]);
            if (value >= (1u << 31)) return std::nullopt;
        }
    }
    if (at != text.size()) return std::nullopt;
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

std::int32_t TextToInt32(std::string_view text) {
    return ReadInt32(text).value_or(0);
}

std::string_view FirstArgument(std::string_view line) {
    std::size_t start = 0;
    while (start < line.size() && IsBlank(line[start]))
        ++start;
    std::size_t end = start;
    while (end < line.size() && !IsBlank(line[end]))
        ++end;
    return line.substr(start, end - start);
}

void ReadPassLimit() {
    PassLimit = DefaultPassLimit;
    const std::string_view first = FirstArgument(CommandLine());
    if (!first.empty()) PassLimit = static_cast<std::int16_t>(TextToInt32(first));
    if (PassLimit < 0 && PassLimit != INT16_MIN) PassLimit = static_cast<std::int16_t>(-PassLimit);
}

void CoprocessorStart() {
#if defined(SCATTER_COPROCESSOR)
    if (!build::CoprocessorAnswered(CoprocessorInitialWord())) {
        WriteText("Numeric co-processor required\n");
        Halt(255);
    }
    // The extended type always computes under the run's control word and
    // reports its exceptions as fatal errors itself: nothing to load or hook.
#endif
}

namespace {

// Start-up before the pass limit: the platform, the coprocessor check and
// the graphics library. The keyboard library needs no start: its buffer is
// ready at load, and Ctrl-Break comes through the back end's heartbeat.
void StartLibraries(int argc, char** argv) {
    PlatformStart(argc, argv);
    CoprocessorStart();
    GraphicsStart();
}

} // namespace

void StartProgram(int argc, char** argv) {
    StartLibraries(argc, argv);
    ReadPassLimit();
    OpenScreen();
}

void StartViewer(std::int16_t passLimit) {
    char name[] = "scatter";
    char* argv[] = {name, nullptr};
    StartLibraries(1, argv);
    PassLimit = passLimit;
    OpenScreen();
}

namespace {

// Pictures until a quit key, then text mode 3 and exit code 0.
[[noreturn]] void RunPictures() {
    do {
        RunPicture();
    } while (LastKey != 27 && LastKey != 'q' && LastKey != 'Q');
    TextMode(3);
    Halt(0);
}

} // namespace

void RunProgram(int argc, char** argv) {
    StartProgram(argc, argv);
    RunPictures();
}

void RunViewer(std::int16_t passLimit) {
    StartViewer(passLimit);
    RunPictures();
}
