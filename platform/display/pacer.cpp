#include "platform/display/pacer.h"

#include <ctime>

namespace {

class MonotonicClock final : public PaceClock {
  public:
    Nanoseconds Now() override {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return Nanoseconds{now.tv_sec} * Second + now.tv_nsec;
    }
    void SleepUntil(Nanoseconds when) override {
        timespec until;
        until.tv_sec = static_cast<time_t>(when / Second);
        until.tv_nsec = static_cast<long>(when % Second);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
    }
};

} // namespace

PaceClock& SystemPaceClock() {
    static MonotonicClock clock;
    return clock;
}

int FramesPerPresent(std::uint32_t pointsPerSecond, Nanoseconds period) {
    if (pointsPerSecond == 0 || period <= 0) return 1;
    const std::uint64_t presents =
        std::max<std::uint64_t>(MinPresentsPerSecond, pointsPerSecond / PointsPerPresent);
    // Whole frames in the time of one present, rounded down: at least as
    // many presents a second as wanted.
    const auto frames =
        static_cast<std::uint64_t>(Second) / (presents * static_cast<std::uint64_t>(period));
    return static_cast<int>(std::clamp<std::uint64_t>(frames, 1, 1000));
}

void Pacer::Begin() {
    frameEnd_ = clock_->Now();
    StartFrame(frameEnd_);
}

// Starts the frame after `now`, and its budget of points at the pace.
void Pacer::StartFrame(Nanoseconds now) {
    frameEnd_ += period_;
    if (frameEnd_ <= now) frameEnd_ = now + period_; // late: no catching up
    const std::uint64_t share = pace_ * static_cast<std::uint64_t>(period_) + budgetRemainder_;
    budgetEnd_ = points_ + share / Second;
    budgetRemainder_ = share % Second;
}

bool Pacer::Tick() {
    Nanoseconds now = clock_->Now();
    const bool paced = pace_ != 0;
    bool frameEnded = false;
    if (paced && points_ >= budgetEnd_) {
        // Ahead of the pace: sleep out the frame.
        if (now < frameEnd_) {
            clock_->SleepUntil(frameEnd_);
            now = clock_->Now();
        }
        frameEnded = true;
    } else if (now >= frameEnd_) {
        frameEnded = true;
    }
    if (frameEnded) StartFrame(now);
    checkAt_ = points_ + PointsBetweenClockReads;
    if (paced) checkAt_ = std::min(checkAt_, budgetEnd_);
    return frameEnded;
}
