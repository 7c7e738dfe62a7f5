// The extended type: a table of edge cases, the checked operators' fatal
// errors, and, on x86-64, agreement with the machine's own 80-bit unit on
// millions of random operands.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "arith/extended.h"
#include "tests/extended_testing.h"
#include "tests/fatal_catcher.h"

#if defined(__x86_64__)
#include <cfenv>
#endif

namespace {

// Runs the software arithmetic on chosen operands and compares both the result's bits and the set
// of exception flags with what is expected. In the tables the expectation is written out, and for
// the checked operators it is the fatal error that FaultOf reports. On x86-64 it comes from the
// processor: Operands draws a pair, Apply computes it in software, HostApply with a single x87
// instruction, and CompareWithHost counts the differences. That comparison holds only while the
// HostUnit fixture keeps its control word loaded, since precision and rounding of the x87 come
// from there.
constexpr Extended One = X(0x3FFF, 0x8000000000000000u);
constexpr Extended Two = X(0x4000, 0x8000000000000000u);
// The first word is the sign bit and an exponent biased by 16383, the second the significand with
// its integer bit written out. Here 0xC000000000000000 is 1.5 and 0x4000 is 2^1, so the value is
// 3.
constexpr Extended Three = X(0x4000, 0xC000000000000000u);
constexpr Extended PlusZero = X(0x0000, 0);
constexpr Extended MinusZero = X(0x8000, 0);
constexpr Extended PlusInfinity = X(0x7FFF, 0x8000000000000000u);
constexpr Extended MinusInfinity = X(0xFFFF, 0x8000000000000000u);
// The quiet NaN with the sign set, which an invalid operation gives when no operand is a NaN.
// Results are compared bit by bit, so its sign counts.
constexpr Extended DefaultNaN = X(0xFFFF, 0xC000000000000000u);
constexpr Extended Largest = X(0x7FFE, 0xFFFFFFFFFFFFFFFFu);
constexpr Extended SmallestNormal = X(0x0001, 0x8000000000000000u);
// Exponent 0 has the same scale as exponent 1, 2^-16382, but without the integer bit. The lowest
// bit is therefore worth 2^-16382 * 2^-63 = 2^-16445.
constexpr Extended SmallestSubnormal = X(0x0000, 1);

enum Op { Add, Sub, Mul, Div, Sqrt };

// For Sqrt the operand b is left zero and not read. The flags are the exact set expected: one flag
// too many fails the case just as a missing one does.
struct EdgeCase {
    const char* what;
    Op op;
    Extended a, b, expected;
    unsigned flags;
};

// The unchecked operations, which report through flags instead of a fatal error, so overflows and
// invalid operands can be examined like any other case.
Extended Apply(Op op, Extended a, Extended b, unsigned& flags) {
    switch (op) {
    case Add:
        return ExtendedAdd(a, b, flags);
    case Sub:
        return ExtendedSub(a, b, flags);
    case Mul:
        return ExtendedMul(a, b, flags);
    case Div:
        return ExtendedDiv(a, b, flags);
    case Sqrt:
        return ExtendedSqrt(a, flags);
    }
    // Reached only by a value outside the enumeration; it gives every path a return value.
    return a;
}

TEST(Extended, EdgeCases) {
    // The exponents can be checked by hand. 0x3FBF is 16383 - 64, so the addend 2^-64 is half of
    // the last bit of 1, which is worth 2^-63: a tie. The smallest subnormal, 2^-16445, is 2 *
    // 2^-16446, so its root is sqrt 2 * 2^-8223, with the exponent 16383 - 8223 = 0x1FE0.
    const EdgeCase cases[] = {
        {"1 + 1", Add, One, One, Two, 0},
        {"1 + 2^-64: tie to even stays 1", Add, One, X(0x3FBF, 0x8000000000000000u), One,
         ExtendedInexact},
        {"(1 + 2^-63) + 2^-64: tie to even rounds up", Add, X(0x3FFF, 0x8000000000000001u),
         X(0x3FBF, 0x8000000000000000u), X(0x3FFF, 0x8000000000000002u), ExtendedInexact},
        {"1 + 2^-64 (1 + 2^-63): above the tie", Add, One, X(0x3FBF, 0x8000000000000001u),
         X(0x3FFF, 0x8000000000000001u), ExtendedInexact},
        {"1 - 2^-65: a tie below 1 goes to the even 1", Sub, One, X(0x3FBE, 0x8000000000000000u),
         One, ExtendedInexact},
        {"largest + largest overflows", Add, Largest, Largest, PlusInfinity,
         ExtendedOverflow | ExtendedInexact},
        {"x - x is +0", Sub, Three, Three, PlusZero, 0},
        {"-0 + -0 is -0", Add, MinusZero, MinusZero, MinusZero, 0},
        {"-0 + +0 is +0", Add, MinusZero, PlusZero, PlusZero, 0},
        {"inf - inf is invalid", Sub, PlusInfinity, PlusInfinity, DefaultNaN, ExtendedInvalid},
        {"inf + 1", Add, PlusInfinity, One, PlusInfinity, 0},
        {"subnormal + subnormal is exact", Add, SmallestSubnormal, SmallestSubnormal, X(0x0000, 2),
         0},
        {"smallest normal - smallest subnormal", Sub, SmallestNormal, SmallestSubnormal,
         X(0x0000, 0x7FFFFFFFFFFFFFFFu), 0},
        {"0 * inf is invalid", Mul, PlusZero, PlusInfinity, DefaultNaN, ExtendedInvalid},
        {"-0 * 3 is -0", Mul, MinusZero, Three, MinusZero, 0},
        {"smallest normal * 0.5 is an exact subnormal", Mul, SmallestNormal,
         X(0x3FFE, 0x8000000000000000u), X(0x0000, 0x4000000000000000u), 0},
        {"smallest subnormal * 0.5 underflows to 0", Mul, SmallestSubnormal,
         X(0x3FFE, 0x8000000000000000u), PlusZero, ExtendedUnderflow | ExtendedInexact},
        {"smallest subnormal * 0.75 rounds up to it", Mul, SmallestSubnormal,
         X(0x3FFE, 0xC000000000000000u), SmallestSubnormal, ExtendedUnderflow | ExtendedInexact},
        {"largest * 2 overflows", Mul, Largest, Two, PlusInfinity,
         ExtendedOverflow | ExtendedInexact},
        {"1 / 3", Div, One, Three, X(0x3FFD, 0xAAAAAAAAAAAAAAABu), ExtendedInexact},
        {"-1 / 0 divides by zero", Div, X(0xBFFF, 0x8000000000000000u), PlusZero, MinusInfinity,
         ExtendedDivideByZero},
        {"0 / 0 is invalid", Div, PlusZero, PlusZero, DefaultNaN, ExtendedInvalid},
        {"inf / inf is invalid", Div, PlusInfinity, PlusInfinity, DefaultNaN, ExtendedInvalid},
        {"1 / inf is 0", Div, One, PlusInfinity, PlusZero, 0},
        {"sqrt 2", Sqrt, Two, {}, X(0x3FFF, 0xB504F333F9DE6484u), ExtendedInexact},
        {"sqrt 9 is exact", Sqrt, X(0x4002, 0x9000000000000000u), {}, Three, 0},
        {"sqrt of the largest", Sqrt, Largest, {}, X(0x5FFE, 0xFFFFFFFFFFFFFFFFu), ExtendedInexact},
        {"sqrt -0 is -0", Sqrt, MinusZero, {}, MinusZero, 0},
        {"sqrt -1 is invalid",
         Sqrt,
         X(0xBFFF, 0x8000000000000000u),
         {},
         DefaultNaN,
         ExtendedInvalid},
        {"sqrt inf", Sqrt, PlusInfinity, {}, PlusInfinity, 0},
        {"sqrt of the smallest subnormal",
         Sqrt,
         SmallestSubnormal,
         {},
         X(0x1FE0, 0xB504F333F9DE6484u),
         ExtendedInexact},
        {"quiet NaN operand propagates", Add, X(0x7FFF, 0xC000000000000123u), One,
         X(0x7FFF, 0xC000000000000123u), 0},
        {"signaling NaN is quieted, invalid", Mul, One, X(0xFFFF, 0x8000000000000005u),
         X(0xFFFF, 0xC000000000000005u), ExtendedInvalid},
        {"of two NaNs the larger significand wins", Add, X(0x7FFF, 0xC000000000000001u),
         X(0xFFFF, 0xC000000000000002u), X(0xFFFF, 0xC000000000000002u), 0},
        {"an unnormal operand is invalid", Add, X(0x3FFF, 0x4000000000000000u), One, DefaultNaN,
         ExtendedInvalid},
        {"a pseudo-denormal reads as exponent 1", Add, X(0x0000, 0x8000000000000000u), PlusZero,
         SmallestNormal, 0},
    };
    for (const EdgeCase& c : cases) {
        unsigned flags = 0;
        const Extended r = Apply(c.op, c.a, c.b, flags);
        // Compared as hex text, because numeric equality would take -0 for +0 and could not match
        // a NaN at all.
        EXPECT_EQ(Hex(r), Hex(c.expected)) << c.what;
        EXPECT_EQ(FlagsHex(flags), FlagsHex(c.flags)) << c.what;
    }
}

TEST(Extended, ConversionsAndComparisons) {
    // Rounding is to nearest, ties to even, and the range check applies to the rounded value. So
    // 2^31 - 0.5 rounds up to 2^31 and is invalid, while -2^31 - 0.5 ties back to -2^31 and is
    // merely inexact. INT32_MIN is also the result of every invalid conversion, so only the flags
    // tell it from a real -2^31.
    const struct {
        Extended a;
        std::int32_t expected;
        unsigned flags;
    } toInt[] = {
        {X(0x3FFE, 0x8000000000000000u), 0, ExtendedInexact},         // 0.5
        {X(0x3FFF, 0xC000000000000000u), 2, ExtendedInexact},         // 1.5
        {X(0x4000, 0xA000000000000000u), 2, ExtendedInexact},         // 2.5
        {X(0xC000, 0xA000000000000000u), -2, ExtendedInexact},        // -2.5
        {X(0x401D, 0xFFFFFFFE00000000u), INT32_MAX, 0},               // 2^31 - 1
        {X(0x401D, 0xFFFFFFFF00000000u), INT32_MIN, ExtendedInvalid}, // 2^31 - 0.5
        {X(0xC01E, 0x8000000000000000u), INT32_MIN, 0},               // -2^31
        {X(0xC01E, 0x8000000080000000u), INT32_MIN, ExtendedInexact}, // -2^31 - 0.5
        {X(0xC01E, 0x80000000C0000000u), INT32_MIN, ExtendedInvalid}, // -2^31 - 0.75
        {MinusZero, 0, 0},
        {PlusInfinity, INT32_MIN, ExtendedInvalid},
    };
    for (const auto& c : toInt) {
        unsigned flags = 0;
        EXPECT_EQ(ExtendedToInt32(c.a, flags), c.expected) << Hex(c.a);
        EXPECT_EQ(FlagsHex(flags), FlagsHex(c.flags)) << Hex(c.a);
    }
    // An int32 always fits the 64-bit significand, so the way there and back must be exact and
    // raise nothing. The comparison with zero must give exactly -1, 0 or 1.
    for (const std::int32_t n : {0, 1, -1, 3, 100, -50, INT32_MAX, INT32_MIN}) {
        unsigned flags = 0;
        EXPECT_EQ(ExtendedToInt32(ExtendedFromInt32(n), flags), n);
        EXPECT_EQ(flags, 0u) << n;
        EXPECT_EQ(ExtendedCompareZero(ExtendedFromInt32(n)), (n > 0) - (n < 0)) << n;
    }
    EXPECT_EQ(Hex(ExtendedFromInt32(0)), Hex(PlusZero));
    // The sign bit and exponent 0x4000 make C000, and the significand of 1.5 is C000 followed by
    // zeros.
    EXPECT_EQ(Hex(ExtendedFromInt32(-3)), "C000C000000000000000");
    EXPECT_EQ(Hex(ExtendedAbs(X(0xC000, 0xC000000000000000u))), Hex(Three));
    EXPECT_EQ(ExtendedCompareZero(MinusZero), 0);
    // One variable serves all the comparisons below, so their order matters: the last one raises
    // invalid, and the checks for no flags must come before it.
    unsigned flags = 0;
    EXPECT_TRUE(ExtendedEqual(MinusZero, PlusZero, flags));
    EXPECT_FALSE(ExtendedLess(MinusZero, PlusZero, flags));
    EXPECT_TRUE(ExtendedLess(X(0xBFFF, 0x8000000000000000u), SmallestSubnormal, flags));
    EXPECT_EQ(flags, 0u);
    EXPECT_FALSE(ExtendedEqual(X(0x7FFF, 0xC000000000000000u), One, flags));
    EXPECT_EQ(flags, 0u) << "eq is quiet on a quiet NaN";
    EXPECT_FALSE(ExtendedLess(X(0x7FFF, 0xC000000000000000u), One, flags));
    EXPECT_EQ(flags, unsigned{ExtendedInvalid}) << "lt signals on any NaN";
}

// An invalid operation, a division by zero and an overflow must each end in their own error. The
// remaining exceptions must let the result through.
TEST(Extended, CheckedOperatorsReportEnabledExceptions) {
    const Extended MinusOne = X(0xBFFF, 0x8000000000000000u);
    EXPECT_EQ(FaultOf([&] { (void)(One / PlusZero); }), DivisionByZeroError);
    // 0 / 0 counts as invalid, not as a division by zero, although the divisor is zero.
    EXPECT_EQ(FaultOf([&] { (void)(PlusZero / PlusZero); }), InvalidOperationError);
    EXPECT_EQ(FaultOf([&] { (void)(PlusInfinity - PlusInfinity); }), InvalidOperationError);
    EXPECT_EQ(FaultOf([&] { (void)(PlusZero * PlusInfinity); }), InvalidOperationError);
    EXPECT_EQ(FaultOf([&] { (void)(Largest + Largest); }), OverflowError);
    EXPECT_EQ(FaultOf([&] { (void)(Largest * Two); }), OverflowError);
    // Dividing by 0.5 doubles the largest value, so the overflow here comes from a quotient.
    EXPECT_EQ(FaultOf([&] { (void)(Largest / X(0x3FFE, 0x8000000000000000u)); }), OverflowError);
    // Underflow, inexact and denormal operands pass silently.
    Extended r = One;
    // r held 1 before, so finding +0 afterwards shows that the assignment inside the lambda really
    // ran. Half the smallest subnormal lies midway between 0 and that subnormal, and the tie goes
    // to the even 0.
    EXPECT_EQ(FaultOf([&] { r = SmallestSubnormal * X(0x3FFE, 0x8000000000000000u); }), 0);
    EXPECT_EQ(Hex(r), Hex(PlusZero));
    EXPECT_EQ(FaultOf([&] { r = One / Three; }), 0);
    EXPECT_EQ(Hex(r), "3FFDAAAAAAAAAAAAAAAB");
    EXPECT_EQ(FaultOf([&] { r = MinusOne - SmallestSubnormal; }), 0);
    EXPECT_EQ(Hex(r), Hex(MinusOne));
}

#if defined(__x86_64__)

// The machine's 80-bit unit under the control word 0x037F: 64-bit precision,
// to nearest, every exception masked.
class HostUnit : public ::testing::Test {
  protected:
    void SetUp() override {
        // The old control word has to be stored before the new one is loaded, or TearDown would
        // have nothing to restore.
        asm volatile("fnstcw %0" : "=m"(saved_));
        const std::uint16_t word = 0x037F;
        asm volatile("fldcw %0" : : "m"(word));
        std::uint16_t check = 0;
        asm volatile("fnstcw %0" : "=m"(check));
        // Reads the word back, since with another precision or rounding the host would be a wrong
        // yardstick. A failure here skips the test's body, but TearDown still runs.
        ASSERT_EQ(check, 0x037F);
    }
    // The control word belongs to the thread, not to the test, so whatever runs next in this
    // process would inherit it.
    void TearDown() override { asm volatile("fldcw %0" : : "m"(saved_)); }

