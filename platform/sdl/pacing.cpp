// The pace of the drawing: every point passes through the keyboard test,
// which counts it; once a frame the window's events are taken, the signals
// looked at and the changes presented. A frame is as many of the display's
// refresh periods as the pace needs (FramesPerPresent): at the default pace
// about 30 a second, so that the program wakes no more often than that.
#include "platform/backend.h"
#include "platform/sdl/display.h"

namespace {

Pacer Pace(SystemPaceClock());

// The slow path of BackendPollKeyboard.
void PaceTick() {
    if (!WindowOpen()) {
        HandleSignals();
        Pace.Idle();
        return;
    }
    if (Pace.Tick()) {
        PumpEvents();
        HandleSignals();
        Present();
    }
}

} // namespace

void StartPacing(Nanoseconds period) {
    Pace.SetPace(Settings.pace);
    Pace.SetPeriod(period * FramesPerPresent(Settings.pace, period));
    Pace.Begin();
}

void BackendPollKeyboard() {
    if (Pace.CountPoint()) PaceTick();
}
