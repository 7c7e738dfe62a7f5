// The extended type in software. Every operation unpacks its operands into a
// sign, an exponent and a 64-bit significand with the integer bit set,
// computes the exact result or enough of it (a 64-bit significand plus a
// 64-bit extension whose top bit is the round bit and whose other bits are
// sticky), and hands it to RoundPack, which rounds to nearest with ties to
// even and packs. Encodings the coprocessor rejects (unnormals, pseudo-
// infinities and pseudo-NaNs) are invalid operands; pseudo-denormals are read
// as the value they denote.
#include "arith/extended.h"

#include "arith/fatal.h"
#include "arith/wide.h"

namespace {

constexpr std::int32_t ExponentBias = 16383;
constexpr std::int32_t ExponentMax = 0x7FFF;
constexpr std::uint64_t IntegerBit = 0x8000000000000000u;
constexpr std::uint64_t QuietBit = 0x4000000000000000u;
constexpr std::uint64_t Half = 0x8000000000000000u;
constexpr Extended DefaultNaN{0xC000000000000000u, 0xFFFF};

bool SignOf(Extended a) {
    return (a.signExponent >> 15) != 0;
}
std::int32_t ExponentOf(Extended a) {
    return a.signExponent & 0x7FFF;
}

Extended Pack(bool sign, std::int32_t exponent, std::uint64_t significand) {
    return Extended{significand, static_cast<std::uint16_t>((sign ? 0x8000u : 0u) |
                                                            static_cast<unsigned>(exponent))};
}

// A normal number with a set integer bit: the case every fast path takes.
bool IsNormal(Extended a) {
    return static_cast<unsigned>(ExponentOf(a) - 1) < 0x7FFEu && (a.significand >> 63) != 0;
}

// The operand classes that decide the special cases.
enum Class { Zero, Finite, Infinity, QuietNaN, SignalingNaN, BadEncoding };

Class Classify(Extended a) {
    const std::int32_t e = ExponentOf(a);
    const std::uint64_t s = a.significand;
    if (e == ExponentMax) {
        if ((s & IntegerBit) == 0) return BadEncoding;
        if ((s << 1) == 0) return Infinity;
        return (s & QuietBit) != 0 ? QuietNaN : SignalingNaN;
    }
    if (e == 0) return s == 0 ? Zero : Finite;
    return (s & IntegerBit) != 0 ? Finite : BadEncoding;
}

bool IsNaNClass(Class c) {
    return c == QuietNaN || c == SignalingNaN;
}

// A NaN or a rejected encoding: no order, and no value to compute with.
bool IsUnordered(Class c) {
    return IsNaNClass(c) || c == BadEncoding;
}

// The unpacked value of a finite non-zero operand: significand * 2^(exponent
// - ExponentBias - 63) with bit 63 of the significand set; subnormal operands get an
// exponent below 1.
struct Unpacked {
    bool sign;
    std::int32_t exponent;
    std::uint64_t significand;
};

// The unpacked form of a normal operand, which needs no normalising.
Unpacked UnpackNormal(Extended a) {
    return Unpacked{SignOf(a), ExponentOf(a), a.significand};
}

Unpacked Unpack(Extended a) {
    Unpacked u{SignOf(a), ExponentOf(a), a.significand};
    if (u.exponent == 0) u.exponent = 1;
    if ((u.significand & IntegerBit) == 0) {
        const int shift = std::countl_zero(u.significand);
        u.significand <<= shift;
        u.exponent -= shift;
    }
    return u;
}

// (hi, lo) shifted right by count >= 1 bits; any 1 shifted out is ORed into
// bit 0 of lo, which keeps the rounding decision intact.
void ShiftRightJam(std::uint64_t& hi, std::uint64_t& lo, std::int32_t count) {
    if (count < 64) {
        const unsigned c = static_cast<unsigned>(count);
        const std::uint64_t lost = lo << (64 - c);
        lo = (hi << (64 - c)) | (lo >> c) | (lost != 0);
        hi >>= c;
    } else if (count == 64) {
        lo = hi | (lo != 0);
        hi = 0;
    } else if (count < 128) {
        const unsigned c = static_cast<unsigned>(count - 64);
        lo = (hi >> c) | (((hi << (64 - c)) | lo) != 0);
        hi = 0;
    } else {
        lo = (hi | lo) != 0;
        hi = 0;
    }
}

// Rounds sign * (significand + extra / 2^64) * 2^(exponent - ExponentBias - 63) to
// 64 bits, to nearest with ties to even, and packs it. Tininess is detected
// after rounding; a tiny inexact result raises underflow; too large a result
// becomes an infinity with overflow and inexact.
Extended RoundPack(bool sign, std::int32_t exponent, std::uint64_t significand, std::uint64_t extra,
                   unsigned& flags) {
    if (exponent <= 0) {
        const bool tiny = exponent < 0 || significand != ~std::uint64_t{0} || extra < Half;
        ShiftRightJam(significand, extra, 1 - exponent);
        if (extra != 0) {
            flags |= ExtendedInexact;
            if (tiny) flags |= ExtendedUnderflow;
        }
        if (extra >= Half) {
            ++significand;
            if (extra == Half) significand &= ~std::uint64_t{1};
        }
        return Pack(sign, (significand >> 63) != 0 ? 1 : 0, significand);
    }
    if (extra != 0) {
        flags |= ExtendedInexact;
        if (extra >= Half) {
            if (++significand == 0) {
                significand = IntegerBit;
                ++exponent;
            } else if (extra == Half) {
                significand &= ~std::uint64_t{1};
            }
        }
    }
    if (exponent >= ExponentMax) {
        flags |= ExtendedOverflow | ExtendedInexact;
        return Pack(sign, ExponentMax, IntegerBit);
    }
    return Pack(sign, exponent, significand);
}

Extended Quieted(Extended a) {
    return Extended{a.significand | QuietBit, a.signExponent};
}

// The result of an operation with a NaN or a rejected encoding among its
// operands, as the coprocessor gives it: a rejected encoding or a signaling
// NaN raises invalid; a rejected encoding gives the default NaN; of two NaNs
// the one with the larger significand wins (the positive one on a tie), and a
// quiet NaN beats a signaling one.
Extended NaNResult(Extended a, Class ca, Extended b, Class cb, unsigned& flags) {
    if (ca == SignalingNaN || cb == SignalingNaN || ca == BadEncoding || cb == BadEncoding)
        flags |= ExtendedInvalid;
    if (ca == BadEncoding || cb == BadEncoding) return DefaultNaN;
    if (!IsNaNClass(cb)) return Quieted(a);
    if (!IsNaNClass(ca)) return Quieted(b);
    if (ca != cb) return Quieted(ca == QuietNaN ? a : b);
    const std::uint64_t ma = a.significand & ~QuietBit;
    const std::uint64_t mb = b.significand & ~QuietBit;
    if (ma != mb) return Quieted(ma > mb ? a : b);
    return Quieted(a.signExponent <= b.signExponent ? a : b);
}

Extended NaNResult(Extended a, Class ca, unsigned& flags) {
    if (ca != QuietNaN) flags |= ExtendedInvalid;
    return ca == BadEncoding ? DefaultNaN : Quieted(a);
}

Extended InvalidResult(unsigned& flags) {
    flags |= ExtendedInvalid;
    return DefaultNaN;
}

// |a| + |b| with the given sign; a and b unpacked.
Extended AddMagnitudes(bool sign, Unpacked a, Unpacked b, unsigned& flags) {
    if (a.exponent < b.exponent) {
        const Unpacked t = a;
        a = b;
        b = t;
    }
    std::uint64_t hi = b.significand;
    std::uint64_t lo = 0;
    std::int32_t exponent = a.exponent;
    if (a.exponent != b.exponent) ShiftRightJam(hi, lo, a.exponent - b.exponent);
    const std::uint64_t sum = a.significand + hi;
    hi = sum;
    if (sum < a.significand) {
        lo = (hi << 63) | (lo >> 1) | (lo & 1);
        hi = (hi >> 1) | IntegerBit;
        ++exponent;
    }
    return RoundPack(sign, exponent, hi, lo, flags);
}

// |a| - |b| with sign `sign` for a positive difference; a and b unpacked.
Extended SubMagnitudes(bool sign, Unpacked a, Unpacked b, unsigned& flags) {
    if (a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand)) {
        const Unpacked t = a;
        a = b;
        b = t;
        sign = !sign;
    }
    if (a.exponent == b.exponent && a.significand == b.significand) return Pack(false, 0, 0);
    std::uint64_t bhi = b.significand;
    std::uint64_t blo = 0;
    if (a.exponent != b.exponent) ShiftRightJam(bhi, blo, a.exponent - b.exponent);
    std::uint64_t hi = a.significand - bhi - (blo != 0);
    std::uint64_t lo = 0 - blo;
    std::int32_t exponent = a.exponent;
    if (hi == 0) {
        hi = lo;
        lo = 0;
        exponent -= 64;
    }
    const int shift = std::countl_zero(hi);
    if (shift != 0) {
        hi = (hi << shift) | (lo >> (64 - shift));
        lo <<= shift;
        exponent -= shift;
    }
    return RoundPack(sign, exponent, hi, lo, flags);
}

