// The atlas's worker: the viewer of one build on the memory back end,
// drawing the first picture of the clocks it is sent, as the renderers draw
// them. The viewer's state is global, so the atlas runs one worker process
// per core; it talks to them through their standard streams:
//
//   WORKER sweep PASSES        reads (from, count) pairs of 32-bit clocks and
//                              writes one PictureRow per clock, in order
//   WORKER parameters PASSES   reads clocks, writes "CLOCK A=... zoom=..." lines
//   WORKER screens PASSES      writes the palette (16 x 32 bits), then reads
//                              clocks and writes each one's finished screen
//   WORKER measure PNG         writes the PictureRow of a picture file (exit 3
//                              when it is not a screen scatter drew)
//   WORKER match PNG PASSES    reads (from, count) pairs and writes, for each,
//                              the clocks of the range whose drawing shows the
//                              picture file's screen at some point after two
//                              passes, then 0xFFFFFFFF
//
// Clocks count hundredths of the day. Everything is in the host's byte order:
// the worker and the atlas run on one machine.
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "arith/generator.h"
#include "platform/backend.h"
#include "platform/display/setting_forms.h"
#include "platform/graphics/driver_file.h"
#include "platform/memory/memory.h"
#include "tools/atlas/measure.h"
#include "viewer/viewer.h"

namespace {

#ifdef SCATTER_INSTALLED_DATA
constexpr const char* DataFolder = SCATTER_INSTALLED_DATA;
#else
constexpr const char* DataFolder = ".";
#endif

// Points that fell off the screen, and the on-screen writes in order (for
// matching), of the picture being drawn.
struct Drawing {
    std::uint32_t offscreen = 0;
    bool recordWrites = false;
    // Every point in order: y * ScreenMaxWidth + x with the colour in the
    // top byte, or OffScreen.
    std::vector<std::uint32_t> writes;
    // The pixels drawn on since the last clear, each once (PixelAt), and
    // which they are: the measures look at these alone.
    std::vector<std::uint32_t> touched;
    bool touchedAt[ScreenMaxHeight][ScreenMaxWidth] = {};
    PictureRow row;
} Current;

constexpr std::uint32_t OffScreen = 0xFFFFFFFF;

// The first points of a picture checked against a target screen before the
// picture is drawn whole: every point a picture draws stays lit (no pass is
// black), so a picture the target shows after two passes has each of its
// first points lit there. Most clocks fail at one of the first few points,
// which saves drawing them.
constexpr std::uint32_t CheckedPoints = 64;
struct FirstPoints {
    const std::vector<std::uint8_t>* target = nullptr; // while checking
    std::uint32_t points = 0;
} Check;
struct NotShown {};   // a first point is black on the target
struct MayBeShown {}; // every first point is lit there

void CountPoint(std::int16_t x, std::int16_t y, std::uint16_t colour) {
    if (Check.target != nullptr) {
        if (++Check.points > CheckedPoints) throw MayBeShown{};
        if (x >= 0 && y >= 0 && x <= MaxX && y <= MaxY &&
            (*Check.target)[static_cast<std::size_t>(y) * ScreenMaxWidth +
                            static_cast<std::size_t>(x)] == 0)
            throw NotShown{};
    }
    if (x < 0 || y < 0 || x > MaxX || y > MaxY) {
        ++Current.offscreen;
        if (Current.recordWrites) Current.writes.push_back(OffScreen);
        return;
    }
    if (!Current.touchedAt[y][x]) {
        Current.touchedAt[y][x] = true;
        Current.touched.push_back(PixelAt(x, y));
    }
    if (Current.recordWrites)
        Current.writes.push_back(
            (static_cast<std::uint32_t>(y) * ScreenMaxWidth + static_cast<std::uint32_t>(x)) |
            (std::uint32_t{colour} & TheScreen.adapter->highestColour) << 24);
}

void ForgetTouched() {
    for (const std::uint32_t pixel : Current.touched)
        Current.touchedAt[pixel >> 16][pixel & 0xFFFF] = false;
    Current.touched.clear();
}

ScreenView TheScreenView() {
    return {&TheScreen.pixels[0][0], MaxX + 1, MaxY + 1, ScreenMaxWidth, CenterX, CenterY};
}

// The finished screen, just before ClearDevice clears it.
void MeasureFinished() {
    MeasurePixels(TheScreenView(), Current.touched.data(), Current.touched.size(), Current.row);
    ForgetTouched();
}

// The first picture of `clock`: the generator seeded from it as start-up
// seeds it, then one turn of the viewer's picture loop. Everything else the
// picture reads was set at start-up and is the same for every clock, and a
// picture leaves the screen cleared behind it.
void DrawFirstPicture(std::uint32_t clock) {
    Current.offscreen = 0;
    Current.writes.clear();
    Current.row = PictureRow{};
    Current.row.clock = clock;
    const std::uint32_t seconds = clock / 100;
    SeedFromClock(static_cast<std::uint8_t>(seconds / 3600),
                  static_cast<std::uint8_t>(seconds / 60 % 60),
                  static_cast<std::uint8_t>(seconds % 60), static_cast<std::uint8_t>(clock % 100));
    RunPicture();
    Current.row.offscreen = Current.offscreen;
}

bool ReadAll(void* data, std::size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t got = read(0, bytes, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

void WriteOrDie(const void* data, std::size_t size) {
    if (std::fwrite(data, 1, size, stdout) != size) std::_Exit(1);
}
void FlushOrDie() {
    if (std::fflush(stdout) != 0) std::_Exit(1);
}

bool ReadClock(std::uint32_t& clock) {
    return ReadAll(&clock, sizeof clock) && clock < ClocksPerDay;
}

// The picture file as a screen of indices at the mode's size, each pixel the
// palette entry of its colour; false (with a line on standard error) when it
// is not a screen that scatter drew and saved at some whole scale.
bool ReadScreenPng(const char* path, std::vector<std::uint8_t>& indices) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path) == 0) {
        std::fprintf(stderr, "cannot read %s: %s\n", path, image.message);
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "cannot read %s: %s\n", path, image.message);
        return false;
    }
    const int width = MaxX + 1, height = MaxY + 1;
    const int scale = static_cast<int>(image.width) / width;
    if (scale < 1 || image.width != static_cast<png_uint_32>(scale * width) ||
        image.height != static_cast<png_uint_32>(scale * height)) {
        std::fprintf(stderr, "%s is %ux%u, not a %dx%d screen at a whole scale\n", path,
                     image.width, image.height, width, height);
        return false;
    }
    indices.assign(static_cast<std::size_t>(ScreenMaxHeight) * ScreenMaxWidth, 0);
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(image.width);
    for (std::size_t y = 0; y < image.height; ++y)
        for (std::size_t x = 0; x < image.width; ++x) {
            const std::uint8_t* p = &rgb[y * rowBytes + 3 * x];
            const std::uint32_t colour =
                std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
            int index = 0;
            while (index < 16 && TheScreen.palette[index] != colour)
                ++index;
            const std::size_t at = y / static_cast<std::size_t>(scale) * ScreenMaxWidth +
                                   x / static_cast<std::size_t>(scale);
            const bool blockStart = y % static_cast<std::size_t>(scale) == 0 &&
                                    x % static_cast<std::size_t>(scale) == 0;
            if (index == 16 || (!blockStart && indices[at] != index)) {
                std::fprintf(stderr, "%s has colours that scatter's screen does not show\n", path);
                return false;
            }
            indices[at] = static_cast<std::uint8_t>(index);
        }
    return true;
}

