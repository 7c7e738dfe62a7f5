// The display's settings, read from the environment at start-up: the window
// size, the pace, the adapter the display presents itself as, and a fixed
// time of day, and the monitor to open on. No SDL types here: the parsers are plain text functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/graphics/adapters.h"
#include "platform/system.h"

inline constexpr std::uint32_t DefaultPace = 5000;
inline constexpr int LargestWindowSide = 16384;
inline constexpr int LargestDisplayIndex = 255;

struct DisplaySettings {
    int windowWidth = 0; // 0: full screen on the desktop
    int windowHeight = 0;
    std::uint32_t pace = DefaultPace; // points per second; 0: as fast as the machine runs
    int adapter = DefaultAdapter;     // the AdapterTable row the display presents itself as
    bool clockFixed = false;
    TimeOfDay clock = {};
    int display = -1; // the display index as SDL numbers them; -1: the primary
};

// Parses "WIDTHxHEIGHT" (each 1..LargestWindowSide) into width and height;
// an error text, empty on success.
std::string ParseWindowSetting(std::string_view text, int& width, int& height);
// Parses a positive number of points per second, or "max" (gives 0); an
// error text, empty on success.
std::string ParsePaceSetting(std::string_view text, std::uint32_t& pace);
// Parses a display index, 0 to LargestDisplayIndex; an error text, empty on
// success.
std::string ParseDisplaySetting(std::string_view text, int& display);
// The error text for a display index that is in its form but names none of
// the `count` displays there are.
std::string NoSuchDisplay(int display, int count);
// Reads SCATTER_WINDOW, SCATTER_PACE, SCATTER_ADAPTER, SCATTER_CLOCK and
// SCATTER_DISPLAY from
// the environment into `settings`; the first setting's error text, empty
// when all are valid or absent.
std::string ReadDisplaySettings(DisplaySettings& settings);
