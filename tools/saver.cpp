// The screen savers scatter-saver and scatter87-saver: the same viewer and
// arithmetic as the programs, drawing into the window a screen-saver daemon
// gives them (see saver_options.h), picture after picture until the daemon
// ends them.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/saver.h"
#include "tools/saver_options.h"
#include "viewer/viewer.h"

namespace {

// The driver files: beside the saver in a build folder, else in the data
// folder it was installed with (the daemon starts it in any folder).
std::string DriverFolder() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) {
        std::string own(path, static_cast<std::size_t>(n));
        own.erase(own.rfind('/') == std::string::npos ? 0 : own.rfind('/'));
        if (access((own + "/EGAVGA.BGI").c_str(), R_OK) == 0) return own;
    }
    return SCATTER_INSTALLED_DATA_DIR;
}

} // namespace

int main(int argc, char** argv) {
    const char* slash = std::strrchr(argv[0], '/');
    const char* program = slash ? slash + 1 : argv[0];
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    SaverOptions options;
    const std::string error =
        ParseSaverOptions(args, std::getenv("XSCREENSAVER_WINDOW"), options);
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s; %s\n", program, error.c_str(), SaverUsage(program).c_str());
        return 2;
    }
    SaverDisplay display;
    display.target = options.target;
    display.window = options.window;
    display.pace = options.pace;
    display.adapter = options.adapter;
    display.driverFolder = DriverFolder();
    UseSaverDisplay(display);
    // The viewer reads its pass limit from the command line, as the programs do.
    std::string passes = std::to_string(options.passes);
    char* viewerArgs[] = {argv[0], passes.data(), nullptr};
    RunProgram(2, viewerArgs);
}
