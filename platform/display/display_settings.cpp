/*
 * Turns the text of environment variables into display settings. ReadDisplaySettings takes the
 * variables in a fixed order and hands each to a parser; a variable that is not set leaves its
 * setting as the caller had it. Errors travel as returned text, empty on success, and the first
 * one ends the reading, so settings taken before it stay changed. The parsers write their results
 * only after the whole text has passed.
 */
#include "platform/display/display_settings.h"

#include <cstdlib>

#include "platform/display/setting_forms.h"
#include "platform/quoted.h"

std::string ParseWindowSetting(std::string_view text, int& width, int& height) {
    // The first x of either case splits the text: "1280x720" has it at 4, giving "1280" and "720".
    const std::size_t cross = text.find_first_of("xX");
    std::optional<std::int64_t> w, h;
    // Without a cross both sides stay empty and end in the same error as a bad number.
    if (cross != std::string_view::npos) {
        w = ParseWholeNumber(text.substr(0, cross), 1, LargestWindowSide);
        h = ParseWholeNumber(text.substr(cross + 1), 1, LargestWindowSide);
    }
    if (!w || !h)
        return "SCATTER_WINDOW must be WIDTHxHEIGHT with sides from 1 to " +
               std::to_string(LargestWindowSide) + ", not " + Quoted(text);
    width = static_cast<int>(*w);
    height = static_cast<int>(*h);
    return {};
}

std::string ParsePaceSetting(std::string_view text, std::uint32_t& pace) {
    // 0 stands for max, which is why the numbers below start at 1.
    if (text == "max") {
        pace = 0;
        return {};
    }
    const auto value = ParseWholeNumber(text, 1, LargestPace);
    if (!value)
        return "SCATTER_PACE must be points per second (1 to " + std::to_string(LargestPace) +
               ") or max, not " + Quoted(text);
    pace = static_cast<std::uint32_t>(*value);
    return {};
}

std::string ParseDisplaySetting(std::string_view text, int& display) {
    const auto value = ParseWholeNumber(text, 0, LargestDisplayIndex);
    if (!value)
        return "SCATTER_DISPLAY must be a display index from 0 to " +
               std::to_string(LargestDisplayIndex) + ", not " + Quoted(text);
    display = static_cast<int>(*value);
    return {};
}

// Apart from ParseDisplaySetting, which knows only the fixed limit, not how many displays there
// are. With a count of 2 the range reads 0 to 1.
std::string NoSuchDisplay(int display, int count) {
    return "SCATTER_DISPLAY must be a display index from 0 to " + std::to_string(count - 1) +
           " (there " +
           (count == 1 ? "is 1 display" : "are " + std::to_string(count) + " displays") +
           "), not \"" + std::to_string(display) + "\"";
}

std::string ReadDisplaySettings(DisplaySettings& settings) {
    // A variable set to nothing is not null, so it is parsed, and here refused for want of a
    // cross.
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
        if (!row)
            return "SCATTER_ADAPTER must be one of " + AdapterNames() + ", not " + Quoted(adapter);
        settings.adapter = *row;
    }
    if (const char* clock = std::getenv("SCATTER_CLOCK")) {
        const std::optional<TimeOfDay> time = ParseTimeOfDay(clock);
        if (!time)
            return "SCATTER_CLOCK must be HH:MM:SS.hh (for instance 13:45:30.25), not " +
                   Quoted(clock);
        // Set together with the time, and only once that has parsed.
        settings.clockFixed = true;
        settings.clock = *time;
    }
    if (const char* display = std::getenv("SCATTER_DISPLAY")) {
        std::string error = ParseDisplaySetting(display, settings.display);
        if (!error.empty()) return error;
    }
    return {};
}
