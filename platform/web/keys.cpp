// The page's keys as the PC keyboard's, through the shared PC keyboard table:
// a key press gives its keystroke (extended keys, Ctrl and Alt combinations)
// or, for a plain or shifted character key, the character the page says it
// types; Alt with keypad digits types a character code; Ctrl+Pause (Break)
// is Ctrl-Break. Print Screen never reaches the program.
#include <emscripten.h>

#include <algorithm>

#include "platform/backend.h"
#include "platform/keyboard/pc_keys.h"
#include "platform/web/page.h"
#include "platform/web/parts.h"

namespace {

int AltCode = -1; // a character code typed on the keypad with Alt, or -1

KeyModifiers ModifiersOf(int bits) {
    return {.shift = (bits & WebShift) != 0,
            .ctrl = (bits & WebCtrl) != 0,
            .leftAlt = (bits & WebLeftAlt) != 0,
            .numLock = (bits & WebNumLock) != 0};
}

// The layout's character of a key without modifiers, as far as the page's
// character tells it: a letter in lower case; others are not known.
std::uint32_t LayoutCharacterOf(int text) {
    if (text >= 'A' && text <= 'Z') return static_cast<std::uint32_t>(text - 'A' + 'a');
    if (text >= 'a' && text <= 'z') return static_cast<std::uint32_t>(text);
    return NoLayoutCharacter;
}

void OnKeyDown(std::uint16_t usage, KeyModifiers modifiers, int text, bool repeat) {
    if (usage == Hid::PrintScreen) return;
    if (usage == Hid::Pause) {
        if (modifiers.ctrl && !repeat) SignalBreak();
        return;
    }
    const int digit = KeypadDigit(usage);
    if (digit >= 0 && modifiers.leftAlt) {
        AltCode = (std::max(AltCode, 0) * 10 + digit) & 0xFF;
        return;
    }
    if (const auto keystroke = PcKeystrokeOf(usage, LayoutCharacterOf(text), modifiers)) {
        PushKey(keystroke->character, keystroke->scan);
        return;
    }
    if (text > 0 && !KeyPressOwnsText(usage, modifiers))
        if (const auto character = PcCharacterOf(static_cast<std::uint32_t>(text)))
            PushKey(*character, 0);
}

void OnKeyUp(std::uint16_t usage) {
    // Releasing Alt delivers a code typed on the keypad (none for 0).
    if (usage == Hid::LeftAlt && AltCode >= 0) {
        if (AltCode > 0) PushKey(static_cast<std::uint8_t>(AltCode), 0);
        AltCode = -1;
    }
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void scatter_web_key(int usage, int modifiers, int text, int down,
                                                     int repeat) {
    const auto code = static_cast<std::uint16_t>(usage);
    if (down)
        OnKeyDown(code, ModifiersOf(modifiers), text, repeat != 0);
    else
        OnKeyUp(code);
}

void TakeKeys() {
    scatter_page_take_keys();
}
