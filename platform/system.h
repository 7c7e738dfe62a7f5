// Start-up and exit, the command line, the time of day, text output and the
// coprocessor query: what the program needs of the system it runs on.
#pragma once

#include <cstdint>
#include <string_view>

// Platform start-up: starts the back end (its settings and its signal
// handlers; a bad setting ends the process with exit code 2 here), then keeps
// the command line, rebuilt as argv[1..] joined by single spaces.
void PlatformStart(int argc, char** argv);
// Graphics library initialisation: no mode entered, status 0.
void GraphicsStart();
// Keyboard and text-screen library initialisation. Break checking needs no
// set-up (the back end reports Ctrl-Break when polled), so this does nothing.
void KeyboardStart();

// The text after the program name.
std::string_view CommandLine();

// Registers a procedure to run when the program ends; procedures run in
// reverse order of registration, on every way out.
void AddExitProc(void (*proc)());
// Ends the program with `code` after the exit procedures.
[[noreturn]] void Halt(int code);

// Writes text to the program's standard output (the text screen).
void WriteText(std::string_view text);

// The time of day to hundredths.
struct TimeOfDay {
    std::uint8_t hour, minute, second, hundredths;
};
TimeOfDay GetTimeOfDay();

// Initialises the coprocessor and reads its control word back (0x037F when
// one answers).
std::uint16_t CoprocessorInitialWord();
