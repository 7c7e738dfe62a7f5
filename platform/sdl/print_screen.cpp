// The Print Screen key: the screen as a picture file.
#include <cstring>
#include <ctime>
#include <string>

#include "platform/files/new_file.h"
#include "platform/files/png.h"
#include "platform/sdl/internal.h"
#include "platform/system.h"

namespace sdl {

// Saves TheScreen as <program>-YYYYMMDD-HHMMSS.png in the current directory;
// a second picture within the same second gets -2, -3, ... rather than
// replacing the first, also when other programs save there at once. A
// failure is told on standard error with its reason; the program goes on.
void SaveScreenPicture() {
    const std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string stem = std::string(program_invocation_short_name) + "-" + stamp;
    const NewFile file = WriteNewFile(".", stem, ".png", WriteScreenPng);
    if (file.error != 0)
        WriteErrorLine("could not save the screen as " + file.name + ": " +
                       std::strerror(file.error));
}

} // namespace sdl
