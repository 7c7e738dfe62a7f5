#include "platform/files/png.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/screen.h"

namespace {

// libpng's own messages would go to standard error beside the caller's one
// line about the failure: an error only ends the writing, a warning nothing.
[[noreturn]] void SilentError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void SilentWarning(png_structp, png_const_charp) {}

// Writes the image through `png` (already bound to its file); false when
// libpng reports an error. `row` holds one scaled row.
bool WriteRows(png_structp png, png_infop info, const std::uint8_t* indices, int width, int height,
               int stride, const std::uint32_t (&palette)[16], int scale, png_byte* row) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    const auto scaled = [scale](int n) {
        return static_cast<png_uint_32>(n) * static_cast<png_uint_32>(scale);
    };
    // Four bits a pixel hold the 16 palette indices; packing takes one byte
    // a pixel from the rows.
    png_set_IHDR(png, info, scaled(width), scaled(height), 4, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[16];
    for (int i = 0; i < 16; ++i)
        colours[i] = {static_cast<png_byte>(palette[i] >> 16),
                      static_cast<png_byte>(palette[i] >> 8), static_cast<png_byte>(palette[i])};
    png_set_PLTE(png, info, colours, 16);
    png_write_info(png, info);
    png_set_packing(png);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = indices + static_cast<std::ptrdiff_t>(y) * stride;
        png_byte* out = row;
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < scale; ++k)
                *out++ = source[x] & 0x0F;
        for (int k = 0; k < scale; ++k)
            png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

// Writes the PNG into the open `file`; false when libpng reports an error.
bool WritePngTo(std::FILE* file, const std::uint8_t* indices, int width, int height, int stride,
                const std::uint32_t (&palette)[16], int scale) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(scale));
    bool ok = false;
    if (info != nullptr) {
        png_init_io(png, file);
        ok = WriteRows(png, info, indices, width, height, stride, palette, scale, row.data());
    }
    png_destroy_write_struct(&png, &info);
    return ok;
}

} // namespace

bool WritePng(const char* path, const std::uint8_t* indices, int width, int height, int stride,
              const std::uint32_t (&palette)[16], int scale) {
    if (width <= 0 || height <= 0 || scale < 1 || scale > PngScaleLimit) return false;
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    bool ok = WritePngTo(file, indices, width, height, stride, palette, scale);
    if (std::fclose(file) != 0) ok = false;
    if (!ok) std::remove(path);
    return ok;
}

bool WriteScreenPng(const char* path, int scale) {
    if (!TheScreen.graphics) return false;
    return WritePng(path, &TheScreen.pixels[0][0], TheScreen.adapter->maxX + 1,
                    TheScreen.adapter->maxY + 1, ScreenMaxWidth, TheScreen.palette, scale);
}

bool WriteScreenPng(std::FILE* file) {
    if (!TheScreen.graphics) return false;
    return WritePngTo(file, &TheScreen.pixels[0][0], TheScreen.adapter->maxX + 1,
                      TheScreen.adapter->maxY + 1, ScreenMaxWidth, TheScreen.palette, 1);
}