  private:
    std::uint16_t saved_ = 0;
};

// A long double on x86-64 keeps the significand in its bytes 0 to 7 and the sign and exponent in
// bytes 8 and 9. Copying bytes instead of converting a number preserves unnormals and NaN
// payloads.
long double ToHost(Extended v) {
    long double h = 0;
    std::memcpy(&h, &v.significand, 8);
    std::memcpy(reinterpret_cast<char*>(&h) + 8, &v.signExponent, 2);
    return h;
}

// Takes only the ten bytes that carry the value; the padding of the 16-byte long double never
// reaches a comparison.
Extended FromHost(long double h) {
    Extended v{};
    std::memcpy(&v.significand, &h, 8);
    std::memcpy(&v.signExponent, reinterpret_cast<const char*>(&h) + 8, 2);
    return v;
}

// Translates five exceptions. The x87 also notes denormal operands, which have no counterpart here
// and are left out.
unsigned HostFlags() {
    const int raised = std::fetestexcept(FE_ALL_EXCEPT);
    unsigned flags = 0;
    if (raised & FE_INEXACT) flags |= ExtendedInexact;
    if (raised & FE_UNDERFLOW) flags |= ExtendedUnderflow;
    if (raised & FE_OVERFLOW) flags |= ExtendedOverflow;
    if (raised & FE_DIVBYZERO) flags |= ExtendedDivideByZero;
    if (raised & FE_INVALID) flags |= ExtendedInvalid;
    return flags;
}

// One operation on the host unit: its result and flags.
Extended HostApply(Op op, Extended a, Extended b, unsigned& flags) {
    long double x = ToHost(a);
    const long double y = ToHost(b);
    // The flags are sticky, so those of the previous case must go before the instruction runs.
    std::feclearexcept(FE_ALL_EXCEPT);
    switch (op) {
    case Add:
        // The constraint t is the top of the x87 stack and u the register below it, so x is
        // replaced by x + y. The asm is volatile because the flags it raises are an effect the
        // compiler doesn't know of.
        asm volatile("fadd %%st(1), %%st" : "+t"(x) : "u"(y));
        break;
    case Sub:
        // With the top of the stack as destination this is x - y, and the division below is
        // likewise x / y; swapped operands would show up as mismatches.
        asm volatile("fsub %%st(1), %%st" : "+t"(x) : "u"(y));
        break;
    case Mul:
        asm volatile("fmul %%st(1), %%st" : "+t"(x) : "u"(y));
        break;
    case Div:
        asm volatile("fdiv %%st(1), %%st" : "+t"(x) : "u"(y));
        break;
    case Sqrt:
        asm volatile("fsqrt" : "+t"(x));
        break;
    }
    flags = HostFlags();
    return FromHost(x);
}

std::int32_t HostToInt32(Extended a, unsigned& flags) {
    const long double x = ToHost(a);
    std::int32_t n = 0;
    std::feclearexcept(FE_ALL_EXCEPT);
    // Stores without popping, as the compiler expects of an operand that is only read. It rounds
    // by the control word and writes INT32_MIN for a NaN or a value out of range.
    asm volatile("fistl %0" : "=m"(n) : "t"(x));
    flags = HostFlags();
    return n;
}

// Random operands of three kinds.
struct Operands {
    // The seed is fixed, so a mismatch comes back on the next run of the program.
    std::mt19937_64 random{20240601};

