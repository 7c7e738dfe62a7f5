// The renderers as a user runs them: their output lines for the clock example,
// pixels and PNG files from another directory, and bad options.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/command_run.h"

namespace fs = std::filesystem;

namespace {

// How long a renderer may take before it counts as never ending: far more
// than any run here needs, even under a sanitizer on a loaded machine.
constexpr int Deadline = 60; // seconds

class RenderTest : public ScratchFolderTest {
  protected:
    RenderTest() : ScratchFolderTest("scatter-render-") {}
    Outcome Render(const char* program, const std::string& options, fs::path output = {},
                   int deadline = Deadline) {
        return RunIn(folder_, std::string("'") + program + "' " + options, deadline,
                     std::move(output));
    }
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The value of a Real6 written as twelve hexadecimal digits, byte 0 first.
double Real6Value(const std::string& hex) {
    unsigned bytes[6];
    for (int i = 0; i < 6; ++i)
        bytes[i] = static_cast<unsigned>(
            std::stoul(hex.substr(2 * static_cast<std::size_t>(i), 2), nullptr, 16));
    if (bytes[0] == 0) return 0;
    double significand = 128 + (bytes[5] & 0x7F);
    for (int i = 4; i >= 1; --i)
        significand = significand * 256 + bytes[i];
    const double value = std::ldexp(significand, static_cast<int>(bytes[0]) - 168);
    return (bytes[5] & 0x80) != 0 ? -value : value;
}

struct Example {
    const char* program;
    const char *a, *b, *c;
    double mean, zoom;
    int colour;
};

TEST_F(RenderTest, ClockExamplePrintsItsParameters) {
    const Example examples[] = {
        {SCATTER_RENDER, "85C09D8F988D", "8440234AECF1", "8400AA9FF1FA", 16.16789, 4.38321, 10},
        {SCATTER87_RENDER, "840089C19D69", "85C0DCB5131E", "850056600E15", 17.66422, 4.23358, 12},
    };
    for (const Example& e : examples) {
        const Outcome run = Render(e.program, "--clock 13:45:30.25");
        EXPECT_EQ(run.code, 0) << e.program;
        EXPECT_EQ(run.err, "") << e.program;
        const std::vector<std::string> lines = Lines(run.out);
        ASSERT_EQ(lines.size(), 2u) << run.out;
        EXPECT_EQ(lines[0], "screen 639 479 centre 320 240");
        std::smatch m;
        ASSERT_TRUE(std::regex_match(
            lines[1], m,
            std::regex("picture 1 A=([0-9A-F]{12}) B=([0-9A-F]{12}) C=([0-9A-F]{12}) "
                       "mean=([0-9A-F]{12}) zoom=([0-9A-F]{12}) colour=([0-9]+) points=12012")))
            << lines[1];
        EXPECT_EQ(m[1], e.a);
        EXPECT_EQ(m[2], e.b);
        EXPECT_EQ(m[3], e.c);
        EXPECT_NEAR(Real6Value(m[4]), e.mean, 5e-6) << m[4];
        EXPECT_NEAR(Real6Value(m[5]), e.zoom, 5e-6) << m[5];
        EXPECT_EQ(std::stoi(m[6]), e.colour);
    }
}

TEST_F(RenderTest, PixelLinesAndPicturesFromAnotherDirectory) {
    const Outcome run =
        Render(SCATTER87_RENDER,
               "--clock 01:02:03.04 --adapter ega --passes 2 --pictures 2 --pixels --png shot");
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 1u + 2 * (2 * 1001 + 1));
    EXPECT_EQ(lines[0], "screen 639 349 centre 320 174");
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("320 174 (9|1[0-6])"))) << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2003], std::regex("picture 1 .* points=2002")))
        << lines[2003];
    EXPECT_TRUE(std::regex_match(lines[4006], std::regex("picture 2 .* points=2002")))
        << lines[4006];
    for (const char* name : {"shot1.png", "shot2.png"}) {
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, (folder_ / name).c_str())) << name;
        EXPECT_EQ(image.width, 640u);
        EXPECT_EQ(image.height, 350u);
        png_image_free(&image);
    }
}

// The picture file `name` as 0x00RRGGBB values, row by row; empty when it
// cannot be read.
struct Picture {
    unsigned width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};
Picture ReadPicture(const fs::path& name) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, name.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    Picture picture{image.width, image.height, {}};
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        picture.pixels.push_back(std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 |
                                 rgb[i + 2]);
    return picture;
}