// a + b, or a - b when `negateB`.
Extended AddOrSub(Extended a, Extended b, bool negateB, unsigned& flags) {
    const bool signA = SignOf(a);
    const bool signB = SignOf(b) != negateB;
    if (IsNormal(a) && IsNormal(b)) {
        const Unpacked ua = UnpackNormal(a);
        const Unpacked ub = UnpackNormal(b);
        return signA == signB ? AddMagnitudes(signA, ua, ub, flags)
                              : SubMagnitudes(signA, ua, ub, flags);
    }
    const Class ca = Classify(a);
    const Class cb = Classify(b);
    if (IsUnordered(ca) || IsUnordered(cb)) return NaNResult(a, ca, b, cb, flags);
    if (ca == Infinity || cb == Infinity) {
        if (ca == Infinity && cb == Infinity && signA != signB) return InvalidResult(flags);
        return ca == Infinity ? a : Pack(signB, ExponentMax, IntegerBit);
    }
    if (ca == Zero && cb == Zero) return Pack(signA && signB, 0, 0);
    if (ca == Zero || cb == Zero) {
        // The other operand, repacked (a pseudo-denormal becomes normal).
        Unpacked u = Unpack(ca == Zero ? b : a);
        u.sign = ca == Zero ? signB : signA;
        return RoundPack(u.sign, u.exponent, u.significand, 0, flags);
    }
    Unpacked ua = Unpack(a);
    Unpacked ub = Unpack(b);
    ub.sign = signB;
    return signA == signB ? AddMagnitudes(signA, ua, ub, flags)
                          : SubMagnitudes(signA, ua, ub, flags);
}

