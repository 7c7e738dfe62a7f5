// The Print Screen key: the screen as a picture file.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/png.h"
#include "platform/sdl/display.h"

// Saves TheScreen as <program>-YYYYMMDD-HHMMSS.png in the current directory;
// a second picture within the same second gets -2, -3, ... rather than
// replacing the first.
void SaveScreenPicture() {
    const std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = std::string(program_invocation_short_name) + "-" + stamp;
    std::string name = base + ".png";
    for (int n = 2; access(name.c_str(), F_OK) == 0 && n < 1000; ++n)
        name = base + "-" + std::to_string(n) + ".png";
    // Written under another name first, so that no one sees half a picture.
    const std::string part = name + ".part";
    if (!WriteScreenPng(part.c_str()) || std::rename(part.c_str(), name.c_str()) != 0) {
        std::remove(part.c_str());
        std::fprintf(stderr, "%s: could not save the screen as %s\n", program_invocation_short_name,
                     name.c_str());
    }
}
