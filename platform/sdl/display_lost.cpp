#include "platform/sdl/display_lost.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system.h"

namespace sdl {

bool DisplayLost = false;

namespace {

// A function of a library SDL has loaded already (looked up, never loaded
// here), or null.
void* LoadedFunction(const char* library, const char* name) {
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) return nullptr;
    void* function = dlsym(handle, name);
    dlclose(handle); // SDL keeps its own reference
    return function;
}

// Xlib's handler must not return: Xlib would end the process itself.
int OnX11ConnectionBroken(Display*) {
    EndDisplayLost();
}

} // namespace

void EndDisplayLost() {
    if (DisplayLost) _exit(DisplayLostCode); // reported again on the way out
    DisplayLost = true;
    WriteErrorLine("lost the connection to the display");
    Halt(DisplayLostCode);
}

void CatchX11DisplayLoss() {
    using SetHandler = XIOErrorHandler (*)(XIOErrorHandler);
    if (void* set = LoadedFunction("libX11.so.6", "XSetIOErrorHandler"))
        reinterpret_cast<SetHandler>(set)(OnX11ConnectionBroken);
}

bool WaylandConnectionBroken(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND)
        return false;
    using GetError = int (*)(wl_display*);
    void* get = LoadedFunction("libwayland-client.so.0", "wl_display_get_error");
    return get && reinterpret_cast<GetError>(get)(info.info.wl.display) != 0;
}

} // namespace sdl
