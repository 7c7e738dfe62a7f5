// The graphics library: adapter detection, driver files, the screen state and
// plotting. The back end only shows TheScreen; every rule of the drawing calls
// lives here.
#include "platform/graphics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/common.h"
#include "platform/system.h"

const AdapterMode AdapterTable[AdapterCount] = {
    {"cga", 1, 4, "CGA.BGI", 639, 199, 1},        {"mcga", 2, 5, "CGA.BGI", 639, 479, 1},
    {"ega", 3, 1, "EGAVGA.BGI", 639, 349, 15},    {"ega64", 4, 0, "EGAVGA.BGI", 639, 199, 15},
    {"egamono", 5, 3, "EGAVGA.BGI", 639, 349, 3}, {"herc", 7, 0, "HERC.BGI", 719, 347, 1},
    {"vga", 9, 2, "EGAVGA.BGI", 639, 479, 15},    {"pc3270", 10, 0, "PC3270.BGI", 719, 349, 1},
};

Screen TheScreen;
PutPixelObserverFn PutPixelObserver = nullptr;
ClearDeviceObserverFn ClearDeviceObserver = nullptr;
std::string DriverFolder;

namespace {

// The library's own memory: the loaded driver file and the work area, both
// reserved here so that entering graphics mode never runs out of memory.
struct GraphicsState {
    std::int16_t status = 0;
    char driverImage[DriverFileLimit];
    long driverSize = 0;
    std::uint8_t workArea[4096];
} Graphics;

// The adapter row of a driver and mode number, or null.
const AdapterMode* FindMode(std::int16_t driver, std::int16_t mode) {
    for (const AdapterMode& row : AdapterTable)
        if (row.driver == driver && row.mode == mode) return &row;
    return nullptr;
}

// Reads the regular file `path` whole into the driver image. Anything that
// is not a regular file (a directory, FIFO or device) counts as missing; the
// non-blocking open keeps a FIFO without a writer from hanging us.
std::int16_t ReadDriverFile(const std::string& path) {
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
            const ssize_t n = read(fd, Graphics.driverImage + got,
                                   static_cast<std::size_t>(DriverFileLimit - got));
            if (n <= 0) {
                if (n < 0) status = GraphBadDriverFile;
                break;
            }
            got += n;
            if (got == DriverFileLimit) break;
        }
        // A file that grew or shrank while being read was not read whole.
        if (status == 0 && got != info.st_size) status = GraphBadDriverFile;
        Graphics.driverSize = got;
    }
    close(fd);
    return status;
}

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

