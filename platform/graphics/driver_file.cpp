#include "platform/graphics/driver_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/graphics/graphics.h"

namespace {

// --- reading ---

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "of an unknown kind";
}

DriverVerdict CannotRead(std::int16_t status, int error) {
    if (error == ENOENT || error == ENOTDIR) return {status, 0, "not found"};
    return {status, 0, std::string("cannot be read: ") + std::strerror(error)};
}

DriverVerdict TooLarge(off_t size) {
    return {GraphBadDriverFile, 0,
            "too large: " + std::to_string(size) + " bytes, at most " +
                std::to_string(DriverFileLimit)};
}

// Reads the opened file `fd`, which must be the regular file `named`
// described before it was opened.
DriverVerdict ReadOpened(int fd, const struct stat& named, DriverImage& image) {
    struct stat opened {};
    if (fstat(fd, &opened) != 0) return CannotRead(GraphNoDriverFile, errno);
    if (!S_ISREG(opened.st_mode) || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        return {GraphNoDriverFile, 0, "replaced while being opened"};
    // Opened without blocking in case it had been swapped for a FIFO; a
    // regular file reads the same either way, but is read plainly.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return CannotRead(GraphBadDriverFile, errno);
    if (opened.st_size > DriverFileLimit) return TooLarge(opened.st_size);
    long got = 0;
    while (got < DriverFileLimit) {
        const ssize_t n =
            read(fd, image.bytes + got, static_cast<std::size_t>(DriverFileLimit - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return CannotRead(GraphBadDriverFile, errno);
        if (n == 0) break;
        got += n;
    }
    image.size = got;
    if (got != opened.st_size) return {GraphBadDriverFile, 0, "changed while being read"};
    return {};
}

// --- the format ---

// The file's lines, each ending in a line feed, numbered from 1.
struct Lines {
    std::string_view rest;
    int number = 0;

    // The next line without its line feed; false when no whole line is left.
    bool Next(std::string_view& line) {
        ++number;
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) return false;
        line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        return true;
    }
};

// A decimal number from 0 to 32767, without sign or leading zeros.
bool Number(std::string_view text, int& value) {
    if (text.empty() || text.size() > 5 || (text.size() > 1 && text[0] == '0')) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value <= 32767;
}

// "mode DRIVER MODE MAXX MAXY HIGHEST", single spaces, into `field`.
bool ModeLine(std::string_view line, int (&field)[5]) {
    if (!line.starts_with("mode ")) return false;
    line.remove_prefix(5);
    for (int i = 0; i < 5; ++i) {
        const std::size_t space = line.find(' ');
        if ((space == std::string_view::npos) != (i == 4)) return false;
        if (!Number(line.substr(0, space), field[i])) return false;
        line.remove_prefix(i == 4 ? line.size() : space + 1);
    }
    return true;
}

// "family NAME", NAME of capital letters and digits.
bool FamilyLine(std::string_view line, std::string_view& name) {
    if (!line.starts_with("family ")) return false;
    name = line.substr(7);
    return !name.empty() &&
           name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") == std::string_view::npos;
}

std::string ModeText(const AdapterMode& row) {
    return "mode " + std::to_string(row.driver) + " " + std::to_string(row.mode) + " " +
           std::to_string(row.maxX) + " " + std::to_string(row.maxY) + " " +
           std::to_string(row.highestColour);
}

} // namespace

DriverVerdict ReadDriverFile(const std::string& path, DriverImage& image) {
    image.size = 0;
    struct stat named {};
    if (stat(path.c_str(), &named) != 0) return CannotRead(GraphNoDriverFile, errno);
    if (!S_ISREG(named.st_mode))
        return {GraphNoDriverFile, 0, "not a regular file (" + KindOf(named.st_mode) + ")"};
    if (named.st_size > DriverFileLimit) return TooLarge(named.st_size);
    const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return CannotRead(GraphNoDriverFile, errno);
    DriverVerdict verdict = ReadOpened(fd, named, image);
    close(fd);
    return verdict;
}

DriverVerdict CheckDriverFile(const DriverImage& image, const AdapterMode& row) {
    Lines lines{std::string_view(image.bytes, static_cast<std::size_t>(image.size))};
    const auto malformed = [&lines](const std::string& what) {
        return DriverVerdict{GraphBadDriverFile, lines.number,
                             "malformed at line " + std::to_string(lines.number) + ": " + what};
    };
    // The next line, or the verdict on why there is none or why it is bad
    // whatever it says.
    std::string_view line;
    DriverVerdict fault;
    const auto next = [&]() {
        if (!lines.Next(line)) {
            fault = malformed(lines.rest.empty() ? "the file ends before its end line"
                                                 : "no line feed at the end of the line");
            return false;
        }
        if (line.find('\r') != std::string_view::npos) {
            fault = malformed("a carriage return (lines end in a line feed alone)");
            return false;
        }
        return true;
    };

    if (!next()) return fault;
    if (line != "scatter display driver 1") return malformed("not a scatter display driver file");
    if (!next()) return fault;
    std::string_view family;
    if (!FamilyLine(line, family)) return malformed("not \"family NAME\"");
    const std::string_view file = row.driverFile;
    const std::string_view wanted = file.substr(0, file.find('.'));
    if (family != wanted)
        return {GraphBadDriverFile, lines.number,
                "wrong family: " + std::string(family) + ", not " + std::string(wanted)};

    bool served = false;
    std::vector<std::pair<int, int>> modes;
    for (;;) {
        if (!next()) return fault;
        if (line == "end") break;
        int field[5];
        if (!ModeLine(line, field)) return malformed("not \"mode DRIVER MODE MAXX MAXY HIGHEST\"");
        const std::pair<int, int> numbers{field[0], field[1]};
        for (const auto& seen : modes)
            if (seen == numbers) return malformed("a second line for the same driver and mode");
        modes.push_back(numbers);
        served =
            served || (field[0] == row.driver && field[1] == row.mode && field[2] == row.maxX &&
                       field[3] == row.maxY && field[4] == row.highestColour);
    }
    // Whatever follows the end line is not read.
    if (!served)
        return {GraphBadDriverFile, 0,
                std::string("does not serve ") + row.name + ": no line \"" + ModeText(row) + "\""};
    return {};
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
