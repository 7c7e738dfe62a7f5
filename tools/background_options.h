// The background program's command line: the drawing options the savers
// take, and -same for one picture on every monitor.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct BackgroundOptions {
    std::int16_t passes = 12; // colour passes per picture
    std::optional<std::uint32_t> pace;
    std::optional<int> adapter;
    bool same = false; // one picture, the same on every monitor
};

// Reads -same, -passes N, -pace N and -adapter NAME (each also with two
// dashes, the last of each counting) into `options`; the reason when they
// are not in their forms, empty on success.
std::string ParseBackgroundOptions(std::span<const std::string_view> args,
                                   BackgroundOptions& options);

// The one-line usage of the background program named `program`.
std::string BackgroundUsage(std::string_view program);
