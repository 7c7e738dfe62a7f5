// The display driver files: reading one whole into memory reserved for it,
// and checking that it is of an adapter's family and serves its mode. The
// format is described in drivers/README.md.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/adapters.h"

// The largest driver file InitGraph accepts, in bytes.
inline constexpr long DriverFileLimit = 15360;

// A driver file as read: its bytes and how many there are.
struct DriverImage {
    char bytes[DriverFileLimit];
    long size = 0;
};

// Reads the regular file `path` whole into `image`: 0, GraphNoDriverFile
// when there is no regular file to read, or GraphBadDriverFile when it is too
// large or was not read whole. Never waits on a FIFO or device.
std::int16_t ReadDriverFile(const std::string& path, DriverImage& image);
// True when `image` is a driver file of `row`'s family (the file name's stem)
// that serves `row`'s mode with its size and colours.
bool DriverServes(const DriverImage& image, const AdapterMode& row);

// The folder `relative` leads to from the folder of the running program's
// executable (read from /proc/self/exe): where an installed program keeps its
// driver files, whatever the prefix it was installed under. When the
// executable's path cannot be read, a path that names no folder, so that
// every driver file is then missing rather than looked for elsewhere.
std::string FolderBesideProgram(std::string_view relative);
