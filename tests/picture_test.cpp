// One picture: its parameters, colour passes, pass limits and keys, the orbit
// each build draws, and a fatal error from an orbit out of range.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <string>

#include "arith/generator.h"
#include "platform/screen.h"
#include "tests/orbit_reference.h"
#include "tests/platform_support.h"
#include "viewer/viewer.h"

extern "C" const char __executable_start[];
extern "C" const char etext[];

namespace {

#if defined(SCATTER_COPROCESSOR)
constexpr bool Coprocessor = true;
#else
constexpr bool Coprocessor = false;
#endif

class PictureTest : public PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        MemorySetClock({13, 45, 30, 25});
        StartViewer(12);
    }
};

// The generator's value for state `s` in this build.
double UnitOf(std::uint32_t s) {
    if (Coprocessor) return std::fabs(static_cast<double>(static_cast<std::int32_t>(s))) / 0x1p31;
    return s / 0x1p32;
}

TEST_F(PictureTest, ClockExampleGivesItsParameters) {
    ASSERT_EQ(GeneratorSeed, 0x1E190D2Du);
    PassLimit = 1;
    RunPicture();
    // r * 100 - 50 is exact in both builds, and in a double.
    EXPECT_EQ(DoubleOf(ParamA), UnitOf(0x52B075E2) * 100 - 50);
    EXPECT_EQ(DoubleOf(ParamB), UnitOf(0x594AD56B) * 100 - 50);
    EXPECT_EQ(DoubleOf(ParamC), UnitOf(0x57D95718) * 100 - 50);
    EXPECT_NEAR(DoubleOf(ParamA), Coprocessor ? 14.6010146476 : -17.6994926762, 1e-10);
    EXPECT_NEAR(DoubleOf(MeanSize), Coprocessor ? 17.66422 : 16.16789, 5e-6);
    EXPECT_NEAR(DoubleOf(Zoom), Coprocessor ? 4.23358 : 4.38321, 5e-6);
    const double sum =
        std::fabs(DoubleOf(ParamA)) + std::fabs(DoubleOf(ParamB)) + std::fabs(DoubleOf(ParamC));
    EXPECT_NEAR(DoubleOf(MeanSize), sum / 3, 0x1p-34);
    EXPECT_NEAR(DoubleOf(Zoom), 6 - DoubleOf(MeanSize) / 10, 0x1p-36);
    ASSERT_EQ(Drawn.pictures.size(), 1u);
    EXPECT_EQ(Drawn.pictures[0][0],
              (Pixel{CenterX, CenterY, Coprocessor ? std::uint16_t{12} : std::uint16_t{10}}));
}

// Start colours from chosen generator states and the colours of the passes
// that follow; a fixed point at the origin keeps the orbit cheap.
TEST_F(PictureTest, ColourPassesAreExactly1001PointsFromTheStartColour) {
    struct Case {
        std::uint32_t state;
        std::int16_t limit;
        std::vector<int> colours;
    };
    const std::vector<Case> cases =
        Coprocessor
            ? std::vector<Case>{{0x80000001, 12, {15, 9, 10, 11, 12, 13, 14, 15, 9, 10, 11, 12}},
                                {0x80000000, 3, {16, 9, 10}}, // r = 1 exactly
                                {0xFFFFFFFF, 1, {9}}}
            : std::vector<Case>{{0xFFFFFFFF, 12, {15, 9, 10, 11, 12, 13, 14, 15, 9, 10, 11, 12}},
                                {0x80000000, 3, {12, 13, 14}},
                                {0x00000000, 1, {9}}};
    for (const Case& c : cases) {
        Drawn = Drawing{};
        PassLimit = c.limit;
        SeedBefore(c.state);
        DrawPicture(Real6Zero, Real6Of(3), Real6Of(-7), Real6Of(2));
        ASSERT_EQ(Drawn.pictures.size(), 1u);
        const std::vector<Pixel>& points = Drawn.pictures[0];
        ASSERT_EQ(points.size(), 1001 * c.colours.size()) << std::hex << c.state;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Pixel expected{CenterX, CenterY, static_cast<std::uint16_t>(c.colours[i / 1001])};
            ASSERT_EQ(points[i], expected) << "point " << i << " state " << std::hex << c.state;
        }
        EXPECT_EQ(LastKey, 'a');
        EXPECT_EQ(PassesDone, c.limit);
        EXPECT_EQ(TheScreen.pixels[CenterY][CenterX], 0) << "cleared after the last pass";
    }
}

// Both values that mean no limit.
class NoLimitTest : public PictureTest, public ::testing::WithParamInterface<std::int16_t> {};

