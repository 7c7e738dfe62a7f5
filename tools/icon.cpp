// Makes the program's icon from a renderer's picture: a square cut from it,
// scaled to an icon size without blur. Every icon pixel takes one colour of
// the pixels it covers, never a mix: the most frequent colour other than the
// black background, or black when they are all black; so thin orbits stay
// visible when the square shrinks, and when it grows every pixel becomes a
// block.
//   scatter-icon PICTURE.png LEFT TOP SIDE SIZE ICON.png
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB, row by row
};

bool ReadImage(const char* path, Image& out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        out.pixels.push_back(std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 |
                             rgb[i + 2]);
    return true;
}

bool WriteImage(const char* path, const Image& in) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(in.width);
    image.height = static_cast<png_uint_32>(in.height);
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb;
    for (const std::uint32_t p : in.pixels) {
        rgb.push_back(static_cast<png_byte>(p >> 16));
        rgb.push_back(static_cast<png_byte>(p >> 8));
        rgb.push_back(static_cast<png_byte>(p));
    }
    const bool ok = png_image_write_to_file(&image, path, 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// The first and one past the last source pixel that icon pixel `i` of
// `size` covers along a side of `side` pixels: at least one.
void Span(int i, int size, int side, int& first, int& end) {
    first = i * side / size;
    end = (i + 1) * side / size;
    if (end <= first) end = first + 1;
}

Image Scale(const Image& picture, int left, int top, int side, int size) {
    Image icon{size, size, {}};
    for (int y = 0; y < size; ++y) {
        int y0 = 0, y1 = 0;
        Span(y, size, side, y0, y1);
        for (int x = 0; x < size; ++x) {
            int x0 = 0, x1 = 0;
            Span(x, size, side, x0, x1);
            std::map<std::uint32_t, int> counts;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const std::uint32_t p = picture.pixels[static_cast<std::size_t>(
                        (top + sy) * picture.width + left + sx)];
                    if (p != 0) ++counts[p];
                }
            std::uint32_t colour = 0;
            int best = 0;
            for (const auto& [c, n] : counts)
                if (n > best) colour = c, best = n;
            icon.pixels.push_back(colour);
        }
    }
    return icon;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: scatter-icon PICTURE.png LEFT TOP SIDE SIZE ICON.png\n");
        return 2;
    }
    const int left = std::atoi(argv[2]), top = std::atoi(argv[3]);
    const int side = std::atoi(argv[4]), size = std::atoi(argv[5]);
    Image picture;
    if (!ReadImage(argv[1], picture)) {
        std::fprintf(stderr, "scatter-icon: cannot read %s\n", argv[1]);
        return 1;
    }
    if (left < 0 || top < 0 || side < 1 || size < 1 || left + side > picture.width ||
        top + side > picture.height) {
        std::fprintf(stderr, "scatter-icon: the square is not inside %s\n", argv[1]);
        return 2;
    }
    if (!WriteImage(argv[6], Scale(picture, left, top, side, size))) {
        std::fprintf(stderr, "scatter-icon: cannot write %s\n", argv[6]);
        return 1;
    }
    return 0;
}
