/*
 * Draws the picture of a clock with the viewer's own code and measures it through two hooks, which
 * WatchDrawing must set first. DrawFirstPicture seeds the generator and runs the picture;
 * meanwhile CountPoint notes each point, and FinishPicture measures the screen before it is
 * cleared. FirstPointsShown takes the same path, but CountPoint breaks it off by an exception as
 * soon as the answer is known. All of them share Current and Check, so only one picture can be
 * drawn at a time.
 */
#include "tools/atlas/drawing.h"

#include <cstring>

#include "arith/generator.h"
#include "platform/memory/memory.h"
#include "tools/atlas/measure.h"
#include "viewer/viewer.h"

Drawing Current;

namespace {

// The first points checked against a target, and how that ends.
constexpr std::uint32_t CheckedPoints = 64;
struct FirstPoints {
    const std::vector<std::uint8_t>* target = nullptr; // while checking
    std::uint32_t points = 0;
} Check;
struct NotShown {};   // a first point is black on the target
struct MayBeShown {}; // every first point is lit there

void CountPoint(std::int16_t x, std::int16_t y, std::uint16_t colour) {
    if (Check.target != nullptr) {
        // Thrown at point 65, when 64 have passed. Points off the screen count too, but cannot
        // rule a picture out.
        if (++Check.points > CheckedPoints) throw MayBeShown{};
        if (x >= 0 && y >= 0 && x <= MaxX && y <= MaxY &&
            (*Check.target)[static_cast<std::size_t>(y) * ScreenMaxWidth +
                            static_cast<std::size_t>(x)] == 0)
            throw NotShown{};
    }
    if (x < 0 || y < 0 || x > MaxX || y > MaxY) {
        ++Current.offscreen;
        if (Current.recordWrites) Current.writes.push_back(OffScreen);
        return;
    }
    // A pixel is listed once, however often it is hit.
    if (!Current.touchedAt[y][x]) {
        Current.touchedAt[y][x] = true;
        Current.touched.push_back(PixelAt(x, y));
    }
    // The position is in the low 24 bits, the colour in the top 8.
    if (Current.recordWrites)
        Current.writes.push_back(
            (static_cast<std::uint32_t>(y) * ScreenMaxWidth + static_cast<std::uint32_t>(x)) |
            (std::uint32_t{colour} & TheScreen.adapter->highestColour) << 24);
}

void ForgetTouched() {
    // Clears only the flags that were set: y is in the high half of an entry, x in the low.
    for (const std::uint32_t pixel : Current.touched)
        Current.touchedAt[pixel >> 16][pixel & 0xFFFF] = false;
    Current.touched.clear();
}

// The finished screen, just before ClearDevice clears it.
void FinishPicture() {
    const ScreenView screen{&TheScreen.pixels[0][0], MaxX + 1, MaxY + 1,
                            ScreenMaxWidth,          CenterX,  CenterY};
    // Must come before ForgetTouched, which empties the list measured here.
    MeasurePixels(screen, Current.touched.data(), Current.touched.size(), Current.row);
    ForgetTouched();
    if (Current.finished != nullptr)
        for (int y = 0; y <= MaxY; ++y)
            std::memcpy(Current.finished + static_cast<std::ptrdiff_t>(y) * (MaxX + 1),
                        TheScreen.pixels[y], static_cast<std::size_t>(MaxX) + 1);
}

} // namespace

void WatchDrawing() {
    MemorySetPixelHook(CountPoint);
    MemorySetClearHook(FinishPicture);
}

void DrawFirstPicture(std::uint32_t clock) {
    Current.offscreen = 0;
    Current.writes.clear();
    Current.row = PictureRow{};
    Current.row.clock = clock;
    // The clock counts hundredths: 4512345 is 45123 s and 45, so 12:32:03.45.
    const std::uint32_t seconds = clock / 100;
    SeedFromClock(static_cast<std::uint8_t>(seconds / 3600),
                  static_cast<std::uint8_t>(seconds / 60 % 60),
                  static_cast<std::uint8_t>(seconds % 60), static_cast<std::uint8_t>(clock % 100));
    RunPicture();
    Current.row.offscreen = Current.offscreen;
    Current.row.clock = clock;
}

// False is certain, true only means that no checked point spoke against the target.
bool FirstPointsShown(std::uint32_t clock, const std::vector<std::uint8_t>& target) {
    Check.target = &target;
    Check.points = 0;
    bool shown = false;
    try {
        DrawFirstPicture(clock);
        shown = true; // a picture of fewer points than are checked
    } catch (const NotShown&) {
    } catch (const MayBeShown&) {
        shown = true;
    }
    // Left set, it would make CountPoint break off ordinary drawings.
    Check.target = nullptr;
    // The picture abandoned: the pixels it lit black again, so that the
    // screen is clear for the next.
    for (const std::uint32_t pixel : Current.touched)
        TheScreen.pixels[pixel >> 16][pixel & 0xFFFF] = 0;
    ForgetTouched();
    Current.writes.clear();
    return shown;
}
