// The screen savers scatter-saver and scatter87-saver: the same viewer and
// arithmetic as the programs, drawing into the window a screen-saver daemon
// gives them (see saver_options.h), picture after picture until the daemon
// ends them.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/driver_file.h"
#include "platform/saver.h"
#include "platform/system.h"
#include "tools/saver_options.h"
#include "viewer/viewer.h"

// Where the driver files are, from the saver's own folder (the daemon starts
// it in any folder): beside it in the build folder; the installed saver is
// built with the path from its installed folder to its data folder.
#ifdef SCATTER_INSTALLED_DATA
constexpr const char* DataFolder = SCATTER_INSTALLED_DATA;
#else
constexpr const char* DataFolder = ".";
#endif

int main(int argc, char** argv) {
    const char* slash = std::strrchr(argv[0], '/');
    const char* program = slash ? slash + 1 : argv[0];
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    SaverOptions options;
    const std::string error = ParseSaverOptions(args, std::getenv("XSCREENSAVER_WINDOW"), options);
    if (!error.empty()) {
        WriteErrorLine(error + "; " + SaverUsage(program));
        return 2;
    }
    if (options.about != AboutWord::None)
        return PrintAbout(options.about, program, SaverHelp(program));
    options.display.driverFolder = FolderBesideProgram(DataFolder);
    UseSaverDisplay(options.display);
    RunViewer(options.passes);
}
