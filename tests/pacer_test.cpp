// The frame pacer over simulated time: a fake clock that only moves when a
// point is drawn (each costs the machine a fixed time) or when the pacer
// sleeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/pacer.h"

namespace {

class FakeClock final : public PaceClock {
  public:
    Nanoseconds now = 1000 * Second; // any start: the pacer only takes differences
    Nanoseconds oversleep = 0;       // how much later than asked each sleep ends
    int reads = 0;
    int sleeps = 0;
    bool sleptIntoThePast = false;

    Nanoseconds Now() override {
        ++reads;
        return now;
    }
    void SleepUntil(Nanoseconds when) override {
        ++sleeps;
        if (when <= now) sleptIntoThePast = true;
        now = when + oversleep;
    }
};

constexpr Nanoseconds Frame60 = Second / 60;
constexpr auto ReadsApart = static_cast<Nanoseconds>(Pacer::PointsBetweenClockReads);

struct Drawing {
    std::uint64_t points = 0;
    std::vector<Nanoseconds> frameEnds; // the clock when each frame ended
};

// Draws points that cost `cost` each, as the back end does (counting every
// point, ticking when told to), until the clock reaches `until`.
Drawing Draw(Pacer& pacer, FakeClock& clock, Nanoseconds cost, Nanoseconds until) {
    Drawing drawing;
    while (clock.now < until) {
        clock.now += cost;
        ++drawing.points;
        if (pacer.CountPoint() && pacer.Tick()) drawing.frameEnds.push_back(clock.now);
    }
    return drawing;
}

struct PaceCase {
    const char* name;
    std::uint32_t pace;
    Nanoseconds period, cost;
    Nanoseconds oversleep = 0; // the machine wakes this late from each sleep
};

class PacedDrawing : public testing::TestWithParam<PaceCase> {};

// Over ten simulated seconds a machine faster than the pace draws the pace's
// points (within a frame's share), ending a frame every period exactly: it
// sleeps out each frame once its budget is spent, never into the past and
// never in slices, and reads the clock a few times a frame at most. A
// machine that wakes late from its sleeps ends each frame that much later,
// with its whole share of points: a frame late is not made up by the next.
TEST_P(PacedDrawing, HonoursThePointsPerSecondInWholeFrames) {
    const PaceCase c = GetParam();
    FakeClock clock;
    Pacer pacer(clock);
    pacer.SetPace(c.pace);
    pacer.SetPeriod(c.period);
    clock.oversleep = c.oversleep;
    pacer.Begin();
    const Nanoseconds start = clock.now;
    const Drawing drawing = Draw(pacer, clock, c.cost, start + 10 * Second);

    const Nanoseconds spacing = c.period + c.oversleep;
    const double frameShare = static_cast<double>(c.pace) * static_cast<double>(c.period) / Second;
    const double expected = 10.0 * Second / static_cast<double>(spacing) * frameShare;
    EXPECT_NEAR(static_cast<double>(drawing.points), expected, frameShare + 2);
    const auto frames = static_cast<std::int64_t>(drawing.frameEnds.size());
    EXPECT_NEAR(static_cast<double>(frames), 10.0 * Second / static_cast<double>(spacing), 1.0);
    Nanoseconds previous = start;
    for (Nanoseconds end : drawing.frameEnds) {
        EXPECT_EQ(end - previous, spacing);
        previous = end;
    }
    EXPECT_FALSE(clock.sleptIntoThePast);
    EXPECT_LE(clock.sleeps, frames + 1);
    const auto bound = static_cast<std::int64_t>(drawing.points / Pacer::PointsBetweenClockReads) +
                       3 * (frames + 1);
    EXPECT_LE(clock.reads, bound);
}

INSTANTIATE_TEST_SUITE_P(Paces, PacedDrawing,
                         testing::Values(PaceCase{"Default", 5000, Frame60, 100},
                                         PaceCase{"UnderTwoAFrame", 100, Frame60, 1000},
                                         PaceCase{"FractionsCarried", 7919, Second / 144, 10},
                                         PaceCase{"NearTheMachine", 1'000'000, Frame60, 100},
                                         PaceCase{"WokenAFrameLate", 5000, Frame60, 100, Frame60}),
                         [](const testing::TestParamInfo<PaceCase>& row) {
                             return std::string(row.param.name);
                         });

// `max` never sleeps: frames end when the clock passes their end, seen at the
// next clock read (every PointsBetweenClockReads points); the frames keep
// their places in time, a frame seen late leaving the next one shorter.
TEST(Pacer, MaxNeverSleepsAndStillEndsFrames) {
    FakeClock clock;
    Pacer pacer(clock);
    pacer.SetPace(0);
    pacer.SetPeriod(Frame60);
    pacer.Begin();
    const Nanoseconds start = clock.now, cost = 50;
    const Drawing drawing = Draw(pacer, clock, cost, start + Second);
    EXPECT_EQ(clock.sleeps, 0);
    EXPECT_EQ(drawing.points, static_cast<std::uint64_t>(Second / cost));
    EXPECT_NEAR(static_cast<double>(drawing.frameEnds.size()), 60.0, 1.0);
    for (std::size_t i = 0; i < drawing.frameEnds.size(); ++i) {
        const Nanoseconds due = start + static_cast<Nanoseconds>(i + 1) * Frame60;
        EXPECT_GE(drawing.frameEnds[i], due) << i;
        EXPECT_LE(drawing.frameEnds[i], due + cost * ReadsApart) << i;
    }
    EXPECT_LE(clock.reads, static_cast<int>(drawing.points / Pacer::PointsBetweenClockReads) + 1);
}

// A machine slower than the pace never sleeps, and ends a frame whenever it
// has drawn a frame's share of points; when it speeds up again, the points it
// missed are not caught up: the next second has the pace's points.
TEST(Pacer, LateFramesAreNotCaughtUp) {
    FakeClock clock;
    Pacer pacer(clock);
    pacer.SetPace(5000);
    pacer.SetPeriod(Frame60);
    pacer.Begin();
    const Nanoseconds start = clock.now;
    const Drawing slow = Draw(pacer, clock, Second / 1000, start + Second);
    EXPECT_EQ(clock.sleeps, 0);
    EXPECT_NEAR(static_cast<double>(slow.points), 1000.0, 1.0);
    EXPECT_NEAR(static_cast<double>(slow.frameEnds.size()), 1000.0 / (5000.0 / 60), 1.0);
    const Drawing fast = Draw(pacer, clock, 100, start + 2 * Second);
    EXPECT_NEAR(static_cast<double>(fast.points), 5000.0, 5000.0 / 60 + 2);
}

// Before Begin and while nothing is shown, Idle brings the next look back
// every PointsBetweenClockReads points without reading the clock.
TEST(Pacer, IdleComesBackEveryFewHundredPointsWithoutTheClock) {
    FakeClock clock;
    Pacer pacer(clock);
    pacer.SetPace(5000);
    std::vector<std::uint64_t> looks;
    for (int i = 0; i < 1000; ++i)
        if (pacer.CountPoint()) {
            looks.push_back(pacer.Points());
            pacer.Idle();
        }
    EXPECT_EQ(looks, (std::vector<std::uint64_t>{1, 257, 513, 769}));
    EXPECT_EQ(clock.reads, 0);
}

} // namespace