    std::uint64_t Bits() { return random(); }
    // From 0 to n - 1; n must not be 0.
    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); }
    std::uint16_t Sign() { return static_cast<std::uint16_t>((random() & 1) << 15); }

    // A significand, sometimes with a Real6's 40 bits only, sometimes with
    // long runs of ones or zeros, where carries and ties happen.
    std::uint64_t Significand() {
        std::uint64_t s = Bits();
        switch (Below(4)) {
        case 0:
            // Clears the low 24 bits, which leaves the upper 40.
            s &= ~std::uint64_t{0} << 24;
            break;
        case 1:
            // Sets the lowest 0 to 63 bits; a draw of 3 gives the mask 7. The next case clears
            // such a run instead.
            s |= (std::uint64_t{1} << Below(64)) - 1;
            break;
        case 2:
            s &= ~((std::uint64_t{1} << Below(64)) - 1);
            break;
        default:
            break;
        }
        // With the integer bit set, any exponent from 1 to 0x7FFE makes a normal number.
        return s | 0x8000000000000000u;
    }

    // The values this system meets: magnitudes about 2^-40 .. 2^40.
    Extended Realistic() {
        const auto e = static_cast<std::uint16_t>(16383 - 40 + Below(81));
        return X(static_cast<std::uint16_t>(Sign() | e), Significand());
    }

    // Anything of the format: specials, subnormals, the extremes, and now
    // and then a raw bit pattern (unnormals, pseudo-NaNs).
    Extended Anything() {
        switch (Below(16)) {
        case 0: {
            // The last two differ in bit 62: clear makes a signaling NaN (or infinity, if the rest
            // is zero too), set makes a quiet one. The draw below must match the number of
            // entries, eight.
            const Extended specials[] = {PlusZero,
                                         PlusInfinity,
                                         DefaultNaN,
                                         Largest,
                                         SmallestSubnormal,
                                         SmallestNormal,
                                         X(0x7FFF, 0x8000000000000000u | (Bits() >> 2)),
                                         X(0x7FFF, 0xC000000000000000u | (Bits() >> 2))};
            const Extended v = specials[Below(8)];
            return X(static_cast<std::uint16_t>(v.signExponent ^ Sign()), v.significand);
        }
        case 1:
            // Exponent 0, with the leading bit at varying depth. A shift by 0 can leave bit 63
            // set, which makes a pseudo-denormal.
            return X(Sign(), Bits() >> Below(64));
        case 2:
            return X(static_cast<std::uint16_t>(Sign() | Below(70)), Significand());
        case 3:
            // The top 70 finite exponents, where sums and products overflow; the case before
            // covers the bottom of the range.
            return X(static_cast<std::uint16_t>(Sign() | (0x7FFE - Below(70))), Significand());
        case 4:
            return X(static_cast<std::uint16_t>(Bits()), Bits());
        default:
            // Eleven draws of sixteen end here, with a normal number of any exponent from 1 to
            // 0x7FFE.
            return X(static_cast<std::uint16_t>(Sign() | (1 + Below(0x7FFE))), Significand());
        }
    }

    // A second operand whose exponent makes a product or quotient with `a`
    // land near the edges of the range, or a sum cancel.
    Extended Partner(Op op, Extended a) {
        // A product has the biased exponent ea + e - 16383, about -80 to 79 here, so it falls
        // around the underflow limit: ea = 10000 with e = 6378 gives -5, a subnormal. A quotient
        // has ea - e + 16383 and falls around the overflow limit: ea = 20000 with e = 3612 gives
        // 32771, above the largest, 32766. Sums get exponents at most 70 apart, from cancellation
        // to an operand below the last bit.
        const int ea = a.signExponent & 0x7FFF;
        int e = 1 + static_cast<int>(Below(0x7FFE));
        if (op == Mul) e = 16383 - ea + static_cast<int>(Below(160)) - 80;
        if (op == Div) e = ea - 16383 + static_cast<int>(Below(160)) - 80;
        if (op == Add || op == Sub) e = ea + static_cast<int>(Below(140)) - 70;
        // An exponent outside the normal range is drawn anew from all of it, not clamped, which
        // would pile cases up at the two ends.
        if (e < 1 || e > 0x7FFE) e = 1 + static_cast<int>(Below(0x7FFE));
        return X(static_cast<std::uint16_t>(Sign() | e), Significand());
    }
};

