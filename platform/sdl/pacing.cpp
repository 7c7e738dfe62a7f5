// The pace of the drawing: every point passes through the keyboard test,
// which counts it; once a frame the window's events are taken, the signals
// looked at and the changes presented.
#include "platform/backend.h"
#include "platform/sdl/display.h"

namespace {

Pacer Pace(SystemPaceClock());

// The slow path of BackendTick.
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
    Pace.SetPeriod(period);
    Pace.Begin();
}

void BackendTick() {
    if (Pace.CountPoint()) PaceTick();
}
