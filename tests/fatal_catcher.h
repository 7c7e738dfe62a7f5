// Observing the arithmetic's fatal errors in a test without ending it.
#pragma once

#include <cstdint>

// Thrown by the test build's RunError.
struct NumericFault {
    std::uint8_t number;
};

// The fatal error number that `f()` raises, or 0 when it returns normally.
template <class F> int FaultOf(F&& f) {
    try {
        f();
    } catch (const NumericFault& fault) {
        return fault.number;
    }
    return 0;
}