constexpr int CasesPerOp = 1000000;

// Runs `CasesPerOp` cases of op with operands from `pick` and reports the
// first mismatches in hex.
template <class Pick> void CompareWithHost(Op op, const char* what, Pick pick) {
    // Starts from the seed on each call, so the cases of one operation don't depend on which ran
    // before.
    Operands operands;
    int failures = 0;
    for (int i = 0; i < CasesPerOp; ++i) {
        Extended a{}, b{};
        pick(operands, a, b);
        unsigned flags = 0, hostFlags = 0;
        const Extended r = Apply(op, a, b, flags);
        const Extended h = HostApply(op, a, b, hostFlags);
        if (!(r == h) || flags != hostFlags) {
            // Every mismatch is counted but only ten are printed; the total follows after the
            // loop.
            if (++failures <= 10)
                ADD_FAILURE() << what << ": " << Hex(a) << " " << Hex(b) << " gives " << Hex(r)
                              << " " << FlagsHex(flags) << ", the host " << Hex(h) << " "
                              << FlagsHex(hostFlags);
        }
    }
    EXPECT_EQ(failures, 0) << what;
}

// Magnitudes near 2^-40 to 2^40 keep products and quotients far from the limits of the exponent,
// so this exercises rounding and cancellation alone.
TEST_F(HostUnit, RealisticOperands) {
    for (const Op op : {Add, Sub, Mul, Div}) {
        CompareWithHost(op, "realistic", [](Operands& o, Extended& a, Extended& b) {
            a = o.Realistic();
            b = o.Realistic();
        });
    }
    // Roots of |B*x - C|: positive values of a Real6's precision and less.
    CompareWithHost(Sqrt, "realistic root", [](Operands& o, Extended& a, Extended&) {
        a = o.Realistic();
        // Without the sign cleared, half of the roots would be invalid and test no rounding.
        a.signExponent &= 0x7FFF;
    });
}

