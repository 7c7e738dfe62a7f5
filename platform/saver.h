// The screen savers' display: the real window back end drawing into a window
// that a screen-saver daemon owns (or the root window, or a preview window of
// its own), with no keyboard, ending with 0 on SIGTERM or when that window
// goes. No SDL types here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

enum class SaverTarget { Preview, Root, Window };

struct SaverDisplay {
    SaverTarget target = SaverTarget::Preview;
    unsigned long window = 0;          // the X window id, for SaverTarget::Window
    std::optional<std::uint32_t> pace; // points per second, over the settings' pace
    std::optional<int> adapter;        // AdapterTable row, over the settings' adapter
    std::string driverFolder;          // where the driver files are
};

// Provided by the real window back end; called before the program starts.
void UseSaverDisplay(const SaverDisplay& display);
