// The page's keys as the PC keyboard's: each key event goes to the PC
// keyboard (platform/display/pc_keys.h) with the character the page says the
// key types as its text. Print Screen never reaches the program.
#include <emscripten.h>

#include "platform/display/pc_keys.h"
#include "platform/web/internal.h"
#include "platform/web/page.h"

namespace web {
namespace {

PcKeyboard Keys;

constexpr ModifierMasks PageModifiers{WebShift, WebCtrl, WebLeftAlt, WebNumLock};

// The layout's character of a key without modifiers, as far as the page's
// character tells it: a letter in lower case; others are not known.
std::uint32_t LayoutCharacterOf(int text) {
    if (text >= 'A' && text <= 'Z') return static_cast<std::uint32_t>(text - 'A' + 'a');
    if (text >= 'a' && text <= 'z') return static_cast<std::uint32_t>(text);
    return NoLayoutCharacter;
}

} // namespace

void TakeKeys() {
    scatter_page_take_keys();
}

} // namespace web

extern "C" EMSCRIPTEN_KEEPALIVE void scatter_web_key(int usage, int modifiers, int text, int down,
                                                     int repeat) {
    const auto code = static_cast<std::uint16_t>(usage);
    if (!down) {
        web::Keys.KeyUp(code);
        return;
    }
    web::Keys.KeyDown(code, ModifiersOf(static_cast<unsigned>(modifiers), web::PageModifiers),
                      web::LayoutCharacterOf(text), repeat != 0);
    if (text > 0) web::Keys.Text(static_cast<std::uint32_t>(text));
}
