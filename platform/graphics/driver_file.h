// The display driver files: reading one whole into memory reserved for it,
// and checking that it is of an adapter's family and serves its mode. The
// format is described in drivers/README.md.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/graphics/adapters.h"

// The largest driver file InitGraph accepts, in bytes.
inline constexpr long DriverFileLimit = 15360;

// A driver file as read: its bytes and how many there are.
struct DriverImage {
    char bytes[DriverFileLimit];
    long size = 0;
};

// The outcome of reading or checking a driver file, with what a user needs
// to mend it.
struct DriverVerdict {
    std::int16_t status = 0; // 0, GraphNoDriverFile or GraphBadDriverFile
    int line = 0;            // the line at fault (from 1), or 0
    std::string reason;      // empty on success: "not found", "malformed at line 3: ..."
};

// Reads the regular file `path` whole into `image`. Its kind is checked
// before it is opened, so that no device, FIFO or terminal is ever opened,
// and again after: the file opened must be the regular file checked.
// GraphNoDriverFile when there is no regular file to read there,
// GraphBadDriverFile when it is too large or was not read whole.
DriverVerdict ReadDriverFile(const std::string& path, DriverImage& image);
// Whether `image` is a well-formed driver file of `row`'s family (the file
// name's stem) that serves `row`'s mode with its size and colours;
// GraphBadDriverFile when not.
DriverVerdict CheckDriverFile(const DriverImage& image, const AdapterMode& row);

// The folder InitGraph reads driver files from when it is given the empty
// path; empty means the current directory.
extern std::string DriverFolder;

// The folder `relative` leads to from the folder of the running program's
// executable (read from /proc/self/exe): where an installed program keeps its
// driver files, whatever the prefix it was installed under. When the
// executable's path cannot be read, a path that names no folder, so that
// every driver file is then missing rather than looked for elsewhere.
std::string FolderBesideProgram(std::string_view relative);
