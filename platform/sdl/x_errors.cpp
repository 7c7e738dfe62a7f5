#include "platform/sdl/internal.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <string>

#include "platform/system.h"

namespace sdl {

namespace {

// What the handler noted. It runs on the main thread, inside the Xlib call
// that read the error, and may not make requests itself.
struct XErrors {
    ::Window own = 0;      // our window (an X one, not sdl::Window)
    bool ownGone = false;  // destroyed by someone else
    bool ownTaken = false; // ... and OwnX11WindowGone said so
    bool noted = false;    // an error to report (only the first is)
    Display* display = nullptr;
    unsigned char code = 0, request = 0, minor = 0;
};
XErrors Errors;

int OnXError(Display* display, XErrorEvent* error) {
    if (Errors.own != 0 && error->resourceid == Errors.own &&
        (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        Errors.ownGone = true;
        return 0;
    }
    // Once our window has gone, what SDL still asks about it on the way out
    // fails too, and says nothing new.
    if (Errors.ownGone || Errors.noted) return 0;
    Errors.noted = true;
    Errors.display = display;
    Errors.code = error->error_code;
    Errors.request = error->request_code;
    Errors.minor = error->minor_code;
    return 0;
}

// The name of the extension whose requests have the major opcode `major`, or "".
std::string ExtensionOf(Display* display, int major) {
    int count = 0;
    char** names = XListExtensions(display, &count);
    std::string found;
    for (int i = 0; i < count && found.empty(); ++i) {
        int opcode = 0, event = 0, error = 0;
        if (XQueryExtension(display, names[i], &opcode, &event, &error) && opcode == major)
            found = names[i];
    }
    if (names) XFreeExtensionList(names);
    return found;
}

// The request's name as Xlib's error database has it ("X_CreateGC",
// "X_ShmPutImage (MIT-SHM)"), or its numbers.
std::string RequestName(Display* display, int major, int minor) {
    char text[256] = "";
    if (major < 128) {
        XGetErrorDatabaseText(display, "XRequest", std::to_string(major).c_str(), "", text,
                              sizeof text);
        return *text ? text : "request " + std::to_string(major);
    }
    const std::string extension = ExtensionOf(display, major);
    const std::string numbers = std::to_string(major) + "." + std::to_string(minor);
    if (extension.empty()) return "request " + numbers;
    XGetErrorDatabaseText(display, "XRequest", (extension + "." + std::to_string(minor)).c_str(),
                          "", text, sizeof text);
    return (*text ? std::string(text) : "request " + numbers) + " (" + extension + ")";
}

std::string ErrorName(Display* display, int code) {
    char text[256] = "";
    XGetErrorText(display, code, text, sizeof text);
    return *text ? text : "error " + std::to_string(code);
}

} // namespace

void CatchX11Errors() {
    XSetErrorHandler(OnXError);
}

void WatchOwnX11Window(SDL_Window* window) {
    Errors.own = 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        Errors.own = info.info.x11.window;
}

bool OwnX11WindowDestroyed() {
    return Errors.ownGone;
}

bool OwnX11WindowGone() {
    if (!Errors.ownGone || Errors.ownTaken) return false;
    Errors.ownTaken = true;
    return true;
}

void HandleX11Errors() {
    if (!Errors.noted || !Errors.display) return;
    Display* const display = Errors.display;
    Errors.display = nullptr; // reported once; what follows is ignored
    WriteErrorLine("the X server refused " + RequestName(display, Errors.request, Errors.minor) +
                   ": " + ErrorName(display, Errors.code));
    Halt(DisplayLostCode);
}

} // namespace sdl
