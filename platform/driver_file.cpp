#include "platform/driver_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <string_view>

#include "platform/graphics.h"

namespace {

// Splits off the next line of `text` (without its line feed).
std::string_view NextLine(std::string_view& text) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

// Reads the next blank-separated decimal number of `line`; false if none.
bool NextNumber(std::string_view& line, int& value) {
    while (!line.empty() && line.front() == ' ')
        line.remove_prefix(1);
    const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (error != std::errc{} || rest == line.data()) return false;
    line.remove_prefix(static_cast<std::size_t>(rest - line.data()));
    return true;
}

// True when the mode line "mode DRIVER MODE MAXX MAXY HIGHEST" describes `row`.
bool ModeLineMatches(std::string_view line, const AdapterMode& row) {
    int field[5];
    for (int& f : field)
        if (!NextNumber(line, f)) return false;
    return line.empty() && field[0] == row.driver && field[1] == row.mode && field[2] == row.maxX &&
           field[3] == row.maxY && field[4] == row.highestColour;
}

} // namespace

// Anything that is not a regular file (a directory, FIFO or device) counts as
// missing; the non-blocking open keeps a FIFO without a writer from hanging us.
std::int16_t ReadDriverFile(const std::string& path, DriverImage& image) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return GraphNoDriverFile;
    struct stat info {};
    std::int16_t status = 0;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        status = GraphNoDriverFile;
    } else if (info.st_size > DriverFileLimit) {
        status = GraphBadDriverFile;
    } else {
        long got = 0;
        for (;;) {
            const ssize_t n =
                read(fd, image.bytes + got, static_cast<std::size_t>(DriverFileLimit - got));
            if (n <= 0) {
                if (n < 0) status = GraphBadDriverFile;
                break;
            }
            got += n;
            if (got == DriverFileLimit) break;
        }
        // A file that grew or shrank while being read was not read whole.
        if (status == 0 && got != info.st_size) status = GraphBadDriverFile;
        image.size = got;
    }
    close(fd);
    return status;
}

bool DriverServes(const DriverImage& image, const AdapterMode& row) {
    std::string_view text(image.bytes, static_cast<std::size_t>(image.size));
    const std::string_view file = row.driverFile;
    const std::string_view family = file.substr(0, file.find('.'));
    if (NextLine(text) != "scatter display driver 1") return false;
    std::string_view line = NextLine(text);
    if (!line.starts_with("family ") || line.substr(7) != family) return false;
    bool served = false;
    for (line = NextLine(text); line != "end"; line = NextLine(text)) {
        if (text.empty() && line.empty()) return false; // no end line
        if (!line.starts_with("mode ")) return false;
        served = served || ModeLineMatches(line.substr(5), row);
    }
    return served;
}

std::string FolderBesideProgram(std::string_view relative) {
#if defined(__EMSCRIPTEN__)
    // A wasm program carries its files (the driver files) at the root of its
    // own file system: that is its folder.
    return std::string("/").append(relative);
#else
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    const std::string_view self(path, n > 0 ? static_cast<std::size_t>(n) : 0);
    const std::size_t slash = self.rfind('/');
    // Not read, cut short, or not absolute: /proc/self/exe is not a folder.
    if (n <= 0 || static_cast<std::size_t>(n) == sizeof path || slash == std::string_view::npos)
        return std::string("/proc/self/exe/").append(relative);
    std::string folder(self.substr(0, slash + 1));
    return folder.append(relative);
#endif
}
