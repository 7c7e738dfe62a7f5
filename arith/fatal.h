// The one way out of the arithmetic: a numeric failure ends the program with a
// fatal error. The platform defines this function; it never returns.
#pragma once

#include <cstdint>

// The fatal error numbers of the arithmetic.
inline constexpr std::uint8_t DivisionByZeroError = 200;
inline constexpr std::uint8_t OverflowError = 205;
inline constexpr std::uint8_t InvalidOperationError = 207;

// Ends the program with fatal error `number` (one of the above). `location` is a code address in
// the executable that names the failing place (the return address of the failing operation), which
// the platform reports relative to the program's start.
[[noreturn]] void RunError(std::uint8_t number, const void* location);

// The return address of the function that uses it: the place in the caller
// just after the call of the failing operation.
#define SCATTER_CALLER() __builtin_extract_return_addr(__builtin_return_address(0))
