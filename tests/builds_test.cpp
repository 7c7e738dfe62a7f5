// Every row of the table of build variants in both builds: the viewer's own
// formulas (viewer/formulas.h) through each build's names must use exactly
// the arithmetic the table gives that build, checked against explicit calls of
// the operations. Then the worked example of the clock 13:45:30.25.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <type_traits>

#include "arith/coprocessor.h"
#include "arith/generator.h"
#include "arith/software.h"
#include "tests/extended_testing.h"
#include "tests/fatal_catcher.h"
#include "tests/generator_testing.h"
#include "tests/real6_testing.h"
#include "viewer/formulas.h"

namespace {

// Explicit extended operations that must not raise what the control word
// makes fatal.
Extended Add(Extended a, Extended b, unsigned& f) {
    return ExtendedAdd(a, b, f);
}
Extended Sub(Extended a, Extended b, unsigned& f) {
    return ExtendedSub(a, b, f);
}
Extended Mul(Extended a, Extended b, unsigned& f) {
    return ExtendedMul(a, b, f);
}
Extended Div(Extended a, Extended b, unsigned& f) {
    return ExtendedDiv(a, b, f);
}
Extended Int(std::int32_t n) {
    return ExtendedFromInt32(n);
}
Real6 Int6(std::int32_t n) {
    return Real6FromInt32(n);
}

// Values of the orbit's sizes: magnitudes 2^-20 .. 2^12.
Real6 OrbitValue(std::mt19937_64& rng) {
    return RandomReal6(rng, RandomExponent(rng, 109, 141));
}

// Operations of Real6 variables alone are Real6 operations in both builds.
static_assert(std::is_same_v<decltype(software_formulas::NewY(Real6{}, Real6{})), Real6>);
static_assert(std::is_same_v<decltype(Real6{} * Real6{}), Real6>);
static_assert(std::is_same_v<decltype(Real6{} - Real6{}), Real6>);
static_assert(std::is_same_v<decltype(coprocessor::Abs(Real6{})), Extended>);
static_assert(std::is_same_v<decltype(software::Abs(Real6{})), Real6>);

TEST(BuildVariants, ScreenCentre) {
    const struct {
        std::int16_t max;
        std::int32_t software, coprocessor;
    } cases[] = {{349, 175, 174}, {199, 100, 100}, {347, 174, 174}, {399, 200, 200},
                 {479, 240, 240}, {639, 320, 320}, {719, 360, 360}, {200, 100, 100}};
    for (const auto& c : cases) {
        EXPECT_EQ(software_formulas::Center(c.max), c.software) << c.max;
        EXPECT_EQ(coprocessor_formulas::Center(c.max), c.coprocessor) << c.max;
        // Real6Div by 2 and the tie away from zero; extended division, ties to even.
        EXPECT_EQ(software_formulas::Center(c.max),
                  software::NearestInt32(Real6Div(Int6(c.max), Int6(2))));
        unsigned flags = 0;
        EXPECT_EQ(coprocessor_formulas::Center(c.max),
                  ExtendedToInt32(Div(Int(c.max), Int(2), flags), flags));
        EXPECT_EQ(flags & ~unsigned{ExtendedInexact}, 0u);
    }
}

TEST(BuildVariants, ParametersMeanSizeZoomAndStartColour) {
    std::mt19937_64 rng(11);
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t seed = static_cast<std::uint32_t>(rng());

        // Software: r * 100 - 50 with Real6Mul and Real6Sub.
        GeneratorSeed = seed;
        const Real6 a6 = software_formulas::Parameter();
        const Real6 b6 = software_formulas::Parameter();
        const Real6 c6 = software_formulas::Parameter();
        const std::int32_t colour6 = software_formulas::StartColour();
        GeneratorSeed = seed;
        Real6 p6[3];
        for (Real6& p : p6)
            p = Real6Sub(Real6Mul(software::NextUnitReal(), Int6(100)), Int6(50));
        ASSERT_EQ(Hex(a6), Hex(p6[0]));
        ASSERT_EQ(Hex(b6), Hex(p6[1]));
        ASSERT_EQ(Hex(c6), Hex(p6[2]));
        ASSERT_EQ(colour6, software::NearestInt32(
                               software::WholePart(Real6Mul(software::NextUnitReal(), Int6(7)))) +
                               9);
        const Real6 mean6 = software_formulas::MeanSize(a6, b6, c6);
        ASSERT_EQ(
            Hex(mean6),
            Hex(Real6Div(Real6Add(Real6Add(Real6Abs(a6), Real6Abs(b6)), Real6Abs(c6)), Int6(3))));
        ASSERT_EQ(Hex(software_formulas::Zoom(mean6)),
                  Hex(Real6Sub(Int6(6), Real6Abs(Real6Div(mean6, Int6(10))))));

        // Coprocessor: extended multiply and subtract, stored exactly.
        GeneratorSeed = seed;
        const Real6 a = coprocessor_formulas::Parameter();
        const Real6 b = coprocessor_formulas::Parameter();
        const Real6 c = coprocessor_formulas::Parameter();
        const std::int32_t colour = coprocessor_formulas::StartColour();
        GeneratorSeed = seed;
        unsigned flags = 0;
        Extended p[3];
        for (Extended& v : p)
            v = Sub(Mul(coprocessor::NextUnitReal(), Int(100), flags), Int(50), flags);
        ASSERT_EQ(flags, 0u) << "parameters are exact";
        ASSERT_EQ(Hex(ToExtended(a)), Hex(p[0]));
        ASSERT_EQ(Hex(ToExtended(b)), Hex(p[1]));
        ASSERT_EQ(Hex(ToExtended(c)), Hex(p[2]));
        const Extended seven = Mul(coprocessor::NextUnitReal(), Int(7), flags);
        ASSERT_EQ(flags, 0u) << "r * 7 is exact";
        ASSERT_EQ(colour, ExtendedToInt32(ExtendedRoundToIntTowardZero(seven, flags), flags) + 9);
        ASSERT_GE(colour, 9);
        ASSERT_LE(colour, 16);

        // (|B| + |A|) + |C| exact in extended, divided by 3 and stored.
        const Real6 mean = coprocessor_formulas::MeanSize(a, b, c);
        flags = 0;
        const Extended sum = Add(Add(ExtendedAbs(ToExtended(b)), ExtendedAbs(ToExtended(a)), flags),
                                 ExtendedAbs(ToExtended(c)), flags);
        ASSERT_EQ(flags, 0u) << "the sum is exact";
        ASSERT_EQ(Hex(mean), Hex(ToReal6(Div(sum, Int(3), flags))));
        // ToExtended of the stored MeanSize, / 10, abs, subtracted from 6.
        ASSERT_EQ(
            Hex(coprocessor_formulas::Zoom(mean)),
            Hex(ToReal6(Sub(Int(6), ExtendedAbs(Div(ToExtended(mean), Int(10), flags)), flags))));
    }
}

