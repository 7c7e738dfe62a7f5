// The PC keyboard as a window's key events give it: what a key press puts
// into the type-ahead buffer, with the BIOS's character and scan codes. Keys
// are named by their USB HID usage ids (keyboard page), which every back end
// can give: SDL's scancodes are those ids, and a browser's KeyboardEvent.code
// names map onto them one to one. PcKeyboard is the one state machine every
// back end feeds its key events to; the functions below it are its table.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The USB HID usage ids (keyboard page 0x07) of the keys the table knows.
namespace Hid {
inline constexpr std::uint16_t A = 0x04, Z = 0x1D;
inline constexpr std::uint16_t Digit1 = 0x1E, Digit2 = 0x1F, Digit3 = 0x20, Digit4 = 0x21,
                               Digit5 = 0x22, Digit6 = 0x23, Digit7 = 0x24, Digit8 = 0x25,
                               Digit9 = 0x26, Digit0 = 0x27;
inline constexpr std::uint16_t Enter = 0x28, Escape = 0x29, Backspace = 0x2A, Tab = 0x2B,
                               Space = 0x2C, Minus = 0x2D, Equals = 0x2E, LeftBracket = 0x2F,
                               RightBracket = 0x30, Backslash = 0x31, Semicolon = 0x33,
                               Apostrophe = 0x34, Grave = 0x35, Comma = 0x36, Period = 0x37,
                               Slash = 0x38;
inline constexpr std::uint16_t F1 = 0x3A, F2 = 0x3B, F3 = 0x3C, F4 = 0x3D, F5 = 0x3E, F6 = 0x3F,
                               F7 = 0x40, F8 = 0x41, F9 = 0x42, F10 = 0x43, F11 = 0x44, F12 = 0x45;
inline constexpr std::uint16_t PrintScreen = 0x46, Pause = 0x48, Insert = 0x49, Home = 0x4A,
                               PageUp = 0x4B, Delete = 0x4C, End = 0x4D, PageDown = 0x4E,
                               Right = 0x4F, Left = 0x50, Down = 0x51, Up = 0x52;
inline constexpr std::uint16_t KeypadDivide = 0x54, KeypadMultiply = 0x55, KeypadMinus = 0x56,
                               KeypadPlus = 0x57, KeypadEnter = 0x58, Keypad1 = 0x59,
                               Keypad2 = 0x5A, Keypad3 = 0x5B, Keypad4 = 0x5C, Keypad5 = 0x5D,
                               Keypad6 = 0x5E, Keypad7 = 0x5F, Keypad8 = 0x60, Keypad9 = 0x61,
                               Keypad0 = 0x62, KeypadPeriod = 0x63;
inline constexpr std::uint16_t LeftAlt = 0xE2;
} // namespace Hid

// The modifier state of a key press. Only the left Alt key is Alt: the right
// one is AltGr on most layouts and leaves its characters to text input.
struct KeyModifiers {
    bool shift = false;   // either Shift key
    bool ctrl = false;    // either Ctrl key
    bool leftAlt = false; // the left Alt key
    bool numLock = false; // Num Lock on
};

// Where a back end keeps each modifier in its own modifier bits.
struct ModifierMasks {
    unsigned shift, ctrl, leftAlt, numLock;
};

// The modifiers that `bits` holds, as `masks` places them.
constexpr KeyModifiers ModifiersOf(unsigned bits, const ModifierMasks& masks) {
    return {.shift = (bits & masks.shift) != 0,
            .ctrl = (bits & masks.ctrl) != 0,
            .leftAlt = (bits & masks.leftAlt) != 0,
            .numLock = (bits & masks.numLock) != 0};
}

// The layout character of a key that gives none (a function, cursor or
// modifier key).
inline constexpr std::uint32_t NoLayoutCharacter = 0xFFFFFFFF;

// One keystroke of the type-ahead buffer: character 0 marks an extended key.
struct PcKeystroke {
    std::uint8_t character;
    std::uint8_t scan;
};

// The PC keyboard across a back end's key events. A press gives its keystroke
// through the table below (PcKeystrokeOf); the text a press types gives its
// PC characters, unless that press gave its own code (Ctrl, left Alt, the
// keypad, any keystroke of its own); left Alt with keypad digits types a
// character code, delivered when Alt is released (none for 0); Ctrl+Pause is
// Ctrl-Break. Everything goes to the type-ahead buffer through PushKey and
// SignalBreak (platform/backend.h).
class PcKeyboard {
  public:
    // A key press, auto-repeat included (`repeat`): its usage id, the
    // modifiers held and the layout's character of the key without modifiers
    // (NoLayoutCharacter when it has none or it is not known). True when it
    // is a first press of Print Screen, which is the back end's to act on.
    bool KeyDown(std::uint16_t usage, KeyModifiers modifiers, std::uint32_t layoutCharacter,
                 bool repeat);
    void KeyUp(std::uint16_t usage);
    // The text the last key press typed: one Unicode code point, or UTF-8
    // (a malformed sequence is dropped). Characters the PC lacks are dropped.
    void Text(std::uint32_t codePoint);
    void TextUtf8(std::string_view text);

  private:
    bool textOwned_ = false; // the last press gave its own code: its text is dropped
    int altCode_ = -1;       // a character code typed on the keypad with Alt, or -1
};

// The keystroke of a key press whose code does not come from text input:
// Esc, Enter, Backspace, Tab, function, cursor and keypad keys in every
// shift state, and every key held with Ctrl or (left) Alt. `layoutCharacter`
// is the Unicode code point the keyboard layout gives the key without
// modifiers (lower case for letters), or NoLayoutCharacter: a letter key
// takes its letter from the layout when it has one, else from where it sits
// on a US keyboard. Nothing for modifier keys, for keys that give no code,
// and for plain or shifted character keys, whose character comes from text
// input.
std::optional<PcKeystroke> PcKeystrokeOf(std::uint16_t usage, std::uint32_t layoutCharacter,
                                         KeyModifiers modifiers);
// True when a key press with these modifiers gives its code itself whatever
// the table says, so that its text is dropped.
bool KeyPressOwnsText(std::uint16_t usage, KeyModifiers modifiers);
// The PC character (code page 437) of a Unicode code point, or nothing.
std::optional<std::uint8_t> PcCharacterOf(std::uint32_t codePoint);
// The digit 0..9 of a keypad digit key, or -1.
int KeypadDigit(std::uint16_t usage);
