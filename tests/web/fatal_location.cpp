// The fatal-error location in a wasm build: an orbit that leaves the 32-bit
// range (the second point, (0, 8), scaled by 2^30) ends the picture with
// fatal error 207, and the place named is an offset into the module's code,
// not a JavaScript line (emscripten marks those with the top bit).
#include <cstdio>

#include "platform/graphics/driver_file.h"
#include "platform/memory/memory.h"
#include "viewer/viewer.h"

int main() {
    MemoryReset();
    DriverFolder = "/";
    try {
        StartViewer(12);
        DrawPicture(Real6FromInt32(8), Real6Zero, Real6Zero, Real6FromInt32(1 << 30));
        std::printf("the picture ended without a fatal error\n");
    } catch (const MemoryExit& exit) {
        std::printf("exit %d: %s", exit.code, MemoryOutput().c_str());
    }
}
