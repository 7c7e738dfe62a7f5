// Unsigned 128-bit integers, for the exact products, sums and quotients of
// 64-bit significands. `Uint128` is the compiler's unsigned __int128 where
// the target has one (64-bit targets), and otherwise `WideHalves`, two 64-bit
// halves with the same operators and the same results (arithmetic modulo
// 2^128, shifts by 0 to 127 places). Defining SCATTER_PORTABLE_WIDE selects
// the halves everywhere. Code written on `Uint128` uses only what both forms
// have: the operators below and the Wide* functions.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>

class WideHalves {
  public:
    constexpr WideHalves() = default;
    // Every 64-bit value converts, as it does to the built-in type.
    constexpr WideHalves(std::uint64_t low) : low_(low) {}
    constexpr WideHalves(std::uint64_t high, std::uint64_t low) : high_(high), low_(low) {}

    constexpr std::uint64_t High() const { return high_; }
    constexpr std::uint64_t Low() const { return low_; }
    // The low 64 bits, as a conversion of the built-in type gives them.
    constexpr explicit operator std::uint64_t() const { return low_; }

    friend constexpr bool operator==(WideHalves a, WideHalves b) = default;
    friend constexpr bool operator<(WideHalves a, WideHalves b) {
        return a.high_ != b.high_ ? a.high_ < b.high_ : a.low_ < b.low_;
    }
    friend constexpr bool operator>(WideHalves a, WideHalves b) { return b < a; }
    friend constexpr bool operator<=(WideHalves a, WideHalves b) { return !(b < a); }
    friend constexpr bool operator>=(WideHalves a, WideHalves b) { return !(a < b); }

    friend constexpr WideHalves operator+(WideHalves a, WideHalves b) {
        const std::uint64_t low = a.low_ + b.low_;
        return {a.high_ + b.high_ + (low < a.low_ ? 1u : 0u), low};
    }
    friend constexpr WideHalves operator-(WideHalves a, WideHalves b) {
        return {a.high_ - b.high_ - (a.low_ < b.low_ ? 1u : 0u), a.low_ - b.low_};
    }
    // The product modulo 2^128: the full product of the low halves, plus the
    // cross products' low halves in the high half.
    friend constexpr WideHalves operator*(WideHalves a, WideHalves b) {
        const WideHalves low = FullProduct(a.low_, b.low_);
        return {low.high_ + a.high_ * b.low_ + a.low_ * b.high_, low.low_};
    }
    friend constexpr WideHalves operator|(WideHalves a, WideHalves b) {
        return {a.high_ | b.high_, a.low_ | b.low_};
    }
    friend constexpr WideHalves operator&(WideHalves a, WideHalves b) {
        return {a.high_ & b.high_, a.low_ & b.low_};
    }
    // Shifts by 0 to 127 places.
    template <std::integral Count> friend constexpr WideHalves operator<<(WideHalves a, Count n) {
        const auto k = static_cast<unsigned>(n);
        if (k == 0) return a;
        if (k >= 64) return {a.low_ << (k - 64), 0};
        return {(a.high_ << k) | (a.low_ >> (64 - k)), a.low_ << k};
    }
    template <std::integral Count> friend constexpr WideHalves operator>>(WideHalves a, Count n) {
        const auto k = static_cast<unsigned>(n);
        if (k == 0) return a;
        if (k >= 64) return {0, a.high_ >> (k - 64)};
        return {a.high_ >> k, (a.low_ >> k) | (a.high_ << (64 - k))};
    }

    constexpr WideHalves& operator+=(WideHalves b) { return *this = *this + b; }
    constexpr WideHalves& operator-=(WideHalves b) { return *this = *this - b; }
    template <std::integral Count> constexpr WideHalves& operator<<=(Count n) {
        return *this = *this << n;
    }
    template <std::integral Count> constexpr WideHalves& operator>>=(Count n) {
        return *this = *this >> n;
    }

    // a * b exactly, from four products of 32-bit halves.
    static constexpr WideHalves FullProduct(std::uint64_t a, std::uint64_t b) {
        constexpr std::uint64_t mask = 0xFFFFFFFFu;
        const std::uint64_t a0 = a & mask, a1 = a >> 32, b0 = b & mask, b1 = b >> 32;
        const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        // Below 3 * 2^32: no carry is lost.
        const std::uint64_t middle = (p00 >> 32) + (p01 & mask) + (p10 & mask);
        return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & mask)};
    }

  private:
    std::uint64_t high_ = 0;
    std::uint64_t low_ = 0;
};

// The quotient and remainder of a 128-bit integer by a non-zero 64-bit one.
template <class Wide> struct WideDivision {
    Wide quotient;
    std::uint64_t remainder;
};

// The high and low halves of either form, and the integer of two halves.
template <class Wide> constexpr std::uint64_t WideHigh(Wide a) {
    return static_cast<std::uint64_t>(a >> 64);
}
template <class Wide> constexpr std::uint64_t WideLow(Wide a) {
    return static_cast<std::uint64_t>(a);
}
template <class Wide> constexpr Wide WideFromHalves(std::uint64_t high, std::uint64_t low) {
    return (Wide{high} << 64) | Wide{low};
}

// n / d by long division, one bit at a time: the high half first, then the
// low half's bits into a remainder that stays below d. Plain rather than
// fast: no hot path divides 128-bit integers.
constexpr WideDivision<WideHalves> WideDivide(WideHalves n, std::uint64_t d) {
    const std::uint64_t high = n.High() / d;
    std::uint64_t remainder = n.High() % d;
    std::uint64_t low = 0;
    for (int bit = 63; bit >= 0; --bit) {
        const bool carry = (remainder >> 63) != 0;
        remainder = (remainder << 1) | ((n.Low() >> bit) & 1);
        low <<= 1;
        if (carry || remainder >= d) {
            remainder -= d;
            low |= 1;
        }
    }
    return {WideHalves{high, low}, remainder};
}

#if defined(__SIZEOF_INT128__)
// The compiler's own type, with the same functions.
__extension__ typedef unsigned __int128 WideBuiltin;

constexpr WideDivision<WideBuiltin> WideDivide(WideBuiltin n, std::uint64_t d) {
    return {n / d, static_cast<std::uint64_t>(n % d)};
}
#endif

#if defined(__SIZEOF_INT128__) && !defined(SCATTER_PORTABLE_WIDE)
using Uint128 = WideBuiltin;
#else
using Uint128 = WideHalves;
#endif

// Whether the top bit is set: the sign of a difference computed modulo 2^128
// whose true value lies within +-2^127.
constexpr bool WideIsNegative(Uint128 a) {
    return (WideHigh(a) >> 63) != 0;
}
