// The Real6 format and its operations: worked values, limits, and many random
// operands against exact integer arithmetic written here from the rules.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <random>

#include "arith/real6.h"
#include "arith/wide.h"
#include "tests/fatal_catcher.h"
#include "tests/real6_testing.h"

namespace {

// Exact reference arithmetic needs 128 bits.
using U128 = Uint128;

// Exponent byte 0x81 is 129. With a zero fraction the significand is just the hidden bit 2^39, and
// the value is 2^39 * 2^(129 - 168) = 1.
const Real6 One = R6(0x81, 0, 0, 0, 0, 0);
const Real6 MinusOne = R6(0x81, 0, 0, 0, 0, 0x80);
// All 39 fraction bits set and the sign clear, hence 0x7F in the last byte: one unit in the last
// place below 2^127.
const Real6 Largest = R6(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F);
// Exponent byte 1 and no fraction: 2^39 * 2^(1 - 168) = 2^-128. Anything nearer to zero has no
// encoding but zero itself.
const Real6 Smallest = R6(0x01, 0, 0, 0, 0, 0);

// ---------------------------------------------------------------- encodings

TEST(Real6Format, EncodingsOfWorkedValues) {
    for (const auto& row : WorkedEncodings) {
        SCOPED_TRACE(Hex(row.bytes));
        EXPECT_EQ(ToDouble(row.bytes), row.value);
        // Leaves out 0.5, 2^-128 and the largest value, which Real6FromInt32 cannot produce.
        if (IsWholeInt32(row.value)) {
            EXPECT_EQ(Hex(Real6FromInt32(static_cast<std::int32_t>(row.value))), Hex(row.bytes));
        }
        // The field helpers take the value apart and put it back together.
        const Real6 repacked = Real6Pack(Real6Negative(row.bytes), Real6Exponent(row.bytes),
                                         Real6Significand(row.bytes));
        EXPECT_EQ(Hex(repacked), Hex(row.bytes));
    }
}

TEST(Real6Format, FieldHelpers) {
    // 3 is 1.5 * 2, so the exponent byte is one above that of 1. In the last byte 0x80 is the sign
    // and 0x40 the top fraction bit, the half.
    const Real6 minusThree = R6(0x82, 0, 0, 0, 0, 0xC0);
    EXPECT_EQ(Real6Exponent(minusThree), 0x82);
    EXPECT_EQ(Real6Significand(minusThree), std::uint64_t{3} << 38);
    EXPECT_TRUE(Real6Negative(minusThree));
    // Zero has no hidden bit, so its significand is 0 and not 2^39.
    EXPECT_EQ(Real6Significand(Real6Zero), 0u);
    EXPECT_EQ(Real6Significand(Largest), (std::uint64_t{1} << 40) - 1);
    // Exponent 0 packs to six zero bytes, whatever sign and significand are passed along.
    EXPECT_EQ(Real6Pack(true, 0, std::uint64_t{1} << 39), Real6Zero);
}

TEST(Real6Format, FromInt32IsExact) {
    // INT32_MIN is the case to watch: its magnitude 2^31 does not fit an int32_t.
    for (const std::int32_t n : {1, -1, 2, 255, 256, -1000, INT32_MAX, INT32_MIN, INT32_MIN + 1})
        EXPECT_EQ(ToDouble(Real6FromInt32(n)), n) << n;
    EXPECT_EQ(Real6FromInt32(0), Real6Zero);
    std::mt19937_64 rng(11);
    for (int i = 0; i < 100000; ++i) {
        // The random shift by 0 to 31 spreads the numbers over different bit lengths; unshifted
        // ones would nearly all be long.
        const auto n = static_cast<std::int32_t>(static_cast<std::uint32_t>(rng()) >> (rng() % 32));
        const std::int32_t signedN = (rng() & 1) ? n : -n;
        ASSERT_EQ(ToDouble(Real6FromInt32(signedN)), signedN) << signedN;
    }
}

TEST(Real6Format, SgnAndAbs) {
    EXPECT_EQ(Sgn(Real6Zero), 0);
    EXPECT_EQ(Sgn(One), 1);
    EXPECT_EQ(Sgn(MinusOne), -1);
    EXPECT_EQ(Sgn(Smallest), 1);
    EXPECT_EQ(Sgn(Real6FromInt32(-50)), -1);
    EXPECT_EQ(Hex(Real6Abs(MinusOne)), Hex(One));
    EXPECT_EQ(Hex(Real6Abs(Largest)), Hex(Largest));
    // Taking the absolute value clears bit 7 of byte 5, 0xC5 becoming 0x45, and leaves the other
    // bits alone.
    EXPECT_EQ(Hex(Real6Abs(R6(0x82, 1, 2, 3, 4, 0xC5))), Hex(R6(0x82, 1, 2, 3, 4, 0x45)));
}

// --------------------------------------------------------- worked operations

TEST(Real6Operations, WorkedValues) {
    const Real6 three = Real6FromInt32(3);
    // The significand of 1/3 is 0xAAAAAAAAAA and the next dropped bit is a 1, so rounding to
    // nearest would end in 0xAB. The 0xAA in byte 1 shows that the quotient is truncated.
    EXPECT_EQ(Hex(Real6Div(One, three)), Hex(R6(0x7F, 0xAA, 0xAA, 0xAA, 0xAA, 0x2A)));
    // 1.5 * 2^-40 is lost whole: no guard bits round the sum up.
    const Real6 tiny = MakeReal6(false, 129 - 40, std::uint64_t{3} << 38);
    // This is three quarters of the last place of One, 2^-39, so an addition that rounded to
    // nearest would go up.
    ASSERT_EQ(ToDouble(tiny), 1.5 * 0x1p-40);
    EXPECT_EQ(Hex(Real6Add(One, tiny)), Hex(One));
    EXPECT_EQ(Hex(Real6Add(tiny, One)), Hex(One));
    EXPECT_EQ(Hex(Real6Add(Real6FromInt32(2), three)), Hex(Real6FromInt32(5)));
    EXPECT_EQ(Hex(Real6Sub(Real6FromInt32(2), three)), Hex(MinusOne));
    EXPECT_EQ(Hex(Real6Mul(three, Real6FromInt32(-7))), Hex(Real6FromInt32(-21)));
    EXPECT_EQ(Hex(Real6Div(Real6FromInt32(100), Real6FromInt32(-10))), Hex(Real6FromInt32(-10)));
    EXPECT_EQ(Hex(Real6Add(Real6Zero, three)), Hex(three));
    EXPECT_EQ(Hex(Real6Sub(Real6Zero, three)), Hex(Real6FromInt32(-3)));
    EXPECT_EQ(Hex(Real6Mul(Real6Zero, Largest)), Hex(Real6Zero));
    EXPECT_EQ(Hex(Real6Div(Real6Zero, three)), Hex(Real6Zero));
}

TEST(Real6Operations, FarApartExponentsGiveTheLargerOperand) {
    std::mt19937_64 rng(5);
    // From a distance of 40 on, the smaller 40-bit significand is shifted out completely. 254 is
    // the greatest distance possible, from exponent 255 down to 1.
    for (const unsigned d : {40u, 41u, 63u, 64u, 100u, 254u}) {
        for (int i = 0; i < 20; ++i) {
            const Real6 big = RandomReal6(rng, 255);
            const Real6 small = RandomReal6(rng, 255 - d);
            EXPECT_EQ(Hex(Real6Add(big, small)), Hex(big)) << d;
            EXPECT_EQ(Hex(Real6Add(small, big)), Hex(big)) << d;
            // Truncating the exact difference would give one unit less. The larger operand comes
            // back whole because the smaller one's bits are dropped before the subtraction.
            EXPECT_EQ(Hex(Real6Sub(big, small)), Hex(big)) << d;
        }
    }
    // At 39 the smaller one's top bit still counts.
    EXPECT_NE(Real6Add(One, MakeReal6(false, 129 - 39, 0)), One);
}

TEST(Real6Operations, DifferenceOfEqualValuesIsZeroBytes) {
    std::mt19937_64 rng(6);
    for (int i = 0; i < 1000; ++i) {
        const Real6 v = RandomReal6(rng, RandomExponent(rng, 1, 255));
        ASSERT_EQ(Hex(Real6Sub(v, v)), Hex(Real6Zero)) << Hex(v);
        // Negates v by subtracting it from zero, so the sum below must cancel to zero bytes
        // without a leftover sign bit.
        const Real6 minusV = Real6Sub(Real6Zero, v);
        ASSERT_EQ(Hex(Real6Add(v, minusV)), Hex(Real6Zero)) << Hex(v);
    }
}

TEST(Real6Operations, MultiplyingByOneIsExact) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < 1000; ++i) {
        // Stops at 254 because multiplying exponent 255 by One gives the sum 255 + 129 = 384,
        // which already counts as overflow.
        const Real6 v = RandomReal6(rng, RandomExponent(rng, 1, 254));
        ASSERT_EQ(Hex(Real6Mul(v, One)), Hex(v));
        ASSERT_EQ(Hex(Real6Mul(One, v)), Hex(v));
        ASSERT_EQ(Hex(Real6Mul(v, MinusOne)), Hex(Real6Sub(Real6Zero, v)));
        ASSERT_EQ(Hex(Real6Div(v, One)), Hex(v));
    }
}

