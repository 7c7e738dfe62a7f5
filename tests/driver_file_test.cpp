// Loading the display driver file from the current directory: what is
// accepted and what leaves graphics uninitialised.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/backend.h"
#include "platform/driver_file.h"
#include "platform/graphics.h"
#include "tests/platform_support.h"

namespace fs = std::filesystem;

namespace {

// A parameter's name in the test's name.
template <class Row>
std::string NameOf(const testing::TestParamInfo<Row>& row) {
    return row.param.name;
}

// The generated driver file `name` of the build folder.
std::string Generated(const char* name) {
    std::ifstream in(fs::path(SCATTER_DRIVER_DIR) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Each test in a fresh temporary directory that is the current directory,
// the driver files read from there with the empty path.
class DriverFileTest : public PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        MemorySetDriverFolder("");
        folder_ = fs::temp_directory_path() / ("scatter-drivers-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        fs::current_path(folder_);
    }
    void TearDown() override {
        fs::current_path(home_);
        fs::remove_all(folder_);
        PlatformTest::TearDown();
    }
    // The generated driver file `name` copied here, under `as`.
    static void Install(const char* name, const char* as) {
        fs::copy_file(fs::path(SCATTER_DRIVER_DIR) / name, as);
    }
    static void Write(const char* name, const std::string& content) {
        std::ofstream(name, std::ios::binary) << content;
    }
    // InitGraph on the adapter `adapter`: its status.
    static std::int16_t Enter(const char* adapter = "vga") {
        MemorySetAdapter(FindAdapter(adapter));
        std::int16_t driver = 0, mode = 0;
        DetectGraph(driver, mode);
        InitGraph(driver, mode, "");
        const std::int16_t status = GraphResult();
        EXPECT_EQ(status == 0, TheScreen.graphics) << adapter;
        EXPECT_EQ(status == 0, MemoryGraphicsOpen()) << adapter;
        return status;
    }

    fs::path home_ = fs::current_path();
    fs::path folder_;
};

class GeneratedDriverTest : public DriverFileTest,
                            public testing::WithParamInterface<AdapterMode> {};

TEST_P(GeneratedDriverTest, ServesItsAdapter) {
    const AdapterMode& row = GetParam();
    for (const char* file : {"CGA.BGI", "EGAVGA.BGI", "HERC.BGI", "PC3270.BGI"})
        Install(file, file);
    EXPECT_EQ(Enter(row.name), 0) << row.name;
    EXPECT_EQ(GetMaxX(), row.maxX);
    EXPECT_EQ(GetMaxY(), row.maxY);
}

INSTANTIATE_TEST_SUITE_P(EveryAdapter, GeneratedDriverTest, testing::ValuesIn(AdapterTable),
                         NameOf<AdapterMode>);

TEST_F(DriverFileTest, MissingFileFails) {
    Install("CGA.BGI", "CGA.BGI"); // another family's file does not help
    EXPECT_EQ(Enter(), GraphNoDriverFile);
}

TEST_F(DriverFileTest, ReadOnlyFileWorks) {
    Install("EGAVGA.BGI", "EGAVGA.BGI");
    ASSERT_EQ(chmod("EGAVGA.BGI", 0444), 0);
    EXPECT_EQ(Enter(), 0);
}

struct SizeCase {
    long size;
    std::int16_t status;
};

class DriverSizeTest : public DriverFileTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(DriverSizeTest, SizeLimitIs15360Bytes) {
    const std::string driver = Generated("EGAVGA.BGI");
    const auto padding = static_cast<std::size_t>(GetParam().size) - driver.size();
    Write("EGAVGA.BGI", driver + std::string(padding, '\0'));
    EXPECT_EQ(Enter(), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(AtAndAboveTheLimit, DriverSizeTest,
                         testing::Values(SizeCase{DriverFileLimit, 0},
                                         SizeCase{DriverFileLimit + 1, GraphBadDriverFile}));

// A file that is not a driver of the family, or does not serve the mode.
struct BadDriver {
    const char* name;
    std::string (*content)();
};

std::string EgavgaWith(const std::string& from, const std::string& to) {
    std::string text = Generated("EGAVGA.BGI");
    text.replace(text.find(from), from.size(), to);
    return text;
}

const BadDriver BadDrivers[] = {
    {"AnotherFamilysDriver", [] { return Generated("CGA.BGI"); }},
    {"AnotherFamilysDriverHerc", [] { return Generated("HERC.BGI"); }},
    {"DoesNotServeTheMode", [] { return EgavgaWith("mode 9 2 639 479 15\n", ""); }},
    {"ADifferentSize", [] { return EgavgaWith("mode 9 2 639 479 15", "mode 9 2 639 399 15"); }},
    {"DifferentColours", [] { return EgavgaWith("mode 9 2 639 479 15", "mode 9 2 639 479 1"); }},
    {"AnotherVersion",
     [] { return EgavgaWith("scatter display driver 1", "scatter display driver 2"); }},
    {"NeverEnds", [] { return EgavgaWith("end\n", ""); }},
    {"Empty", [] { return std::string(); }},
    {"NotText", [] { return std::string(100, '\xff'); }},
};

class BadDriverTest : public DriverFileTest, public testing::WithParamInterface<BadDriver> {};

TEST_P(BadDriverTest, FileOfAnotherFamilyOrModeFails) {
    const std::string content = GetParam().content();
    Write("EGAVGA.BGI", content);
    EXPECT_EQ(Enter(), GraphBadDriverFile) << content;
}

INSTANTIATE_TEST_SUITE_P(Contents, BadDriverTest, testing::ValuesIn(BadDrivers),
                         NameOf<BadDriver>);

// What is not a regular file fails like a missing file, at once.
struct NotAFile {
    const char* name;
    void (*make)();
};

const NotAFile NotFiles[] = {
    {"Fifo", [] { ASSERT_EQ(mkfifo("EGAVGA.BGI", 0644), 0); }},
    {"Directory", [] { fs::create_directory("EGAVGA.BGI"); }},
    {"Device", [] { fs::create_symlink("/dev/zero", "EGAVGA.BGI"); }},
};

class NotAFileTest : public DriverFileTest, public testing::WithParamInterface<NotAFile> {};

TEST_P(NotAFileTest, FailsLikeAMissingFileAtOnce) {
    GetParam().make();
    EXPECT_EQ(Enter(), GraphNoDriverFile);
}

INSTANTIATE_TEST_SUITE_P(FifoDirectoryOrDevice, NotAFileTest, testing::ValuesIn(NotFiles),
                         NameOf<NotAFile>);

TEST_F(DriverFileTest, NoAdapterFailsBeforeLookingForAFile) {
    Install("EGAVGA.BGI", "EGAVGA.BGI");
    MemorySetAdapter(-1);
    std::int16_t driver = 0, mode = 0;
    DetectGraph(driver, mode);
    EXPECT_EQ(driver, grNotDetected);
    InitGraph(driver, mode, "");
    EXPECT_EQ(GraphResult(), grNotDetected);
    EXPECT_FALSE(TheScreen.graphics);
}

} // namespace
