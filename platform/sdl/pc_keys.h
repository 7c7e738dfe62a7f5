// The PC keyboard as the window's key events give it: what a key press puts
// into the type-ahead buffer, with the BIOS's character and scan codes.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

// One keystroke of the type-ahead buffer: character 0 marks an extended key.
struct PcKeystroke {
    std::uint8_t character;
    std::uint8_t scan;
};

// The keystroke of a key press whose code does not come from text input:
// Esc, Enter, Backspace, Tab, function, cursor and keypad keys in every
// shift state, and every key held with Ctrl or (left) Alt. Nothing for
// modifier keys, for keys that give no code, and for plain or shifted
// character keys, whose character comes from text input.
std::optional<PcKeystroke> PcKeystrokeOf(SDL_Scancode scancode, SDL_Keycode key, Uint16 modifiers);
// True when a key press with these modifiers produces its code itself, so
// that the text input event that follows it must be dropped.
bool KeyPressOwnsText(SDL_Scancode scancode, Uint16 modifiers);
// The PC character (code page 437) of a Unicode code point, or nothing.
std::optional<std::uint8_t> PcCharacterOf(std::uint32_t codePoint);
// The digit 0..9 of a keypad digit key, or -1.
int KeypadDigit(SDL_Scancode scancode);
