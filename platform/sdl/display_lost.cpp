#include "platform/sdl/internal.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <unistd.h>
#include <wayland-client-core.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/quoted.h"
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

// What libwayland said and the program has not yet shown, a message a line.
std::vector<std::string> WaylandLog;
constexpr std::size_t WaylandLogKept = 8; // the first ones; what follows repeats them

// libwayland's log, in place of its own handler, which writes to standard
// error at once: each message is kept, without its line end, to be shown
// as a line of the program's own or to be left out when the line of a lost
// connection says the same.
void OnWaylandLog(const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    std::string message = text;
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    if (!message.empty() && WaylandLog.size() < WaylandLogKept) WaylandLog.push_back(message);
}

} // namespace

void EndDisplayLost() {
    if (DisplayLost) _exit(DisplayLostCode); // reported again on the way out
    DisplayLost = true;
    WaylandLog.clear(); // the library's account of the same loss
    WriteErrorLine("lost the connection to the display");
    Halt(DisplayLostCode);
}

void CatchX11DisplayLoss() {
    using SetHandler = XIOErrorHandler (*)(XIOErrorHandler);
    if (void* set = LoadedFunction("libX11.so.6", "XSetIOErrorHandler"))
        reinterpret_cast<SetHandler>(set)(OnX11ConnectionBroken);
}

void CatchWaylandLog() {
    wl_log_set_handler_client(OnWaylandLog);
}

bool WaylandLogHeld() {
    return !WaylandLog.empty();
}

std::string TakeWaylandLog() {
    std::string all;
    for (const std::string& message : WaylandLog)
        all += (all.empty() ? "" : "; ") + message;
    WaylandLog.clear();
    return all;
}

void WriteWaylandLog() {
    for (const std::string& message : WaylandLog)
        WriteErrorLine("the Wayland library says " + Quoted(message));
    WaylandLog.clear();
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
