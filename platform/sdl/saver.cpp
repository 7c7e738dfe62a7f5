// The screen savers' display: what UseSaverDisplay asked for, applied over
// the settings when the back end starts. The window it names is opened in
// window.cpp; a saver takes no keys (events.cpp) and ends with 0 on SIGTERM
// (signals.cpp).
#include "platform/saver.h"
#include "platform/graphics/driver_file.h"
#include "platform/sdl/internal.h"

namespace sdl {

std::optional<SaverDisplay> SaverMode;

void ApplySaverDisplay() {
    if (!SaverMode) return;
    if (SaverMode->pace) Settings.pace = *SaverMode->pace;
    if (SaverMode->adapter) Settings.adapter = *SaverMode->adapter;
    DriverFolder = SaverMode->driverFolder;
}

} // namespace sdl

void UseSaverDisplay(const SaverDisplay& display) {
    sdl::SaverMode = display;
}
