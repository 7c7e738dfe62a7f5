// The written forms of the settings shared by the back ends and the renderers
// (a time of day, an adapter), and the host's clock.
#pragma once

#include <optional>
#include <string_view>

#include "platform/system.h"

// "HH:MM:SS.hh": hours 00-23, minutes and seconds 00-59, hundredths 00-99,
// each exactly two digits; nothing else is accepted.
std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text);
// The row of the adapter table named `name` (cga, mcga, ega, ega64, egamono,
// herc, vga, pc3270), or nothing.
std::optional<int> ParseAdapter(std::string_view name);
// The host's local wall-clock time to hundredths.
TimeOfDay HostTimeOfDay();
