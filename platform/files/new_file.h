// Creating a file under a name that was free, without ever replacing or
// writing through what is there: for pictures saved into a folder that other
// programs (or other copies of this one) may write to at the same time.
#pragma once

#include <cstdio>
#include <string>

struct NewFile {
    std::string name; // the name taken, or on failure the first one tried
    int error = 0;    // 0, or the errno of the step that failed
};

// Writes a new file in `folder` named `stem + extension`, or `stem-2 +
// extension`, `stem-3 + extension`, ... (up to -999): the first that is free
// when the file is complete. `write` fills the file from its start and
// returns false when it fails. The content goes into a temporary file of a
// unique name in the same folder first (created exclusively, never through a
// link), which then takes the final name only if nothing has that name, not
// even a dangling link; a failed save leaves nothing behind.
NewFile WriteNewFile(const std::string& folder, const std::string& stem,
                     const std::string& extension, bool (*write)(std::FILE* file));
