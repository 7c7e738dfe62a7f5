// A stand-in for a Wayland compositor without the layer shell (as GNOME's
// is): it offers a compositor, shared memory and one output, and nothing
// else. Prints the name of its socket, made in XDG_RUNTIME_DIR, then serves
// until it is ended. Its objects take no requests: a client that sends one
// is disconnected, which the test of a background that must not start never
// comes to.
#include <cstdint>
#include <cstdio>
#include <wayland-server.h>

namespace {

void BindCompositor(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
    wl_resource_create(client, &wl_compositor_interface, static_cast<int>(version), id);
}

void BindOutput(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
    wl_resource* output =
        wl_resource_create(client, &wl_output_interface, static_cast<int>(version), id);
    if (!output) return;
    wl_output_send_geometry(output, 0, 0, 300, 200, WL_OUTPUT_SUBPIXEL_UNKNOWN, "stand-in", "bare",
                            WL_OUTPUT_TRANSFORM_NORMAL);
    wl_output_send_mode(output, WL_OUTPUT_MODE_CURRENT, 800, 600, 60000);
    if (version >= 2) wl_output_send_done(output);
}

} // namespace

int main() {
    wl_display* display = wl_display_create();
    if (!display) return 1;
    const char* socket = wl_display_add_socket_auto(display);
    if (!socket) return 1;
    wl_global_create(display, &wl_compositor_interface, 4, nullptr, BindCompositor);
    wl_global_create(display, &wl_output_interface, 3, nullptr, BindOutput);
    wl_display_init_shm(display);
    std::printf("%s\n", socket);
    std::fflush(stdout);
    wl_display_run(display);
    wl_display_destroy(display);
}
