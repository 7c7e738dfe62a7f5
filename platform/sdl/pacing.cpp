// The pace of the drawing: every point passes through the keyboard test,
// which counts it; once a frame the window's events are taken, the signals
// looked at and the changes presented. A frame is as many of the display's
// refresh periods as the pace needs (FramesPerPresent): at the default pace
// on a 60 Hz display three, so that the program wakes 20 times a second, at
// max one. The first frame is one refresh period, so that the picture shows
// at once.
#include "platform/backend.h"
#include "platform/sdl/display.h"

namespace {

Pacer Pace(SystemPaceClock());
Nanoseconds FramePeriod = Second / 60; // the frames' length after the first

// The slow path of BackendTick.
void PaceTick() {
    if (!WindowOpen()) {
        HandleSignals();
        Pace.Idle();
        return;
    }
    if (Pace.Tick()) {
        Pace.SetPeriod(FramePeriod);
        PumpEvents();
        HandleSignals();
        Present();
    }
}

} // namespace

void StartPacing(Nanoseconds period) {
    Pace.SetPace(Settings.pace);
    Pace.SetPeriod(period);
    FramePeriod = period * FramesPerPresent(Settings.pace, period);
    Pace.Begin();
}

void BackendTick() {
    if (Pace.CountPoint()) PaceTick();
}
