// The seam between the platform's common code (graphics state, driver files,
// type-ahead buffer, exits) and its back ends: memory/ (headless, always
// built), sdl/ (a real window) and web/ (a page's canvas). A program links
// exactly one back end, which defines every Backend* function below. The
// screen both sides work on is in platform/screen.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/screen.h"
#include "platform/system.h"

// --- provided by the common code, for the back ends ---

// Adds a keystroke to the 15-key type-ahead buffer; false (key dropped) when
// it is full. An extended key has character 0 and its PC scan code.
bool PushKey(std::uint8_t character, std::uint8_t scan);
// Ctrl-Break: sets the break flag and leaves the character 0, scan code 0
// keystroke in the buffer. Call it on the main thread.
void SignalBreak();
// Why the display cannot be opened or cannot show the graphics screen, in a
// few words ("DISPLAY is not set", SDL's reason): the graphics library adds it
// to the line on standard error that explains its failure.
void ReportDisplayFailure(std::string_view reason);
// Ends the program as a drawing call outside graphics mode does: `cause` as
// a line on standard error (none when empty), then the graphics library's
// message and exit code 1. For a display that can no longer be drawn.
[[noreturn]] void EndGraphicsUnusable(std::string_view cause);

// --- provided by each back end ---

// Called once by PlatformStart, before anything else of the platform runs:
// the back end reads its settings and installs its hooks here. A back end
// that cannot run as configured says why on standard error and ends the
// process with exit code 2.
void BackendStart();
// The adapter a display presents itself as (index in AdapterTable), or -1
// when no display can be opened.
int BackendDetectAdapter();
// Opens the graphics screen for TheScreen.adapter; false when it cannot.
bool BackendOpenGraphics();
// The screen changed at (x, y), or was cleared whole.
void BackendPixelChanged(int x, int y);
void BackendScreenCleared();
// The program's heartbeat, called by the keyboard test and the key read, so
// once for every point drawn and while a key is awaited: the back end counts
// the point and, once a frame, paces (sleeping when ahead), presents what
// changed and pumps its events, whose keys come back up through PushKey and
// SignalBreak before the call returns. The one way keys reach the program:
// KeyPressed -> BackendHeartbeat -> the pacer -> PumpEvents -> PushKey.
void BackendHeartbeat();
// Text mode: closes the graphics screen.
void BackendCloseGraphics();
void BackendWriteText(std::string_view text);
// Ends the process (after the common code ran the exit procedures).
[[noreturn]] void BackendExit(int code);
TimeOfDay BackendTimeOfDay();
std::uint16_t BackendCoprocessorWord();
