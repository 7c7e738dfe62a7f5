#include "platform/display/display_settings.h"

#include <cstdlib>

#include "platform/display/setting_forms.h"
#include "platform/quoted.h"

namespace {

// The decimal number that is the whole of `text`, 1..limit, or 0.
std::uint32_t PositiveNumber(std::string_view text, std::uint32_t limit) {
    if (text.empty()) return 0;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > limit) return 0;
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

std::string ParseWindowSetting(std::string_view text, int& width, int& height) {
    const std::size_t cross = text.find_first_of("xX");
    const auto limit = static_cast<std::uint32_t>(LargestWindowSide);
    const std::uint32_t w =
        cross == std::string_view::npos ? 0 : PositiveNumber(text.substr(0, cross), limit);
    const std::uint32_t h =
        cross == std::string_view::npos ? 0 : PositiveNumber(text.substr(cross + 1), limit);
    if (w == 0 || h == 0)
        return "SCATTER_WINDOW must be WIDTHxHEIGHT with sides from 1 to " +
               std::to_string(LargestWindowSide) + ", not " + Quoted(text);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return {};
}

std::string ParsePaceSetting(std::string_view text, std::uint32_t& pace) {
    if (text == "max") {
        pace = 0;
        return {};
    }
    const std::uint32_t value = PositiveNumber(text, 100'000'000);
    if (value == 0)
        return "SCATTER_PACE must be points per second (1 to 100000000) or max, not " +
               Quoted(text);
    pace = value;
    return {};
}

std::string ParseDisplaySetting(std::string_view text, int& display) {
    const bool digits = !text.empty() && text.size() <= 3 &&
                        text.find_first_not_of("0123456789") == std::string_view::npos &&
                        (text.size() == 1 || text[0] != '0');
    const int value = digits ? std::stoi(std::string(text)) : -1;
    if (value < 0 || value > LargestDisplayIndex)
        return "SCATTER_DISPLAY must be a display index from 0 to " +
               std::to_string(LargestDisplayIndex) + ", not " + Quoted(text);
    display = value;
    return {};
}

std::string NoSuchDisplay(int display, int count) {
    return "SCATTER_DISPLAY must be a display index from 0 to " + std::to_string(count - 1) +
           " (there " + (count == 1 ? "is 1 display" : "are " + std::to_string(count) + " displays") +
           "), not \"" + std::to_string(display) + "\"";
}

std::string ReadDisplaySettings(DisplaySettings& settings) {
    if (const char* window = std::getenv("SCATTER_WINDOW")) {
        std::string error = ParseWindowSetting(window, settings.windowWidth, settings.windowHeight);
        if (!error.empty()) return error;
    }
    if (const char* pace = std::getenv("SCATTER_PACE")) {
        std::string error = ParsePaceSetting(pace, settings.pace);
        if (!error.empty()) return error;
    }
    if (const char* adapter = std::getenv("SCATTER_ADAPTER")) {
        const std::optional<int> row = ParseAdapter(adapter);
        if (!row) {
            std::string names;
            for (const AdapterMode& mode : AdapterTable)
                names += std::string(names.empty() ? "" : ", ") + mode.name;
            return "SCATTER_ADAPTER must be one of " + names + ", not " + Quoted(adapter);
        }
        settings.adapter = *row;
    }
    if (const char* clock = std::getenv("SCATTER_CLOCK")) {
        const std::optional<TimeOfDay> time = ParseTimeOfDay(clock);
        if (!time)
            return "SCATTER_CLOCK must be HH:MM:SS.hh (for instance 13:45:30.25), not " +
                   Quoted(clock);
        settings.clockFixed = true;
        settings.clock = *time;
    }
    if (const char* display = std::getenv("SCATTER_DISPLAY")) {
        std::string error = ParseDisplaySetting(display, settings.display);
        if (!error.empty()) return error;
    }
    return {};
}
