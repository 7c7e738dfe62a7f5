// The headless renderer: the viewer of one build on the memory back end, with
// a fixed clock and no keyboard, drawing pictures that end at their pass
// limit and printing what was drawn.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/about.h"
#include "platform/display/setting_forms.h"
#include "platform/files/png.h"
#include "platform/graphics/adapters.h"
#include "platform/graphics/driver_file.h"
#include "platform/memory/memory.h"
#include "platform/picture_line.h"
#include "platform/system.h"
#include "tools/render_options.h"
#include "viewer/viewer.h"

namespace {

// The picture being drawn, as the drawing observers see it.
struct PictureRecord {
    std::int64_t number = 0;
    std::int64_t points = 0;
    int startColour = 0;
    bool pixels = false;
    const char* pngPrefix = nullptr;
    int scale = 1;
    bool pngFailed = false;
    int pngError = 0;
    std::string pngPath;
} Picture;

// Output that could not be written, and why (an errno value). Rendering
// stops there: what follows would be lost too.
struct OutputFailed {
    std::string what;
    int error;
};

// Throws OutputFailed once standard output has failed. Called after every
// write, so errno is still that of the failed write.
void CheckOutput() {
    if (std::ferror(stdout) != 0) throw OutputFailed{"standard output", errno};
}

// Standard output through one large buffer: a picture can have many
// thousands of pixel lines.
char OutBuffer[1 << 16];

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
    CheckOutput();
}

void SavePicture() {
    if (Picture.pngPrefix == nullptr) return;
    Picture.pngPath = Picture.pngPrefix + std::to_string(Picture.number) + ".png";
    errno = 0;
    if (!WriteScreenPng(Picture.pngPath.c_str(), Picture.scale)) {
        Picture.pngFailed = true;
        Picture.pngError = errno;
    }
}

std::string RenderUsage(std::string_view program) {
    return "usage: " + std::string(program) +
           " [--clock HH:MM:SS.hh] [--adapter NAME] [--passes N] [--pictures K] "
           "[--pixels] [--png PREFIX] [--scale K] | --help | --version";
}

std::string Help(std::string_view program) {
    return RenderUsage(program) +
           "\n\n"
           "Draws the pictures of one clock without a window, as the program of the same\n"
           "arithmetic draws them, and prints what was drawn or writes PNG pictures.\n"
           "\n"
           "  --clock HH:MM:SS.hh  the time of day read at start-up (now if not given)\n"
           "  --adapter NAME       one of " +
           AdapterNames() +
           "\n"
           "                       (vga by default)\n"
           "  --passes N           colour passes per picture, 1 to 32767 (12)\n"
           "  --pictures K         how many pictures, 1 to 2147483648 (1)\n"
           "  --pixels             print every pixel drawn as COLUMN ROW COLOUR\n"
           "  --png PREFIX         write each picture K as PREFIX<K>.png\n"
           "  --scale K            PNG pictures K times larger, 1 to 16 (1)\n"
           "  --help               print this help and exit\n"
           "  --version            print the version and exit\n"
           "\n"
           "See the manual page scatter-render(6).\n";
}

// Start-up and the pictures; the exit code. Outside graphics mode nothing is
// printed: the first picture's first point ends the program with the
// graphics library's message.
int Render(const RenderOptions& options) {
    StartViewer(options.passes);
    if (MemoryGraphicsOpen()) {
        std::printf("screen %d %d centre %d %d\n", MaxX, MaxY, CenterX, CenterY);
        CheckOutput();
    }
    for (std::int64_t k = 1; k <= options.pictures; ++k) {
        Picture.number = k;
        Picture.points = 0;
        RunPicture();
        const std::string line =
            PictureLine(k, PictureParameters(), Picture.startColour, Picture.points);
        std::printf("%s\n", line.c_str());
        CheckOutput();
        if (Picture.pngFailed) throw OutputFailed{Picture.pngPath, Picture.pngError};
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    OpenStandardStreams();
    const char* slash = std::strrchr(argv[0], '/');
    const char* program = slash != nullptr ? slash + 1 : argv[0];
    RenderOptions options;
    if (!ParseRenderOptions(argc, argv, options)) {
        WriteError(RenderUsage(program) + "\n");
        return 2;
    }
    if (options.about != AboutWord::None) return PrintAbout(options.about, program, Help(program));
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
        try {
            code = Render(options);
        } catch (const MemoryExit& exit) {
            code = exit.code;
        }
        // Standard output is closed here, so that a failure to write its
        // last part is seen too.
        if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
            throw OutputFailed{"standard output", errno};
        if (std::fclose(stdout) != 0) throw OutputFailed{"standard output", errno};
    } catch (const OutputFailed& failed) {
        WriteErrorLine("cannot write " + failed.what + ": " +
                       (failed.error != 0 ? std::strerror(failed.error) : "write failed"));
        code = 1;
    }
    // The platform's own messages (a fatal error, a missing driver file).
    std::fputs(MemoryOutput().c_str(), stderr);
    return code;
}
