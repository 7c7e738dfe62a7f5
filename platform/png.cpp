/*
 * Writes 16-colour index images as palette PNGs through libpng's simplified API. PaletteImage
 * prepares the header and colour table, and each writer passes both to libpng with the pixels,
 * then frees the image.
 */
#include "platform/png.h"

#include <png.h>

#include <cstring>

#include "platform/backend.h"

namespace {

// An 8-bit palette image of `width` x `height` whose 16 entries, filled into
// `colours`, are `palette` (0x00RRGGBB).
png_image PaletteImage(int width, int height, const std::uint32_t (&palette)[16],
                       png_byte (&colours)[16 * 3]) {
    png_image image;
    // libpng expects this structure zeroed, with its version set, before it is used.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    // Each pixel is a one-byte index into a table of three-byte RGB entries, which is why the
    // table holds 16 * 3 bytes.
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 16;
    for (int i = 0; i < 16; ++i) {
        // The casts keep the low byte: 0x00AA5500 becomes AA, 55, 00.
        colours[3 * i] = static_cast<png_byte>(palette[i] >> 16);
        colours[3 * i + 1] = static_cast<png_byte>(palette[i] >> 8);
        colours[3 * i + 2] = static_cast<png_byte>(palette[i]);
    }
    return image;
}

} // namespace

bool WritePng(const char* path, const std::uint8_t* indices, int width, int height, int stride,
              const std::uint32_t (&palette)[16]) {
    png_byte colours[16 * 3];
    png_image image = PaletteImage(width, height, palette, colours);
    const int ok = png_image_write_to_file(&image, path, 0, indices, stride, colours);
    png_image_free(&image);
    return ok != 0;
}

bool WriteScreenPng(const char* path) {
    // Tested first because the adapter is dereferenced below.
    if (!TheScreen.graphics) return false;
    // maxX and maxY are the last coordinates, so 639 means 640 columns. The stride stays
    // ScreenMaxWidth however narrow the mode is.
    return WritePng(path, &TheScreen.pixels[0][0], TheScreen.adapter->maxX + 1,
                    TheScreen.adapter->maxY + 1, ScreenMaxWidth, TheScreen.palette);
}

bool WriteScreenPng(std::FILE* file) {
    if (!TheScreen.graphics) return false;
    png_byte colours[16 * 3];
    png_image image = PaletteImage(TheScreen.adapter->maxX + 1, TheScreen.adapter->maxY + 1,
                                   TheScreen.palette, colours);
    const int ok =
        png_image_write_to_stdio(&image, file, 0, &TheScreen.pixels[0][0], ScreenMaxWidth, colours);
    // The file itself is left open for the caller.
    png_image_free(&image);
    return ok != 0;
}