Extended MulUnpacked(bool sign, Unpacked a, Unpacked b, unsigned& flags) {
    const Uint128 product = Uint128{a.significand} * b.significand;
    std::uint64_t hi = WideHigh(product);
    std::uint64_t lo = WideLow(product);
    std::int32_t exponent = a.exponent + b.exponent - ExponentBias + 1;
    if ((hi & IntegerBit) == 0) {
        hi = (hi << 1) | (lo >> 63);
        lo <<= 1;
        --exponent;
    }
    return RoundPack(sign, exponent, hi, lo, flags);
}

Extended DivUnpacked(bool sign, Unpacked a, Unpacked b, unsigned& flags) {
    std::int32_t exponent = a.exponent - b.exponent + ExponentBias;
    Uint128 numerator = Uint128{a.significand} << 63;
    if (a.significand < b.significand) {
        numerator <<= 1;
        --exponent;
    }
    // The quotient has 64 bits: numerator < b.significand * 2^64.
    const WideDivision<Uint128> division = WideDivide(numerator, b.significand);
    const auto quotient = static_cast<std::uint64_t>(division.quotient);
    const std::uint64_t remainder = division.remainder;
    // The round bit and sticky bits of the quotient from the remainder.
    std::uint64_t extra = 0;
    if (remainder != 0) {
        const Uint128 twice = Uint128{remainder} << 1;
        if (twice == b.significand)
            extra = Half;
        else
            extra = twice > b.significand ? Half | 1 : 1;
    }
    return RoundPack(sign, exponent, quotient, extra, flags);
}