TEST(Real6Operations, LimitsOfMultiplyAndDivide) {
    const Real6 half = R6(0x80, 0, 0, 0, 0, 0);
    const Real6 two = Real6FromInt32(2);
    // E(a) + E(b) >= 384 overflows even where the product would still fit.
    EXPECT_EQ(FaultOf([&] { Real6Mul(MakeReal6(false, 192, 0), MakeReal6(false, 192, 0)); }),
              OverflowError);
    EXPECT_EQ(FaultOf([&] { Real6Mul(Largest, Largest); }), OverflowError);
    // The sum 191 + 192 = 383 is the highest one accepted: 2^62 * -2^63 = -2^125, whose exponent
    // byte is 125 + 129 = 254.
    EXPECT_EQ(Hex(Real6Mul(MakeReal6(false, 191, 0), MakeReal6(true, 192, 0))),
              Hex(MakeReal6(true, 254, 0)));
    // MakeReal6 keeps the low 39 bits of the significand, so ~0 stands for a fraction of all ones.
    EXPECT_EQ(Hex(Real6Mul(Largest, half)), Hex(MakeReal6(false, 254, ~std::uint64_t{0})));
    // Below 2^-128 the product is zero; at 2^-128 it is still there.
    EXPECT_EQ(Hex(Real6Mul(MakeReal6(false, 64, 0), MakeReal6(false, 63, 0))), Hex(Real6Zero));
    EXPECT_EQ(Hex(Real6Mul(MakeReal6(false, 64, 0), MakeReal6(false, 64, 0))), Hex(Real6Zero));
    EXPECT_EQ(Hex(Real6Mul(Smallest, half)), Hex(Real6Zero));
    // The same factor Smallest as above, but now the product is exactly 2^-128 and survives.
    EXPECT_EQ(Hex(Real6Mul(Smallest, One)), Hex(Smallest));
    EXPECT_EQ(Hex(Real6Mul(Largest, Smallest)), Hex(MakeReal6(false, 127, ~std::uint64_t{0})));

    EXPECT_EQ(FaultOf([&] { Real6Div(One, Real6Zero); }), DivisionByZeroError);
    // The divisor is tested before the dividend, so zero by zero is an error and not zero.
    EXPECT_EQ(FaultOf([&] { Real6Div(Real6Zero, Real6Zero); }), DivisionByZeroError);
    EXPECT_EQ(FaultOf([&] { Real6Div(Largest, half); }), OverflowError);
    EXPECT_EQ(FaultOf([&] { Real6Div(Largest, Smallest); }), OverflowError);
    // 2^71 / 2^-57 = 2^128, beyond the range although both operands are well inside it.
    EXPECT_EQ(FaultOf([&] { Real6Div(MakeReal6(false, 200, 0), MakeReal6(false, 72, 0)); }),
              OverflowError);
    EXPECT_EQ(Hex(Real6Div(Largest, two)), Hex(MakeReal6(false, 254, ~std::uint64_t{0})));
    EXPECT_EQ(Hex(Real6Div(Smallest, two)), Hex(Real6Zero));
    // 2^-128 divided by 1 + 2^-39 falls just below the smallest value and so becomes zero.
    EXPECT_EQ(Hex(Real6Div(MakeReal6(false, 1, 0), MakeReal6(false, 129, 1))), Hex(Real6Zero));
    EXPECT_EQ(Hex(Real6Div(Smallest, One)), Hex(Smallest));
    EXPECT_EQ(Hex(Real6Div(MakeReal6(false, 1, 0), Largest)), Hex(Real6Zero));

    EXPECT_EQ(FaultOf([&] { Real6Add(Largest, Largest); }), OverflowError);
    EXPECT_EQ(FaultOf([&] { Real6Sub(Largest, Real6Sub(Real6Zero, Largest)); }), OverflowError);
    // The exact difference is 2^-167, far below the smallest value; underflow gives zero without a
    // fault.
    EXPECT_EQ(Hex(Real6Sub(MakeReal6(false, 1, 1), Smallest)), Hex(Real6Zero));
}

