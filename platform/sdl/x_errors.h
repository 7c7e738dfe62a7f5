// X errors: a request of ours (or of SDL's for us) that the X server
// refused. Xlib's own handler would print its raw account of the request and
// end the program with 1; this one notes the error, and the main thread acts
// on it once a frame, outside any Xlib call:
//   - our window destroyed by another client (xdotool windowclose, xkill on
//     the window): the program ends as when the window is closed;
//   - any other error: one line with the error's and the request's names,
//     and the lost-display code.
// Errors about a screen saver's window that belongs to its daemon are the
// window's watcher's (foreign_window.cpp), which comes before this handler.
#pragma once

#include <SDL.h>

namespace sdl {

// Installs the handler; call before SDL's x11 video starts, so that SDL
// passes on to it what its own handlers do not take and puts it back when
// it closes the display.
void CatchX11Errors();

// The window the program draws into and owns (null: none), when it is an X one.
void WatchOwnX11Window(SDL_Window* window);

// True, once, when our window was destroyed by another client.
bool OwnX11WindowGone();

// Ends the program on an error noted since the last look that is not about
// our window having gone: one line on standard error, then DisplayLostCode.
void HandleX11Errors();

} // namespace sdl
