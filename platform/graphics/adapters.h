// The adapters a display can present itself as: one row per adapter with its
// driver and mode numbers, its driver file, its size and its colours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// One row of the adapter detection table.
struct AdapterMode {
    const char* name;       // setting name: "cga", "vga", ...
    std::int16_t driver;    // driver number DetectGraph reports
    std::int16_t mode;      // its highest-resolution graphics mode
    const char* driverFile; // CGA.BGI, EGAVGA.BGI, HERC.BGI, PC3270.BGI
    std::int16_t maxX, maxY;
    std::uint8_t highestColour; // 1, 3 or 15
};
inline constexpr int AdapterCount = 8;
extern const AdapterMode AdapterTable[AdapterCount];
// The row a display presents itself as unless told otherwise: vga.
inline constexpr int DefaultAdapter = 6;
// Every row's name in the table's order, joined by ", ": the list that
// messages about a bad adapter name give.
std::string AdapterNames();
// The table row named `name`, or -1.
int FindAdapter(std::string_view name);
// The row of a driver and mode number, or null.
const AdapterMode* FindAdapterMode(std::int16_t driver, std::int16_t mode);
