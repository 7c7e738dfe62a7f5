/*
 * Turns what a running program prints and draws into values a test can compare. Clock lines parsed
 * from its output name the picture expected on each monitor; a cached rendering of that clock then
 * serves as the reference against which captures are measured. Both waits poll until their goal is
 * met, the program ends or the time is up, and they return what they last found, so the caller has
 * to check the result.
 */
#include "tests/e2e/background.h"

#include <png.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

std::map<std::string, std::string> AnnouncedClocks(const std::string& output) {
    // A line still being written, such as "LEFT: clock 13:45", fails the full match and is picked
    // up by a later poll.
    static const std::regex Line(R"(^(.+): clock (\d\d:\d\d:\d\d\.\d\d)$)");
    std::map<std::string, std::string> clocks;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_match(line, match, Line)) clocks[match[1]] = match[2];
    }
    return clocks;
}

std::map<std::string, std::string>
WaitForClocks(Program& program, const std::vector<std::string>& names, Seconds timeout) {
    // Seconds can hold fractions (0.05, say), so it is cast to the clock's own tick to keep `end`
    // a plain time point.
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(timeout);
    for (;;) {
        auto clocks = AnnouncedClocks(program.Output());
        bool all = true;
        for (const std::string& name : names)
            all = all && clocks.contains(name);
        // The map may lack names on timeout or exit, and may hold others that were not asked for.
        if (all || !program.Running() || std::chrono::steady_clock::now() >= end) return clocks;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

const Rendering& RenderingOf(const std::string& renderer, const std::string& clock, int passes) {
    // Map nodes stay put as entries are added, so references handed out earlier remain valid until
    // the process ends.
    static std::map<std::string, Rendering> made;
    const std::string key = renderer + " " + clock + " " + std::to_string(passes);
    auto found = made.find(key);
    if (found == made.end())
        found = made.emplace(key, Render(renderer, clock, "vga", passes, 1)).first;
    return found->second;
}

Image Crop(const Image& image, int x, int y, int width, int height) {
    Image part;
    part.width = width;
    part.height = height;
    part.rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Row by row, as `rgb` is laid out: for a monitor at 1024,0 the first pixel is At(1024, 0).
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column)
            part.rgb.push_back(image.At(column, row));
    return part;
}

long WaitForGroupPrefix(Program& program, const std::function<Image()>& capture,
                        const Rendering& rendering, long minimum, Seconds timeout) {
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(timeout);
    long prefix = -1;
    // The body runs before the time is checked, so even a zero timeout gives one capture.
    do {
        // A negative pid signals the whole process group, which reaches the drawing children too;
        // the program must lead its group.
        kill(-program.Pid(), SIGSTOP);
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the server catches up
        const Image image = capture();
        // Resumed before the comparison, so the picture keeps growing meanwhile.
        kill(-program.Pid(), SIGCONT);
        prefix = ShownPrefix(image, rendering.maxX, rendering.maxY, rendering.pictures.at(0));
        if (prefix >= minimum || !program.Running()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return prefix;
}

void KeepShot(const Image& image, const std::string& name) {
    const char* folder = std::getenv("SCATTER_BACKGROUND_SHOTS");
    if (!folder || !*folder || image.width == 0) return;
    std::vector<png_byte> bytes;
    bytes.reserve(image.rgb.size() * 3);
    // Red is in bits 16 to 23, and each cast keeps the low byte: 0xAA5500 becomes AA, 55, 00.
    for (const std::uint32_t pixel : image.rgb) {
        bytes.push_back(static_cast<png_byte>(pixel >> 16));
        bytes.push_back(static_cast<png_byte>(pixel >> 8));
        bytes.push_back(static_cast<png_byte>(pixel));
    }
    // libpng requires the structure zeroed, with the version set, before the write.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    const std::string path = std::string(folder) + "/" + name + ".png";
    // A row stride of 0 means tightly packed rows, as `bytes` is filled.
    png_image_write_to_file(&png, path.c_str(), 0, bytes.data(), 0, nullptr);
}

int ChildCount(pid_t pid) {
    // Linux lists here the children started by one thread, the main one, whose id equals the pid.
    // If the file cannot be opened, the count is 0.
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    int count = 0;
    for (pid_t child; in >> child;)
        ++count;
    return count;
}
