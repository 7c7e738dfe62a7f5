// The renderers' command line: its options and their values.
#pragma once

#include <cstdint>

#include "platform/about.h"
#include "platform/graphics/adapters.h"
#include "platform/system.h"

// The most pictures one run draws.
inline constexpr std::int64_t LargestPictureCount = std::int64_t{1} << 31;

struct RenderOptions {
    TimeOfDay clock{};
    bool clockGiven = false;
    int adapter = DefaultAdapter;
    std::int16_t passes = 12;
    std::int64_t pictures = 1;
    int scale = 1; // each pixel of a PNG picture as a scale x scale block
    bool pixels = false;
    const char* pngPrefix = nullptr;
    AboutWord about = AboutWord::None; // --help or --version: nothing is drawn
};

// Reads argv[1..argc-1] into `options` (which holds the defaults); false at
// the first option or value that is not in its form. --help or --version in
// place of an option sets `about` and ends the reading there.
bool ParseRenderOptions(int argc, char** argv, RenderOptions& options);
