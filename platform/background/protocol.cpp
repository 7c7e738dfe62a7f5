// The layer shell's interface tables as wayland-scanner writes them (C),
// compiled here with C linkage so that the generated header's declarations
// and libwayland find them.
#include <wayland-client.h>

#include "layer_shell-client.h"

extern "C" {
// get_popup names the xdg shell's popup, which this program never makes:
// an interface of that name with no requests or events stands in for it.
extern const struct wl_interface xdg_popup_interface;
const struct wl_interface xdg_popup_interface = {"xdg_popup", 1, 0, nullptr, 0, nullptr};
// The tables are declared before they are defined hidden, which C++ warns
// of; the attribute is only there to keep them out of a library's exports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
#include "layer_shell-protocol.c"
#pragma GCC diagnostic pop
}
