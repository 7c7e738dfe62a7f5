// The heartbeat: every point passes through the keyboard test, which counts
// it here; once a frame the window's events are taken (their keys go up to
// the type-ahead buffer before the key test reads it), the signals looked at
// and the changes presented. A frame is as many of the display's refresh
// periods as the pace needs (FramesPerPresent): at the default pace on a
// 60 Hz display three, so that the program wakes 20 times a second, at max
// one. The first frame is one refresh period, so that the picture shows at
// once.
#include "platform/backend.h"
#include "platform/sdl/internal.h"

namespace sdl {
namespace {

Pacer Pace(SystemPaceClock());
Nanoseconds FramePeriod = Second / 60; // the frames' length after the first

// The once-a-frame work of BackendHeartbeat.
void FrameWork() {
    if (!Window()) {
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

} // namespace sdl

void BackendHeartbeat() {
    if (sdl::Pace.CountPoint()) sdl::FrameWork();
}
