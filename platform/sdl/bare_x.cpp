// A full-screen window on an X server without a window manager (one started
// by hand, a kiosk): SDL asks the window manager for the full screen and
// takes it as granted, but with nobody to grant it the window keeps the size
// it was made with, centred, while SDL draws for the whole screen. There the
// program gives the window the screen itself.
#include "platform/sdl/internal.h"
// After the platform's headers, whose names Xlib's would shadow.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace sdl {
namespace {

// True when a window manager that follows the EWMH (and so grants a window
// the full screen it asks for) runs: it names its check window on the root.
bool EwmhWindowManager(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool named =
        XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1;
    if (data) XFree(data);
    return named;
}

} // namespace

void CoverDisplayOnBareX(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* const display = info.info.x11.display;
    SDL_Rect bounds;
    if (EwmhWindowManager(display) ||
        SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) != 0)
        return;
    XMoveResizeWindow(display, info.info.x11.window, bounds.x, bounds.y,
                      static_cast<unsigned>(bounds.w), static_cast<unsigned>(bounds.h));
    XRaiseWindow(display, info.info.x11.window);
    XFlush(display);
}

} // namespace sdl
