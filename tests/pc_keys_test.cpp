// The PC keyboard table as every back end feeds it: USB HID usage ids, the
// layout's character of the key, and a neutral modifier set; and the PC
// keyboard's state machine over a back end's key events.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/display/pc_keys.h"

// The type-ahead buffer as the PC keyboard sees it: what it was given, in
// order; Ctrl-Break as (-1, -1).
std::vector<std::pair<int, int>> Typed;

bool PushKey(std::uint8_t character, std::uint8_t scan) {
    Typed.emplace_back(character, scan);
    return true;
}

void SignalBreak() {
    Typed.emplace_back(-1, -1);
}

namespace {

// The key where a US keyboard has Q.
constexpr std::uint16_t KeyQ = Hid::A + ('q' - 'a');
constexpr std::uint16_t KeyE = Hid::A + ('e' - 'a');

constexpr KeyModifiers None{};
constexpr KeyModifiers Shift{.shift = true};
constexpr KeyModifiers Ctrl{.ctrl = true};
constexpr KeyModifiers LeftAlt{.leftAlt = true};
constexpr KeyModifiers NumLock{.numLock = true};
constexpr KeyModifiers ShiftNumLock{.shift = true, .numLock = true};

struct KeyCase {
    const char* name;
    std::uint16_t usage;
    std::uint32_t layoutCharacter;
    KeyModifiers modifiers;
    int character, scan; // -1: no keystroke (text input gives the code, or nothing does)
};

class KeyPressTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyPressTest, IsTheBiosCodeOfTheKeyPress) {
    const KeyCase& c = GetParam();
    const auto keystroke = PcKeystrokeOf(c.usage, c.layoutCharacter, c.modifiers);
    if (c.character < 0) {
        EXPECT_FALSE(keystroke.has_value());
        return;
    }
    ASSERT_TRUE(keystroke.has_value());
    EXPECT_EQ(keystroke->character, c.character);
    EXPECT_EQ(keystroke->scan, c.scan);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyPressTest,
    testing::Values(
        KeyCase{"Escape", Hid::Escape, 0x1B, None, 0x1B, 0x01},
        KeyCase{"ShiftTab", Hid::Tab, '\t', Shift, 0x00, 0x0F},
        KeyCase{"CtrlEnter", Hid::Enter, '\r', Ctrl, 0x0A, 0x1C},
        KeyCase{"ShiftF12", Hid::F12, NoLayoutCharacter, Shift, 0x00, 0x88},
        KeyCase{"PlainLetterComesAsText", Hid::A, 'a', None, -1, 0},
        KeyCase{"ShiftedDigitComesAsText", Hid::Digit2, '2', Shift, -1, 0},
        // Ctrl and Alt take the layout's letter: the key at Q on a French
        // layout is A.
        KeyCase{"CtrlLayoutLetter", KeyQ, 'a', Ctrl, 0x01, 0x1E},
        KeyCase{"AltLayoutLetter", KeyQ, 'a', LeftAlt, 0x00, 0x1E},
        // A layout without Latin letters: the place on a US keyboard.
        KeyCase{"CtrlCyrillicLetter", KeyQ, 0x0439, Ctrl, 0x11, 0x10},
        // ... up to both ends of the letter keys: A (ef) and Z (ya).
        KeyCase{"CtrlCyrillicFirstLetterKey", Hid::A, 0x0444, Ctrl, 0x01, 0x1E},
        KeyCase{"CtrlCyrillicLastLetterKey", Hid::Z, 0x044F, Ctrl, 0x1A, 0x2C},
        KeyCase{"AltCyrillicLastLetterKey", Hid::Z, 0x044F, LeftAlt, 0x00, 0x2C},
        // A layout character that is no letter gives Ctrl nothing.
        KeyCase{"CtrlLayoutPunctuation", KeyQ, ';', Ctrl, -1, 0},
        KeyCase{"Ctrl2", Hid::Digit2, '2', Ctrl, 0x00, 0x03},
        KeyCase{"KeypadHome", Hid::Keypad7, NoLayoutCharacter, None, 0x00, 0x47},
        KeyCase{"KeypadSevenWithNumLock", Hid::Keypad7, NoLayoutCharacter, NumLock, '7', 0x47},
        KeyCase{"ShiftReversesNumLock", Hid::Keypad7, NoLayoutCharacter, ShiftNumLock, 0x00, 0x47},
        KeyCase{"AltKeypadDigitEntersACode", Hid::Keypad7, NoLayoutCharacter, LeftAlt, -1, 0},
        KeyCase{"CtrlRight", Hid::Right, NoLayoutCharacter, Ctrl, 0x00, 0x74}),
    [](const testing::TestParamInfo<KeyCase>& row) { return std::string(row.param.name); });

