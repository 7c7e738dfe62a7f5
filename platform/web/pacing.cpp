// The pace of the drawing on the page. The program runs on the page's own
// thread, so it must give the browser the thread back often: once every
// animation frame it suspends itself (Asyncify unwinds the stack and
// rewinds it on the next frame), and the page paints and takes its events
// meanwhile. Each frame then takes the keys, presents what changed and
// tells the page the picture's line. At a pace, a frame draws its budget of
// points and waits for the next frame; at max, it draws for most of a frame
// and yields for the rest.
#include "platform/backend.h"
#include "platform/display/pacer.h"
#include "platform/web/page.h"
#include "platform/web/parts.h"

namespace {

// The page's clock. The pacer's sleep only notes when the frame ends: the
// wait itself suspends the program, which only PaceTick may do (Asyncify
// rewrites the direct callers of the wait, not calls through pointers).
class FrameClock final : public PaceClock {
  public:
    Nanoseconds Now() override { return static_cast<Nanoseconds>(scatter_page_now() * 1e6); }
    void SleepUntil(Nanoseconds when) override { sleepUntil = when; }
    Nanoseconds sleepUntil = 0; // 0: the pacer did not ask to sleep
};

FrameClock Clock;
Pacer Pace(Clock);

// A frame at the pace of the display; at max, the share of it the program
// draws before it yields (the browser needs the rest to paint and to take
// events).
constexpr Nanoseconds FramePeriod = Second / 60;
constexpr Nanoseconds MaxDrawingPeriod = FramePeriod * 3 / 4;

// The slow path of BackendTick: at the end of a frame, presents,
// gives the browser the thread until the next frame is due and takes the
// keys that came meanwhile.
void PaceTick() {
    if (!CanvasOpen()) {
        Pace.Idle();
        return;
    }
    Clock.sleepUntil = 0;
    if (!Pace.Tick()) return;
    Present();
    ReportPicture();
    if (Clock.sleepUntil != 0) {
        // Ahead of the pace: animation frames until the one at the frame's
        // end, give or take a little (frames do not come exactly on time);
        // a display faster than the pace's frames shows each one twice.
        do
            scatter_page_wait_frame();
        while (Clock.Now() < Clock.sleepUntil - Second / 500);
    } else {
        // At max, or late: one frame, and the next starts from there.
        scatter_page_wait_frame();
        Pace.Begin();
    }
    TakeKeys();
}

} // namespace

void StartPacing() {
    Pace.SetPace(Settings.pace);
    Pace.SetPeriod(Settings.pace == 0 ? MaxDrawingPeriod : FramePeriod);
    Pace.Begin();
}

void BackendTick() {
    if (Pace.CountPoint()) PaceTick();
}