TEST(Real6Operations, CompareOrdersValues) {
    // Strictly ascending, as the loops below take the index order for the expected result. The two
    // neighbours after One differ in byte 1 and in byte 5, which shows that byte 5 weighs more
    // than byte 1.
    const Real6 ordered[] = {
        Real6Sub(Real6Zero, Largest),
        Real6FromInt32(-100),
        Real6FromInt32(-3),
        MinusOne,
        MakeReal6(true, 1, 0),
        Real6Zero,
        Smallest,
        MakeReal6(false, 1, 1),
        R6(0x80, 0, 0, 0, 0, 0),
        One,
        R6(0x81, 1, 0, 0, 0, 0),
        R6(0x81, 0, 0, 0, 0, 1),
        Real6FromInt32(2),
        Largest,
    };
    // Exponent byte 0 is the value zero whatever the other bytes hold.
    EXPECT_EQ(Real6Compare(R6(0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF), Real6Zero), 0);
    // The other bytes would make this larger than Smallest if the exponent byte 0 did not settle
    // it first.
    EXPECT_EQ(Real6Compare(Smallest, R6(0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F)), 1);
    const int n = static_cast<int>(std::size(ordered));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            EXPECT_EQ(Real6Compare(ordered[i], ordered[j]), (i > j) - (i < j))
                << Hex(ordered[i]) << " vs " << Hex(ordered[j]);
}

