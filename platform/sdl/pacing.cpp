// The pace of the drawing: every point passes through the keyboard test,
// which counts it; once a frame (the display's refresh period) the signals
// are looked at and, when the display has sent anything, the window's
// events taken; every few frames, as the pace needs (FramesPerPresent), the
// events are taken in any case and the changes presented: at the default
// pace on a 60 Hz display every third frame, at max every frame. The first
// frame presents, so that the picture shows at once.
#include "platform/backend.h"
#include "platform/sdl/display.h"
#include "platform/sdl/input_waiting.h"

namespace {

Pacer Pace(SystemPaceClock());
int FramesBetweenPresents = 1;
int FramesSincePresent = 0;

// The slow path of BackendTick.
void PaceTick() {
    if (!WindowOpen()) {
        HandleSignals();
        Pace.Idle();
        return;
    }
    if (Pace.Tick()) {
        const bool present = ++FramesSincePresent >= FramesBetweenPresents;
        if (present || InputWaiting(OpenWindowOrNull())) PumpEvents();
        HandleSignals();
        if (present) {
            FramesSincePresent = 0;
            Present();
        }
    }
}

} // namespace

void StartPacing(Nanoseconds period) {
    Pace.SetPace(Settings.pace);
    Pace.SetPeriod(period);
    FramesBetweenPresents = FramesPerPresent(Settings.pace, period);
    FramesSincePresent = FramesBetweenPresents - 1;
    Pace.Begin();
}

void BackendTick() {
    if (Pace.CountPoint()) PaceTick();
}
