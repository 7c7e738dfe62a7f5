// The window's events: its keyboard as the PC's (key presses, releases and
// text input fed to the PC keyboard, platform/display/pc_keys.h; Print
// Screen as a picture file), closing the window as the Esc key, and exposure
// as a redraw.
#include <SDL.h>

#include "platform/backend.h"
#include "platform/display/pc_keys.h"
#include "platform/sdl/internal.h"

namespace sdl {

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

PcKeyboard Keys;
bool ClosePending = false; // the window was closed: Esc still to be queued

constexpr ModifierMasks SdlModifiers{KMOD_SHIFT, KMOD_CTRL, KMOD_LALT, KMOD_NUM};

// The layout's character of a key: SDL's keycode is that code point, unless
// it marks a key without one.
std::uint32_t LayoutCharacterOf(SDL_Keycode key) {
    if ((key & SDLK_SCANCODE_MASK) != 0) return NoLayoutCharacter;
    return static_cast<std::uint32_t>(key);
}

void OnKeyDown(const SDL_KeyboardEvent& event) {
    const auto usage = static_cast<std::uint16_t>(event.keysym.scancode);
    if (Keys.KeyDown(usage, ModifiersOf(event.keysym.mod, SdlModifiers),
                     LayoutCharacterOf(event.keysym.sym), event.repeat != 0))
        SaveScreenPicture();
}

} // namespace

void PumpEvents() {
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        const bool key =
            event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT;
        if (key && SaverMode) continue; // a screen saver's keyboard is its daemon's
        switch (event.type) {
        case SDL_QUIT:
            if (QuitMeansDisplayLost()) EndDisplayLost();
            ClosePending = true;
            break;
        case SDL_KEYDOWN:
            OnKeyDown(event.key);
            break;
        case SDL_KEYUP:
            Keys.KeyUp(static_cast<std::uint16_t>(event.key.keysym.scancode));
            break;
        case SDL_TEXTINPUT:
            Keys.TextUtf8(event.text.text);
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
    // What libwayland wrote meanwhile: nothing more once the connection is
    // known broken (the program's own line says it), else each message as a
    // line of the program's.
    if (WaylandLogHeld()) {
        if (QuitMeansDisplayLost()) EndDisplayLost();
        WriteWaylandLog();
    }
    // Our window destroyed by another client is closing it.
    HandleX11Errors();
    if (OwnX11WindowGone()) ClosePending = true;
    // Closing the window is the Esc key; it waits for room in the buffer.
    if (ClosePending && PushKey(27, 1)) ClosePending = false;
}

} // namespace sdl
