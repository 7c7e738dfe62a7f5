/*
 * Turns key presses into pairs of BIOS character and scan code and sends them to the type-ahead
 * buffer. KeyDown deals with Print Screen, Pause and Alt codes itself, then asks the tables
 * through PcKeystrokeOf; a press they leave open gets its character from the Text or TextUtf8 call
 * that follows. The two halves meet in textOwned_, which KeyDown sets afresh on every press and
 * the text calls read, so a press must be reported before its text. altCode_ likewise carries the
 * digits gathered by KeyDown to the KeyUp of left Alt.
 */
#include "platform/display/pc_keys.h"

#include <algorithm>
#include <iterator>

#include "platform/backend.h"

namespace {

// A key's BIOS keystroke words (scan code << 8 | character) in its four
// shift states, as the enhanced keyboard's BIOS gives them; 0: the key gives
// nothing in that state (or, for character keys, text input gives it).
struct KeyForms {
    std::uint16_t usage;
    std::uint16_t normal, shift, ctrl, alt;
};

// Letters have no rows: with Ctrl or Alt, PcKeystrokeOf builds their words from LetterScan, and
// otherwise they come as text. A low byte of 0 is still a keystroke, an extended one (F1 is
// 0x3B00); only a whole word of 0 means nothing.
constexpr KeyForms FixedKeys[] = {
    {Hid::Escape, 0x011B, 0x011B, 0x011B, 0x0100},
    {Hid::Backspace, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {Hid::Tab, 0x0F09, 0x0F00, 0x9400, 0xA500},
    {Hid::Enter, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {Hid::Space, 0, 0, 0x3920, 0x3920},
    {Hid::F1, 0x3B00, 0x5400, 0x5E00, 0x6800},
    {Hid::F2, 0x3C00, 0x5500, 0x5F00, 0x6900},
    {Hid::F3, 0x3D00, 0x5600, 0x6000, 0x6A00},
    {Hid::F4, 0x3E00, 0x5700, 0x6100, 0x6B00},
    {Hid::F5, 0x3F00, 0x5800, 0x6200, 0x6C00},
    {Hid::F6, 0x4000, 0x5900, 0x6300, 0x6D00},
    {Hid::F7, 0x4100, 0x5A00, 0x6400, 0x6E00},
    {Hid::F8, 0x4200, 0x5B00, 0x6500, 0x6F00},
    {Hid::F9, 0x4300, 0x5C00, 0x6600, 0x7000},
    {Hid::F10, 0x4400, 0x5D00, 0x6700, 0x7100},
    {Hid::F11, 0x8500, 0x8700, 0x8900, 0x8B00},
    {Hid::F12, 0x8600, 0x8800, 0x8A00, 0x8C00},
    {Hid::Insert, 0x5200, 0x5200, 0x9200, 0xA200},
    {Hid::Delete, 0x5300, 0x5300, 0x9300, 0xA300},
    {Hid::Home, 0x4700, 0x4700, 0x7700, 0x9700},
    {Hid::End, 0x4F00, 0x4F00, 0x7500, 0x9F00},
    {Hid::PageUp, 0x4900, 0x4900, 0x8400, 0x9900},
    {Hid::PageDown, 0x5100, 0x5100, 0x7600, 0xA100},
    {Hid::Up, 0x4800, 0x4800, 0x8D00, 0x9800},
    {Hid::Down, 0x5000, 0x5000, 0x9100, 0xA000},
    {Hid::Left, 0x4B00, 0x4B00, 0x7300, 0x9B00},
    {Hid::Right, 0x4D00, 0x4D00, 0x7400, 0x9D00},
    // The top row and punctuation: plain and shifted forms come as text.
    {Hid::Digit1, 0, 0, 0, 0x7800},
    {Hid::Digit2, 0, 0, 0x0300, 0x7900},
    {Hid::Digit3, 0, 0, 0, 0x7A00},
    {Hid::Digit4, 0, 0, 0, 0x7B00},
    {Hid::Digit5, 0, 0, 0, 0x7C00},
    {Hid::Digit6, 0, 0, 0x071E, 0x7D00},
    {Hid::Digit7, 0, 0, 0, 0x7E00},
    {Hid::Digit8, 0, 0, 0, 0x7F00},
    {Hid::Digit9, 0, 0, 0, 0x8000},
    {Hid::Digit0, 0, 0, 0, 0x8100},
    {Hid::Minus, 0, 0, 0x0C1F, 0x8200},
    {Hid::Equals, 0, 0, 0, 0x8300},
    {Hid::LeftBracket, 0, 0, 0x1A1B, 0x1A00},
    {Hid::RightBracket, 0, 0, 0x1B1D, 0x1B00},
    {Hid::Backslash, 0, 0, 0x2B1C, 0x2B00},
    {Hid::Semicolon, 0, 0, 0, 0x2700},
    {Hid::Apostrophe, 0, 0, 0, 0x2800},
    {Hid::Grave, 0, 0, 0, 0x2900},
    {Hid::Comma, 0, 0, 0, 0x3300},
    {Hid::Period, 0, 0, 0, 0x3400},
    {Hid::Slash, 0, 0, 0, 0x3500},
    // Keypad operators.
    {Hid::KeypadDivide, 0x352F, 0x352F, 0x9500, 0xA400},
    {Hid::KeypadMultiply, 0x372A, 0x372A, 0x9600, 0x3700},
    {Hid::KeypadMinus, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
    {Hid::KeypadPlus, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
    {Hid::KeypadEnter, 0x1C0D, 0x1C0D, 0x1C0A, 0xA600},
};

// Keypad keys that Num Lock switches between a cursor key (`normal` here)
// and a digit (`shift`); Shift reverses Num Lock. With Alt the digits enter
// a character code, which the caller collects.
constexpr KeyForms KeypadKeys[] = {
    {Hid::Keypad7, 0x4700, 0x4737, 0x7700, 0},      {Hid::Keypad8, 0x4800, 0x4838, 0x8D00, 0},
    {Hid::Keypad9, 0x4900, 0x4939, 0x8400, 0},      {Hid::Keypad4, 0x4B00, 0x4B34, 0x7300, 0},
    {Hid::Keypad5, 0x4C00, 0x4C35, 0x8F00, 0},      {Hid::Keypad6, 0x4D00, 0x4D36, 0x7400, 0},
    {Hid::Keypad1, 0x4F00, 0x4F31, 0x7500, 0},      {Hid::Keypad2, 0x5000, 0x5032, 0x9100, 0},
    {Hid::Keypad3, 0x5100, 0x5133, 0x7600, 0},      {Hid::Keypad0, 0x5200, 0x5230, 0x9200, 0},
    {Hid::KeypadPeriod, 0x5300, 0x532E, 0x9300, 0},
};

// Scan codes of the letter keys a..z where a US keyboard has them.
constexpr std::uint8_t LetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                         0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                         0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Unicode code points of the PC characters 0x80..0xFF (code page 437).
constexpr std::uint16_t UpperCharacters[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Ctrl+Backspace, 0x0E7F, becomes character 0x7F with scan code 0x0E.
PcKeystroke FromWord(std::uint16_t word) {
    return {static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)};
}

// The result points into the table itself, which is constant and outlives every caller; null means
// the key has no row there.
template <std::size_t N>
const KeyForms* FindForms(const KeyForms (&table)[N], std::uint16_t usage) {
    for (const KeyForms& forms : table)
        if (forms.usage == usage) return &forms;
    return nullptr;
}

// The letter a..z of a key: the layout's letter when it has one, else the
// letter printed at that place on a US keyboard; -1 for other keys.
int LetterIndex(std::uint16_t usage, std::uint32_t layoutCharacter) {
    // The layout's letter wins over the key's place, so Ctrl and Alt follow what the user sees: on
    // a French layout the key at the US Q gives 'a', hence 0. Only lower case counts here.
    if (layoutCharacter >= 'a' && layoutCharacter <= 'z')
        return static_cast<int>(layoutCharacter - 'a');
    // Another ASCII character means the key is punctuation or a digit in this layout, wherever it
    // sits. A letter of another alphabet (Cyrillic, say) and NoLayoutCharacter are both 0x80 or
    // more, so these go by the key's place.
    if (layoutCharacter < 0x80 || usage < Hid::A || usage > Hid::Z) return -1;
    return usage - Hid::A;
}

} // namespace

// The order of the lookups matters: keypad keys first, as they alone depend on Num Lock, then
// letters under Ctrl or Alt, then the fixed table.
std::optional<PcKeystroke> PcKeystrokeOf(std::uint16_t usage, std::uint32_t layoutCharacter,
                                         KeyModifiers modifiers) {
    const bool alt = modifiers.leftAlt, ctrl = modifiers.ctrl, shift = modifiers.shift;
    if (const KeyForms* forms = FindForms(KeypadKeys, usage)) {
        if (alt) return std::nullopt; // digits with Alt enter a code instead
        if (ctrl) return FromWord(forms->ctrl);
        // Either one alone selects the digit and both together cancel: Keypad7 with Num Lock on
        // gives 0x4737, and with Shift held as well 0x4700.
        const bool digit = modifiers.numLock != shift;
        return FromWord(digit ? forms->shift : forms->normal);
    }
    // This comes before the fixed table because a layout may put a letter on a punctuation key:
    // Dvorak has 's' on the US semicolon, and Ctrl there must give Ctrl+S.
    if (alt || ctrl) {
        const int letter = LetterIndex(usage, layoutCharacter);
        if (letter >= 0) {
            // Ctrl+C has index 2, so character 3 with scan code 0x2E. Alt gives character 0 with
            // the same scan code, and wins when Ctrl is held too.
            const auto ctrlCode = static_cast<std::uint8_t>(alt ? 0 : letter + 1);
            return PcKeystroke{ctrlCode, LetterScan[letter]};
        }
    }
    const KeyForms* forms = FindForms(FixedKeys, usage);
    if (!forms) return std::nullopt;
    // Alt outranks Ctrl, and Ctrl outranks Shift: Ctrl+Shift+F1 gives 0x5E00, the Ctrl form.
    const std::uint16_t word = alt     ? forms->alt
                               : ctrl  ? forms->ctrl
                               : shift ? forms->shift
                                       : forms->normal;
    // Shift+1 ends here, since its character depends on the layout and arrives as text.
    if (word == 0) return std::nullopt;
    return FromWord(word);
}

// KeyDown asks this only when the table gave no keystroke. Ctrl+1 is such a press: it has no form,
// yet any text that comes with it must not be typed.
bool KeyPressOwnsText(std::uint16_t usage, KeyModifiers modifiers) {
    return modifiers.ctrl || modifiers.leftAlt || FindForms(KeypadKeys, usage) != nullptr;
}

// Control characters and 0x7F give nothing; 0x20 to 0x7E stand for themselves. The rest are
// searched for: 0x00E9 is entry 2, so it becomes 0x82.
std::optional<std::uint8_t> PcCharacterOf(std::uint32_t codePoint) {
    if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<std::uint8_t>(codePoint);
    for (std::size_t i = 0; i < std::size(UpperCharacters); ++i)
        if (UpperCharacters[i] == codePoint) return static_cast<std::uint8_t>(0x80 + i);
    return std::nullopt;
}

int KeypadDigit(std::uint16_t usage) {
    // Keypad0 comes after Keypad9 in the usage ids, so it can't share the subtraction below.
    if (usage == Hid::Keypad0) return 0;
    if (usage >= Hid::Keypad1 && usage <= Hid::Keypad9) return usage - Hid::Keypad1 + 1;
    return -1;
}

bool PcKeyboard::KeyDown(std::uint16_t usage, KeyModifiers modifiers, std::uint32_t layoutCharacter,
                         bool repeat) {
    // Owned until shown otherwise: each early return below then leaves the press's text dropped,
    // and only the last step can let it through.
    textOwned_ = true;
    if (usage == Hid::PrintScreen) return !repeat;
    if (usage == Hid::Pause) {
        if (modifiers.ctrl && !repeat) SignalBreak();
        return false;
    }
    const int digit = KeypadDigit(usage);
    if (digit >= 0 && modifiers.leftAlt) {
        // The first digit starts from 0 in place of -1. Masking at every digit keeps the number
        // small and gives the same result as reducing the whole at the end: 1, 3, 0 gives 130,
        // while 3, 0, 0 gives 300 & 0xFF = 44.
        altCode_ = (std::max(altCode_, 0) * 10 + digit) & 0xFF;
        return false;
    }
    if (const auto keystroke = PcKeystrokeOf(usage, layoutCharacter, modifiers)) {
        PushKey(keystroke->character, keystroke->scan);
        return false;
    }
    textOwned_ = KeyPressOwnsText(usage, modifiers);
    return false;
}

void PcKeyboard::KeyUp(std::uint16_t usage) {
    if (usage == Hid::LeftAlt && altCode_ >= 0) {
        // No key stands behind the code, so its scan code is 0. A code of 0 is not sent, but is
        // still cleared, so the next Alt code starts afresh.
        if (altCode_ > 0) PushKey(static_cast<std::uint8_t>(altCode_), 0);
        altCode_ = -1;
    }
}

void PcKeyboard::Text(std::uint32_t codePoint) {
    if (textOwned_) return;
    if (const auto character = PcCharacterOf(codePoint)) PushKey(*character, 0);
}

void PcKeyboard::TextUtf8(std::string_view text) {
    if (textOwned_) return;
    std::size_t at = 0;
    while (at < text.size()) {
        std::uint32_t codePoint = static_cast<unsigned char>(text[at++]);
        // A stray continuation byte is skipped alone, and decoding resumes at the next byte.
        if ((codePoint & 0xC0) == 0x80 || codePoint >= 0xF8) continue; // no first byte
        int following = codePoint >= 0xF0 ? 3 : codePoint >= 0xE0 ? 2 : codePoint >= 0xC0 ? 1 : 0;
        // Strips the length bits from the first byte: the mask is 0x1F, 0x0F or 0x07 for one, two
        // or three following bytes. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
        if (following) codePoint &= 0x3Fu >> following;
        // A byte that is no continuation is left unread, so a sequence cut short doesn't swallow
        // the character after it.
        for (; following > 0 && at < text.size() &&
               (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
             --following)
            codePoint = codePoint << 6 | (static_cast<unsigned char>(text[at++]) & 0x3Fu);
        if (following == 0) Text(codePoint);
    }
}
