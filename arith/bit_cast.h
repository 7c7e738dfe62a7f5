// The object representation of one trivially copyable type read as another
// of the same size: std::bit_cast, which not every standard library of our
// targets has yet (emscripten's libc++), through the compiler's own builtin.
#pragma once

#include <type_traits>

template <class To, class From> constexpr To BitCast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From), "BitCast between types of different sizes");
    static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>,
                  "BitCast of a type that is not trivially copyable");
    return __builtin_bit_cast(To, from);
}
