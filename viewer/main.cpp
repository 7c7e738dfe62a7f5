#include "viewer/viewer.h"

int main(int argc, char** argv) {
    RunProgram(argc, argv);
}
