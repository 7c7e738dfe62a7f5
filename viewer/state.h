// The viewer's state: every global variable of the program, defined in
// viewer/state.cpp. It lives for the whole run; each variable is written in
// one place and flows from there to its readers.
#pragma once

#include <cstdint>

#include "arith/real6.h"

// Set once at start-up, before the first picture.
extern std::int16_t PassLimit;        // passes per picture; 0 or -32768: no limit.
                                      // ReadPassLimit (command line) or StartViewer;
                                      // read by DrawPicture's stop test
extern std::int16_t MaxX, MaxY;       // the largest column and row (OpenScreen)
extern std::int16_t CenterX, CenterY; // the pixel of the orbit's origin (OpenScreen);
                                      // read by PlotPoint

// The current picture's parameters, written by ChooseParameters and passed by
// value to DrawPicture by RunPicture; DrawPicture itself never reads them.
extern Real6 ParamA, ParamB, ParamC; // the map parameters A, B, C
extern Real6 MeanSize;               // (|A| + |B| + |C|) / 3 as stored
extern Real6 Zoom;                   // 6 - |MeanSize / 10|: orbit units to pixels

// The drawing of the current picture, written by DrawPicture.
extern std::int16_t PenColor;     // colour of the next point
extern std::int16_t PointsInPass; // points since the colour pass began
extern std::int16_t PassesDone;   // colour passes completed
extern std::uint8_t LastKey;      // 'a', or the code read after the picture;
                                  // read by the picture loop
