// The graphics library the viewer draws through: adapter detection, entering
// the adapter's graphics mode from its display driver file, and plotting.
#pragma once

#include <cstdint>

// DetectGraph's driver number when no supported adapter is found, and the
// status GraphResult reports then.
inline constexpr std::int16_t grNotDetected = -2;
// GraphResult's other failure statuses, all set by InitGraph.
inline constexpr std::int16_t GraphNoDriverFile = -3; // no regular file of that name can be read
inline constexpr std::int16_t GraphBadDriverFile =
    -4; // too large, not read whole, or not the family's
inline constexpr std::int16_t GraphNoSuchMode = -5; // the driver and mode numbers name no adapter
inline constexpr std::int16_t GraphNoDisplay = -6;  // the back end could not open the screen

// Identifies the display adapter: its driver number and the number of its
// highest-resolution graphics mode; driver grNotDetected when there is none.
void DetectGraph(std::int16_t& driver, std::int16_t& mode);
// Loads the driver file of the driver's family from `path` ("" is the current
// directory), enters the mode and resets the drawing state. On failure the
// display stays as it was and graphics stays uninitialised.
void InitGraph(std::int16_t& driver, std::int16_t& mode, const char* path);
// The status of the last graphics operation (0 ok, negative on failure).
std::int16_t GraphResult();
// The largest column and row of the mode entered.
std::int16_t GetMaxX();
std::int16_t GetMaxY();
// Sets pixel (x, y) when it lies on the screen; elsewhere does nothing.
void PutPixel(std::int16_t x, std::int16_t y, std::uint16_t colour);
// Every pixel to the background colour (index 0).
void ClearDevice();
