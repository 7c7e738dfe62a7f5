/*
 * Turns the text of a number, a clock time or an adapter name into a value, and reads the host's
 * clock. The time parser passes each two-digit field to the number parser, so a sign or blank
 * inside a field fails there. Text that does not fit gives an empty optional.
 */
#include "platform/display/setting_forms.h"

#include <sys/time.h>

#include <ctime>

#include "platform/graphics/adapters.h"

std::optional<std::int64_t> ParseWholeNumber(std::string_view text, std::int64_t low,
                                             std::int64_t high) {
    if (text.empty()) return {};
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return {};
        value = value * 10 + (c - '0');
        if (value > high) return {}; // also keeps the next step from overflowing
    }
    if (value < low) return {};
    return value;
}

std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text) {
    // The length test comes first, so the indexing and the cuts below stay in range; "24:00:00.00"
    // passes here but fails on its hour.
    if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') return {};
    const auto hour = ParseWholeNumber(text.substr(0, 2), 0, 23);
    const auto minute = ParseWholeNumber(text.substr(3, 2), 0, 59);
    const auto second = ParseWholeNumber(text.substr(6, 2), 0, 59);
    const auto hundredths = ParseWholeNumber(text.substr(9, 2), 0, 99);
    if (!hour || !minute || !second || !hundredths) return {};
    return TimeOfDay{static_cast<std::uint8_t>(*hour), static_cast<std::uint8_t>(*minute),
                     static_cast<std::uint8_t>(*second), static_cast<std::uint8_t>(*hundredths)};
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
    // A leap second, 60, becomes 59 to stay within what ParseTimeOfDay accepts; 999999
    // microseconds give 99 hundredths.
    return TimeOfDay{static_cast<std::uint8_t>(local.tm_hour),
                     static_cast<std::uint8_t>(local.tm_min),
                     static_cast<std::uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
                     static_cast<std::uint8_t>(now.tv_usec / 10000)};
}
