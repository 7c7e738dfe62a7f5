// What the web back end's files share:
//   start.cpp    BackendStart (settings), text output, the clock, the end,
//                the page's quoting of values
//   present.cpp  the canvas: the graphics screen opened and closed,
//                TheScreen as RGBA, presenting what changed, the picture line
//   events.cpp   the page's key events as the PC keyboard's
//   pacing.cpp   the heartbeat: the pace of the drawing in the page's
//                frames, presenting and taking the keys once a frame
#pragma once

#include "platform/display/display_settings.h"
#include "platform/web/web.h"

namespace web {

extern DisplaySettings Settings;

// The canvas: whether the graphics screen is open, presenting.
bool CanvasOpen();
// Copies what changed since the last call into the canvas.
void Present();
// True from the clear that ends a picture to the next picture's first point:
// the screen is blank and the next picture's parameters are not chosen yet.
bool BetweenPictures();

// Takes the page's key events that arrived since the last call.
void TakeKeys();

// Starts the pace of the drawing at the first frame.
void StartPacing();

// Hands the page the line of the picture being drawn, once a frame.
void ReportPicture();

} // namespace web