TEST_F(RenderTest, ScaledPictureIsTheSameWithEveryPixelABlock) {
    const std::string common = "--clock 13:45:30.25 --adapter cga --passes 3 --pixels ";
    const Outcome plain = Render(SCATTER_RENDER, common + "--png plain");
    ASSERT_EQ(plain.code, 0) << plain.err;
    const Picture one = ReadPicture(folder_ / "plain1.png");
    ASSERT_EQ(one.width, 640u);
    ASSERT_EQ(one.height, 200u);
    for (const unsigned k : {2u, 3u}) {
        const std::string prefix = "scaled" + std::to_string(k) + "-";
        const Outcome scaled =
            Render(SCATTER_RENDER, common + "--scale " + std::to_string(k) + " --png " + prefix);
        ASSERT_EQ(scaled.code, 0) << scaled.err;
        EXPECT_EQ(scaled.out, plain.out) << "the pixels output does not depend on the scale";
        const Picture big = ReadPicture(folder_ / (prefix + "1.png"));
        ASSERT_EQ(big.width, k * one.width);
        ASSERT_EQ(big.height, k * one.height);
        std::size_t wrong = 0;
        for (unsigned y = 0; y < big.height; ++y)
            for (unsigned x = 0; x < big.width; ++x)
                wrong += big.pixels[y * big.width + x] != one.pixels[y / k * one.width + x / k];
        EXPECT_EQ(wrong, 0u) << "pixels of the x" << k << " picture not in their block's colour";
    }
    // The largest factor, read no further than its size.
    const Outcome largest = Render(SCATTER87_RENDER, common + "--scale 16 --png big");
    ASSERT_EQ(largest.code, 0) << largest.err;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (folder_ / "big1.png").c_str()));
    EXPECT_EQ(image.width, 16u * 640u);
    EXPECT_EQ(image.height, 16u * 200u);
    png_image_free(&image);
}

TEST_F(RenderTest, BadOptionOrValueGivesUsageAndCodeTwo) {
    const char* bad[] = {"--bogus",    "--passes 0",        "--passes 32768",
                         "--passes x", "--pictures 0",      "--clock 24:00:00.00",
                         "--clock",    "--adapter xga",     "--png ''",
                         "5",          "--pixels --passes", "--pictures 2147483649",
                         "--scale 0",  "--scale 17",        "--scale +2",
                         "--scale"};
    for (const char* program : {SCATTER_RENDER, SCATTER87_RENDER}) {
        for (const char* options : bad) {
            // A bad option ends the renderer before it draws anything.
            const Outcome run = Render(program, options, {}, 10);
            EXPECT_EQ(run.code, 2) << program << " " << options << ": " << run.err;
            EXPECT_EQ(run.out, "") << options;
            EXPECT_TRUE(std::regex_match(run.err, std::regex("usage: scatter(87)?-render .*\n")))
                << run.err;
        }
    }
}

// Output that cannot be written ends the renderer with code 1 and one line
// on standard error that names what was lost: standard output on a full
// device, whether the text fits the buffer (flushed at the end) or not
// (flushed while drawing), and a PNG picture whose file is a full device.
TEST_F(RenderTest, FailedOutputEndsWithOneLineAndCodeOne) {
    struct Case {
        const char* options;
        const char* output;
        const char* message;
    };
    const Case cases[] = {
        {"--clock 13:45:30.25", "/dev/full", "standard output"},
        {"--clock 13:45:30.25 --pixels --passes 40", "/dev/full", "standard output"},
        {"--clock 13:45:30.25 --png shot", "", "shot1.png"},
    };
    for (const char* program : {SCATTER_RENDER, SCATTER87_RENDER}) {
        for (const Case& c : cases) {
            // The link is taken away with the picture that failed.
            fs::remove(folder_ / "shot1.png");
            fs::create_symlink("/dev/full", folder_ / "shot1.png");
            const Outcome run = Render(program, c.options, c.output);
            EXPECT_EQ(run.code, 1) << program << " " << c.options;
            EXPECT_TRUE(std::regex_match(
                run.err, std::regex(std::string("scatter(87)?-render: cannot write [^\n]*") +
                                    c.message + "[^\n]*: No space left on device\n")))
                << c.options << ": " << run.err;
        }
    }
}

// A reader that goes before the output is all written (`| head`) ends the
// renderer as any filter: by SIGPIPE (141 in the shell), with nothing on
// standard error.
TEST_F(RenderTest, ReaderThatGoesEndsItBySigpipe) {
    const fs::path status = folder_ / "status", out = folder_ / "stdout", err = folder_ / "stderr";
    for (const char* program : {SCATTER_RENDER, SCATTER87_RENDER}) {
        const std::string line = "{ timeout -k 2 " + std::to_string(Deadline) + " '" + program +
                                 "' --clock 13:45:30.25 --pixels --passes 40 2>'" + err.string() +
                                 "'; echo $? >'" + status.string() + "'; } | head -c 10 >'" +
                                 out.string() + "'";
        ASSERT_EQ(std::system(line.c_str()), 0) << line;
        std::ifstream code(status);
        int exit = -1;
        code >> exit;
        EXPECT_EQ(exit, 128 + SIGPIPE) << program;
        EXPECT_EQ(fs::file_size(out), 10u);
        EXPECT_EQ(fs::file_size(err), 0u) << program;
    }
}

// Without its driver file beside it a renderer enters no graphics mode: it
// prints nothing on standard output, the cause and the graphics library's
// message on standard error, and ends with code 1.
TEST_F(RenderTest, NoDriverFilePrintsNothingAndEndsWithOne) {
    for (const char* program : {SCATTER_RENDER, SCATTER87_RENDER}) {
        const fs::path copy = folder_ / fs::path(program).filename();
        fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
        const Outcome run = Render(copy.c_str(), "--clock 13:45:30.25 --pixels");
        EXPECT_EQ(run.code, 1) << program;
        EXPECT_EQ(run.out, "") << program;
        EXPECT_EQ(run.err,
                  copy.filename().string() +
                      ": cannot enter graphics mode: driver file EGAVGA.BGI in \"" +
                      folder_.string() +
                      "\": not found\nBGI Error: Graphics not initialized (use InitGraph)\n");
    }
}

} // namespace