TEST(PcKeys, KeysThatGiveTheirOwnCodeOwnTheirText) {
    EXPECT_FALSE(KeyPressOwnsText(Hid::A, None));
    EXPECT_FALSE(KeyPressOwnsText(Hid::A, Shift));
    EXPECT_TRUE(KeyPressOwnsText(Hid::A, Ctrl));
    EXPECT_TRUE(KeyPressOwnsText(Hid::A, LeftAlt));
    EXPECT_TRUE(KeyPressOwnsText(Hid::Keypad5, NumLock));
}

TEST(PcKeys, CharactersAreCodePage437AndKeypadDigitsAreNumbered) {
    EXPECT_EQ(PcCharacterOf('~'), std::optional<std::uint8_t>('~'));
    EXPECT_EQ(PcCharacterOf(0x00E9), std::optional<std::uint8_t>(0x82)); // e acute
    EXPECT_EQ(PcCharacterOf(0x2588), std::optional<std::uint8_t>(0xDB)); // full block
    EXPECT_EQ(PcCharacterOf(0x7F), std::nullopt);
    EXPECT_EQ(PcCharacterOf(0x20AC), std::nullopt); // the euro sign is not in it
    EXPECT_EQ(KeypadDigit(Hid::Keypad0), 0);
    EXPECT_EQ(KeypadDigit(Hid::Keypad9), 9);
    EXPECT_EQ(KeypadDigit(Hid::Digit1), -1);
}

// One key event as a back end hands it on.
struct KeyEvent {
    enum Kind { Down, Up, Text } kind;
    std::uint16_t usage = 0;
    KeyModifiers modifiers{};
    std::uint32_t layoutCharacter = NoLayoutCharacter;
    bool repeat = false;
    std::string text{}; // UTF-8, for Text
};

KeyEvent Press(std::uint16_t usage, KeyModifiers modifiers = {},
               std::uint32_t layout = NoLayoutCharacter, bool repeat = false) {
    return {KeyEvent::Down, usage, modifiers, layout, repeat};
}
KeyEvent Release(std::uint16_t usage) {
    return {KeyEvent::Up, usage};
}
KeyEvent Types(std::string text) {
    return {.kind = KeyEvent::Text, .text = std::move(text)};
}

struct EventCase {
    const char* name;
    std::vector<KeyEvent> events;
    std::vector<std::pair<int, int>> typed;
};

class PcKeyboardTest : public testing::TestWithParam<EventCase> {};

TEST_P(PcKeyboardTest, TypesWhatThePcWould) {
    const EventCase& c = GetParam();
    PcKeyboard keys;
    Typed.clear();
    for (const KeyEvent& e : c.events) {
        if (e.kind == KeyEvent::Down)
            EXPECT_FALSE(keys.KeyDown(e.usage, e.modifiers, e.layoutCharacter, e.repeat));
        else if (e.kind == KeyEvent::Up)
            keys.KeyUp(e.usage);
        else
            keys.TextUtf8(e.text);
    }
    EXPECT_EQ(Typed, c.typed);
}

