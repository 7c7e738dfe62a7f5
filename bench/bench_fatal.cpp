// The benchmark program's end for a numeric failure: nothing measured should
// ever fail, so it says where and stops.
#include <cstdio>
#include <cstdlib>

#include "arith/fatal.h"

[[noreturn]] void RunError(std::uint8_t number, const void* location) {
    std::fprintf(stderr, "Runtime error %03u at %p\n", unsigned{number}, location);
    std::abort();
}
