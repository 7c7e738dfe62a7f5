#include "platform/about.h"
#include "platform/system.h"
#include "viewer/viewer.h"

#ifdef SCATTER_INSTALLED_DATA
#include "platform/graphics/driver_file.h"
#endif

namespace {

#if defined(SCATTER_COPROCESSOR)
constexpr const char* ProgramName = "scatter87";
constexpr const char* Arithmetic =
    "much of the work in 80-bit extended precision, stored back as 6-byte reals";
#else
constexpr const char* ProgramName = "scatter";
constexpr const char* Arithmetic = "6-byte reals with truncating software arithmetic";
#endif

std::string Help() {
    return std::string("usage: ") + ProgramName + " [PASSES]\n" +
           "Draws random orbits of the map x' = y - Sgn(x) * sqrt(|B*x - C|), y' = A - x\n"
           "full screen, one picture after another, in colour passes of 1001 points\n"
           "(" +
           Arithmetic +
           ").\n"
           "\n"
           "  PASSES     colour passes per picture, 12 if not given: decimal, or\n"
           "             hexadecimal after $, with an optional sign; 0, or any other\n"
           "             word that is not a number, means no limit\n"
           "  --help     print this help and exit\n"
           "  --version  print the version and exit\n"
           "\n"
           "Keys: Esc, q or Q ends the program; any other key ends the picture;\n"
           "Print Screen saves the screen as a PNG picture in the current folder.\n"
           "Settings are environment variables (SCATTER_WINDOW, SCATTER_PACE, ...):\n"
           "see the manual page " +
           ProgramName + "(6).\n";
}

} // namespace

int main(int argc, char** argv) {
    // The two words that are not read as a pass limit, answered before the
    // platform starts: they need no display and no valid settings.
    const AboutWord about = AboutWordOf(FirstArgument(JoinArguments(argc, argv)));
    if (about != AboutWord::None) return PrintAbout(about, ProgramName, Help());
#ifdef SCATTER_INSTALLED_DATA
    // The installed program reads its driver files from its data folder,
    // found from its own; the build folder's reads the current folder.
    DriverFolder = FolderBesideProgram(SCATTER_INSTALLED_DATA);
#endif
    RunProgram(argc, argv);
}
