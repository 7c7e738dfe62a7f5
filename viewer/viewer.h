// The viewer: start-up, the picture loop, the screen and the orbit. The same
// sources make both programs, their arithmetic chosen by arith/build.h; the
// state they share is in viewer/state.h, the formulas in viewer/formulas.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "arith/real6.h"
#include "arith/real6_held.h"
#include "viewer/state.h"

// The program: start-up, pictures until a quit key, text mode 3, exit code 0.
[[noreturn]] void RunProgram(int argc, char** argv);
// The same with the pass limit given rather than read from a command line:
// for the screen savers, whose options are their own.
[[noreturn]] void RunViewer(std::int16_t passLimit);
// Start-up up to the first picture: the platform, the coprocessor check of the
// coprocessor build, the libraries, PassLimit from the command line and the
// screen.
void StartProgram(int argc, char** argv);
// The same start-up with PassLimit given instead of read from a command line
// (the command line stays empty): for the savers, renderers, benchmarks and
// tests.
void StartViewer(std::int16_t passLimit);

// The command line's argument as a signed 32-bit integer: optional sign,
// optional '$' for hexadecimal, digits and nothing else; nothing when it
// fails (an empty text, no digits, another character, more than 32 bits).
std::optional<std::int32_t> ReadInt32(std::string_view text);
// The same, 0 when it fails: how the pass limit reads its argument.
std::int32_t TextToInt32(std::string_view text);
// The first argument of a command line: its first run of bytes above 0x20
// (bytes up to 0x20 separate arguments); empty when there is none.
std::string_view FirstArgument(std::string_view line);
// The pass limit without an argument that sets one.
inline constexpr std::int16_t DefaultPassLimit = 12;
// PassLimit from the first argument of the command line (DefaultPassLimit
// without one), wrapped to 16 bits and made non-negative (-32768 stays).
void ReadPassLimit();
// Coprocessor build: without a coprocessor, writes the message and ends the
// program with exit code 255. The software build needs none.
void CoprocessorStart();

// Seeds the generator from the clock, enters the adapter's graphics mode and
// fixes MaxX, MaxY and the centre.
void OpenScreen();
// Sets the pixel at the centre plus (px, py) rounded to whole pixels; the
// coordinates are the held values of the picture loop.
void PlotPoint(Held px, Held py, std::int16_t colour);

// The parameters of the picture being drawn, exactly, as the renderers and
// the page show them: "A=... B=... C=... mean=... zoom=..." with each value's
// six bytes in hexadecimal.
std::string PictureParameters();

// One turn of the picture loop: ChooseParameters, then DrawPicture with
// ParamA, ParamB, ParamC and Zoom.
void RunPicture();
// Draws the three parameters and sets ParamA, ParamB, ParamC, MeanSize and
// Zoom.
void ChooseParameters();
// One picture: the orbit from the origin in passes of 1001 points until the
// pass limit or a key, then the screen cleared and a waiting key read.
void DrawPicture(Real6 a, Real6 b, Real6 c, Real6 zoom);
