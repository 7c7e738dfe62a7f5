#include "viewer/viewer.h"

#ifdef SCATTER_INSTALLED_DATA
#include "platform/graphics/driver_file.h"
#endif

int main(int argc, char** argv) {
#ifdef SCATTER_INSTALLED_DATA
    // The installed program reads its driver files from its data folder,
    // found from its own; the build folder's reads the current folder.
    DriverFolder = FolderBesideProgram(SCATTER_INSTALLED_DATA);
#endif
    RunProgram(argc, argv);
}
