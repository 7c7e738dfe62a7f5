// The graphics screen as the platform's common code keeps it: what the
// graphics library draws into and what every back end shows, saves or reads.
#pragma once

#include <cstdint>

#include "platform/graphics/adapters.h"

inline constexpr int ScreenMaxWidth = 720;
inline constexpr int ScreenMaxHeight = 480;

// `pixels` holds each pixel's colour index as the driver stores it (the low
// bits the mode keeps).
struct Screen {
    const AdapterMode* adapter = nullptr; // the mode entered, or null
    bool graphics = false;                // graphics mode entered
    std::uint32_t palette[16] = {};       // 0x00RRGGBB of each index
    std::uint8_t pixels[ScreenMaxHeight][ScreenMaxWidth] = {};
};
extern Screen TheScreen;
