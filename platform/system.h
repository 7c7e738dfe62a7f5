// Start-up and exit, the command line, the time of day, text output and the
// coprocessor query: what the program needs of the system it runs on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Platform start-up: makes the standard streams safe (OpenStandardStreams),
// starts the back end (its settings and its signal handlers; a bad setting
// ends the process with exit code 2 here), then keeps the command line,
// rebuilt as argv[1..] joined by single spaces.
void PlatformStart(int argc, char** argv);

// Makes sure descriptors 0, 1 and 2 are open, so that no file or connection
// opened later takes their numbers and receives what is meant for a standard
// stream. One that is closed is opened on /dev/null the wrong way round
// (standard input for writing, output and error for reading), so that using
// it still fails as on a closed descriptor. PlatformStart calls it first;
// programs that do not start the platform call it first thing in main.
void OpenStandardStreams();
// Graphics library initialisation: no mode entered, status 0.
void GraphicsStart();

// The text after the program name.
std::string_view CommandLine();
// That text for these arguments: argv[1..argc-1] joined by single blanks.
std::string JoinArguments(int argc, char** argv);

// Registers a procedure to run when the program ends; procedures run in
// reverse order of registration, on every way out.
void AddExitProc(void (*proc)());
// Ends the program with `code` after the exit procedures.
[[noreturn]] void Halt(int code);

// Writes text to the program's standard output (the text screen).
void WriteText(std::string_view text);
// Writes `text` to standard error as it is.
void WriteError(std::string_view text);
// Writes all of `text` to the open file `descriptor`, again where a signal
// interrupted the write; stops at the first error.
void WriteAll(int descriptor, std::string_view text);
// Writes "PROGRAM: `text`" and a line feed to standard error.
void WriteErrorLine(std::string_view text);

// The time of day to hundredths.
struct TimeOfDay {
    std::uint8_t hour, minute, second, hundredths;
};
TimeOfDay GetTimeOfDay();

// Initialises the coprocessor and reads its control word back (0x037F when
// one answers).
std::uint16_t CoprocessorInitialWord();