// floor(sqrt(n)) for n >= 2^62; `remainder` gets n - root^2.
std::uint64_t SqrtRem64(std::uint64_t n, std::uint64_t& remainder) {
    // Starting values from the top eight bits: the root of the middle of each
    // interval, good to about 8 bits; two Newton steps (which never go below
    // the root) bring it within one of floor(sqrt(n)).
    struct Table {
        std::uint16_t root[256];
        constexpr Table() : root() {
            for (unsigned i = 64; i < 256; ++i) {
                const std::uint64_t target = (2 * std::uint64_t{i} + 1) << 23;
                std::uint64_t r = 0;
                for (std::uint64_t bit = std::uint64_t{1} << 15; bit != 0; bit >>= 1)
                    if ((r + bit) * (r + bit) <= target) r += bit;
                root[i] = static_cast<std::uint16_t>(r);
            }
        }
    };
    static constexpr Table StartingRoots;
    std::uint64_t x = std::uint64_t{StartingRoots.root[n >> 56]} << 16;
    x = (x + n / x) >> 1;
    x = (x + n / x) >> 1;
    constexpr std::uint64_t Limit = std::uint64_t{1} << 32;
    while (x >= Limit || x * x > n)
        --x;
    while (x + 1 < Limit && (x + 1) * (x + 1) <= n)
        ++x;
    remainder = n - x * x;
    return x;
}

Extended SqrtUnpacked(Unpacked a, unsigned& flags) {
    // The radicand N = hi * 2^64 + lo lies in [2^126, 2^128), so its integer
    // root has 64 bits; the exponent of a is made even first.
    const std::int32_t k = a.exponent - ExponentBias;
    std::uint64_t hi = a.significand;
    std::uint64_t lo = 0;
    std::int32_t exponent = 0;
    if ((k & 1) == 0) {
        lo = a.significand << 63;
        hi = a.significand >> 1;
        exponent = ExponentBias + k / 2;
    } else {
        exponent = ExponentBias + (k - 1) / 2;
    }
    // One Karatsuba step on top of the root of the high word: with s1 the root
    // and r1 the remainder of hi, q = (r1 * 2^32 + lo / 2^32) div 2 s1 gives
    // the low half of the root, at most one too large.
    std::uint64_t r1 = 0;
    const std::uint64_t s1 = SqrtRem64(hi, r1);
    const std::uint64_t halfNumerator = (r1 << 31) | (lo >> 33);
    const std::uint64_t q = halfNumerator / s1;
    const std::uint64_t u = 2 * (halfNumerator - q * s1) + ((lo >> 32) & 1);
    // N - root^2, modulo 2^128: its true value lies far inside +-2^127, so
    // the top bit is its sign.
    Uint128 root = (Uint128{s1} << 32) + q;
    Uint128 rem = (Uint128{u} << 32) + (lo & 0xFFFFFFFFu) - Uint128{q} * q;
    if (WideIsNegative(rem)) {
        rem += (root << 1) - 1;
        root -= 1;
    }
    // sqrt(N) is never exactly halfway between two integers; rem is now
    // non-negative, so it compares as unsigned as it does signed.
    std::uint64_t extra = 0;
    if (rem != 0) extra = rem > root ? Half | 1 : 1;
    return RoundPack(false, exponent, static_cast<std::uint64_t>(root), extra, flags);
}

