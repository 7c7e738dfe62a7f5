// The keyboard and text-screen library: the 15-key type-ahead buffer that the
// back ends fill, the pending scan code of an extended key, the break flag,
// and the switch back to text mode.
#include "platform/keyboard/keyboard.h"

#include "platform/backend.h"
#include "platform/internal.h"
#include "platform/system.h"

namespace {

constexpr int TypeAhead = 15;

// One keystroke of the buffer: character 0 marks an extended key.
struct Keystroke {
    std::uint8_t character;
    std::uint8_t scan;
};

struct KeyboardState {
    Keystroke buffer[TypeAhead] = {};
    int first = 0; // index of the oldest keystroke
    int count = 0;
    bool scanPending = false; // the scan code of an extended key read earlier
    std::uint8_t pendingScan = 0;
    bool breakFlag = false;
} Keyboard;

// Acts on a Ctrl-Break: the typed keys go, "^C" is written and the program
// ends as the system's Ctrl-C handler ends it, leaving the display as it is.
[[noreturn]] void BreakExit() {
    Keyboard.breakFlag = false;
    Keyboard.count = 0;
    Keyboard.scanPending = false;
    WriteText("^C\n");
    Halt(255);
}

} // namespace

// Part of PlatformReset.
void KeyboardReset() {
    Keyboard = KeyboardState{};
}

bool PushKey(std::uint8_t character, std::uint8_t scan) {
    if (Keyboard.count == TypeAhead) return false;
    Keyboard.buffer[(Keyboard.first + Keyboard.count) % TypeAhead] = {character, scan};
    ++Keyboard.count;
    return true;
}

void SignalBreak() {
    Keyboard.breakFlag = true;
    PushKey(0, 0);
}

// The key test is the program's heartbeat: BackendHeartbeat counts the point
// drawn and, once a frame, paces, presents and pumps the back end's events,
// which come back up through PushKey and SignalBreak before it returns. So
// the key this test finds is one the call itself brought in.
bool KeyPressed() {
    BackendHeartbeat();
    return Keyboard.scanPending || Keyboard.count > 0;
}

std::uint8_t ReadKey() {
    for (;;) {
        if (Keyboard.breakFlag) BreakExit();
        if (Keyboard.scanPending) {
            Keyboard.scanPending = false;
            return Keyboard.pendingScan;
        }
        if (Keyboard.count > 0) {
            const Keystroke key = Keyboard.buffer[Keyboard.first];
            Keyboard.first = (Keyboard.first + 1) % TypeAhead;
            --Keyboard.count;
            if (key.character != 0) return key.character;
            if (key.scan == 0) return 3; // the Ctrl-Break keystroke
            Keyboard.scanPending = true;
            Keyboard.pendingScan = key.scan;
            return 0;
        }
        BackendHeartbeat(); // nothing typed yet: wait for a key to come up
    }
}

void TextMode(std::int16_t) {
    BackendCloseGraphics();
}
