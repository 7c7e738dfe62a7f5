// The documented first arguments and the pass limits they give, shared by the
// command-line test and the pass-limit fuzz target (which holds its own rules
// against them before it fuzzes).
#pragma once

#include <cstdint>

struct LimitCase {
    const char* argument;
    std::int16_t limit;
};

inline constexpr LimitCase DocumentedPassLimits[] = {
    {"5", 5},           {"+5", 5},         {"005", 5},        {"-7", 7},          {"-12", 12},
    {"65548", 12},      {"0", 0},          {"-0", 0},         {"32767", 32767},   {"32768", -32768},
    {"-32768", -32768}, {"$8000", -32768}, {"40000", 25536},  {"-40000", 25536},  {"65536", 0},
    {"$10000", 0},      {"99999", 31073},  {"100000", 31072}, {"2147483647", 1},  {"-1", 1},
    {"$FFFF", 1},       {"$FFFFFFFF", 1},  {"2147483648", 0}, {"-2147483648", 0}, {"$100000000", 0},
    {"$1F", 31},        {"$1f", 31},       {"-$1F", 31},      {"abc", 0},         {"12x", 0},
    {"1.5", 0},         {"1e3", 0},        {"/5", 0},         {"$", 0},           {"+", 0},
    {"-", 0},           {"+-5", 0},        {"$-5", 0},        {"$123456789", 0},
};
