// The pace of the drawing on the page. The program runs on the page's own
// thread, so it must give the browser the thread back often: once every
// animation frame it suspends itself (Asyncify unwinds the stack and
// rewinds it on the next frame), and the page paints and takes its events
// meanwhile. Each frame then takes the keys, presents what changed and
// tells the page the picture's line. At a pace, a frame draws its budget of
// points and waits for the next frame; at max, it draws for most of a frame
// and yields for the rest.
#include "platform/backend.h"
#include "platform/pacer.h"
#include "platform/web/page.h"
#include "platform/web/parts.h"

namespace {

// The page's clock; a sleep waits for animation frames until the one at
// `when` (give or take a little: frames do not come exactly on time), so a
// display faster than the pace's frames shows each frame more than once.
class FrameClock final : public PaceClock {
public:
    Nanoseconds Now() override { return static_cast<Nanoseconds>(scatter_page_now() * 1e6); }
    void SleepUntil(Nanoseconds when) override {
        do
            scatter_page_wait_frame();
        while (Now() < when - Second / 500);
        waited = true;
    }
    bool waited = false;
};

FrameClock Clock;
Pacer Pace(Clock);

// A frame at the pace of the display; at max, the share of it the program
// draws before it yields (the browser needs the rest to paint and to take
// events).
constexpr Nanoseconds FramePeriod = Second / 60;
constexpr Nanoseconds MaxDrawingPeriod = FramePeriod * 3 / 4;

void EndFrame() {
    TakeKeys();
    Present();
    ReportPicture();
}

// The slow path of BackendPollKeyboard.
void PaceTick() {
    if (!CanvasOpen()) {
        Pace.Idle();
        return;
    }
    Clock.waited = false;
    if (!Pace.Tick()) return;
    EndFrame();
    // A frame that did not wait (at max, or late) yields now.
    if (!Clock.waited) scatter_page_wait_frame();
}

} // namespace

void StartPacing() {
    Pace.SetPace(Settings.pace);
    Pace.SetPeriod(Settings.pace == 0 ? MaxDrawingPeriod : FramePeriod);
    Pace.Begin();
}

void BackendPollKeyboard() {
    if (Pace.CountPoint()) PaceTick();
}
