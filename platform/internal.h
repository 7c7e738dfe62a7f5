// What the platform's common code offers beyond the back-end seam: resetting
// its state and observing the drawing calls. Used by the headless back end,
// the web back end's canvas, the renderers and the tests.
#pragma once

#include <cstdint>
#include <string_view>

// Every piece of common state back to its value at program load: graphics
// uninitialised and the screen black, the type-ahead buffer empty and no
// pending scan code or break, no exit procedures, an empty command line, the
// driver folder the current directory and no observers.
void PlatformReset();

// Called on every PutPixel call made in graphics mode, with its arguments
// exactly as passed (off-screen calls included), before the pixel is set.
using PutPixelObserverFn = void (*)(std::int16_t x, std::int16_t y, std::uint16_t colour);
extern PutPixelObserverFn PutPixelObserver;
// Called by ClearDevice in graphics mode just before the screen is cleared.
using ClearDeviceObserverFn = void (*)();
extern ClearDeviceObserverFn ClearDeviceObserver;

// Why the last DetectGraph or InitGraph left graphics uninitialised, as the
// line on standard error says it: "no display: ...", or which driver file in
// which folder and what is wrong with it; empty after InitGraph succeeded.
std::string_view GraphicsFailure();

// The parts of PlatformReset kept by the keyboard and graphics sources.
void KeyboardReset();
void GraphicsReset();
