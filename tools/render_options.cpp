// The renderers' options: each one checked whole, nothing taken in part.
#include "tools/render_options.h"

#include <string_view>

#include "platform/display/setting_forms.h"
#include "platform/files/png.h"

// Walks the arguments once, left to right, writing each accepted value straight into `options`, so
// a repeated option keeps its last value and a false return can leave earlier ones already set.
bool ParseRenderOptions(int argc, char** argv, RenderOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        // Tested before a value is required, so --help works as the last argument; right after an
        // option that takes a value it is read as that value: `--png --help` sets the prefix to
        // "--help".
        options.about = AboutWordOf(option);
        if (options.about != AboutWord::None) return true;
        if (option == "--pixels") {
            options.pixels = true;
            continue;
        }
        if (i + 1 == argc) return false;
        // Steps onto the value, so the loop's own ++i lands on the next option: with `--passes 5
        // --pixels`, i goes 1, 2, 3.
        const std::string_view value = argv[++i];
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
            const auto passes = ParseWholeNumber(value, 1, LargestPassCount);
            if (!passes) return false;
            // The cast loses nothing only while LargestPassCount fits in 16 signed bits.
            options.passes = static_cast<std::int16_t>(*passes);
        } else if (option == "--pictures") {
            const auto pictures = ParseWholeNumber(value, 1, LargestPictureCount);
            if (!pictures) return false;
            options.pictures = *pictures;
        } else if (option == "--scale") {
            const auto scale = ParseWholeNumber(value, 1, PngScaleLimit);
            if (!scale) return false;
            options.scale = static_cast<int>(*scale);
        } else if (option == "--png") {
            if (value.empty()) return false;
            // Points into argv, not a copy, so argv must outlive `options`.
            options.pngPrefix = argv[i];
        } else {
            return false;
        }
    }
    return true;
}
