// Picture files where no PNG library is built in (the web build): every
// write fails, so a caller reports that the file could not be written.
#include "platform/files/png.h"

bool WritePng(const char*, const std::uint8_t*, int, int, int, const std::uint32_t (&)[16], int) {
    return false;
}

bool WriteScreenPng(const char*, int) {
    return false;
}

bool WriteScreenPng(std::FILE*) {
    return false;
}
