// The one random generator of the program: a 32-bit linear congruential
// state. The value each build makes of it is the build's NextUnitReal.
#pragma once

#include <cstdint>

// The generator's state; 0 at load.
extern std::uint32_t GeneratorSeed;

// GeneratorSeed := second * 2^24 + hundredths * 2^16 + hour * 2^8 + minute.
void SeedFromClock(std::uint8_t hour, std::uint8_t minute, std::uint8_t second,
                   std::uint8_t hundredths);

// Steps the state, S := S * 134775813 + 1 (mod 2^32), and returns the new S.
std::uint32_t StepGenerator();
