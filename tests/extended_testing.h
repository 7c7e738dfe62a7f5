// Helpers of the extended-type suites: values written as their 20 hex digits
// (sign and exponent, then the significand), and flags printed in hex.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "arith/extended.h"
#include "arith/fatal.h"

// The value of sign-and-exponent word `se` and significand `s`.
constexpr Extended X(std::uint16_t se, std::uint64_t s) {
    return Extended{s, se};
}

// "3FFF8000000000000000" for 1.
inline std::string Hex(const Extended& v) {
    static const char HexDigits[] = "0123456789ABCDEF";
    std::string text(20, '0');
    for (int i = 0; i < 4; ++i)
        text[static_cast<std::size_t>(3 - i)] = HexDigits[(v.signExponent >> (4 * i)) & 15];
    for (int i = 0; i < 16; ++i)
        text[static_cast<std::size_t>(19 - i)] = HexDigits[(v.significand >> (4 * i)) & 15];
    return text;
}

// -1, 0 or 1: the sign of a compared with zero (a is never a NaN here).
inline int ExtendedCompareZero(Extended a) {
    if ((a.signExponent & 0x7FFF) == 0 && a.significand == 0) return 0;
    return (a.signExponent & 0x8000) != 0 ? -1 : 1;
}

// The fatal error that the checked operators give for `flags`, 0 for none.
inline int FaultOfFlags(unsigned flags) {
    if ((flags & ExtendedInvalid) != 0) return InvalidOperationError;
    if ((flags & ExtendedDivideByZero) != 0) return DivisionByZeroError;
    if ((flags & ExtendedOverflow) != 0) return OverflowError;
    return 0;
}

inline std::string FlagsHex(unsigned flags) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", flags);
    return text;
}

// Reads 20 hex digits; false when `text` is not of that form.
inline bool ParseExtended(const std::string& text, Extended& v) {
    if (text.size() != 20) return false;
    unsigned se = 0;
    std::uint64_t s = 0;
    for (std::size_t i = 0; i < 20; ++i) {
        const char c = text[i];
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else
            return false;
        if (i < 4)
            se = se * 16 + digit;
        else
            s = s * 16 + digit;
    }
    v = X(static_cast<std::uint16_t>(se), s);
    return true;
}
