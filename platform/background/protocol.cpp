// The layer shell's interface tables as wayland-scanner writes them (C),
// compiled here with C linkage so that the generated header's declarations
// and libwayland find them.
#include "layer_shell-client.h"

extern "C" {
#include "layer_shell-protocol.c"
}