TEST_F(HostUnit, WholeRange) {
    for (const Op op : {Add, Sub, Mul, Div}) {
        CompareWithHost(op, "whole range", [op](Operands& o, Extended& a, Extended& b) {
            a = o.Anything();
            // Two independent draws seldom have related exponents, so half of the pairs use a
            // partner fitted to a.
            b = o.Below(2) == 0 ? o.Anything() : o.Partner(op, a);
        });
    }
    // Signs stay random here, so roots of negative values and of -0 are covered too.
    CompareWithHost(Sqrt, "whole range root",
                    [](Operands& o, Extended& a, Extended&) { a = o.Anything(); });
}

TEST_F(HostUnit, RootsNearSquares) {
    // Significands that are squares of 32-bit integers or one off: exact
    // roots, and remainders of 0 or 1 either side, with either exponent
    // parity.
    CompareWithHost(Sqrt, "near squares", [](Operands& o, Extended& a, Extended&) {
        // 0xB504F334 is the smallest integer whose square reaches 2^63, so the integer bit is set
        // even after 1 is taken off. The largest m is 0xFFFFFFFE, whose square plus 1 still fits
        // 64 bits.
        const std::uint64_t m = 0xB504F334u + o.Below(0xFFFFFFFFu - 0xB504F334u);
        // Adds -1, 0 or 1. The draw joins the 64-bit sum before 1 is subtracted; grouped on its
        // own, a draw of 0 would wrap to 4294967295.
        const std::uint64_t square = m * m + o.Below(3) - 1;
        a = X(static_cast<std::uint16_t>(16383 - 40 + o.Below(81)), square);
    });
}

TEST_F(HostUnit, ToInt32) {
    Operands o;
    int failures = 0;
    for (int i = 0; i < CasesPerOp; ++i) {
        // Mostly values around the 32-bit range and halves, the rest anything.
        Extended a = o.Anything();
        if (o.Below(4) != 0) {
            // Exponents from -2 to 33, so magnitudes from 0.25 to just under 2^34: fractions that
            // round to 0 or 1, and both sides of the limit at 2^31.
            const auto e = static_cast<std::uint16_t>(16383 - 2 + o.Below(36));
            a = X(static_cast<std::uint16_t>(o.Sign() | e), o.Significand());
        }
        unsigned flags = 0, hostFlags = 0;
        const std::int32_t r = ExtendedToInt32(a, flags);
        const std::int32_t h = HostToInt32(a, hostFlags);
        if (r != h || flags != hostFlags) {
            if (++failures <= 10)
                ADD_FAILURE() << Hex(a) << " gives " << r << " " << FlagsHex(flags) << ", the host "
                              << h << " " << FlagsHex(hostFlags);
        }
    }
    EXPECT_EQ(failures, 0);
}

#endif

} // namespace
