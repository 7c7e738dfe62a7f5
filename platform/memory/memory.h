// The headless back end: the screen lives only in TheScreen, the keyboard is a
// script, the clock is fixed and the end of the program is an exception that
// the caller catches. Used by the tests and the renderers.
#pragma once

#include <cstdint>
#include <string>

#include "platform/internal.h"
#include "platform/system.h"

// Thrown by the back end's process end, after the exit procedures have run.
struct MemoryExit {
    int code;
};

// Thrown by a key test past the budget set with MemorySetKeyTestBudget: a
// program that should have ended still runs.
struct MemoryBudgetSpent {
    std::uint64_t keyTests;
};

// Everything back to the defaults: the vga adapter, the clock at 00:00:00.00,
// a coprocessor that answers (0x037F), no scripted keys, no key tests made,
// no key test budget, graphics closed, no output; the common platform state
// reset too.
void MemoryReset();

// The adapter the display presents itself as (a row of AdapterTable), or -1
// for no display at all.
void MemorySetAdapter(int index);
void MemorySetClock(TimeOfDay time);
// The control word the coprocessor reads back after its initialisation.
void MemorySetCoprocessorWord(std::uint16_t word);
// Where driver files are read from with the empty path ("" is the current
// directory, the default).
void MemorySetDriverFolder(const std::string& folder);

// Scripted keyboard: the keystroke is typed after `afterTests` key tests, so
// the key test numbered afterTests + 1 is the first to find it waiting (0: it
// is waiting before the first test). An extended key has character 0 and its
// scan code. Keys typed at the same count arrive in the order scripted; a key
// typed into a full buffer is lost.
void MemoryTypeKey(std::uint64_t afterTests, std::uint8_t character, std::uint8_t scan = 0);
// Ctrl-Break, pressed after `afterTests` key tests.
void MemoryBreakAfter(std::uint64_t afterTests);
// The key tests made so far.
std::uint64_t MemoryKeyTests();
// At most `tests` key tests (every point drawn makes one): the next throws
// MemoryBudgetSpent. 0: no limit.
void MemorySetKeyTestBudget(std::uint64_t tests);

// What the program wrote to its standard output.
const std::string& MemoryOutput();
// True while the graphics screen is open (entered and not yet switched back to
// text mode).
bool MemoryGraphicsOpen();

// Observers of the drawing calls (see platform/internal.h); null to remove.
void MemorySetPixelHook(PutPixelObserverFn hook);
void MemorySetClearHook(ClearDeviceObserverFn hook);