// True when the loaded image is a driver file of `row`'s family (the file
// name's stem) that serves `row`'s mode with its size and colours. The format
// is described in drivers/README.md.
bool DriverServes(const AdapterMode& row) {
    std::string_view text(Graphics.driverImage, static_cast<std::size_t>(Graphics.driverSize));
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

// The file `name` in `path`, or in DriverFolder when `path` is empty.
std::string DriverPath(const char* path, const char* name) {
    std::string folder = *path != '\0' ? path : DriverFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + name;
}

// The EGA palette value's colour: bits 0-2 blue, green and red at two thirds
// of full intensity, bits 3-5 the same at one third.
std::uint32_t EgaColour(unsigned value) {
    const auto level = [value](unsigned high, unsigned low) {
        return (value >> high & 1u) * 0xAAu + (value >> low & 1u) * 0x55u;
    };
    return level(2, 5) << 16 | level(1, 4) << 8 | level(0, 3);
}

// The 200-line mode's palette value: bits 0-2 blue, green and red, bit 4 the
// intensity; plain yellow (6) shows as brown, as on a colour display.
std::uint32_t Ega200Colour(unsigned value) {
    if ((value & 0x17u) == 0x06u) return 0xAA5500;
    const unsigned bright = (value >> 4 & 1u) * 0x55u;
    const auto level = [value, bright](unsigned bit) {
        return (value >> bit & 1u) * 0xAAu + bright;
    };
    return level(2) << 16 | level(1) << 8 | level(0);
}

// The default palette of `row`'s mode for all 16 entries; an index above the
// mode's highest shows as its low bits do.
void SetDefaultPalette(const AdapterMode& row) {
    static constexpr std::uint8_t egaValues[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                   0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    static constexpr std::uint32_t monoGreys[4] = {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF};
    for (unsigned i = 0; i < 16; ++i) {
        std::uint32_t colour;
        if (row.highestColour == 15)
            colour = row.maxY == 199 ? Ega200Colour(i < 8 ? i : i + 8) : EgaColour(egaValues[i]);
        else if (row.highestColour == 3)
            colour = monoGreys[i & 3u];
        else
            colour = (i & 1u) != 0 ? 0xFFFFFF : 0x000000;
        TheScreen.palette[i] = colour;
    }
}

// A drawing call outside graphics mode ends the program.
[[noreturn]] void GraphicsNotInitialised() {
    WriteText("BGI Error: Graphics not initialized (use InitGraph)\n");
    Halt(1);
}

} // namespace

int FindAdapter(std::string_view name) {
    for (int i = 0; i < AdapterCount; ++i)
        if (name == AdapterTable[i].name) return i;
    return -1;
}

void GraphicsReset() {
    TheScreen = Screen{};
    Graphics.status = 0;
    Graphics.driverSize = 0;
    PutPixelObserver = nullptr;
    ClearDeviceObserver = nullptr;
    DriverFolder.clear();
}

void GraphicsStart() {
    TheScreen.adapter = nullptr;
    TheScreen.graphics = false;
    Graphics.status = 0;
}

void DetectGraph(std::int16_t& driver, std::int16_t& mode) {
    const int index = BackendDetectAdapter();
    if (index < 0 || index >= AdapterCount) {
        driver = grNotDetected;
        mode = 0;
        Graphics.status = grNotDetected;
        return;
    }
    driver = AdapterTable[index].driver;
    mode = AdapterTable[index].mode;
}

void InitGraph(std::int16_t& driver, std::int16_t& mode, const char* path) {
    const AdapterMode* row = FindMode(driver, mode);
    if (row == nullptr) {
        Graphics.status = driver == grNotDetected ? grNotDetected : GraphNoSuchMode;
        return;
    }
    Graphics.status = ReadDriverFile(DriverPath(path, row->driverFile));
    if (Graphics.status == 0 && !DriverServes(*row)) Graphics.status = GraphBadDriverFile;
    if (Graphics.status != 0) return;
    std::memset(Graphics.workArea, 0, sizeof Graphics.workArea);

    TheScreen.adapter = row;
    SetDefaultPalette(*row);
    std::memset(TheScreen.pixels, 0, sizeof TheScreen.pixels);
    if (!BackendOpenGraphics()) {
        TheScreen.adapter = nullptr;
        Graphics.status = GraphNoDisplay;
        return;
    }
    TheScreen.graphics = true;
}

std::int16_t GraphResult() {
    const std::int16_t status = Graphics.status;
    Graphics.status = 0;
    return status;
}

std::int16_t GetMaxX() {
    return TheScreen.adapter != nullptr ? TheScreen.adapter->maxX : 0;
}
std::int16_t GetMaxY() {
    return TheScreen.adapter != nullptr ? TheScreen.adapter->maxY : 0;
}

void PutPixel(std::int16_t x, std::int16_t y, std::uint16_t colour) {
    if (!TheScreen.graphics) GraphicsNotInitialised();
    if (PutPixelObserver != nullptr) PutPixelObserver(x, y, colour);
    const AdapterMode& mode = *TheScreen.adapter;
    if (x < 0 || y < 0 || x > mode.maxX || y > mode.maxY) return;
    TheScreen.pixels[y][x] = static_cast<std::uint8_t>(colour & mode.highestColour);
    BackendPixelChanged(x, y);
}

void ClearDevice() {
    if (!TheScreen.graphics) GraphicsNotInitialised();
    if (ClearDeviceObserver != nullptr) ClearDeviceObserver();
    std::memset(TheScreen.pixels, 0, sizeof TheScreen.pixels);
    BackendScreenCleared();
}
