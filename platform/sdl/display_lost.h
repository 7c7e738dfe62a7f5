// The connection to the display breaking while the program runs (the X
// server or the Wayland compositor ended or crashed): the program ends with
// one line on standard error and DisplayLostCode, after the exit procedures,
// and asks nothing more of the display on its way out.
#pragma once

#include <SDL.h>

namespace sdl {

inline constexpr int DisplayLostCode = 3;

// Set once the connection is known to be broken.
extern bool DisplayLost;

// Ends the program as above.
[[noreturn]] void EndDisplayLost();

// Takes over Xlib's handler of a broken connection (which prints its own
// text and exits with 1); call once SDL's x11 video has started.
void CatchX11DisplayLoss();

// SDL reports a broken Wayland connection as a request to quit: true when
// that is what a quit request of `window` means.
bool WaylandConnectionBroken(SDL_Window* window);

} // namespace sdl
