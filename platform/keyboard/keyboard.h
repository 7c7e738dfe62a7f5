// The keyboard and text-screen library: the keyboard test, the key read with
// its break check, and the switch back to text mode.
#pragma once

#include <cstdint>

// True when a key code can be read at once: a keystroke is buffered, or the
// scan code of an extended key read earlier is pending. Never waits.
bool KeyPressed();
// One 8-bit code: the character of an ordinary keystroke; 0 for an extended
// keystroke, whose scan code the next call returns; 3 for the Ctrl-Break
// entry (character and scan code 0). Acts first on a pending Ctrl-Break:
// discards the typed keys, writes "^C" and a line end and ends the program
// with exit code 255.
std::uint8_t ReadKey();
// Switches the display to text mode `mode` (3: 80 x 25 colour text); here it
// closes the graphics screen.
void TextMode(std::int16_t mode);