namespace {

// Presents a second at each pace and refresh rate: every frame at max; at a
// pace at least 20 and at most 30 where the refresh rate allows it, more
// when a present would bring more than 250 points, never more than a frame.
TEST(FramesPerPresent, TwentyToThirtyASecondAtAPaceEveryFrameAtMax) {
    const struct {
        std::uint32_t pace;
        int hertz;
        int frames;
    } cases[] = {
        {0, 60, 1},     {0, 144, 1},     {5000, 60, 3}, {5000, 75, 3},        {5000, 144, 7},
        {5000, 30, 1},  {1, 60, 3},      {1, 240, 12},  {10000, 120, 3},      {12000, 60, 1},
        {20000, 60, 1}, {20000, 240, 3}, {6000, 60, 2}, {4000000000u, 60, 1},
    };
    for (const auto& c : cases) {
        const Nanoseconds period = Second / c.hertz;
        const int frames = FramesPerPresent(c.pace, period);
        EXPECT_EQ(frames, c.frames) << c.pace << " points/s at " << c.hertz << " Hz";
        const double presents = static_cast<double>(c.hertz) / frames;
        if (c.pace != 0 && c.hertz >= 20) {
            EXPECT_GE(presents, 20) << c.pace << " points/s at " << c.hertz << " Hz";
            EXPECT_GE(presents * 250, std::min<double>(c.pace, 250.0 * c.hertz)) << c.pace;
            EXPECT_LE(presents, std::max(30.0, c.pace / 250.0 * 2)) << c.pace;
        }
    }
    EXPECT_EQ(FramesPerPresent(5000, 0), 1); // no refresh period known
}

} // namespace
