// The graphics screen on the page: TheScreen as RGBA pixels, what changed
// copied into the canvas as one rectangle when the page is presented, and
// the line of the picture being drawn. The page sizes and letterboxes the
// canvas; here it only has the mode's pixels.
#include <algorithm>
#include <string>

#include "platform/backend.h"
#include "platform/display/changed_tiles.h"
#include "platform/internal.h"
#include "platform/picture_line.h"
#include "platform/web/internal.h"
#include "platform/web/page.h"

namespace web {
namespace {

struct Canvas {
    bool open = false;
    int width = 0, height = 0;      // the mode's pixels
    std::uint32_t palette[16] = {}; // TheScreen.palette when last presented
    std::uint32_t colours[16] = {}; // the same as RGBA in memory order
    ChangedTiles changed;
    bool redrawAll = true;
    std::uint32_t rgba[ScreenMaxHeight][ScreenMaxWidth] = {};
};
Canvas TheCanvas;

// The picture being drawn, as the drawing observers see it. Between the
// clear that ends a picture and the first point of the next, the next one's
// parameters are not chosen yet: the line and the canvas stay those of the
// picture that ended until that point.
struct PictureState {
    std::int64_t number = 1;
    std::int64_t points = 0;
    int startColour = 0;
    bool ended = false; // cleared after its points; the next has none yet
    PictureParametersFn parameters = nullptr;
    bool changed = true;
} Picture;

void OnPutPixel(std::int16_t, std::int16_t, std::uint16_t colour) {
    if (Picture.ended) {
        ++Picture.number;
        Picture.points = 0;
        Picture.ended = false;
    }
    if (Picture.points++ == 0) Picture.startColour = colour;
    Picture.changed = true;
}

void OnClearDevice() {
    // The first clear is the one entering graphics mode makes.
    if (Picture.points > 0) Picture.ended = true;
}

// Brings the palette into RGBA; true when it changed.
bool UpdateColours() {
    bool changed = false;
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t rgb = TheScreen.palette[i];
        changed = changed || rgb != TheCanvas.palette[i];
        TheCanvas.palette[i] = rgb;
        // R, G, B, A in memory, on a little-endian machine.
        TheCanvas.colours[i] =
            0xFF000000u | (rgb & 0xFFu) << 16 | (rgb & 0xFF00u) | (rgb >> 16 & 0xFFu);
    }
    return changed;
}

// Converts columns [x0, x1) of rows [y0, y1) into RGBA.
void ConvertPart(int x0, int x1, int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* in = TheScreen.pixels[y];
        std::uint32_t* out = TheCanvas.rgba[y];
        for (int x = x0; x < x1; ++x)
            out[x] = TheCanvas.colours[in[x] & 15];
    }
}

// Copies columns [x0, x1) of rows [y0, y1) of the RGBA screen to the canvas.
void PutPart(int x0, int x1, int y0, int y1) {
    scatter_page_put(reinterpret_cast<const std::uint8_t*>(&TheCanvas.rgba[0][0]), ScreenMaxWidth,
                     ScreenMaxHeight, x0, y0, x1 - x0, y1 - y0);
}

} // namespace

bool CanvasOpen() {
    return TheCanvas.open;
}

bool BetweenPictures() {
    return Picture.ended;
}

// The changed tiles are converted run by run, and the rectangle around them
// all goes to the canvas in one copy: a copy costs the browser far more for
// its own sake (and for the compositor's repaint of each damaged area) than
// for the unchanged pixels a bounding rectangle takes along.
void Present() {
    if (!TheCanvas.open) return;
    if (UpdateColours()) TheCanvas.redrawAll = true;
    if (TheCanvas.redrawAll) {
        TheCanvas.changed.Clear();
        ConvertPart(0, TheCanvas.width, 0, TheCanvas.height);
        PutPart(0, TheCanvas.width, 0, TheCanvas.height);
    } else if (TheCanvas.changed.Any()) {
        int left = TheCanvas.width, right = 0, top = TheCanvas.height, bottom = 0;
        TheCanvas.changed.Take(TheCanvas.width, TheCanvas.height,
                               [&](int x0, int x1, int y0, int y1) {
                                   ConvertPart(x0, x1, y0, y1);
                                   left = std::min(left, x0), right = std::max(right, x1);
                                   top = std::min(top, y0), bottom = std::max(bottom, y1);
                               });
        PutPart(left, right, top, bottom);
    }
    TheCanvas.redrawAll = false;
}

void ReportPicture() {
    if (!Picture.changed || Picture.ended || !TheCanvas.open || Picture.parameters == nullptr)
        return;
    Picture.changed = false;
    char parameters[160];
    Picture.parameters(parameters, sizeof parameters);
    const std::string line =
        PictureLine(Picture.number, parameters, Picture.startColour, Picture.points);
    scatter_page_picture(line.c_str());
}

} // namespace web

void SetPictureParameters(PictureParametersFn parameters) {
    web::Picture.parameters = parameters;
}

bool BackendOpenGraphics() {
    using namespace web;
    if (!TheScreen.adapter) return false;
    TheCanvas.width = TheScreen.adapter->maxX + 1;
    TheCanvas.height = TheScreen.adapter->maxY + 1;
    scatter_page_open(TheCanvas.width, TheCanvas.height);
    TheCanvas.open = true;
    TheCanvas.redrawAll = true;
    PutPixelObserver = OnPutPixel;
    ClearDeviceObserver = OnClearDevice;
    Present();
    StartPacing();
    return true;
}

void BackendPixelChanged(int x, int y) {
    web::TheCanvas.changed.Mark(x, y);
}

void BackendScreenCleared() {
    web::TheCanvas.redrawAll = true;
}

// Text mode: the last state of the screen (which the program cleared before
// leaving graphics mode) reaches the canvas first.
void BackendCloseGraphics() {
    web::Present();
    web::TheCanvas.open = false;
}