INSTANTIATE_TEST_SUITE_P(
    Events, PcKeyboardTest,
    testing::Values(
        EventCase{"PlainLetterTypesItsText", {Press(Hid::A, None, 'a'), Types("a")}, {{'a', 0}}},
        EventCase{"ShiftedLetterTypesItsText", {Press(Hid::A, Shift, 'a'), Types("A")}, {{'A', 0}}},
        EventCase{"SpaceTypesItsText", {Press(Hid::Space, None, ' '), Types(" ")}, {{' ', 0}}},
        EventCase{"EscapeGivesItsOwnCode", {Press(Hid::Escape, None, 0x1B)}, {{0x1B, 0x01}}},
        // A press that gave its own code drops the text that follows it.
        EventCase{"CtrlLetterDropsItsText", {Press(Hid::A, Ctrl, 'a'), Types("a")}, {{0x01, 0x1E}}},
        EventCase{
            "KeypadDigitDropsItsText", {Press(Hid::Keypad7, NumLock), Types("7")}, {{'7', 0x47}}},
        EventCase{"KeypadOperatorDropsItsText",
                  {Press(Hid::KeypadPlus, NumLock), Types("+")},
                  {{'+', 0x4E}}},
        EventCase{"CtrlWithoutACodeStillDropsItsText",
                  {Press(Hid::Semicolon, Ctrl, ';'), Types(";")},
                  {}},
        // Text input of its own (an input method) after a plain key.
        EventCase{"TextIsCodePage437",
                  {Press(KeyE, None, 'e'), Types("\xC3\xA9\xE2\x96\x88\xE2\x82\xAC")},
                  {{0x82, 0}, {0xDB, 0}}},
        EventCase{"MalformedTextIsDropped",
                  {Press(KeyE, None, 'e'), Types("\xFF\xC3(\xA9\xE2\x82")},
                  {{'(', 0}}},
        // Left Alt and keypad digits: the code, at the release of Alt, in 8 bits.
        EventCase{"AltKeypadCode",
                  {Press(Hid::LeftAlt, LeftAlt), Press(Hid::Keypad1, LeftAlt),
                   Release(Hid::Keypad1), Press(Hid::Keypad1, LeftAlt),
                   Press(Hid::Keypad3, LeftAlt), Release(Hid::LeftAlt)},
                  {{113, 0}}},
        EventCase{"AltKeypadCodeWraps",
                  {Press(Hid::Keypad2, LeftAlt), Press(Hid::Keypad5, LeftAlt),
                   Press(Hid::Keypad7, LeftAlt), Release(Hid::LeftAlt)},
                  {{1, 0}}},
        EventCase{"AltKeypadZeroGivesNothing",
                  {Press(Hid::Keypad0, LeftAlt), Release(Hid::LeftAlt), Release(Hid::LeftAlt)},
                  {}},
        // Ctrl+Pause is Ctrl-Break, once however long it is held.
        EventCase{"CtrlPauseBreaksOnce",
                  {Press(Hid::Pause, Ctrl), Press(Hid::Pause, Ctrl, NoLayoutCharacter, true)},
                  {{-1, -1}}},
        EventCase{"PauseAloneGivesNothing", {Press(Hid::Pause)}, {}}),
    [](const testing::TestParamInfo<EventCase>& row) { return std::string(row.param.name); });

TEST(PcKeyboard, PrintScreenIsTheBackEndsAndTypesNothing) {
    PcKeyboard keys;
    Typed.clear();
    EXPECT_TRUE(keys.KeyDown(Hid::PrintScreen, None, NoLayoutCharacter, false));
    EXPECT_FALSE(keys.KeyDown(Hid::PrintScreen, None, NoLayoutCharacter, true));
    keys.TextUtf8("p");
    EXPECT_TRUE(Typed.empty());
}

TEST(PcKeyboard, ModifiersAreReadThroughTheBackEndsMasks) {
    constexpr ModifierMasks masks{.shift = 1, .ctrl = 2 | 4, .leftAlt = 8, .numLock = 64};
    const KeyModifiers none = ModifiersOf(16 | 32, masks);
    EXPECT_FALSE(none.shift || none.ctrl || none.leftAlt || none.numLock);
    const KeyModifiers some = ModifiersOf(4 | 64, masks);
    EXPECT_TRUE(some.ctrl && some.numLock);
    EXPECT_FALSE(some.shift || some.leftAlt);
    const KeyModifiers all = ModifiersOf(1 | 2 | 8 | 64, masks);
    EXPECT_TRUE(all.shift && all.ctrl && all.leftAlt && all.numLock);
}

} // namespace
