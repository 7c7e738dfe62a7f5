// The connection to the display breaking while the program runs (the X
// server or the Wayland compositor ended or crashed): the program ends with
// one line on standard error and DisplayLostCode, after the exit procedures,
// and asks nothing more of the display on its way out.
#pragma once

#include <SDL.h>

#include <string>

namespace sdl {

inline constexpr int DisplayLostCode = 3;

// Set once the connection is known to be broken.
extern bool DisplayLost;

// Ends the program as above.
[[noreturn]] void EndDisplayLost();

// Takes over Xlib's handler of a broken connection (which prints its own
// text and exits with 1); call once SDL's x11 video has started.
void CatchX11DisplayLoss();

// Takes over libwayland's log (which writes its messages to standard error
// at once, before the program's own line about the same failure); call
// before SDL's Wayland video starts. The messages are held: a lost
// connection's line leaves them out, since it says the same.
void CatchWaylandLog();
// True while messages are held.
bool WaylandLogHeld();
// The messages held, joined by "; ", no longer held.
std::string TakeWaylandLog();
// Shows each message held as a line of the program's on standard error.
void WriteWaylandLog();

// SDL reports a broken Wayland connection as a request to quit: true when
// that is what a quit request of `window` means.
bool WaylandConnectionBroken(SDL_Window* window);

} // namespace sdl
