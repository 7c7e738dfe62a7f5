// The graphics library: adapter detection, entering a mode from its driver
// file, the screen state and plotting. The back end only shows TheScreen;
// every rule of the drawing calls lives here.
#include "platform/graphics/graphics.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/graphics/driver_file.h"
#include "platform/internal.h"
#include "platform/quoted.h"
#include "platform/system.h"

Screen TheScreen;
PutPixelObserverFn PutPixelObserver = nullptr;
ClearDeviceObserverFn ClearDeviceObserver = nullptr;
std::string DriverFolder;

namespace {

// The library's own memory: the loaded driver file, reserved here so that
// entering graphics mode never runs out of memory.
// Why graphics mode was not entered, for the line on standard error that
// goes with the library's own message: `failure` for the last attempt,
// `displayFailure` as the back end reported it.
struct GraphicsState {
    std::int16_t status = 0;
    DriverImage driver;
    std::string failure;
    std::string displayFailure;
} Graphics;

// The folder driver files are read from: `path`, or DriverFolder when `path`
// is empty; empty for the current directory.
std::string DriverFolderOf(const char* path) {
    return *path != '\0' ? path : DriverFolder;
}

std::string DriverPath(const std::string& folder, const char* name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}

// "driver file EGAVGA.BGI in "/home/user/build"": which file in which folder.
std::string DriverPlace(const std::string& folder, const char* name) {
    std::string shown = folder;
    if (shown.size() > 2 && shown.ends_with("/.")) shown.resize(shown.size() - 2);
    if (shown.empty()) {
        char here[4096];
        shown = getcwd(here, sizeof here) != nullptr ? here : ".";
    }
    return "driver file " + std::string(name) + " in " + Quoted(shown, 256);
}

std::string NoDisplay() {
    return "no display: " +
           (Graphics.displayFailure.empty() ? "none can be opened" : Graphics.displayFailure);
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
    EndGraphicsUnusable(Graphics.failure.empty()
                            ? std::string()
                            : "cannot enter graphics mode: " + Graphics.failure);
}

} // namespace

void GraphicsReset() {
    TheScreen = Screen{};
    Graphics.status = 0;
    Graphics.driver.size = 0;
    Graphics.failure.clear();
    Graphics.displayFailure.clear();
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
        Graphics.failure = NoDisplay();
        return;
    }
    driver = AdapterTable[index].driver;
    mode = AdapterTable[index].mode;
}

void InitGraph(std::int16_t& driver, std::int16_t& mode, const char* path) {
    const AdapterMode* row = FindAdapterMode(driver, mode);
    if (row == nullptr) {
        Graphics.status = driver == grNotDetected ? grNotDetected : GraphNoSuchMode;
        Graphics.failure = driver == grNotDetected
                               ? NoDisplay()
                               : "no adapter has driver " + std::to_string(driver) + " mode " +
                                     std::to_string(mode);
        return;
    }
    const std::string folder = DriverFolderOf(path);
    DriverVerdict verdict = ReadDriverFile(DriverPath(folder, row->driverFile), Graphics.driver);
    if (verdict.status == 0) verdict = CheckDriverFile(Graphics.driver, *row);
    Graphics.status = verdict.status;
    if (verdict.status != 0) {
        Graphics.failure = DriverPlace(folder, row->driverFile) + ": " + verdict.reason;
        return;
    }
    TheScreen.adapter = row;
    SetDefaultPalette(*row);
    std::memset(TheScreen.pixels, 0, sizeof TheScreen.pixels);
    if (!BackendOpenGraphics()) {
        TheScreen.adapter = nullptr;
        Graphics.status = GraphNoDisplay;
        Graphics.failure = Graphics.displayFailure.empty()
                               ? "the display cannot show the graphics screen"
                               : Graphics.displayFailure;
        return;
    }
    TheScreen.graphics = true;
    Graphics.failure.clear();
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

void EndGraphicsUnusable(std::string_view cause) {
    if (!cause.empty()) WriteErrorLine(cause);
    WriteText("BGI Error: Graphics not initialized (use InitGraph)\n");
    Halt(1);
}

void ReportDisplayFailure(std::string_view reason) {
    Graphics.displayFailure = reason;
}

std::string_view GraphicsFailure() {
    return Graphics.failure;
}