// The fatal error of an operation that raised an exception the control word
// enables: invalid operation, division by zero, overflow.
void CheckFlags(unsigned flags, const void* location) {
    if ((flags & ExtendedInvalid) != 0) RunError(InvalidOperationError, location);
    if ((flags & ExtendedDivideByZero) != 0) RunError(DivisionByZeroError, location);
    if ((flags & ExtendedOverflow) != 0) RunError(OverflowError, location);
}

} // namespace

Extended ExtendedAdd(Extended a, Extended b, unsigned& flags) {
    return AddOrSub(a, b, false, flags);
}

Extended ExtendedSub(Extended a, Extended b, unsigned& flags) {
    return AddOrSub(a, b, true, flags);
}

Extended ExtendedMul(Extended a, Extended b, unsigned& flags) {
    const bool sign = SignOf(a) != SignOf(b);
    if (IsNormal(a) && IsNormal(b))
        return MulUnpacked(sign, UnpackNormal(a), UnpackNormal(b), flags);
    const Class ca = Classify(a);
    const Class cb = Classify(b);
    if (IsUnordered(ca) || IsUnordered(cb)) return NaNResult(a, ca, b, cb, flags);
    if (ca == Infinity || cb == Infinity) {
        if (ca == Zero || cb == Zero) return InvalidResult(flags);
        return Pack(sign, ExponentMax, IntegerBit);
    }
    if (ca == Zero || cb == Zero) return Pack(sign, 0, 0);
    return MulUnpacked(sign, Unpack(a), Unpack(b), flags);
}

Extended ExtendedDiv(Extended a, Extended b, unsigned& flags) {
    const bool sign = SignOf(a) != SignOf(b);
    if (IsNormal(a) && IsNormal(b))
        return DivUnpacked(sign, UnpackNormal(a), UnpackNormal(b), flags);
    const Class ca = Classify(a);
    const Class cb = Classify(b);
    if (IsUnordered(ca) || IsUnordered(cb)) return NaNResult(a, ca, b, cb, flags);
    if (ca == Infinity) {
        if (cb == Infinity) return InvalidResult(flags);
        return Pack(sign, ExponentMax, IntegerBit);
    }
    if (cb == Infinity) return Pack(sign, 0, 0);
    if (cb == Zero) {
        if (ca == Zero) return InvalidResult(flags);
        flags |= ExtendedDivideByZero;
        return Pack(sign, ExponentMax, IntegerBit);
    }
    if (ca == Zero) return Pack(sign, 0, 0);
    return DivUnpacked(sign, Unpack(a), Unpack(b), flags);
}

Extended ExtendedSqrt(Extended a, unsigned& flags) {
    if (IsNormal(a) && !SignOf(a)) return SqrtUnpacked(UnpackNormal(a), flags);
    const Class ca = Classify(a);
    if (IsNaNClass(ca) || ca == BadEncoding) return NaNResult(a, ca, flags);
    if (ca == Zero) return a;
    if (SignOf(a)) return InvalidResult(flags);
    if (ca == Infinity) return a;
    return SqrtUnpacked(Unpack(a), flags);
}

Extended ExtendedRoundToIntTowardZero(Extended a, unsigned& flags) {
    const Class ca = Classify(a);
    if (IsNaNClass(ca) || ca == BadEncoding) return NaNResult(a, ca, flags);
    if (ca == Zero || ca == Infinity) return a;
    const std::int32_t e = ExponentOf(a);
    if (e >= ExponentBias + 63) return a;
    if (e < ExponentBias) {
        flags |= ExtendedInexact;
        return Pack(SignOf(a), 0, 0);
    }
    const std::uint64_t fraction = (std::uint64_t{1} << (ExponentBias + 63 - e)) - 1;
    if ((a.significand & fraction) != 0) flags |= ExtendedInexact;
    return Extended{a.significand & ~fraction, a.signExponent};
}

