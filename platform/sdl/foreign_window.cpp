#include "platform/sdl/internal.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdio>
#include <string>

namespace sdl {

namespace {

struct Watch {
    Display* x = nullptr;
    ::Window window = 0; // the X window (sdl::Window is the SDL one)
    int width = 0, height = 0;
    bool gone = false;
    int (*previousHandler)(Display*, XErrorEvent*) = nullptr;
    bool root = false;
    int randrEvent = -1; // RandR's first event, when the server has the monitor list
    int pollsSinceRead = 0;
    std::vector<PictureArea> monitors;
};
Watch Watched;

// Polls between two readings of the monitor list without an event saying it
// changed (about two seconds at 20 frames a second): not every change of it
// comes with one.
constexpr int PollsBetweenMonitorReads = 40;

void ReadMonitors() {
    Watched.monitors.clear();
    Watched.pollsSinceRead = 0;
    if (Watched.randrEvent < 0) return;
    int count = 0;
    XRRMonitorInfo* list = XRRGetMonitors(Watched.x, Watched.window, True, &count);
    for (int i = 0; i < count; ++i)
        Watched.monitors.push_back(
            PictureArea{list[i].x, list[i].y, list[i].width, list[i].height});
    if (list) XRRFreeMonitors(list);
}

// Errors that say the watched window went while a request about it was on
// its way, on our connection or SDL's, mark it gone; any other error on our
// connection is of no account, and the rest go to the handler that was
// there before.
int OnXError(Display* display, XErrorEvent* error) {
    if (error->resourceid == Watched.window &&
        (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        Watched.gone = true;
        return 0;
    }
    if (display == Watched.x) return 0;
    return Watched.previousHandler ? Watched.previousHandler(display, error) : 0;
}

// Why pixels cannot be drawn into a window of these attributes, or "": an
// input-only window has none, and the window's pixels are written as true
// colour, which a colour-map visual (PseudoColor, GrayScale ...) would show
// as whatever its colour map holds.
std::string Undrawable(const XWindowAttributes& attributes) {
    if (attributes.c_class == InputOnly) return "it is input-only";
    const int visualClass = attributes.visual ? attributes.visual->c_class : -1;
    if (visualClass == TrueColor || visualClass == DirectColor) return {};
    static const char* const Names[] = {"StaticGray", "GrayScale", "StaticColor", "PseudoColor"};
    const std::string kind = visualClass >= 0 && visualClass < 4 ? Names[visualClass] : "unknown";
    return "its visual is " + kind + " of depth " + std::to_string(attributes.depth) +
           ", not true colour";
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
    XWindowAttributes attributes;
    const Status known = XGetWindowAttributes(Watched.x, window, &attributes);
    XSync(Watched.x, False);
    if (!known || Watched.gone) {
        error = "there is no window " + std::string(name);
        ForeignWindowStop();
        return false;
    }
    const std::string unusable = Undrawable(attributes);
    if (!unusable.empty()) {
        error = "the window " + std::string(name) + " cannot be drawn into: " + unusable;
        ForeignWindowStop();
        return false;
    }
    width = Watched.width = attributes.width;
    height = Watched.height = attributes.height;
    // The root window's monitors, each to get a picture of its own.
    Watched.root = window == DefaultRootWindow(Watched.x);
    int randrError = 0, major = 0, minor = 0;
    if (Watched.root && XRRQueryExtension(Watched.x, &Watched.randrEvent, &randrError) &&
        XRRQueryVersion(Watched.x, &major, &minor) && (major > 1 || minor >= 5)) {
        XRRSelectInput(Watched.x, window, RRScreenChangeNotifyMask);
    } else {
        Watched.randrEvent = -1;
    }
    ReadMonitors();
    return true;
}

ForeignWindowChange ForeignWindowPoll(int& width, int& height) {
    if (!Watched.x) return ForeignWindowChange::Same;
    bool resized = false, rearranged = false;
    while (!Watched.gone && XPending(Watched.x) > 0) {
        XEvent event;
        XNextEvent(Watched.x, &event);
        if (Watched.randrEvent >= 0 && event.type == Watched.randrEvent + RRScreenChangeNotify) {
            XRRUpdateConfiguration(&event);
            rearranged = true;
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == Watched.window) {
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
    if (rearranged ||
        (Watched.randrEvent >= 0 && ++Watched.pollsSinceRead >= PollsBetweenMonitorReads))
        ReadMonitors();
    width = Watched.width;
    height = Watched.height;
    return resized ? ForeignWindowChange::Resized : ForeignWindowChange::Same;
}

const std::vector<PictureArea>& ForeignWindowMonitors() {
    return Watched.monitors;
}

void ForeignWindowStop() {
    if (!Watched.x) return;
    XSetErrorHandler(Watched.previousHandler);
    XCloseDisplay(Watched.x);
    Watched = Watch{};
}

} // namespace sdl
