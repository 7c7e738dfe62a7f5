// The program's random generator: a 32-bit linear congruential state.
#include "arith/generator.h"

std::uint32_t GeneratorSeed = 0;

void SeedFromClock(std::uint8_t hour, std::uint8_t minute, std::uint8_t second,
                   std::uint8_t hundredths) {
    GeneratorSeed = (std::uint32_t{second} << 24) | (std::uint32_t{hundredths} << 16) |
                    (std::uint32_t{hour} << 8) | minute;
}

std::uint32_t StepGenerator() {
    // Unsigned arithmetic wraps modulo 2^32 as the state must.
    GeneratorSeed = GeneratorSeed * 134775813u + 1u;
    return GeneratorSeed;
}
