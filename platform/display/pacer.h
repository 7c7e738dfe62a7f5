// The pace of the drawing: at most a given number of points per second, in
// frames of the display's refresh period. The program counts every point;
// every so often (every PointsBetweenClockReads points, or when the frame's
// budget of points is spent) the pacer reads the clock, sleeps out the rest
// of a frame that is ahead of the pace, and says when a frame has ended, so
// that the back end does its once-a-frame work (events, presenting) then. A
// late frame is not caught up. No display types here: the clock is a seam.
#pragma once

#include <algorithm>
#include <cstdint>

using Nanoseconds = std::int64_t;
inline constexpr Nanoseconds Second = 1'000'000'000;

// Where the pacer reads the time and sleeps.
class PaceClock {
  public:
    // A monotonic time.
    virtual Nanoseconds Now() = 0;
    // Sleeps until `when` (or until a signal arrives).
    virtual void SleepUntil(Nanoseconds when) = 0;

  protected:
    ~PaceClock() = default;
};
// The host's monotonic clock.
PaceClock& SystemPaceClock();

// How many refresh periods of `period` apart the changes are presented at a
// pace (0: max). At max, every refresh. At a pace, 20 to 30 presents a
// second, as soon as the eye sees points appear, since each present (and
// each wakeup) has a cost of its own, and a compositor's, which composes the
// whole extent of a present's scattered points again; more often when a
// present would otherwise bring more than PointsPerPresent points, up to
// every refresh.
inline constexpr int MinPresentsPerSecond = 20;
inline constexpr std::uint32_t PointsPerPresent = 250;
int FramesPerPresent(std::uint32_t pointsPerSecond, Nanoseconds period);

class Pacer {
  public:
    // Points between two clock reads when the budget does not come first.
    static constexpr std::uint64_t PointsBetweenClockReads = 256;

    explicit Pacer(PaceClock& clock) : clock_(&clock) {}

    // Points per second; 0: as fast as the machine runs (never sleeps).
    void SetPace(std::uint32_t pointsPerSecond) { pace_ = pointsPerSecond; }
    // The frame length; a sixtieth of a second unless set.
    void SetPeriod(Nanoseconds period) { period_ = period; }
    // Starts the first frame now.
    void Begin();

    // Counts one point; true when the caller must look at the clock through
    // Tick (or, with nothing to pace, Idle). Cheap: call it on every point.
    bool CountPoint() { return ++points_ >= checkAt_; }
    // Reads the clock; when the frame's budget is spent, sleeps until the
    // frame's end. True when a frame ended (the next one has started).
    bool Tick();
    // With nothing shown to pace: comes back after PointsBetweenClockReads
    // points without reading the clock.
    void Idle() { checkAt_ = points_ + PointsBetweenClockReads; }

    std::uint64_t Points() const { return points_; }

  private:
    void StartFrame(Nanoseconds now);

    PaceClock* clock_;
    std::uint32_t pace_ = 0;
    Nanoseconds period_ = Second / 60;
    std::uint64_t points_ = 0;  // points counted so far
    std::uint64_t checkAt_ = 1; // the count at which to look at the clock next
    Nanoseconds frameEnd_ = 0;
    std::uint64_t budgetEnd_ = 0;       // points allowed before the frame ends
    std::uint64_t budgetRemainder_ = 0; // carried fraction of a point, times Second
};
