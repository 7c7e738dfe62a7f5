// The PC keyboard table as every back end feeds it: USB HID usage ids, the
// layout's character of the key, and a neutral modifier set.
#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard/pc_keys.h"

namespace {

// The key where a US keyboard has Q.
constexpr std::uint16_t KeyQ = Hid::A + ('q' - 'a');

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
        // A layout character that is no letter gives Ctrl nothing.
        KeyCase{"CtrlLayoutPunctuation", KeyQ, ';', Ctrl, -1, 0},
        KeyCase{"Ctrl2", Hid::Digit2, '2', Ctrl, 0x00, 0x03},
        KeyCase{"KeypadHome", Hid::Keypad7, NoLayoutCharacter, None, 0x00, 0x47},
        KeyCase{"KeypadSevenWithNumLock", Hid::Keypad7, NoLayoutCharacter, NumLock, '7', 0x47},
        KeyCase{"ShiftReversesNumLock", Hid::Keypad7, NoLayoutCharacter, ShiftNumLock, 0x00,
                0x47},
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

} // namespace
