// The object representation of one trivially copyable type read as another
// of the same size: std::bit_cast, which not every standard library of our
// targets has yet (emscripten's libc++), through the compiler's own builtin.
#pragma once

#include <type_traits>

template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To BitCast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