// Whether the first picture of `clock` may show `target`: its first points
// drawn, and the picture abandoned there (the pixels it lit made black
// again, so that the screen is clear for the next).
bool FirstPointsShown(std::uint32_t clock, const std::vector<std::uint8_t>& target) {
    Check.target = &target;
    Check.points = 0;
    bool shown = false;
    try {
        DrawFirstPicture(clock);
        shown = true; // a picture of fewer points than are checked
    } catch (const NotShown&) {
    } catch (const MayBeShown&) {
        shown = true;
    }
    Check.target = nullptr;
    for (const std::uint32_t pixel : Current.touched)
        TheScreen.pixels[pixel >> 16][pixel & 0xFFFF] = 0;
    ForgetTouched();
    Current.writes.clear();
    return shown;
}

// Whether the drawing just recorded shows `target` after at least two colour
// passes: its points replayed one by one onto `scratch` (black, and left
// black again), with the number of pixels that differ from the target kept
// up to date. `differing` starts as the target's lit pixels.
bool DrawingShows(const std::vector<std::uint8_t>& target, std::vector<std::uint8_t>& scratch,
                  std::uint32_t differing) {
    constexpr std::size_t TwoPasses = 2 * 1001;
    bool shown = false;
    for (std::size_t point = 0; point < Current.writes.size() && !shown; ++point) {
        const std::uint32_t write = Current.writes[point];
        if (write == OffScreen) continue;
        const std::uint32_t at = write & 0xFFFFFF;
        const bool before = scratch[at] == target[at];
        scratch[at] = static_cast<std::uint8_t>(write >> 24);
        const bool after = scratch[at] == target[at];
        if (before && !after) ++differing;
        if (!before && after) --differing;
        shown = differing == 0 && point + 1 >= TwoPasses;
    }
    for (const std::uint32_t write : Current.writes)
        if (write != OffScreen) scratch[write & 0xFFFFFF] = 0;
    return shown;
}

