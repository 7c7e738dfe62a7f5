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

#include "platform/graphics/driver_file.h"
#include "platform/saver.h"
#include "tools/saver_options.h"
#include "viewer/viewer.h"

namespace {

// The driver files: beside the saver in a build folder, else in the data
// folder of the tree it was installed in (the daemon starts it in any folder).
std::string DriverFolder() {
    const std::string beside = FolderBesideProgram(".");
    if (access((beside + "/EGAVGA.BGI").c_str(), R_OK) == 0) return beside;
    return FolderBesideProgram(SCATTER_SAVER_DATA);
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
