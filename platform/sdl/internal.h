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
//   wayland_buffers   the window's pixels on Wayland
//   foreign_window    a saver's window that belongs to its daemon
//   x_errors.cpp      X errors: our window destroyed, requests refused
//   xkb_guard.cpp     SDL's Wayland keyboard before a keymap has come
#pragma once

#include <SDL.h>

#include <optional>
#include <string>

#include "platform/display/display_settings.h"
#include "platform/display/pacer.h"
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

} // namespace sdl
