// The window's events: its keyboard as the PC's (key presses through the PC
// keyboard table, text input as PC characters, Alt with keypad digits as a
// character code, Ctrl-Pause as Ctrl-Break, Print Screen as a picture file),
// closing the window as the Esc key, and exposure as a redraw.
#include <SDL.h>

#include <algorithm>

#include "platform/backend.h"
#include "platform/keyboard/pc_keys.h"
#include "platform/sdl/display.h"
#include "platform/sdl/display_lost.h"

namespace {

// SDL's scancodes are the USB HID usage ids the PC keyboard table is keyed by.
static_assert(SDL_SCANCODE_A == Hid::A && SDL_SCANCODE_Z == Hid::Z);
static_assert(SDL_SCANCODE_1 == Hid::Digit1 && SDL_SCANCODE_0 == Hid::Digit0);
static_assert(SDL_SCANCODE_RETURN == Hid::Enter && SDL_SCANCODE_SLASH == Hid::Slash);
static_assert(SDL_SCANCODE_SEMICOLON == Hid::Semicolon && SDL_SCANCODE_F12 == Hid::F12);
static_assert(SDL_SCANCODE_PRINTSCREEN == Hid::PrintScreen && SDL_SCANCODE_PAUSE == Hid::Pause);
static_assert(SDL_SCANCODE_INSERT == Hid::Insert && SDL_SCANCODE_UP == Hid::Up);
static_assert(SDL_SCANCODE_KP_DIVIDE == Hid::KeypadDivide && SDL_SCANCODE_KP_1 == Hid::Keypad1);
static_assert(SDL_SCANCODE_KP_0 == Hid::Keypad0 && SDL_SCANCODE_KP_PERIOD == Hid::KeypadPeriod);
static_assert(SDL_SCANCODE_LALT == Hid::LeftAlt);

struct KeyboardState {
    bool textBelongsToKey = false; // the text of the current key press is already handled
    int altCode = -1;              // a character code typed on the keypad with Alt, or -1
    bool closePending = false;     // the window was closed: Esc still to be queued
};
KeyboardState Keyboard;

KeyModifiers ModifiersOf(Uint16 mod) {
    return {.shift = (mod & KMOD_SHIFT) != 0,
            .ctrl = (mod & KMOD_CTRL) != 0,
            .leftAlt = (mod & KMOD_LALT) != 0,
            .numLock = (mod & KMOD_NUM) != 0};
}

// The layout's character of a key: SDL's keycode is that code point, unless
// it marks a key without one.
std::uint32_t LayoutCharacterOf(SDL_Keycode key) {
    if ((key & SDLK_SCANCODE_MASK) != 0) return NoLayoutCharacter;
    return static_cast<std::uint32_t>(key);
}

void OnKeyDown(const SDL_KeyboardEvent& event) {
    const auto usage = static_cast<std::uint16_t>(event.keysym.scancode);
    const KeyModifiers modifiers = ModifiersOf(event.keysym.mod);
    Keyboard.textBelongsToKey = KeyPressOwnsText(usage, modifiers);
    if (usage == Hid::PrintScreen) {
        Keyboard.textBelongsToKey = true;
        if (!event.repeat) SaveScreenPicture();
        return;
    }
    if (usage == Hid::Pause) {
        if (modifiers.ctrl && !event.repeat) SignalBreak();
        return;
    }
    const int digit = KeypadDigit(usage);
    if (digit >= 0 && modifiers.leftAlt) {
        Keyboard.altCode = (std::max(Keyboard.altCode, 0) * 10 + digit) & 0xFF;
        return;
    }
    if (const auto keystroke = PcKeystrokeOf(usage, LayoutCharacterOf(event.keysym.sym), modifiers))
        PushKey(keystroke->character, keystroke->scan);
}

void OnKeyUp(const SDL_KeyboardEvent& event) {
    // Releasing Alt delivers a code typed on the keypad (none for 0).
    if (event.keysym.scancode == SDL_SCANCODE_LALT && Keyboard.altCode >= 0) {
        if (Keyboard.altCode > 0) PushKey(static_cast<std::uint8_t>(Keyboard.altCode), 0);
        Keyboard.altCode = -1;
    }
}

// Queues the characters of a UTF-8 text; those the PC lacks are dropped.
void OnText(const char* text) {
    if (Keyboard.textBelongsToKey) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    while (*bytes) {
        std::uint32_t codePoint = *bytes;
        int following = codePoint >= 0xF0 ? 3 : codePoint >= 0xE0 ? 2 : codePoint >= 0xC0 ? 1 : 0;
        if (following) codePoint &= 0x3Fu >> following;
        ++bytes;
        for (; following > 0 && (*bytes & 0xC0) == 0x80; --following)
            codePoint = codePoint << 6 | (*bytes++ & 0x3Fu);
        if (following == 0)
            if (const auto character = PcCharacterOf(codePoint)) PushKey(*character, 0);
    }
}

} // namespace

void PumpEvents() {
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        const bool key = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP ||
                         event.type == SDL_TEXTINPUT;
        if (key && SaverMode) continue; // a screen saver's keyboard is its daemon's
        switch (event.type) {
        case SDL_QUIT:
            if (QuitMeansDisplayLost()) EndDisplayLost();
            Keyboard.closePending = true;
            break;
        case SDL_KEYDOWN:
            OnKeyDown(event.key);
            break;
        case SDL_KEYUP:
            OnKeyUp(event.key);
            break;
        case SDL_TEXTINPUT:
            OnText(event.text.text);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_RESTORED)
                RedrawAll();
            break;
        default:
            break;
        }
    }
    // Closing the window is the Esc key; it waits for room in the buffer.
    if (Keyboard.closePending && PushKey(27, 1)) Keyboard.closePending = false;
}