// ------------------------------------------------ random against a reference

struct Outcome {
    // 0 if the operation came back, otherwise the number of the fatal error.
    int fault;
    Real6 value;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::string Describe(const Outcome& o) {
    return o.fault ? "fatal " + std::to_string(o.fault) : Hex(o.value);
}

// Runs one operation and turns a fatal error into a result. On a fault the value is set to zero
// bytes, so that two outcomes with the same fault compare equal.
template <class F> Outcome Run(F f) {
    Real6 value{};
    const int fault = FaultOf([&] { value = f(); });
    return {fault, fault ? Real6{} : value};
}

// The number of bits up to the highest one set, 0 for n = 0; the 128-bit number is examined in two
// halves because std::countl_zero takes standard unsigned types.
int BitLength(U128 n) {
    const auto high = static_cast<std::uint64_t>(n >> 64);
    if (high) return 128 - std::countl_zero(high);
    return 64 - std::countl_zero(static_cast<std::uint64_t>(n));
}

// The value +-n * 2^p truncated toward zero to 40 significant bits: zero below
// 2^-128, overflow from 2^127 up.
Outcome Truncated(bool negative, U128 n, int p) {
    if (n == 0) return {0, Real6Zero};
    const int bits = BitLength(n);
    // The top bit of n is worth 2^(bits - 1 + p), and exponent byte 129 stands for 2^0. For n = 3
    // and p = 0 this gives 2 + 0 + 128 = 130, the 0x82 of the value 3.
    const int exponent = bits + p + 128;
    if (exponent >= 256) return {OverflowError, {}};
    if (exponent <= 0) return {0, Real6Zero};
    // Brings the top bit to bit 39. The right shift drops the low bits, which is the truncation;
    // the left shift of a short n loses nothing.
    const U128 m = bits >= 40 ? n >> (bits - 40) : n << (40 - bits);
    return {0, MakeReal6(negative, static_cast<unsigned>(exponent), static_cast<std::uint64_t>(m))};
}

// The sum is exact but for the smaller operand's bits below the larger one's
// last place, which are dropped first (toward zero).
Outcome ReferenceAdd(Real6 a, Real6 b) {
    const Real6Fields fa = Real6FieldsOf(a), fb = Real6FieldsOf(b);
    // b must be tested first: ReferenceSub may pass a zero whose sign bit it has just flipped, and
    // for 0 - 0 returning b would give a non-zero byte 5.
    if (fb.exponent == 0) return {0, a};
    if (fa.exponent == 0) return {0, b};
    // With equal exponents either operand may serve as the larger one, as the distance is then 0
    // and nothing is shifted out.
    const Real6Fields& g = fa.exponent > fb.exponent ? fa : fb;
    const Real6Fields& l = fa.exponent > fb.exponent ? fb : fa;
    const int d = g.exponent - l.exponent;
    // Two 40-bit significands: the sum has at most 41 bits.
    const auto lUnits = static_cast<std::int64_t>(d < 64 ? l.significand >> d : 0);
    const auto gUnits = static_cast<std::int64_t>(g.significand);
    const std::int64_t sum = (g.negative ? -gUnits : gUnits) + (l.negative ? -lUnits : lUnits);
    // The sum counts units of the larger operand's last place, 2^(exponent - 168). Truncated then
    // normalizes it after a carry or a cancellation.
    return Truncated(sum < 0, U128{static_cast<std::uint64_t>(sum < 0 ? -sum : sum)},
                     g.exponent - 168);
}

Outcome ReferenceSub(Real6 a, Real6 b) {
    // Turns a - b into a + (-b) by flipping the sign bit.
    b.bytes[5] ^= 0x80;
    return ReferenceAdd(a, b);
}

Outcome ReferenceMul(Real6 a, Real6 b) {
    const Real6Fields fa = Real6FieldsOf(a), fb = Real6FieldsOf(b);
    if (fa.exponent == 0 || fb.exponent == 0) return {0, Real6Zero};
    // Decided on the exponents alone, before multiplying: 192 + 192 overflows even though 2^63 *
    // 2^63 = 2^126 could be encoded.
    if (fa.exponent + fb.exponent >= 384) return {OverflowError, {}};
    // Each significand carries the scale 2^(exponent - 168), so the product carries twice 168 =
    // 336. The product has up to 80 bits, hence U128.
    return Truncated(fa.negative != fb.negative, U128{fa.significand} * fb.significand,
                     fa.exponent + fb.exponent - 336);
}

Outcome ReferenceDiv(Real6 a, Real6 b) {
    const Real6Fields fa = Real6FieldsOf(a), fb = Real6FieldsOf(b);
    if (fb.exponent == 0) return {DivisionByZeroError, {}};
    if (fa.exponent == 0) return {0, Real6Zero};
    // 80 extra bits: the truncated quotient keeps more than 40 of them, so
    // truncating it again is truncating the exact quotient.
    return Truncated(fa.negative != fb.negative,
                     WideDivide(U128{fa.significand} << 80, fb.significand).quotient,
                     fa.exponent - fb.exponent - 80);
}

// Operand pairs: `exponents` picks the two exponent bytes; now and then an
// operand is zero.
template <class Exponents> auto PairSource(Exponents exponents) {
    return [exponents](std::mt19937_64& rng) {
        const auto [ea, eb] = exponents(rng);
        Real6 a = RandomReal6(rng, ea), b = RandomReal6(rng, eb);
        // The exponent sources never give 0, so zero operands have to be put in here, about one in
        // 64 on either side.
        if (rng() % 64 == 0) a = Real6Zero;
        if (rng() % 64 == 0) b = Real6Zero;
        return std::pair{a, b};
    };
}

template <class Op, class Ref, class Source>
void CheckRandom(const char* name, Op op, Ref reference, Source source, int count) {
    // Seeding from the name gives the operations sequences of their own.
    std::mt19937_64 rng(std::hash<std::string>{}(name));
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        const auto [a, b] = source(rng);
        const Outcome got = Run([&] { return op(a, b); });
        const Outcome want = reference(a, b);
        // Every mismatch is counted, but only the first 20 are printed, so that a broken operation
        // does not flood the log.
        if (got != want && ++failures <= 20)
            ADD_FAILURE() << name << "(" << Hex(a) << ", " << Hex(b) << ") = " << Describe(got)
                          << ", expected " << Describe(want);
    }
    EXPECT_EQ(failures, 0) << name;
}

