#include "platform/sdl/input_waiting.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include "platform/sdl/wayland_buffers.h"

bool InputWaiting(SDL_Window* window) {
    if (!window) return true;
    if (WaylandBuffersActive()) return WaylandInputWaiting();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    // Events Xlib has already read, or bytes on the connection (or the
    // connection in trouble).
    if (XEventsQueued(info.info.x11.display, QueuedAlready) > 0) return true;
    pollfd connection{ConnectionNumber(info.info.x11.display), POLLIN, 0};
    return poll(&connection, 1, 0) != 0;
}
