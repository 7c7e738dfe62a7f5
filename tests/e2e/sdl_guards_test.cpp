// The real window's guards, in this process on a virtual X display: the
// guard between SDL and libxkbcommon (a null keymap or state gives the
// neutral result, a real one is handed on), and the X error handler (a
// refused request named with its extension; once our window is gone,
// nothing more is reported).
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>
#include <xkbcommon/xkbcommon.h>

#include <functional>

#include "platform/sdl/internal.h"
#include "tests/e2e/session.h"
// After GoogleTest and the platform's headers, whose names Xlib's would clash with.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/extensions/XShm.h>

namespace {

// --- the guard between SDL and libxkbcommon ---

TEST(XkbGuard, NullKeymapOrStateGivesTheNeutralResult) {
    const xkb_keysym_t sentinel = 0;
    const xkb_keysym_t* syms = &sentinel;
    EXPECT_EQ(xkb_keymap_key_get_syms_by_level(nullptr, 38, 0, 0, &syms), 0);
    EXPECT_EQ(syms, nullptr);
    EXPECT_EQ(xkb_state_update_mask(nullptr, 1, 0, 0, 0, 0, 0), 0);
    int visited = 0;
    xkb_keymap_key_for_each(
        nullptr, [](xkb_keymap*, xkb_keycode_t, void* data) { ++*static_cast<int*>(data); },
        &visited);
    EXPECT_EQ(visited, 0);
}

TEST(XkbGuard, RealKeymapAndStateAreHandedOn) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    ASSERT_NE(context, nullptr);
    const xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    ASSERT_NE(keymap, nullptr) << "no keyboard data (xkb-data)";
    const xkb_keysym_t* syms = nullptr;
    ASSERT_EQ(xkb_keymap_key_get_syms_by_level(keymap, 38, 0, 1, &syms), 1); // the A key, shifted
    EXPECT_EQ(syms[0], static_cast<xkb_keysym_t>(XKB_KEY_A));
    int keys = 0;
    xkb_keymap_key_for_each(
        keymap, [](xkb_keymap*, xkb_keycode_t, void* data) { ++*static_cast<int*>(data); }, &keys);
    EXPECT_GT(keys, 50);
    xkb_state* state = xkb_state_new(keymap);
    const xkb_mod_index_t shift = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
    EXPECT_NE(xkb_state_update_mask(state, 1u << shift, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(xkb_state_mod_name_is_active(state, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_DEPRESSED), 1);
    xkb_state_unref(state);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
}

// --- X errors ---

// The first request of the display's own (raw) with major opcode `major`
// and minor opcode `minor`, of no data.
void SendRawRequest(Display* x, int major, int minor) {
    LockDisplay(x);
    xReq* request = static_cast<xReq*>(_XGetRequest(x, static_cast<CARD8>(major), sizeof(xReq)));
    request->data = static_cast<CARD8>(minor);
    UnlockDisplay(x);
}

// A request of an extension (major opcode 128 and up) that the server
// refuses: the line names it by the extension's own request name, or by its
// numbers where Xlib has no name for it, and the extension, and the program
// ends with the lost display's code. The first extension's opcode is 128.
TEST(XErrors, ARefusedExtensionRequestIsNamedWithItsExtension) {
    VirtualDisplay display(320, 240);
    const auto refused = [&](const std::function<void(Display*)>& request) {
        sdl::CatchX11Errors();
        Display* x = XOpenDisplay(display.Name().c_str());
        request(x);
        XSync(x, False);
        sdl::HandleX11Errors();
        std::exit(0);
    };
    EXPECT_EXIT(refused([](Display* x) {
                    XShmSegmentInfo segment = {};
                    segment.shmseg = 0x1FFFFFF; // no such segment
                    XShmDetach(x, &segment);
                }),
                ::testing::ExitedWithCode(sdl::DisplayLostCode),
                "the X server refused X_ShmDetach \\(MIT-SHM\\): ");
    int major = 0, event = 0, error = 0;
    ASSERT_TRUE(XQueryExtension(display.X(), "Generic Event Extension", &major, &event, &error));
    ASSERT_EQ(major, 128);
    EXPECT_EXIT(refused([](Display* x) { SendRawRequest(x, 128, 99); }), // no such request
                ::testing::ExitedWithCode(sdl::DisplayLostCode),
                "the X server refused request 128\\.99 \\(Generic Event Extension\\): BadRequest");
}

// Our window destroyed by another client: what is still asked of it fails,
// and so may requests about what went with it; none of that is reported,
// and the window's going is said once. (In a child process of its own, as
// SDL's video is never wholly shut down in a process: the child ends with 0
// when all holds, 1 when not, 3 when an error was reported.)
int WindowGoneChild(const std::string& name) {
    setenv("DISPLAY", name.c_str(), 1);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    sdl::CatchX11Errors();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("guard", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info)) return 1;
    Display* ours = info.info.x11.display;
    const Window own = info.info.x11.window;
    sdl::WatchOwnX11Window(window);
    if (sdl::OwnX11WindowGone()) return 1;
    Display* other = XOpenDisplay(name.c_str());
    XDestroyWindow(other, own);
    XSync(other, False);
    XMapWindow(ours, own); // about our window: it has gone
    // About a window that is not ours, after ours went: said nothing of either.
    XMapWindow(ours, own + 0x100);
    XSync(ours, False);
    sdl::HandleX11Errors(); // ends the process with 3 if it reports
    const bool destroyed = sdl::OwnX11WindowDestroyed();
    const bool saidOnce = sdl::OwnX11WindowGone() && !sdl::OwnX11WindowGone();
    return destroyed && saidOnce ? 0 : 1;
}

TEST(XErrors, NothingIsReportedOnceOurWindowIsGone) {
    VirtualDisplay display(320, 240);
    EXPECT_EXIT(std::_Exit(WindowGoneChild(display.Name())), ::testing::ExitedWithCode(0), "");
}

} // namespace
