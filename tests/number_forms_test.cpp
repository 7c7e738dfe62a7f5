// Every number a setting or an option takes is read by one rule: decimal
// digits only, leading zeros allowed, within the range that setting or option
// has. Each one is held to the same table of forms, built from its range.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/display_settings.h"
#include "platform/display/setting_forms.h"
#include "platform/files/png.h"
#include "tools/background_options.h"
#include "tools/render_options.h"
#include "tools/saver_options.h"

namespace {

using Reader = std::function<std::optional<std::int64_t>(const std::string&)>;

struct NumberTaker {
    const char* name;
    std::int64_t low, high;
    Reader read; // the value taken from the text, or nothing when it is refused
};

// The renderers' options after their whole command line "FLAG TEXT".
std::optional<RenderOptions> Render(const char* flag, const std::string& text) {
    std::string name = "scatter-render", option = flag, value = text;
    char* argv[] = {name.data(), option.data(), value.data(), nullptr};
    RenderOptions options;
    if (!ParseRenderOptions(3, argv, options)) return {};
    return options;
}

// A renderer option's value as it lands in RenderOptions.
template <typename Field> Reader RenderOption(const char* flag, Field RenderOptions::*field) {
    return [flag, field](const std::string& text) -> std::optional<std::int64_t> {
        const auto options = Render(flag, text);
        if (!options) return {};
        return (*options).*field;
    };
}

// The savers' options after their command line "FLAG TEXT".
std::optional<SaverOptions> Saver(const char* flag, const std::string& text) {
    const std::vector<std::string_view> args = {flag, text};
    SaverOptions options;
    if (!ParseSaverOptions(args, nullptr, options).empty()) return {};
    return options;
}

// The background programs' options after their command line "FLAG TEXT".
std::optional<BackgroundOptions> Background(const char* flag, const std::string& text) {
    const std::vector<std::string_view> args = {flag, text};
    BackgroundOptions options;
    if (!ParseBackgroundOptions(args, options).empty()) return {};
    return options;
}

std::optional<std::int64_t> PaceSetting(const std::string& text) {
    std::uint32_t pace = 0;
    if (!ParsePaceSetting(text, pace).empty()) return {};
    return pace;
}

std::optional<std::int64_t> WindowWidth(const std::string& text) {
    int width = 0, height = 0;
    if (!ParseWindowSetting(text + "x1", width, height).empty()) return {};
    return width;
}

std::optional<std::int64_t> WindowHeight(const std::string& text) {
    int width = 0, height = 0;
    if (!ParseWindowSetting("1x" + text, width, height).empty()) return {};
    return height;
}

std::optional<std::int64_t> DisplaySetting(const std::string& text) {
    int display = 0;
    if (!ParseDisplaySetting(text, display).empty()) return {};
    return display;
}

const NumberTaker Takers[] = {
    {"ParseWholeNumber", 0, 99,
     [](const std::string& text) { return ParseWholeNumber(text, 0, 99); }},
    {"render --passes", 1, LargestPassCount, RenderOption("--passes", &RenderOptions::passes)},
    {"render --pictures", 1, LargestPictureCount,
     RenderOption("--pictures", &RenderOptions::pictures)},
    {"render --scale", 1, PngScaleLimit, RenderOption("--scale", &RenderOptions::scale)},
    {"saver -passes", 1, LargestPassCount,
     [](const std::string& text) -> std::optional<std::int64_t> {
         const auto options = Saver("-passes", text);
         if (!options) return {};
         return options->passes;
     }},
    {"saver -pace", 1, LargestPace,
     [](const std::string& text) -> std::optional<std::int64_t> {
         const auto options = Saver("-pace", text);
         if (!options || !options->display.pace) return {};
         return *options->display.pace;
     }},
    {"background -passes", 1, LargestPassCount,
     [](const std::string& text) -> std::optional<std::int64_t> {
         const auto options = Background("-passes", text);
         if (!options) return {};
         return options->passes;
     }},
    {"background -pace", 1, LargestPace,
     [](const std::string& text) -> std::optional<std::int64_t> {
         const auto options = Background("-pace", text);
         if (!options || !options->pace) return {};
         return *options->pace;
     }},
    {"SCATTER_PACE", 1, LargestPace, PaceSetting},
    {"SCATTER_WINDOW width", 1, LargestWindowSide, WindowWidth},
    {"SCATTER_WINDOW height", 1, LargestWindowSide, WindowHeight},
    {"SCATTER_DISPLAY", 0, LargestDisplayIndex, DisplaySetting},
};

class NumberForms : public testing::TestWithParam<NumberTaker> {};

TEST_P(NumberForms, FollowTheOneRule) {
    const NumberTaker& t = GetParam();
    const std::string low = std::to_string(t.low), high = std::to_string(t.high);
    const struct {
        std::string text;
        std::optional<std::int64_t> value;
    } cases[] = {
        // The range's ends, with leading zeros too.
        {low, t.low},
        {high, t.high},
        {"0" + high, t.high},
        {std::string(30, '0') + low, t.low},
        // Just outside the range, and far outside it (past 64 bits).
        {std::to_string(t.high + 1), std::nullopt},
        {t.low > 0 ? std::to_string(t.low - 1) : "-1", std::nullopt},
        {high + "000000000000000000000", std::nullopt},
        // Signs, blanks, points, exponents and other bases: never.
        {"+" + low, std::nullopt},
        {"-" + low, std::nullopt},
        {"-0", std::nullopt},
        {" " + low, std::nullopt},
        {low + " ", std::nullopt},
        {low + "\n", std::nullopt},
        {low + ".0", std::nullopt},
        {"1e1", std::nullopt},
        {"$1", std::nullopt},
        {"0x1", std::nullopt},
        {"", std::nullopt},
        {"\xEF\xBC\x91", std::nullopt}, // a fullwidth digit one
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.read(c.text), c.value) << t.name << " given \"" << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(EverySettingAndOption, NumberForms, testing::ValuesIn(Takers),
                         [](const testing::TestParamInfo<NumberTaker>& row) {
                             std::string name;
                             for (const char* c = row.param.name; *c != '\0'; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

// The fixed-width fields of a time of day are whole numbers of two digits.
TEST(NumberForms, TimeOfDayFieldsAreTwoDigitsInRange) {
    EXPECT_TRUE(ParseTimeOfDay("23:59:59.99").has_value());
    EXPECT_TRUE(ParseTimeOfDay("00:00:00.00").has_value());
    for (const char* text : {"24:00:00.00", "00:60:00.00", "00:00:60.00", "+1:00:00.00",
                             " 1:00:00.00", "00:-1:00.00", "0x:00:00.00", "00:00:00.+1"})
        EXPECT_FALSE(ParseTimeOfDay(text).has_value()) << text;
}

} // namespace
