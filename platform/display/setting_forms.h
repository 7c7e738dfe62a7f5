// The written forms of the settings and options shared by the back ends, the
// renderers and the savers (a whole number, a time of day, an adapter), and
// the host's clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/system.h"

// The ranges of the numbers more than one program takes.
inline constexpr std::int64_t LargestPassCount = 32767;  // colour passes per picture
inline constexpr std::int64_t LargestPace = 100'000'000; // points per second

// A whole number as every setting and option writes one: decimal digits and
// nothing else (no sign, blank, point, exponent or base prefix), leading
// zeros allowed, from `low` to `high` (0 <= low <= high < 2^62); nothing
// otherwise. The programs' pass limit argument is not one of these: it is
// read as the command line's integer (viewer/program.cpp).
std::optional<std::int64_t> ParseWholeNumber(std::string_view text, std::int64_t low,
                                             std::int64_t high);

// "HH:MM:SS.hh": hours 00-23, minutes and seconds 00-59, hundredths 00-99,
// each exactly two digits; nothing else is accepted.
std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text);
// The row of the adapter table named `name` (AdapterNames()), or nothing.
std::optional<int> ParseAdapter(std::string_view name);
// The host's local wall-clock time to hundredths.
TimeOfDay HostTimeOfDay();
