// The web back end's parts, shared between its files: the settings read at
// start-up, the canvas, the page's keys and the pace.
#pragma once

#include "platform/display/display_settings.h"
#include "platform/web/web.h"

extern DisplaySettings Settings;

// The canvas: whether the graphics screen is open, what changed, presenting.
bool CanvasOpen();
void OpenCanvas();
void CloseCanvas();
void MarkPixel(int x, int y);
void MarkAll();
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