std::int32_t ExtendedToInt32(Extended a, unsigned& flags) {
    constexpr std::int32_t Indefinite = INT32_MIN;
    const Class ca = Classify(a);
    if (ca == Zero) return 0;
    if (ca != Finite) {
        flags |= ExtendedInvalid;
        return Indefinite;
    }
    const std::int32_t e = ExponentOf(a);
    if (e < ExponentBias - 1) {
        flags |= ExtendedInexact;
        return 0;
    }
    if (e > ExponentBias + 31) {
        flags |= ExtendedInvalid;
        return Indefinite;
    }
    // |a| = significand * 2^-shift with 32 <= shift <= 64.
    const std::int32_t shift = ExponentBias + 63 - e;
    std::uint64_t whole = 0;
    std::uint64_t fraction = a.significand;
    std::uint64_t half = Half;
    if (shift < 64) {
        whole = a.significand >> shift;
        fraction = a.significand & ((std::uint64_t{1} << shift) - 1);
        half = std::uint64_t{1} << (shift - 1);
    }
    if (fraction > half || (fraction == half && (whole & 1) != 0)) ++whole;
    const std::uint64_t limit = SignOf(a) ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
    if (whole > limit) {
        flags |= ExtendedInvalid;
        return Indefinite;
    }
    if (fraction != 0) flags |= ExtendedInexact;
    const std::uint32_t magnitude = static_cast<std::uint32_t>(whole);
    return static_cast<std::int32_t>(SignOf(a) ? 0u - magnitude : magnitude);
}

namespace {

// The order of two ordered operands as -1, 0, 1; the zeros are equal.
int CompareOrdered(Extended a, Extended b) {
    const bool zeroA = ExponentOf(a) == 0 && a.significand == 0;
    const bool zeroB = ExponentOf(b) == 0 && b.significand == 0;
    if (zeroA && zeroB) return 0;
    const bool signA = SignOf(a) && !zeroA;
    const bool signB = SignOf(b) && !zeroB;
    if (signA != signB) return signA ? -1 : 1;
    // A pseudo-denormal has the value of the same significand with exponent 1.
    const std::int32_t ea = ExponentOf(a) == 0 ? 1 : ExponentOf(a);
    const std::int32_t eb = ExponentOf(b) == 0 ? 1 : ExponentOf(b);
    int order = 0;
    if (ea != eb)
        order = ea < eb ? -1 : 1;
    else if (a.significand != b.significand)
        order = a.significand < b.significand ? -1 : 1;
    return signA ? -order : order;
}

} // namespace

bool ExtendedLess(Extended a, Extended b, unsigned& flags) {
    if (IsUnordered(Classify(a)) || IsUnordered(Classify(b))) {
        flags |= ExtendedInvalid;
        return false;
    }
    return CompareOrdered(a, b) < 0;
}

bool ExtendedEqual(Extended a, Extended b, unsigned& flags) {
    const Class ca = Classify(a);
    const Class cb = Classify(b);
    if (IsUnordered(ca) || IsUnordered(cb)) {
        if (ca == SignalingNaN || cb == SignalingNaN || ca == BadEncoding || cb == BadEncoding)
            flags |= ExtendedInvalid;
        return false;
    }
    return CompareOrdered(a, b) == 0;
}

namespace {

// The checked form of a raw operation; `location` names the failing place.
template <Extended (*Raw)(Extended, Extended, unsigned&)>
Extended Checked(Extended a, Extended b, const void* location) {
    unsigned flags = 0;
    const Extended r = Raw(a, b, flags);
    CheckFlags(flags, location);
    return r;
}

} // namespace

Extended operator+(Extended a, Extended b) {
    return Checked<ExtendedAdd>(a, b, SCATTER_CALLER());
}

Extended ExtendedCheckedSub(Extended a, Extended b) {
    return Checked<ExtendedSub>(a, b, SCATTER_CALLER());
}

Extended ExtendedCheckedMul(Extended a, Extended b) {
    return Checked<ExtendedMul>(a, b, SCATTER_CALLER());
}

Extended operator/(Extended a, Extended b) {
    return Checked<ExtendedDiv>(a, b, SCATTER_CALLER());
}

void ExtendedStoreOverflow() {
    RunError(OverflowError, SCATTER_CALLER());
}
