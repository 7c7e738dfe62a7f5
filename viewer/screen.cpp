// Entering graphics mode and turning orbit points into pixels.
#include "arith/build.h"
#include "arith/generator.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "viewer/viewer.h"

using namespace build;

std::int16_t MaxX = 0, MaxY = 0;
std::int16_t CenterX = 0, CenterY = 0;

namespace {

// NearestInt32(offset) + centre, added in 32 bits; the low 16 bits, signed.
std::int16_t ScreenCoordinate(Real6 offset, std::int16_t centre) {
    const auto sum =
        static_cast<std::uint32_t>(NearestInt32(offset)) + static_cast<std::uint32_t>(centre);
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
    CenterX = static_cast<std::int16_t>(NearestInt32(IntReal(MaxX) / Const(2)));
    CenterY = static_cast<std::int16_t>(NearestInt32(IntReal(MaxY) / Const(2)));
}

void PlotPoint(Real6 px, Real6 py, std::int16_t colour) {
    const std::int16_t column = ScreenCoordinate(px, CenterX);
    const std::int16_t row = ScreenCoordinate(py, CenterY);
    PutPixel(column, row, static_cast<std::uint16_t>(colour));
}
