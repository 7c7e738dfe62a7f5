// What the real display's files share. The program has one working thread:
// pacing, event pumping and presenting all happen inside the per-point calls
// BackendTick and BackendPixelChanged, which stay cheap by doing
// their work once per frame. A second thread only waits, and ends the
// process when a terminating signal is not acted on in time.
//   start.cpp         BackendStart (settings, signal handlers), text output,
//                     the clock, the process's exit
//   window.cpp        the connection to the display, the window, presenting
//   events.cpp        the window's events: keys as the PC's, closing, exposure
//   print_screen.cpp  the Print Screen key's picture file
//   pacing.cpp        the pace of the drawing and the once-a-frame work
//   signals.cpp       SIGINT, SIGTERM and SIGHUP, the watchdog, SIGPIPE
//   display_lost.cpp  the connection to the display breaking while running
//   saver.cpp         the screen savers' display
//   wayland_buffers   the window's pixels on Wayland
//   foreign_window    a saver's window that belongs to its daemon
//   x_errors.cpp      X errors: our window destroyed, requests refused
//   xkb_guard.cpp     SDL's Wayland keyboard before a keymap has come
#pragma once

#include <optional>

#include "platform/display/display_settings.h"
#include "platform/display/pacer.h"
#include "platform/saver.h"

// The settings read by BackendStart.
extern DisplaySettings Settings;
// Set when a screen saver runs the display (UseSaverDisplay).
extern std::optional<SaverDisplay> SaverMode;
// Puts the saver's pace, adapter and driver folder over the settings.
void ApplySaverDisplay();

// The window: true while it is open; shows what changed since the last call.
bool WindowOpen();
void Present();
// The whole window is to be drawn again at the next Present.
void RedrawAll();

// Takes every waiting window event.
void PumpEvents();
// True when SDL's request to quit means that the connection to the display broke.
bool QuitMeansDisplayLost();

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
