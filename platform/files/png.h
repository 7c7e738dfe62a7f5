// Writing a screen of colour indices as a palette PNG file.
#pragma once

#include <cstdint>
#include <cstdio>

// The largest factor a picture is enlarged by.
inline constexpr int PngScaleLimit = 16;

// Writes the `width` x `height` indices, rows `stride` bytes apart, to `path`
// as a palette PNG whose 16 entries are `palette` (0x00RRGGBB), every pixel a
// `scale` x `scale` block (1 to PngScaleLimit). False when the file cannot be
// written; no partial file is left.
bool WritePng(const char* path, const std::uint8_t* indices, int width, int height, int stride,
              const std::uint32_t (&palette)[16], int scale = 1);
// TheScreen at the size of the mode entered, in its palette, enlarged by
// `scale`; false when not in graphics mode or when the file cannot be written.
bool WriteScreenPng(const char* path, int scale = 1);
// TheScreen at its own size into an open file, from where it stands; false
// when not in graphics mode or when libpng reports an error (the file is
// neither flushed nor closed here).
bool WriteScreenPng(std::FILE* file);
