// The pace of the drawing on the page. The program runs on the page's own
// thread, so it must give the browser the thread back often: at the end of
// each frame it suspends itself (Asyncify unwinds the stack and rewinds it
// when the page wakes it), and the page paints and takes its events
// meanwhile. Each frame then presents what changed, tells the page the
// picture's line and takes the keys. At a pace, a frame is the time of
// about a colour pass's points, from a twentieth to a fifth of a second (or
// the time of one point, at paces below 5 points a second): it draws its
// budget of points and sleeps until its end, or until a key comes; the
// screen changes no more often than that needs. At max, a frame
// is an animation frame: the program draws for most of it and yields for
// the rest. While the page is hidden the page keeps the program asleep and
// its clock stopped, so that it goes on where it was when shown again.
#include <algorithm>
#include <cstdint>

#include "platform/backend.h"
#include "platform/display/pacer.h"
#include "platform/web/internal.h"
#include "platform/web/page.h"

namespace web {
namespace {

// The page's clock. The pacer's sleep only notes when the frame ends: the
// wait itself suspends the program, which only FrameWork may do (Asyncify
// rewrites the direct callers of the wait, not calls through pointers).
class FrameClock final : public PaceClock {
  public:
    Nanoseconds Now() override { return static_cast<Nanoseconds>(scatter_page_now() * 1e6); }
    void SleepUntil(Nanoseconds when) override { sleepUntil = when; }
    Nanoseconds sleepUntil = 0; // 0: the pacer did not ask to sleep
};

FrameClock Clock;
Pacer Pace(Clock);

// At max, the share of an animation frame the program draws before it
// yields (the browser needs the rest to paint and to take events).
constexpr Nanoseconds AnimationFrame = Second / 60;
constexpr Nanoseconds MaxDrawingPeriod = AnimationFrame * 3 / 4;
// At a pace, the points a present on the page brings: about a colour pass,
// so that a picture grows pass by pass (the desktop's presents, cheaper,
// bring far fewer: PointsPerPresent). Each present costs the browser a
// frame of its own (3 to 4 ms of its processes' time in all, however few
// pixels change), so at the default pace of 5000 points a second the page
// presents five times a second; faster paces present more often, up to
// twenty times.
constexpr std::int64_t PagePointsPerPresent = 1000;
constexpr Nanoseconds ShortestPacedFrame = Second / 20;
constexpr Nanoseconds LongestPacedFrame = Second / 5;

// The frame length at a pace of `pace` points a second: the time of
// PagePointsPerPresent points within those bounds, or one point's time when
// that is longer (at most a second, so that the picture line follows).
Nanoseconds PacedPeriod(std::uint32_t pace) {
    const Nanoseconds point = Second / std::max<Nanoseconds>(pace, 1);
    const Nanoseconds present =
        std::clamp(point * PagePointsPerPresent, ShortestPacedFrame, LongestPacedFrame);
    return std::clamp(point, present, Second);
}

// The once-a-frame work of BackendHeartbeat: at the end of a frame, presents, gives the
// browser the thread until the next frame is due (or a key comes) and
// takes the keys that came meanwhile. Between two pictures nothing is
// presented: the next picture's first point comes at once.
void FrameWork() {
    if (!CanvasOpen()) {
        Pace.Idle();
        return;
    }
    Clock.sleepUntil = 0;
    if (!Pace.Tick()) return;
    if (!BetweenPictures()) {
        Present();
        ReportPicture();
    }
    if (Clock.sleepUntil != 0) {
        // Ahead of the pace: asleep until the frame's end or a key.
        scatter_page_wait_until(static_cast<double>(Clock.sleepUntil) / 1e6);
    } else {
        // At max, or late: one animation frame, and the next starts from there.
        scatter_page_wait_frame();
        Pace.Begin();
    }
    TakeKeys();
}

} // namespace

void StartPacing() {
    Pace.SetPace(Settings.pace);
    Pace.SetPeriod(Settings.pace == 0 ? MaxDrawingPeriod : PacedPeriod(Settings.pace));
    Pace.Begin();
}

} // namespace web

void BackendHeartbeat() {
    if (web::Pace.CountPoint()) web::FrameWork();
}
