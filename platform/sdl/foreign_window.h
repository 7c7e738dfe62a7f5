// Watching a window that belongs to someone else: a screen-saver daemon's,
// or the root window. SDL 2.26 follows neither the size of such a window
// nor its end, and a request about a window that has gone would end the
// program through Xlib's error handler; this watches both on a connection
// of its own.
#pragma once

#include <string>

namespace sdl {

// Starts watching X window `window` (0: the root window, whose id it then
// gets) on the display SDL uses; its size in `width` and `height`. False,
// with the whole cause in `error` ("there is no window 0x...", "the window
// 0x... cannot be drawn into: it is input-only"), when there is no such
// window or it has no pixels the saver can draw.
bool ForeignWindowWatch(unsigned long& window, int& width, int& height, std::string& error);

enum class ForeignWindowChange { Same, Resized, Gone };
// What happened since the last look, without waiting; the new size after Resized.
ForeignWindowChange ForeignWindowPoll(int& width, int& height);
void ForeignWindowStop();

} // namespace sdl
