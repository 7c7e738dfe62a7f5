/*
 * Raises fatal errors as exceptions, which keeps the noreturn promise and lets FaultOf return
 * their number.
 */
#include "tests/fatal_catcher.h"

#include "arith/fatal.h"

[[noreturn]] void RunError(std::uint8_t number, const void*) {
    throw NumericFault{number};
}
