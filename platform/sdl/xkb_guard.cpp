// A guard between SDL's Wayland keyboard and libxkbcommon.
//
// SDL 2.26 hands its xkb state and keymap to libxkbcommon in the keyboard's
// modifiers event, and for a virtual keyboard in its enter and key events,
// even while it has no keymap (none came yet, or the last one did not
// compile); libxkbcommon then reads through a null pointer and the program
// dies of SIGSEGV. (SDL's other calls on that path check for null.) A
// compositor does give a new client the keyboard's focus and modifiers
// before any keymap when the keyboard that typed last has gone while
// another stays: a lasting virtual keyboard (an on-screen keyboard, a remote
// desktop, an automation tool) beside a short-lived one.
//
// SDL calls libxkbcommon directly, not through pointers of its own, so these
// definitions in the program are the ones its calls reach. Each gives the
// neutral result (nothing changed, no symbols, no keys) for a null state or
// keymap and otherwise hands the call on to libxkbcommon's own function; once
// a keymap comes, SDL's state and keys work as always.
//
// SDL checks for this itself from 2.30.1 on; once the SDL built against is
// that or newer, this file can go.
#include <dlfcn.h>

#include <xkbcommon/xkbcommon.h>

namespace {

// libxkbcommon's own definition of `name`: the next one after the program's.
template <typename Function> Function* Library(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

enum xkb_state_component
xkb_state_update_mask(struct xkb_state* state, xkb_mod_mask_t depressed_mods,
                      xkb_mod_mask_t latched_mods, xkb_mod_mask_t locked_mods,
                      xkb_layout_index_t depressed_layout, xkb_layout_index_t latched_layout,
                      xkb_layout_index_t locked_layout) {
    static auto* const next = Library<decltype(xkb_state_update_mask)>("xkb_state_update_mask");
    if (!state || !next) return static_cast<enum xkb_state_component>(0);
    return next(state, depressed_mods, latched_mods, locked_mods, depressed_layout, latched_layout,
                locked_layout);
}

void xkb_keymap_key_for_each(struct xkb_keymap* keymap, xkb_keymap_key_iter_t iter, void* data) {
    static auto* const next = Library<decltype(xkb_keymap_key_for_each)>("xkb_keymap_key_for_each");
    if (keymap && next) next(keymap, iter, data);
}

int xkb_keymap_key_get_syms_by_level(struct xkb_keymap* keymap, xkb_keycode_t key,
                                     xkb_layout_index_t layout, xkb_level_index_t level,
                                     const xkb_keysym_t** syms_out) {
    static auto* const next =
        Library<decltype(xkb_keymap_key_get_syms_by_level)>("xkb_keymap_key_get_syms_by_level");
    if (!keymap || !next) {
        *syms_out = nullptr;
        return 0;
    }
    return next(keymap, key, layout, level, syms_out);
}

} // extern "C"
