// The viewer: start-up, the picture loop, the screen and the orbit. Its state
// is global and lives for the whole run; the same sources make both programs,
// their arithmetic chosen by arith/build.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "arith/real6.h"

extern std::int16_t PassLimit; // passes per picture; 0 or -32768: no limit
extern std::uint8_t LastKey;   // 'a', or the code read after the last picture

extern std::int16_t MaxX, MaxY;       // the largest column and row
extern std::int16_t CenterX, CenterY; // the pixel of the orbit's origin

extern Real6 ParamA, ParamB, ParamC; // the current picture's map parameters
extern Real6 MeanSize;               // (|A| + |B| + |C|) / 3 as stored
extern std::int16_t PenColor;        // colour of the next point
extern std::int16_t PointsInPass;    // points since the colour pass began
extern std::int16_t PassesDone;      // colour passes completed

// The program: start-up, pictures until a quit key, text mode 3, exit code 0.
[[noreturn]] void RunProgram(int argc, char** argv);
// Start-up up to the first picture: the platform, the coprocessor check of the
// coprocessor build, the libraries, PassLimit and the screen.
void StartProgram(int argc, char** argv);

// The command line's argument as a signed 32-bit integer: optional sign,
// optional '$' for hexadecimal, digits and nothing else; 0 when it fails.
std::int32_t TextToInt32(std::string_view text);
// PassLimit from the first argument of the command line (12 without one),
// wrapped to 16 bits and made non-negative (-32768 stays).
void ReadPassLimit();
// Coprocessor build: without a coprocessor, writes the message and ends the
// program with exit code 255. The software build needs none.
void CoprocessorStart();

// Seeds the generator from the clock, enters the adapter's graphics mode and
// fixes MaxX, MaxY and the centre.
void OpenScreen();
// Sets the pixel at the centre plus (px, py) rounded to whole pixels.
void PlotPoint(Real6 px, Real6 py, std::int16_t colour);

// Draws the three parameters, sets MeanSize and returns the zoom.
Real6 ChooseParameters();
// One picture: the orbit from the origin in passes of 1001 points until the
// pass limit or a key, then the screen cleared and a waiting key read.
void DrawPicture(Real6 a, Real6 b, Real6 c, Real6 zoom);
