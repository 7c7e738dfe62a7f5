// The renderers' options: each one checked whole, nothing taken in part.
#include "tools/render_options.h"

#include <charconv>
#include <string_view>

#include "platform/display/setting_forms.h"
#include "platform/files/png.h"

namespace {

// A whole decimal number from `low` to `high`, or false.
bool ParseCount(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t& value) {
    const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && rest == text.data() + text.size() && !text.starts_with('+') &&
           value >= low && value <= high;
}

} // namespace

bool ParseRenderOptions(int argc, char** argv, RenderOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--pixels") {
            options.pixels = true;
            continue;
        }
        if (i + 1 == argc) return false;
        const std::string_view value = argv[++i];
        std::int64_t number = 0;
        if (option == "--clock") {
            const auto clock = ParseTimeOfDay(value);
            if (!clock) return false;
            options.clock = *clock;
            options.clockGiven = true;
        } else if (option == "--adapter") {
            const auto adapter = ParseAdapter(value);
            if (!adapter) return false;
            options.adapter = *adapter;
        } else if (option == "--passes") {
            if (!ParseCount(value, 1, 32767, number)) return false;
            options.passes = static_cast<std::int16_t>(number);
        } else if (option == "--pictures") {
            if (!ParseCount(value, 1, std::int64_t{1} << 31, number)) return false;
            options.pictures = number;
        } else if (option == "--scale") {
            if (!ParseCount(value, 1, PngScaleLimit, number)) return false;
            options.scale = static_cast<int>(number);
        } else if (option == "--png") {
            if (value.empty()) return false;
            options.pngPrefix = argv[i];
        } else {
            return false;
        }
    }
    return true;
}
