// Writing a screen of colour indices as a palette PNG file.
#pragma once

#include <cstdint>
#include <cstdio>

// Writes the `width` x `height` indices, rows `stride` bytes apart, to `path`
// as an 8-bit palette PNG whose 16 entries are `palette` (0x00RRGGBB). False
// when the file cannot be written.
bool WritePng(const char* path, const std::uint8_t* indices, int width, int height, int stride,
              const std::uint32_t (&palette)[16]);
// TheScreen at the size of the mode entered, in its palette; false when not in
// graphics mode or when the file cannot be written.
bool WriteScreenPng(const char* path);
// The same into an open file, from where it stands.
bool WriteScreenPng(std::FILE* file);