// Exponent pairs: anywhere; at a small distance (0 included) anywhere in the
// range; and next to the top and bottom of the range.
std::pair<unsigned, unsigned> AddExponents(std::mt19937_64& rng) {
    switch (rng() % 4) {
    case 0:
        return {RandomExponent(rng, 1, 255), RandomExponent(rng, 1, 255)};
    case 1: {
        const unsigned e = RandomExponent(rng, 1, 255);
        // Equal exponents with opposite signs give the deepest cancellation, and with equal signs
        // a carry.
        return {e, e};
    }
    case 2: {
        const unsigned e = RandomExponent(rng, 1, 255);
        // A distance of up to 42 covers both sides of 40, where the smaller operand vanishes.
        // RandomExponent clamps what falls outside 1..255.
        return {e, RandomExponent(rng, static_cast<int>(e) - 42, static_cast<int>(e) + 42)};
    }
    default: {
        const int edge = (rng() & 1) ? 255 : 1;
        // Clamping folds the values past the edge onto it, so the edge itself comes up in 4 of 7
        // draws.
        return {RandomExponent(rng, edge - 3, edge + 3), RandomExponent(rng, edge - 3, edge + 3)};
    }
    }
}

// Exponent pairs whose sum lies anywhere, or near 128 and 384.
std::pair<unsigned, unsigned> MulExponents(std::mt19937_64& rng) {
    const unsigned ea = RandomExponent(rng, 1, 255);
    switch (rng() % 3) {
    case 0:
        return {ea, RandomExponent(rng, 1, 255)};
    case 1:
        // Around the underflow limit. At the sum 129 a product of 80 bits just survives with
        // exponent 80 + 129 - 336 + 128 = 1, while one of 79 bits becomes zero.
        return {ea, RandomExponent(rng, 126 - static_cast<int>(ea), 132 - static_cast<int>(ea))};
    default:
        // Sums on both sides of 384, the overflow limit; a small first exponent is clamped away
        // from it.
        return {ea, RandomExponent(rng, 381 - static_cast<int>(ea), 386 - static_cast<int>(ea))};
    }
}

