// What the real display's files share. The program has one working thread:
// pacing, event pumping and presenting all happen inside the per-point calls
// BackendHeartbeat and BackendPixelChanged, which stay cheap by doing their
// work once per frame. A second thread only waits, and ends the process when
// a terminating signal is not acted on in time.
//   start.cpp         BackendStart (settings, signal handlers), text output,
//                     the clock, the process's exit
//   connection.cpp    the connection to the display (X11 or Wayland)
//   window.cpp        opening and closing the window, or taking a saver's
//   present.cpp       presenting TheScreen in the window, where it changed
//   events.cpp        the window's events: keys as the PC's, closing, exposure
//   pacing.cpp        the heartbeat: the pace of the drawing and the
//                     once-a-frame work (events, signals, presenting)
//   print_screen.cpp  the Print Screen key's picture file
//   signals.cpp       SIGINT, SIGTERM and SIGHUP, the watchdog, SIGPIPE
//   display_lost.cpp  the connection to the display breaking while running
//   saver.cpp         the screen savers' display
//   wayland_buffers.cpp  the window's pixels on Wayland
//   foreign_window.cpp   a saver's window that belongs to its daemon
//   x_errors.cpp      X errors: our window destroyed, requests refused
//   bare_x.cpp        full screen on an X server without a window manager
//   xkb_guard.cpp     SDL's Wayland keyboard before a keymap has come
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/display/display_settings.h"
#include "platform/display/pacer.h"
#include "platform/display/scaling.h"
#include "platform/saver.h"

namespace sdl {

// The settings read by BackendStart.
extern DisplaySettings Settings;
// Set when a screen saver runs the display (UseSaverDisplay).
extern std::optional<SaverDisplay> SaverMode;
// Puts the saver's pace, adapter and driver folder over the settings.
void ApplySaverDisplay();

// The connection: true once it is open; closes it on the way out (unless it broke).
bool ConnectionOpen();
void CloseConnection();

// The window: null while none is open.
SDL_Window* Window();
// A saver's window follows its owner (taken again after a resize; the
// program ends when it goes); true when it is not a saver's or still usable.
bool FollowForeignWindow();
// The window cannot be drawn, for `reason`: while the graphics screen opens
// it does not open (false); later the program ends at once.
bool CannotDraw(const std::string& reason);
// True when SDL's request to quit means that the connection to the display broke.
bool QuitMeansDisplayLost();
// A full-screen window on an X server without a window manager to grant
// the full screen (bare_x.cpp) is made to cover its display by the program.
void CoverDisplayOnBareX(SDL_Window* window);
// Closes the window, if one is open. Should that hang, the watchdog ends the
// process with `codeIfStuck`: the code of the way out it is part of.
void CloseWindow(int codeIfStuck);
// True once a window that another client destroyed was closed: SDL still
// holds it, and must not be asked to take it down (nor to quit, which would).
bool WindowAbandoned();

// Presenting: starts over for a screen of width x height pixels; shows what
// changed since the last call (false when the window cannot be drawn); the
// whole window is to be drawn again at the next Present.
void StartPresenting(int width, int height);
bool Present();
void RedrawAll();

// Takes every waiting window event.
void PumpEvents();

// Saves TheScreen as a PNG file in the current directory.
void SaveScreenPicture();

// Starts pacing the frames of a window refreshed every `period`: frames of
// as many refresh periods as the pace needs, after a first one of one.
void StartPacing(Nanoseconds period);

// Hooks SIGINT (Ctrl-Break), SIGTERM and SIGHUP (the end of the program),
// each unless inherited as ignored, starts the watchdog and ignores SIGPIPE.
void InstallSignalHandlers();
// Acts on the signals that arrived since the last look.
void HandleSignals();
// The watchdog's view of the way out: the main thread is ending the process
// with `code` (if that hangs, the watchdog ends it with the same code), or
// has begun writing the text it ends with (the watchdog then writes no "^C").
void WatchExit(int code);
void NoteTextWritten();
// The same for closing the window, which need not be the way out: should it
// not return in time, the watchdog ends the process with `code`.
void WatchClosing(int code);
void ClosingDone();

// --- display_lost.cpp ---
// The connection to the display breaking while the program runs (the X
// server or the Wayland compositor ended or crashed): the program ends with
// one line on standard error and DisplayLostCode, after the exit procedures,
// and asks nothing more of the display on its way out.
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

// --- foreign_window.cpp ---
// Watching a window that belongs to someone else: a screen-saver daemon's,
// or the root window. SDL 2.26 follows neither the size of such a window
// nor its end, and a request about a window that has gone would end the
// program through Xlib's error handler; this watches both on a connection
// of its own.
// Starts watching X window `window` (0: the root window, whose id it then
// gets) on the display SDL uses; its size in `width` and `height`. False,
// with the whole cause in `error` ("there is no window 0x...", "the window
// 0x... cannot be drawn into: it is input-only"), when there is no such
// window or it has no pixels the saver can draw.
bool ForeignWindowWatch(unsigned long& window, int& width, int& height, std::string& error);

enum class ForeignWindowChange { Same, Resized, Gone };
// What happened since the last look, without waiting; the new size after Resized.
ForeignWindowChange ForeignWindowPoll(int& width, int& height);
void ForeignWindowStop();
// The monitors that the watched window spans when it is the root window
// (RandR's monitor list, in the root's coordinates), as of the last poll, so
// that each shows a picture of its own; empty for any other window, or on a
// server without the list.
const std::vector<PictureArea>& ForeignWindowMonitors();

// --- wayland_buffers.cpp ---
// Presenting on native Wayland. SDL 2.26 gives a Wayland window no software
// surface of its own, and its fallback draws every frame through OpenGL,
// which without a GPU costs tens of times more than the picture. Instead the
// window's pixels live in two shared-memory buffers of ours, attached to
// SDL's own wl_surface with only the changed rectangles marked as damage.
// True when `window` is a Wayland window and its buffers can be made; the
// reason otherwise in `error`.
bool WaylandBuffersStart(SDL_Window* window, std::string& error);
bool WaylandBuffersActive();

// A buffer of width x height to draw the next frame into, and in `missed`
// the rectangles (window coordinates) that frames shown since it was last
// drawn changed; `whole` when it must be drawn whole (new, or too much
// missed). Null when both buffers are still held by the compositor (draw
// later), or when no buffer can be had: then `error` says why.
SDL_Surface* WaylandBuffersBegin(int width, int height, std::vector<SDL_Rect>& missed, bool& whole,
                                 std::string& error);
// Shows the buffer drawn since WaylandBuffersBegin: `damage` differs from
// the buffer shown before; `changed` is what the other buffer now lacks (or,
// with `whole`, all of it).
void WaylandBuffersShow(const std::vector<SDL_Rect>& damage, const std::vector<SDL_Rect>& changed,
                        bool whole);
// Takes the compositor's answers (buffers released) without waiting.
void WaylandBuffersPoll();
void WaylandBuffersStop();

// --- x_errors.cpp ---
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
// Installs the handler; call before SDL's x11 video starts, so that SDL
// passes on to it what its own handlers do not take and puts it back when
// it closes the display.
void CatchX11Errors();

// The window the program draws into and owns (null: none), when it is an X one.
void WatchOwnX11Window(SDL_Window* window);

// True, once, when our window was destroyed by another client.
bool OwnX11WindowGone();
// True from then on: the window is gone for good.
bool OwnX11WindowDestroyed();

// Ends the program on an error noted since the last look that is not about
// our window having gone: one line on standard error, then DisplayLostCode.
void HandleX11Errors();

} // namespace sdl
