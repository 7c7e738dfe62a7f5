#include "platform/display/setting_forms.h"

#include <sys/time.h>

#include <ctime>

#include "platform/graphics/adapters.h"

namespace {

// The two-digit number at `text[at]` if it is at most `highest`, else -1.
int TwoDigits(std::string_view text, std::size_t at, int highest) {
    const char high = text[at], low = text[at + 1];
    if (high < '0' || high > '9' || low < '0' || low > '9') return -1;
    const int value = (high - '0') * 10 + (low - '0');
    return value <= highest ? value : -1;
}

} // namespace

std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text) {
    if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') return {};
    const int hour = TwoDigits(text, 0, 23), minute = TwoDigits(text, 3, 59);
    const int second = TwoDigits(text, 6, 59), hundredths = TwoDigits(text, 9, 99);
    if (hour < 0 || minute < 0 || second < 0 || hundredths < 0) return {};
    return TimeOfDay{static_cast<std::uint8_t>(hour), static_cast<std::uint8_t>(minute),
                     static_cast<std::uint8_t>(second), static_cast<std::uint8_t>(hundredths)};
}

std::optional<int> ParseAdapter(std::string_view name) {
    const int index = FindAdapter(name);
    if (index < 0) return {};
    return index;
}

TimeOfDay HostTimeOfDay() {
    timeval now{};
    gettimeofday(&now, nullptr);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    return TimeOfDay{static_cast<std::uint8_t>(local.tm_hour),
                     static_cast<std::uint8_t>(local.tm_min),
                     static_cast<std::uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
                     static_cast<std::uint8_t>(now.tv_usec / 10000)};
}
