// The sweep command of scatter-atlas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/atlas/atlas.h"

struct SweepOptions {
    std::string db;
    std::vector<Build> builds{Build::Scatter, Build::Scatter87};
    std::uint32_t from = 0, to = ClocksPerDay - 1; // inclusive
    int passes = 12;
    int threads = 1;
};

// Draws and stores every clock of the range that has no row yet; the exit
// code (0, or 128 + the signal that stopped it). Failures are thrown.
int Sweep(const SweepOptions& options);
