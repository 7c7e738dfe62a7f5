// The headless renderer: the viewer of one build on the memory back end, with
// a fixed clock and no keyboard, drawing pictures that end at their pass
// limit and printing what was drawn.
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/driver_file.h"
#include "platform/memory/memory.h"
#include "platform/png.h"
#include "platform/setting_forms.h"
#include "viewer/viewer.h"

namespace {

struct Options {
    TimeOfDay clock{};
    bool clockGiven = false;
    int adapter = DefaultAdapter;
    std::int16_t passes = 12;
    std::int64_t pictures = 1;
    int scale = 1;
    bool pixels = false;
    const char* pngPrefix = nullptr;
};

// The picture being drawn, as the drawing observers see it.
struct PictureRecord {
    std::int64_t number = 0;
    std::int64_t points = 0;
    int startColour = 0;
    bool pixels = false;
    const char* pngPrefix = nullptr;
    int scale = 1;
    bool pngFailed = false;
    std::string pngPath;
} Picture;

// Standard output through one large buffer: a picture can have many
// thousands of pixel lines.
char OutBuffer[1 << 16];

// A whole decimal number from `low` to `high`, or false.
bool ParseCount(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t& value) {
    const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && rest == text.data() + text.size() && !text.starts_with('+') &&
           value >= low && value <= high;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--pixels") {
            options.pixels = true;
            continue;
        }
        if (i + 1 == argc) return false;
        const std::string_view value = argv[++i];
        std::int64_t number = 0;
        if (option == "--clock") {
            const auto clock = ParseTimeOfDay(value);
            if (!clock) return false;
            options.clock = *clock;
            options.clockGiven = true;
        } else if (option == "--adapter") {
            const auto adapter = ParseAdapter(value);
            if (!adapter) return false;
            options.adapter = *adapter;
        } else if (option == "--passes") {
            if (!ParseCount(value, 1, 32767, number)) return false;
            options.passes = static_cast<std::int16_t>(number);
        } else if (option == "--pictures") {
            if (!ParseCount(value, 1, std::int64_t{1} << 31, number)) return false;
            options.pictures = number;
        } else if (option == "--scale") {
            if (!ParseCount(value, 1, PngScaleLimit, number)) return false;
            options.scale = static_cast<int>(number);
        } else if (option == "--png") {
            if (value.empty()) return false;
            options.pngPrefix = argv[i];
        } else {
            return false;
        }
    }
    return true;
}

// Where the driver files are, from the renderer's own folder: beside it in
// the build folder; the installed renderer is built with the path from its
// installed folder to its data folder.
#ifdef SCATTER_INSTALLED_DATA
constexpr const char* DataFolder = SCATTER_INSTALLED_DATA;
#else
constexpr const char* DataFolder = ".";
#endif

void PrintPixel(std::int16_t x, std::int16_t y, std::uint16_t colour) {
    if (Picture.points++ == 0) Picture.startColour = colour;
    if (!Picture.pixels) return;
    std::printf("%d %d %u\n", x, y, unsigned{colour});
}

void SavePicture() {
    if (Picture.pngPrefix == nullptr) return;
    Picture.pngPath = Picture.pngPrefix + std::to_string(Picture.number) + ".png";
    if (!WriteScreenPng(Picture.pngPath.c_str(), Picture.scale)) Picture.pngFailed = true;
}

// The six bytes of a Real6, byte 0 first, as upper-case hexadecimal.
std::string Hex(const Real6& v) {
    char text[13];
    for (int i = 0; i < 6; ++i)
        std::snprintf(text + 2 * i, 3, "%02X", v.bytes[i]);
    return text;
}

// Start-up and the pictures; the exit code.
int Render(const char* program, const Options& options) {
    StartViewer(options.passes);
    std::printf("screen %d %d centre %d %d\n", MaxX, MaxY, CenterX, CenterY);
    for (std::int64_t k = 1; k <= options.pictures; ++k) {
        Picture.number = k;
        Picture.points = 0;
        RunPicture();
        std::printf("picture %" PRId64 " A=%s B=%s C=%s mean=%s zoom=%s colour=%d points=%" PRId64
                    "\n",
                    k, Hex(ParamA).c_str(), Hex(ParamB).c_str(), Hex(ParamC).c_str(),
                    Hex(MeanSize).c_str(), Hex(Zoom).c_str(), Picture.startColour, Picture.points);
        if (Picture.pngFailed) {
            std::fprintf(stderr, "%s: cannot write %s\n", program, Picture.pngPath.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    OpenStandardStreams();
    const char* slash = std::strrchr(argv[0], '/');
    const char* program = slash != nullptr ? slash + 1 : argv[0];
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--clock HH:MM:SS.hh] [--adapter NAME] [--passes N] "
                     "[--pictures K] [--pixels] [--png PREFIX] [--scale K]\n",
                     program);
        return 2;
    }
    std::setvbuf(stdout, OutBuffer, _IOFBF, sizeof OutBuffer);

    MemoryReset();
    MemorySetAdapter(options.adapter);
    MemorySetClock(options.clockGiven ? options.clock : HostTimeOfDay());
    MemorySetDriverFolder(FolderBesideProgram(DataFolder));
    Picture.pixels = options.pixels;
    Picture.pngPrefix = options.pngPrefix;
    Picture.scale = options.scale;
    MemorySetPixelHook(PrintPixel);
    MemorySetClearHook(SavePicture);

    int code = 0;
    try {
        code = Render(program, options);
    } catch (const MemoryExit& exit) {
        code = exit.code;
    }
    std::fflush(stdout);
    // The platform's own messages (a fatal error, a missing driver file).
    std::fputs(MemoryOutput().c_str(), stderr);
    return code;
}
