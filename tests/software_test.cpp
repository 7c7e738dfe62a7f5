// The software build's helpers: square root, whole part, nearest integer and
// the constants, all on Real6.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "arith/software.h"
#include "arith/wide.h"
#include "tests/fatal_catcher.h"
#include "tests/real6_testing.h"

namespace {

// Exact products need 128 bits.
using U128 = Uint128;

// Checks square root, whole part, nearest integer and constants on six-byte Real6 values, first
// with worked tables and then with random values from fixed seeds. Results are mostly compared as
// hexadecimal text, so a failure shows the bytes. The random tests need a second way to the
// answer: Real6SquareRoot and exact integers for roots, and double arithmetic for the other two,
// which is exact because a double's 53 bits hold the 40-bit significand. Inputs that must end in a
// fatal error run inside FaultOf, which returns the error code.
const Real6 Half = R6(0x80, 0, 0, 0, 0, 0);

// a + b / c in Real6, for writing decimal values such as 6.99.
Real6 Decimal(std::int32_t whole, std::int32_t numerator, std::int32_t denominator) {
    // The fraction is added to the whole part whatever its sign, so Decimal(-3, 1, 2) is -2.5, not
    // -3.5. Quotient and sum are each rounded to a Real6, so 6.99 is only approximated.
    return Real6Add(Real6FromInt32(whole),
                    Real6Div(Real6FromInt32(numerator), Real6FromInt32(denominator)));
}

TEST(SoftwareConstants, AreTheExactReal6Values) {
    for (const auto& row : WorkedEncodings) {
        // Const and IntReal take a 32-bit integer, so other rows are passed over; this must come
        // before the cast, which is undefined for a value out of range.
        if (!IsWholeInt32(row.value)) continue;
        const auto n = static_cast<std::int32_t>(row.value);
        EXPECT_EQ(Hex(software::Const(n)), Hex(row.bytes)) << n;
        EXPECT_EQ(Hex(software::IntReal(n)), Hex(row.bytes)) << n;
    }
    // The sign is the top bit of the last byte: Abs turns 0xA0 into 0x20 and leaves the rest
    // alone, while ToReal6 changes nothing.
    EXPECT_EQ(Hex(software::Abs(R6(0x84, 1, 2, 3, 4, 0xA0))), Hex(R6(0x84, 1, 2, 3, 4, 0x20)));
    EXPECT_EQ(Hex(software::ToReal6(R6(0x84, 1, 2, 3, 4, 0xA0))), Hex(R6(0x84, 1, 2, 3, 4, 0xA0)));
}

// ------------------------------------------------------------- square root

TEST(SoftwareSquareRoot, WorkedValues) {
    // A power of two 2^n has exponent byte 129 + n. So 2^-126 is 0x03 and its root 2^-63 is 0x42,
    // near the low end of the range, with 2^126 as its counterpart near the high end.
    const struct {
        Real6 v;
        Real6 root;
    } table[] = {
        {Real6FromInt32(2), R6(0x81, 0xF9, 0x33, 0xF3, 0x04, 0x35)},
        {Real6FromInt32(50), R6(0x83, 0xF8, 0x00, 0x30, 0x46, 0x62)},
        {Real6FromInt32(4), R6(0x82, 0, 0, 0, 0, 0)},
        {Real6FromInt32(9), Real6FromInt32(3)},
        {Real6FromInt32(100), Real6FromInt32(10)},
        {Real6FromInt32(1), Real6FromInt32(1)},
        {R6(0x7F, 0, 0, 0, 0, 0), Half},                    // 0.25
        {R6(0x03, 0, 0, 0, 0, 0), R6(0x42, 0, 0, 0, 0, 0)}, // 2^-126
        {R6(0xFF, 0, 0, 0, 0, 0), R6(0xC0, 0, 0, 0, 0, 0)}, // 2^126
        {Real6Zero, Real6Zero},
    };
    // The fast root and its definition.
    for (const auto& row : table) {
        EXPECT_EQ(Hex(software::SquareRoot(row.v)), Hex(row.root)) << Hex(row.v);
        EXPECT_EQ(Hex(Real6SquareRoot(row.v)), Hex(row.root)) << Hex(row.v);
    }
}

// 46340 is the largest n whose square fits in 32 signed bits; 46341 * 46341 would overflow. Such
// squares fit the 40-bit significand exactly, so the root has no rounding to excuse it.
TEST(SoftwareSquareRoot, ExactSquaresHaveExactRoots) {
    for (std::int32_t n = 1; n <= 46340; n += (n < 3000 ? 1 : 97))
        ASSERT_EQ(Hex(software::SquareRoot(Real6FromInt32(n * n))), Hex(Real6FromInt32(n))) << n;
}

TEST(SoftwareSquareRoot, NegativeIsFatal207) {
    // Includes the negative values of smallest and largest magnitude, so the sign alone must
    // decide.
    for (const Real6 v : {Real6FromInt32(-1), Real6FromInt32(-100), R6(0x01, 0, 0, 0, 0, 0x80),
                          R6(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF)}) {
        EXPECT_EQ(FaultOf([&] { software::SquareRoot(v); }), InvalidOperationError) << Hex(v);
        EXPECT_EQ(FaultOf([&] { Real6SquareRoot(v); }), InvalidOperationError) << Hex(v);
    }
}

// Whether y lies within one unit in the last place of the exact root of v:
// (M(y) - 1)^2 <= v / ulp(y)^2 <= (M(y) + 1)^2, in exact integers.
bool WithinOneUnit(Real6 y, Real6 v) {
    // A value is M * 2^(e - 168) with M from 2^39 up to 2^40. Only magnitudes are compared, so
    // both arguments must be non-negative.
    const auto [yNegative, ey, my] = Real6FieldsOf(y);
    const auto [vNegative, ev, mv] = Real6FieldsOf(v);
    // v / ulp(y)^2 = mv * 2^(ev - 168 - 2 (ey - 168)) = mv * 2^shift
    const int shift = ev + 168 - 2 * ey;
    // For v = 4 and y = 2 the shift is 131 + 168 - 260 = 39. One far from that means y has the
    // wrong exponent. The bounds also keep the shift defined and the result below 2^84, well
    // within 128 bits.
    if (shift < 0 || shift > 44) return false;
    const U128 scaled = U128{mv} << shift;
    // Comparing squares avoids taking a root. One factor is widened first because the product can
    // reach 80 bits.
    return U128{my - 1} * (my - 1) <= scaled && scaled <= U128{my + 1} * (my + 1);
}

TEST(SoftwareSquareRoot, RandomValuesFollowTheIterationAndStayWithinOneUnit) {
    // First, values where a double quotient of the iteration rounds up to
    // the next 40-bit value and must be taken one unit back.
    const Real6 roundedUp[] = {R6(0x1C, 0x9E, 0xB4, 0x76, 0x1E, 0x00),
                               R6(0xE9, 0x06, 0x76, 0x92, 0xE5, 0x02),
                               R6(0x9C, 0x6C, 0xAD, 0xA5, 0xE9, 0x62)};
    std::mt19937_64 rng(17);
    int failures = 0;
    for (int i = 0; i < 1000000; ++i) {
        Real6 v = i < 3 ? roundedUp[i] : RandomReal6(rng, RandomExponent(rng, 1, 255));
        // The sign is cleared because the root of a negative value is fatal.
        v.bytes[5] &= 0x7F;
        const Real6 root = software::SquareRoot(v);
        const Real6 expected = Real6SquareRoot(v);
        // Failures are counted only on a mismatch, and all of them are, but just the first 20 are
        // described, so a broken root does not flood the output with a million messages.
        if ((root != expected || !WithinOneUnit(expected, v)) && ++failures <= 20)
            ADD_FAILURE() << "SquareRoot(" << Hex(v) << ") = " << Hex(root)
                          << ", the iteration gives " << Hex(expected);
    }
    EXPECT_EQ(failures, 0);
}

// ------------------------------------------------------------- whole part

TEST(SoftwareWholePart, WorkedValues) {
    // Truncation goes toward zero, so -2.5 gives -2 and -0.5 gives plain zero. From exponent byte
    // 0xA8 on, the lowest significand bit is worth at least 1 and the value comes back unchanged.
    // At 0xA7 that bit is worth a half, so 0xFF becomes 0xFE.
    const struct {
        Real6 v;
        Real6 whole;
    } table[] = {
        {Decimal(6, 99, 100), Real6FromInt32(6)},
        {Real6FromInt32(7), Real6FromInt32(7)},
        {Decimal(-3, 1, 2), Real6FromInt32(-2)},
        {Decimal(0, 99, 100), Real6Zero},
        {Decimal(0, -1, 2), Real6Zero},
        {Decimal(1, 1, 1 << 30), Real6FromInt32(1)},
        {Real6FromInt32(INT32_MIN), Real6FromInt32(INT32_MIN)},
        {R6(0xA8, 0xFF, 0, 0, 0, 0), R6(0xA8, 0xFF, 0, 0, 0, 0)}, // 2^39 + 255: whole
        {R6(0xA7, 0xFF, 0, 0, 0, 0), R6(0xA7, 0xFE, 0, 0, 0, 0)}, // 2^38 + 127.5
        {R6(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF), R6(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF)},
        {Real6Zero, Real6Zero},
    };
    for (const auto& row : table)
        EXPECT_EQ(Hex(software::WholePart(row.v)), Hex(row.whole)) << Hex(row.v);
}

TEST(SoftwareWholePart, RandomValuesTruncateExactly) {
    std::mt19937_64 rng(19);
    for (int i = 0; i < 100000; ++i) {
        // The exponents run from values far below 1, through those with a fraction, to those too
        // large to have one.
        const Real6 v = RandomReal6(rng, RandomExponent(rng, 120, 175));
        const Real6 whole = software::WholePart(v);
        const double expected = std::trunc(ToDouble(v));
        ASSERT_EQ(ToDouble(whole), expected) << Hex(v) << " gives " << Hex(whole);
        // As doubles -0.0 and 0.0 compare equal, and trunc(-0.5) is -0.0, so a zero result is
        // compared once more as a Real6.
        if (expected == 0) {
            ASSERT_EQ(whole, Real6Zero) << Hex(v);
        }
    }
}

// --------------------------------------------------------- nearest integer

TEST(SoftwareNearestInt32, HalvesGoAwayFromZero) {
    const Real6 justBelowLimit = Real6Add(Real6FromInt32(INT32_MAX), Half); // 2^31 - 0.5
    // The last row is 2^31 - 1.5, the largest half that still rounds to a 32-bit integer.
    const struct {
        Real6 v;
        std::int32_t n;
    } table[] = {
        {Half, 1},
        {Decimal(1, 1, 2), 2},
        {Decimal(2, 1, 2), 3},
        {Decimal(-1, 1, 2), -1},
        {Decimal(-3, 1, 2), -3},
        {Decimal(174, 1, 2), 175},
        {Decimal(3, 1, 2), 4},
        {Decimal(0, 49, 100), 0},
        {Decimal(0, -49, 100), 0},
        {Decimal(7, -1, 1 << 20), 7},
        {Real6Zero, 0},
        {R6(0x01, 0, 0, 0, 0, 0), 0},
        {Real6FromInt32(INT32_MAX), INT32_MAX},
        {Real6FromInt32(-INT32_MAX), -INT32_MAX},
        {Real6Sub(justBelowLimit, Real6FromInt32(1)), INT32_MAX},
    };
    for (const auto& row : table)
        EXPECT_EQ(software::NearestInt32(row.v), row.n) << Hex(row.v);

    // The limit applies to the rounded magnitude, which must stay below 2^31. INT32_MIN is
    // therefore refused although the type could hold it, and so is -(2^31 - 0.5), which rounds to
    // it.
    for (const Real6 v :
         {justBelowLimit, Real6Sub(Real6Zero, justBelowLimit), Real6FromInt32(INT32_MIN),
          R6(0xA0, 0, 0, 0, 0, 0), R6(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F)})
        EXPECT_EQ(FaultOf([&] { software::NearestInt32(v); }), InvalidOperationError) << Hex(v);
}

TEST(SoftwareNearestInt32, RandomValuesMatchExactRounding) {
    std::mt19937_64 rng(23);
    for (int i = 0; i < 100000; ++i) {
        // The upper exponents reach beyond 2^31, so the fatal branch is tried as well.
        const Real6 v = RandomReal6(rng, RandomExponent(rng, 120, 161));
        const double x = std::fabs(ToDouble(v));
        const double whole = std::floor(x);
        // The magnitude is rounded and the sign put back later, which sends halves away from zero:
        // for -2.5, q is 3 and the expected result -3.
        const double q = whole + (x - whole >= 0.5 ? 1 : 0);
        // Handled before the conversion below, which is undefined for a double outside the 32-bit
        // range.
        if (q >= 0x1p31) {
            ASSERT_EQ(FaultOf([&] { software::NearestInt32(v); }), InvalidOperationError) << Hex(v);
            continue;
        }
        const auto expected = static_cast<std::int32_t>(ToDouble(v) < 0 ? -q : q);
        ASSERT_EQ(software::NearestInt32(v), expected) << Hex(v);
    }
}

} // namespace