TEST(BuildVariants, OrbitStep) {
    std::mt19937_64 rng(12);
    for (int i = 0; i < 200000; ++i) {
        const Real6 a = OrbitValue(rng), b = OrbitValue(rng), c = OrbitValue(rng);
        const Real6 x = (i % 16 == 0) ? Real6Zero : OrbitValue(rng);
        const Real6 y = OrbitValue(rng);

        // B * x - C is Real6Mul and Real6Sub in both builds; so is A - x.
        const Real6 d = Real6Sub(Real6Mul(b, x), c);
        ASSERT_EQ(Hex(b * x - c), Hex(d));
        ASSERT_EQ(Hex(software_formulas::NewY(a, x)), Hex(Real6Sub(a, x)));
        ASSERT_EQ(Hex(coprocessor_formulas::NewY(a, x)), Hex(Real6Sub(a, x)));

        // Software: Real6Abs, Heron's root, Real6FromInt32(Sgn) times it, Real6Sub.
        const Real6 root6 = Real6SquareRoot(Real6Abs(d));
        ASSERT_EQ(Hex(software_formulas::NewX(x, y, b, c)),
                  Hex(Real6Sub(y, Real6Mul(Int6(Sgn(x)), root6))));

        // Coprocessor: the root of ToExtended(d) kept extended, the exact
        // product with Sgn(x), ToExtended(y) minus it, stored with ToReal6.
        unsigned flags = 0;
        const Extended root = ExtendedSqrt(ExtendedAbs(ToExtended(d)), flags);
        const Extended product = Mul(Int(Sgn(x)), root, flags);
        ASSERT_EQ(flags & ~unsigned{ExtendedInexact}, 0u);
        // Multiplying by 1 or -1 keeps the root or flips its sign (-0 included).
        const Extended signedRoot =
            Sgn(x) == 0
                ? Int(0)
                : X(static_cast<std::uint16_t>(root.signExponent ^ (Sgn(x) < 0 ? 0x8000 : 0)),
                    root.significand);
        ASSERT_EQ(Hex(product), Hex(signedRoot)) << "a product with a sign is exact";
        ASSERT_EQ(Hex(coprocessor_formulas::NewX(x, y, b, c)),
                  Hex(ToReal6(Sub(ToExtended(y), product, flags))));

        // The scaled point is a Real6 product in both builds.
        ASSERT_EQ(Hex(software_formulas::Scaled(x, y)), Hex(Real6Mul(x, y)));
        ASSERT_EQ(Hex(coprocessor_formulas::Scaled(x, y)), Hex(Real6Mul(x, y)));

        // Sgn through the extended comparison with zero gives the same sign.
        ASSERT_EQ(ExtendedCompareZero(ToExtended(x)), Sgn(x));
    }
}