// Exponent pairs whose difference lies anywhere, or near -128 and 128.
std::pair<unsigned, unsigned> DivExponents(std::mt19937_64& rng) {
    const unsigned ea = RandomExponent(rng, 1, 255);
    switch (rng() % 4) {
    case 0:
        return {ea, RandomExponent(rng, 1, 255)};
    case 1:
        // The divisor is larger by about 2^128, so quotients fall on both sides of the smallest
        // value.
        return {ea, RandomExponent(rng, static_cast<int>(ea) + 125, static_cast<int>(ea) + 131)};
    case 2:
        // The dividend is larger by about 2^128, so the quotient lies at the overflow limit. With
        // a difference of 127 the significands decide: it overflows if the dividend's is not the
        // smaller one.
        return {ea, RandomExponent(rng, static_cast<int>(ea) - 131, static_cast<int>(ea) - 125)};
    default:
        return {ea, RandomExponent(rng, static_cast<int>(ea) - 2, static_cast<int>(ea) + 2)};
    }
}

TEST(Real6Random, AddMatchesReference) {
    CheckRandom("Real6Add", Real6Add, ReferenceAdd, PairSource(AddExponents), 400000);
}

TEST(Real6Random, SubMatchesReference) {
    // Shares the exponent pairs of the addition, since the reference is an addition with one sign
    // flipped.
    CheckRandom("Real6Sub", Real6Sub, ReferenceSub, PairSource(AddExponents), 200000);
}

TEST(Real6Random, MulMatchesReference) {
    CheckRandom("Real6Mul", Real6Mul, ReferenceMul, PairSource(MulExponents), 400000);
}

TEST(Real6Random, DivMatchesReference) {
    CheckRandom("Real6Div", Real6Div, ReferenceDiv, PairSource(DivExponents), 400000);
}

TEST(Real6Random, CompareMatchesExactValues) {
    const auto source = PairSource(AddExponents);
    std::mt19937_64 rng(13);
    int failures = 0;
    for (int i = 0; i < 200000; ++i) {
        const auto [a, b] = source(rng);
        // The conversion is exact, as a double holds 40 significant bits and this exponent range
        // with room to spare, so comparing the doubles gives the true order.
        const double x = ToDouble(a), y = ToDouble(b);
        const int got = Real6Compare(a, b), want = (x > y) - (x < y);
        if (got != want && ++failures <= 20)
            ADD_FAILURE() << "Real6Compare(" << Hex(a) << ", " << Hex(b) << ") = " << got;
    }
    EXPECT_EQ(failures, 0);
}

} // namespace
