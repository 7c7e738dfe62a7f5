// The programs of the web page: the viewer as on the desktop, and the
// parameters of the picture being drawn for the line the page shows.
#include <cstdio>

#include "platform/web/web.h"
#include "viewer/viewer.h"

namespace {

void Parameters(char* text, int size) {
    std::snprintf(text, static_cast<std::size_t>(size), "%s", PictureParameters().c_str());
}

} // namespace

int main(int argc, char** argv) {
    SetPictureParameters(Parameters);
    RunProgram(argc, argv);
}