TEST(BuildVariants, PixelConversionTieRules) {
    const Real6 half5 = R6(0x82, 0, 0, 0, 0, 0x20);  // 2.5
    const Real6 minus5 = R6(0x82, 0, 0, 0, 0, 0xA0); // -2.5
    const Real6 seven = R6(0x82, 0, 0, 0, 0, 0x60);  // 3.5
    EXPECT_EQ(software_formulas::Pixel(half5), 3);
    EXPECT_EQ(coprocessor_formulas::Pixel(half5), 2);
    EXPECT_EQ(software_formulas::Pixel(minus5), -3);
    EXPECT_EQ(coprocessor_formulas::Pixel(minus5), -2);
    EXPECT_EQ(software_formulas::Pixel(seven), 4);
    EXPECT_EQ(coprocessor_formulas::Pixel(seven), 4);
}

// A constant quotient stored: truncated in software, rounded to nearest in
// extended and then stored.
TEST(BuildVariants, OneThirdStored) {
    EXPECT_EQ(Hex(software::ToReal6(software::Const(1) / software::Const(3))),
              Hex(R6(0x7F, 0xAA, 0xAA, 0xAA, 0xAA, 0x2A)));
    EXPECT_EQ(Hex(coprocessor::ToReal6(coprocessor::Const(1) / coprocessor::Const(3))),
              Hex(R6(0x7F, 0xAB, 0xAA, 0xAA, 0xAA, 0x2A)));
}

TEST(BuildVariants, ClockExample) {
    const struct {
        const char* build;
        Real6 (*parameter)();
        Real6 (*meanSize)(Real6, Real6, Real6);
        Real6 (*zoom)(Real6);
        std::int32_t (*startColour)();
        double a, b, c, mean, zoomValue;
        std::int32_t colour;
    } builds[] = {
        {"software", software_formulas::Parameter, software_formulas::MeanSize,
         software_formulas::Zoom, software_formulas::StartColour, -17.6994926762, -15.1201878907,
         -15.6839901581, 16.16789, 4.38321, 10},
        {"coprocessor", coprocessor_formulas::Parameter, coprocessor_formulas::MeanSize,
         coprocessor_formulas::Zoom, coprocessor_formulas::StartColour, 14.6010146476,
         19.7596242186, 18.6320196837, 17.66422, 4.23358, 12},
    };
    for (const auto& build : builds) {
        SeedFromClock(13, 45, 30, 25);
        ASSERT_EQ(GeneratorSeed, 0x1E190D2Du);
        const Real6 a = build.parameter(), b = build.parameter(), c = build.parameter();
        EXPECT_NEAR(ToDouble(a), build.a, 1e-10) << build.build;
        EXPECT_NEAR(ToDouble(b), build.b, 1e-10) << build.build;
        EXPECT_NEAR(ToDouble(c), build.c, 1e-10) << build.build;
        const Real6 mean = build.meanSize(a, b, c);
        EXPECT_NEAR(ToDouble(mean), build.mean, 1e-5) << build.build;
        EXPECT_NEAR(ToDouble(build.zoom(mean)), build.zoomValue, 1e-5) << build.build;
        EXPECT_EQ(build.startColour(), build.colour) << build.build;
        EXPECT_EQ(GeneratorSeed, 0x40E71379u) << build.build;
    }
}

TEST(BuildVariants, RandomValueOfOneOnlyInTheCoprocessorBuild) {
    // S = 2^31: r = 0.5 in the software build, exactly 1 in the coprocessor
    // build, which makes a parameter 50 and the start colour 16.
    GeneratorSeed = GeneratorPredecessor(0x80000000u);
    EXPECT_EQ(Hex(software_formulas::Parameter()), Hex(Real6Zero));
    GeneratorSeed = GeneratorPredecessor(0x80000000u);
    EXPECT_EQ(Hex(coprocessor_formulas::Parameter()), Hex(Int6(50)));
    GeneratorSeed = GeneratorPredecessor(0x80000000u);
    EXPECT_EQ(software_formulas::StartColour(), 12);
    GeneratorSeed = GeneratorPredecessor(0x80000000u);
    EXPECT_EQ(coprocessor_formulas::StartColour(), 16);
}

} // namespace
