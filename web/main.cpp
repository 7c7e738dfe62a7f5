// The programs of the web page: the viewer as on the desktop, and the
// parameters of the picture being drawn for the line the page shows.
#include <cstdio>

#include "platform/web/web.h"
#include "viewer/viewer.h"

namespace {

// The six bytes of a Real6, byte 0 first, as upper-case hexadecimal.
void Hex(const Real6& v, char (&text)[13]) {
    for (int i = 0; i < 6; ++i)
        std::snprintf(text + 2 * i, 3, "%02X", v.bytes[i]);
}

void Parameters(char* text, int size) {
    char a[13], b[13], c[13], mean[13], zoom[13];
    Hex(ParamA, a);
    Hex(ParamB, b);
    Hex(ParamC, c);
    Hex(MeanSize, mean);
    Hex(Zoom, zoom);
    std::snprintf(text, static_cast<std::size_t>(size), "A=%s B=%s C=%s mean=%s zoom=%s", a, b, c,
                  mean, zoom);
}

} // namespace

int main(int argc, char** argv) {
    SetPictureParameters(Parameters);
    RunProgram(argc, argv);
}