int Usage() {
    std::fputs("usage: WORKER sweep|parameters|screens PASSES, WORKER measure PNG, WORKER match "
               "PNG PASSES\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    OpenStandardStreams();
    // The atlas stops its workers itself, after it has kept what they drew.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGTERM, SIG_IGN);
    if (argc < 3) return Usage();
    const std::string_view mode = argv[1];
    std::int16_t passes = 12;
    if (mode != "measure") {
        const auto given = ParseWholeNumber(argv[argc - 1], 1, LargestPassCount);
        if (!given) return Usage();
        passes = static_cast<std::int16_t>(*given);
    }
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);

    MemoryReset();
    MemorySetDriverFolder(FolderBesideProgram(DataFolder));
    MemorySetPixelHook(CountPoint);
    MemorySetClearHook(MeasureFinished);
    try {
        StartViewer(passes);
        if (!MemoryGraphicsOpen()) {
            std::fputs(MemoryOutput().c_str(), stderr);
            return 1;
        }
        if (mode == "sweep") {
            std::uint32_t range[2];
            while (ReadAll(range, sizeof range)) {
                if (range[0] >= ClocksPerDay || range[1] > ClocksPerDay - range[0]) return 2;
                for (std::uint32_t clock = range[0]; clock < range[0] + range[1]; ++clock) {
                    DrawFirstPicture(clock);
                    WriteOrDie(&Current.row, sizeof Current.row);
                }
                FlushOrDie();
            }
        } else if (mode == "parameters") {
            for (std::uint32_t clock; ReadClock(clock);) {
                DrawFirstPicture(clock);
                std::printf("%u %s\n", clock, PictureParameters().c_str());
                FlushOrDie();
            }
        } else if (mode == "screens") {
            WriteOrDie(TheScreen.palette, sizeof TheScreen.palette);
            FlushOrDie();
            std::vector<std::uint8_t> screen(static_cast<std::size_t>(MaxX + 1) *
                                             static_cast<std::size_t>(MaxY + 1));
            MemorySetClearHook(ForgetTouched); // the screen is taken before the clear below
            for (std::uint32_t clock; ReadClock(clock);) {
                Current.recordWrites = true;
                DrawFirstPicture(clock);
                // Replayed onto a screen of its own: the clear has emptied TheScreen.
                std::fill(screen.begin(), screen.end(), 0);
                for (const std::uint32_t write : Current.writes) {
                    if (write == OffScreen) continue;
                    const std::uint32_t at = write & 0xFFFFFF;
                    screen[at / ScreenMaxWidth * static_cast<std::uint32_t>(MaxX + 1) +
                           at % ScreenMaxWidth] = static_cast<std::uint8_t>(write >> 24);
                }
                WriteOrDie(screen.data(), screen.size());
                FlushOrDie();
            }
        } else if (mode == "measure" && argc == 3) {
            std::vector<std::uint8_t> indices;
            if (!ReadScreenPng(argv[2], indices)) return 3;
            PictureRow row;
            MeasureScreen({indices.data(), MaxX + 1, MaxY + 1, ScreenMaxWidth, CenterX, CenterY},
                          row);
            WriteOrDie(&row, sizeof row);
            FlushOrDie();
        } else if (mode == "match" && argc == 4) {
            std::vector<std::uint8_t> target,
                scratch(static_cast<std::size_t>(ScreenMaxHeight) * ScreenMaxWidth);
            if (!ReadScreenPng(argv[2], target)) return 3;
            std::uint32_t lit = 0;
            for (const std::uint8_t index : target)
                lit += index != 0;
            MemorySetClearHook(ForgetTouched);
            Current.recordWrites = true;
            std::uint32_t range[2];
            while (ReadAll(range, sizeof range)) {
                if (range[0] >= ClocksPerDay || range[1] > ClocksPerDay - range[0]) return 2;
                for (std::uint32_t clock = range[0]; clock < range[0] + range[1]; ++clock) {
                    if (!FirstPointsShown(clock, target)) continue;
                    DrawFirstPicture(clock);
                    if (DrawingShows(target, scratch, lit)) WriteOrDie(&clock, sizeof clock);
                }
                const std::uint32_t end = 0xFFFFFFFF;
                WriteOrDie(&end, sizeof end);
                FlushOrDie();
            }
        } else {
            return Usage();
        }
    } catch (const MemoryExit& exit) {
        std::fputs(MemoryOutput().c_str(), stderr);
        return exit.code == 0 ? 1 : exit.code;
    }
    return 0;
}
