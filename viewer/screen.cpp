// Entering graphics mode and turning orbit points into pixels.
#include "arith/generator.h"
#include "platform/graphics/graphics.h"
#include "platform/system.h"
#include "viewer/formulas.h"
#include "viewer/viewer.h"

namespace {

// The pixel offset plus the centre, added in 32 bits; the low 16 bits, signed.
std::int16_t ScreenCoordinate(Held offset, std::int16_t centre) {
    const auto sum = static_cast<std::uint32_t>(build_formulas::Pixel(offset)) +
                     static_cast<std::uint32_t>(centre);
    return static_cast<std::int16_t>(sum);
}

} // namespace

void OpenScreen() {
    const TimeOfDay now = GetTimeOfDay();
    SeedFromClock(now.hour, now.minute, now.second, now.hundredths);
    std::int16_t driver = 0, mode = 0;
    DetectGraph(driver, mode);
    // Whether graphics mode was entered is not examined: without it the
    // first plot ends the program.
    InitGraph(driver, mode, "");
    MaxX = GetMaxX();
    MaxY = GetMaxY();
    CenterX = static_cast<std::int16_t>(build_formulas::Center(MaxX));
    CenterY = static_cast<std::int16_t>(build_formulas::Center(MaxY));
}

void PlotPoint(Held px, Held py, std::int16_t colour) {
    const std::int16_t column = ScreenCoordinate(px, CenterX);
    const std::int16_t row = ScreenCoordinate(py, CenterY);
    PutPixel(column, row, static_cast<std::uint16_t>(colour));
}
