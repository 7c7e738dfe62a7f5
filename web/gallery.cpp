// The gallery's drawing: the first pictures of clocks drawn by one build's
// viewer on the memory back end, in a web worker, exactly as the atlas's
// workers and the renderers draw them, with their measures and finished
// screens handed to the worker's JavaScript.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "platform/memory/memory.h"
#include "tools/atlas/drawing.h"
#include "viewer/viewer.h"

namespace {
std::vector<std::uint8_t> Finished; // the last finished screen
} // namespace

extern "C" {

// Start-up with `passes` colour passes a picture; 0 when graphics mode was
// entered, 1 otherwise.
EMSCRIPTEN_KEEPALIVE int GalleryStart(int passes) {
    MemoryReset();
    WatchDrawing();
    try {
        StartViewer(static_cast<std::int16_t>(passes));
    } catch (const MemoryExit&) {
        return 1;
    }
    if (!MemoryGraphicsOpen()) return 1;
    Finished.assign(static_cast<std::size_t>(MaxX + 1) * static_cast<std::size_t>(MaxY + 1), 0);
    Current.finished = Finished.data();
    return 0;
}

EMSCRIPTEN_KEEPALIVE int GalleryWidth() {
    return MaxX + 1;
}
EMSCRIPTEN_KEEPALIVE int GalleryHeight() {
    return MaxY + 1;
}
// The 16 colours, 0x00RRGGBB each.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* GalleryPalette() {
    return TheScreen.palette;
}

// Draws the first picture of `clock` (hundredths of the day); its finished
// screen, GalleryWidth() x GalleryHeight() colour indices row by row, or
// null when the program ended (a numeric failure).
EMSCRIPTEN_KEEPALIVE const std::uint8_t* GalleryDraw(std::uint32_t clock) {
    try {
        DrawFirstPicture(clock);
    } catch (const MemoryExit&) {
        return nullptr;
    }
    return Finished.data();
}

// The measures of the picture last drawn (a PictureRow).
EMSCRIPTEN_KEEPALIVE const PictureRow* GalleryRow() {
    return &Current.row;
}
}
