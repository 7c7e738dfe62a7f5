#include "platform/sdl/foreign_window.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace {

struct Watch {
    Display* x = nullptr;
    Window window = 0;
    int width = 0, height = 0;
    bool gone = false;
    int (*previousHandler)(Display*, XErrorEvent*) = nullptr;
};
Watch Watched;

// Errors about the watched window (it went while a request about it was on
// its way, on our connection or SDL's) mark it gone; any other goes to the
// handler that was there before.
int OnXError(Display* display, XErrorEvent* error) {
    if (error->resourceid == Watched.window &&
        (error->error_code == BadWindow || error->error_code == BadDrawable ||
         error->error_code == BadMatch)) {
        Watched.gone = true;
        return 0;
    }
    if (display == Watched.x) return 0;
    return Watched.previousHandler ? Watched.previousHandler(display, error) : 0;
}

} // namespace

bool ForeignWindowWatch(unsigned long& window, int& width, int& height, std::string& error) {
    Watched.x = XOpenDisplay(nullptr);
    if (!Watched.x) {
        error = "cannot open the X display to watch the screen saver's window";
        return false;
    }
    if (window == 0) window = DefaultRootWindow(Watched.x);
    char name[32];
    std::snprintf(name, sizeof name, "0x%lx", window);
    Watched.window = window;
    Watched.gone = false;
    Watched.previousHandler = XSetErrorHandler(OnXError);
    XSelectInput(Watched.x, window, StructureNotifyMask);
    Window root;
    int x, y;
    unsigned int w = 0, h = 0, border, depth;
    const Status known = XGetGeometry(Watched.x, window, &root, &x, &y, &w, &h, &border, &depth);
    XSync(Watched.x, False);
    if (!known || Watched.gone) {
        error = "there is no window " + std::string(name);
        ForeignWindowStop();
        return false;
    }
    width = Watched.width = static_cast<int>(w);
    height = Watched.height = static_cast<int>(h);
    return true;
}

ForeignWindowChange ForeignWindowPoll(int& width, int& height) {
    if (!Watched.x) return ForeignWindowChange::Same;
    bool resized = false;
    while (!Watched.gone && XPending(Watched.x) > 0) {
        XEvent event;
        XNextEvent(Watched.x, &event);
        if (event.type == DestroyNotify && event.xdestroywindow.window == Watched.window) {
            Watched.gone = true;
        } else if (event.type == ConfigureNotify && event.xconfigure.window == Watched.window &&
                   (event.xconfigure.width != Watched.width ||
                    event.xconfigure.height != Watched.height)) {
            Watched.width = event.xconfigure.width;
            Watched.height = event.xconfigure.height;
            resized = true;
        }
    }
    if (Watched.gone) return ForeignWindowChange::Gone;
    width = Watched.width;
    height = Watched.height;
    return resized ? ForeignWindowChange::Resized : ForeignWindowChange::Same;
}

void ForeignWindowStop() {
    if (!Watched.x) return;
    XSetErrorHandler(Watched.previousHandler);
    XCloseDisplay(Watched.x);
    Watched = Watch{};
}
