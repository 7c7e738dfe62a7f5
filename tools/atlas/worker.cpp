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

#include "platform/backend.h"
#include "platform/display/setting_forms.h"
#include "platform/graphics/driver_file.h"
#include "platform/memory/memory.h"
#include "tools/atlas/drawing.h"
#include "tools/atlas/measure.h"
#include "viewer/viewer.h"

namespace {

#ifdef SCATTER_INSTALLED_DATA
constexpr const char* DataFolder = SCATTER_INSTALLED_DATA;
#else
constexpr const char* DataFolder = ".";
#endif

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
    // The size first, so that a file of another size is never decoded (nor
    // a huge one held in memory): a screen at a whole scale up to 64.
    const int width = MaxX + 1, height = MaxY + 1;
    const int scale = static_cast<int>(image.width / static_cast<png_uint_32>(width));
    if (scale < 1 || scale > 64 || image.width != static_cast<png_uint_32>(scale * width) ||
        image.height != static_cast<png_uint_32>(scale * height)) {
        std::fprintf(stderr, "%s is %ux%u, not a %dx%d screen at a whole scale\n", path,
                     image.width, image.height, width, height);
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "cannot read %s: %s\n", path, image.message);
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
    WatchDrawing();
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
            Current.finished = screen.data();
            for (std::uint32_t clock; ReadClock(clock);) {
                DrawFirstPicture(clock);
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