TEST_P(NoLimitTest, RunsUntilAKey) {
    PassLimit = GetParam();
    MemoryTypeKey(25000, 'k');
    RunPicture();
    ASSERT_EQ(Drawn.Sizes(), std::vector<std::size_t>{25001}) << PassLimit;
    EXPECT_EQ(LastKey, 'k');
}
INSTANTIATE_TEST_SUITE_P(PictureTest, NoLimitTest,
                         ::testing::Values(std::int16_t{0}, std::int16_t{-32768}));

TEST_F(PictureTest, KeyAlreadyWaitingGivesOneCentrePointAfterAllDraws) {
    MemoryTypeKey(0, ' ');
    const std::uint32_t seed = GeneratorSeed;
    RunPicture();
    ASSERT_EQ(Drawn.pictures.size(), 1u);
    ASSERT_EQ(Drawn.pictures[0].size(), 1u);
    EXPECT_EQ(Drawn.pictures[0][0].x, CenterX);
    EXPECT_EQ(Drawn.pictures[0][0].y, CenterY);
    EXPECT_EQ(LastKey, ' ');
    std::uint32_t four = seed;
    for (int i = 0; i < 4; ++i)
        four = four * 134775813u + 1u;
    EXPECT_EQ(GeneratorSeed, four);
}

// The viewer's zoom and picture are those its build's rules give, bit for
// bit and pixel for pixel;
// the other build's orbit from the same parameters parts from it within the
// picture, as a rule within some hundreds of points.
TEST_F(PictureTest, OrbitFollowsTheBuildsArithmeticAndPartsFromTheOther) {
    PassLimit = 12;
    constexpr int Points = 12 * 1001;
    std::vector<std::size_t> partings;
    for (int picture = 0; picture < 7; ++picture) {
        Drawn = Drawing{};
        RunPicture();
        const MeanAndZoom expected =
            (Coprocessor ? CoprocessorMeanAndZoom : SoftwareMeanAndZoom)(ParamA, ParamB, ParamC);
        EXPECT_EQ(MeanSize, expected.mean) << "picture " << picture;
        EXPECT_EQ(Zoom, expected.zoom) << "picture " << picture;
        ASSERT_EQ(Drawn.Sizes(), std::vector<std::size_t>{Points});
        const std::vector<Pixel>& drawn = Drawn.pictures[0];
        const auto own = (Coprocessor ? CoprocessorOrbit : SoftwareOrbit)(
            ParamA, ParamB, ParamC, Zoom, CenterX, CenterY, Points);
        const auto other = (Coprocessor ? SoftwareOrbit : CoprocessorOrbit)(
            ParamA, ParamB, ParamC, Zoom, CenterX, CenterY, Points);
        std::size_t parting = drawn.size();
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            ASSERT_EQ((OrbitPixel{drawn[i].x, drawn[i].y}), own[i])
                << "picture " << picture << " point " << i;
            if (parting == drawn.size() && !(own[i] == other[i])) parting = i;
        }
        std::printf("picture %d: the builds part at point %zu\n", picture + 1, parting);
        EXPECT_GT(parting, 10u) << "picture " << picture;
        EXPECT_LT(parting, drawn.size()) << "picture " << picture;
        partings.push_back(parting);
    }
    std::sort(partings.begin(), partings.end());
    EXPECT_LT(partings[partings.size() / 2], 1000u) << "median parting point";
}

TEST_F(PictureTest, OrbitOutOfRangeEndsWithFatalError207) {
    bool ran = false;
    AddExitProc([] { WriteText("exit procedure\n"); });
    // The second point (0, 1) scaled by 2^32 leaves the 32-bit range.
    const int code = ExitCodeOf([&] {
        DrawPicture(Real6Of(1), Real6Zero, Real6Zero, Real6Of(0x1p32));
        ran = true;
    });
    EXPECT_FALSE(ran);
    EXPECT_EQ(code, 207);
    EXPECT_EQ(Drawn.open.size(), 1u);
    // The exit procedures run first, then the message.
    const std::string& output = MemoryOutput();
    std::smatch place;
    ASSERT_TRUE(std::regex_match(
        output, place,
        std::regex("exit procedure\nRuntime error 207 at ([0-9A-F]{4}):([0-9A-F]{4})\\.\n")))
        << output;
    const auto segment = static_cast<std::uint32_t>(std::stoul(place[1].str(), nullptr, 16));
    const auto offset = static_cast<std::uint32_t>(std::stoul(place[2].str(), nullptr, 16));
    // The location names a place in the program's code.
    const std::uint32_t location = segment << 16 | offset;
    EXPECT_GT(location, 0u);
    EXPECT_LT(location, static_cast<std::uint32_t>(etext - __executable_start));
}

} // namespace
