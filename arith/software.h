// The software build: every real expression is a Real6 software operation.
// The viewer is written once against the names of this namespace and of
// `coprocessor`; arith/build.h picks one of them.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "arith/real6.h"
#include "arith/real6_held.h"

namespace software {

// The type of an expression that involves a constant, a random value, an
// absolute value, a square root, a truncation or an integer conversion.
using Real = Real6;

// Storing an expression into a Real6 variable: nothing to do here.
inline Real6 ToReal6(Real6 v) {
    return v;
}
// A whole-number constant or an integer operand, exactly.
inline Real Const(std::int32_t n);
inline Real IntReal(std::int32_t n);
// |v| (Real6Abs).
inline Real Abs(Real6 v);
// The square root by Heron's iteration on Real6; negative: fatal error
// InvalidOperationError.
inline Real SquareRoot(Real v);
// Truncation toward zero to a whole number, exact.
Real WholePart(Real v);
// Nearest 32-bit integer, halves away from zero; out of range:
// InvalidOperationError.
std::int32_t NearestInt32(Real v);
// The generator's next value: S / 2^32 with S unsigned, 0 <= r < 1.
Real NextUnitReal();

// The helpers an orbit step calls are inline: a Real6 returned from a call
// comes back in a register, and compilers store it to memory byte by byte
// before reading it again as a word, a store-forwarding stall per call.

inline Real Const(std::int32_t n) {
    return Real6FromInt32(n);
}
inline Real IntReal(std::int32_t n) {
    return Real6FromInt32(n);
}
inline Real Abs(Real6 v) {
    return Real6Abs(v);
}

// Fatal error InvalidOperationError for the root of a negative value, naming
// the place just after the call, in SquareRoot's caller.
[[noreturn, gnu::cold, gnu::noinline]] void SquareRootOfNegative();

// The fast form of the root (Real6SquareRoot is its definition), without
// iterating. From the first step on, the iterate never falls below the
// 40-bit floor of the true root r, and the result is at most r plus a small
// excess, which depends only on the exponent's parity and the fraction and
// which the stopping rule bounds. So the result is the 40-bit truncation of
// the double root unless the root lies within that excess below the next
// 40-bit value: the double root's spare bits show it does not when they are
// at least 2 and at most the limit of the fraction's cell (the limit allows
// for the double root's rounding and for the cell's bound on the excess).
// Elsewhere the definition runs.
//
// Every operation of the iteration scales exactly by a power of two, and
// the double root by the square root of a power of four, so the result for
// exponent byte E + 2k is that for E with its exponent byte raised by k:
// the whole input space is the exponent's parity and the fraction (the
// root enumeration compares every one of those 2 x 2^39 cases).
inline constexpr unsigned SquareRootCellBits = 9;
// Per cell, indexed by the exponent byte's lowest bit and then the top bits
// of the fraction: how many spare-bit values from SquareRootLowestSpare up
// settle the root.
// 1 would settle as well (the double root then lies above a 40-bit value
// by more than its rounding); 0 must not, for a double root that rounded up
// onto a 40-bit value. The unit of margin costs nothing.
inline constexpr unsigned SquareRootLowestSpare = 2;
struct SquareRootLimitTable {
    std::uint16_t count[2u << SquareRootCellBits];
};
extern const SquareRootLimitTable SquareRootFastLimits;

// The cell of the table for a held value's bits. The exponent byte's lowest
// bit is the double exponent field's (the two differ by an even bias), the
// fraction's top bits the mantissa's. The field's lowest bit lies just above
// the mantissa, so the cell is one run of bits: the mantissa's top
// SquareRootCellBits and that bit above them.
inline unsigned SquareRootCell(std::uint64_t bits) {
    constexpr unsigned cells = 2u << SquareRootCellBits;
    return static_cast<unsigned>((bits >> (DoubleMantissaBits - SquareRootCellBits)) & (cells - 1));
}

// The definition's root of a held value >= 0: the fast root's rare path,
// out of line and cold, so that the picture loop keeps its registers.
[[gnu::noinline, gnu::cold]] Held HeldSquareRootByDefinition(Held v);

// The root of a held value >= 0, as SquareRoot gives it.
[[gnu::always_inline]] inline Held HeldSquareRoot(Held v) {
    const double root = DoubleSqrt(v.value);
    const unsigned cell = SquareRootCell(BitCast<std::uint64_t>(v.value));
    if (HeldSpare(root) - SquareRootLowestSpare < SquareRootFastLimits.count[cell]) [[likely]]
        return Held{HeldTruncate(root)};
    return HeldSquareRootByDefinition(v);
}

// The same on the word of a positive value or zero (a zero's word is kept
// as it is, as the iteration keeps it).
inline std::uint64_t SquareRootFastWord(std::uint64_t w) {
    if (Real6WordExponent(w) == 0) return w;
    return HeldWord(HeldSquareRoot(Held{Real6WordToDouble(w)}));
}

inline Real SquareRoot(Real v) {
    const std::uint64_t w = Real6Word(v);
    if (Real6WordExponent(w) != 0 && (w & Real6SignBit)) SquareRootOfNegative();
    return Real6FromWord(SquareRootFastWord(w));
}

// The orbit's new x, y - Sgn(x) * sqrt(|b*x - c|), on held values: the
// operations of the formula in their held forms, each of which falls back on
// its own definition (so `definition`, the formula on Real6 values, is not
// needed here). For x != 0, y - Sgn(x) * root is y plus the root with the
// sign opposite to x's, the same double HeldSub would add.
//
// Where the fast root settles (and x != 0), the sum y + root takes the
// root's exponent field from the root's argument instead of from the root,
// so that everything but the last mask, the sign and the sum is done while
// the root is being computed. That is the field of the double root, which
// is the one the sum would read (the truncated root has the same, and the
// sign is not in the field): a positive v of unbiased exponent e lies in
// [2^e, 2^(e+1)), so its exact root lies in [2^floor(e/2), 2^(floor(e/2)+1)),
// and the double root of a Real6 never rounds up onto 2^(floor(e/2)+1) (the
// root of a 40-bit value below 4^j is below 2^j by at least 2^(j-41), more
// than half the double's last place there); its field is then
// floor(e/2) + 1023 = floor((field(v) + 1023) / 2). Elsewhere the operations
// run as written.
inline Bits HeldRootFieldBits(double v) {
    const Bits field =
        BitsAdd(HeldFieldBits(v), BitsConstant(std::uint64_t{1023} << DoubleMantissaBits));
    return BitsAnd(BitsShiftRight(field, 1), BitsConstant(DoubleExponentBits));
}

template <class Definition>
[[gnu::always_inline]] inline Held HeldNewX(Held x, Held y, Held b, Held c, Definition) {
    const Held magnitude = HeldSubMagnitudeNear(Held{HeldProductUntruncated(b, x)}, c);
    const double root = DoubleSqrt(magnitude.value);
    const unsigned cell = SquareRootCell(BitCast<std::uint64_t>(magnitude.value));
    if (x.value != 0 && HeldSpare(root) - SquareRootLowestSpare < SquareRootFastLimits.count[cell])
        [[likely]] {
        // HeldAdd(y, the truncated root with the sign opposite to x's): the
        // truncation of the root is the one of HeldTruncateToLarger's masks,
        // which clear its spare bits too.
        double ty = y.value, tr = root;
        HeldTruncateToLargerWithFields(ty, HeldFieldBits(y.value), tr,
                                       HeldRootFieldBits(magnitude.value));
        const double sum = ty + HeldRootOppositeSign(x.value, tr);
        // A safety margin that decides nothing: the sum of a Real6 and a root
        // of exponent byte 65 to 192 is zero, y itself or at byte 26 to 255
        // without a carry past it, and truncating it gives HeldAdd's result.
        if (HeldInSafeRange(sum)) [[likely]]
            return Held{HeldTruncate(sum)};
    }
    const Held settled = HeldSquareRoot(magnitude);
    if (x.value == 0) [[unlikely]]
        return HeldSub(y, Held{0});
    return HeldAdd(y, Held{HeldRootOppositeSign(x.value, settled.value)});
}

// NearestInt32 of a held value: halves away from zero. Below 2^30 in
// magnitude the truncation and the exact remainder decide; beyond, the word
// form (which fails from 2^31 - 1/2 on).
inline std::int32_t HeldNearestInt32(Held v) {
    if (std::fabs(v.value) < 0x1p30) {
        const auto whole = static_cast<std::int32_t>(v.value);
        const double rest = v.value - whole;
        return whole + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0);
    }
    return NearestInt32(Real6OfHeld(v));
}

} // namespace software
