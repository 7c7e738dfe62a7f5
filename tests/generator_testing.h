// Helpers of the suites that set the random generator's state.
#pragma once

#include <cstdint>

// The state whose next step gives `next`: the step run backwards with the
// multiplier's inverse modulo 2^32 (found by Newton's iteration; the
// multiplier is odd).
inline std::uint32_t GeneratorPredecessor(std::uint32_t next) {
    const std::uint32_t a = 134775813u;
    std::uint32_t inverse = a;
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - a * inverse;
    return (next - 1u) * inverse;
}
