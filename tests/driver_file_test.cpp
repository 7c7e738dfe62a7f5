// Loading the display driver file from the current directory: what is
// accepted and what leaves graphics uninitialised.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/graphics/driver_file.h"
#include "platform/graphics/graphics.h"
#include "platform/internal.h"
#include "platform/screen.h"
#include "tests/platform_support.h"

namespace fs = std::filesystem;

namespace {

// A parameter's name in the test's name.
template <class Row> std::string NameOf(const testing::TestParamInfo<Row>& row) {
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
        EXPECT_EQ(status == 0, GraphicsFailure().empty()) << GraphicsFailure();
        return status;
    }
    // What the line on standard error says after "cannot enter graphics
    // mode: driver file EGAVGA.BGI in "<this folder>": ", or the whole
    // failure when it is not about that file.
    std::string Reason() const {
        const std::string place = "driver file EGAVGA.BGI in \"" + folder_.string() + "\": ";
        const std::string_view failure = GraphicsFailure();
        if (!failure.starts_with(place)) return std::string(failure);
        return std::string(failure.substr(place.size()));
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
    EXPECT_EQ(Reason(), "not found");
}

// A driver file that cannot be written is read all the same. Root may open
// any file for writing whatever its mode, so as root the folder is also bound
// read-only onto itself in a mount namespace of a child's own: there even
// root's open for writing fails, and the child reports what InitGraph said.
TEST_F(DriverFileTest, ReadOnlyFileWorks) {
    Install("EGAVGA.BGI", "EGAVGA.BGI");
    ASSERT_EQ(chmod("EGAVGA.BGI", 0444), 0);
    if (geteuid() != 0) {
        ASSERT_LT(open("EGAVGA.BGI", O_WRONLY | O_CLOEXEC), 0);
        EXPECT_EQ(Enter(), 0);
        return;
    }
    constexpr int noNamespace = 100, writable = 101;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const char* here = folder_.c_str();
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(here, here, nullptr, MS_BIND, nullptr) != 0 ||
            mount(nullptr, here, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0 ||
            chdir(here) != 0) // the old directory is under the mount, not on it
            _exit(noNamespace);
        if (open("EGAVGA.BGI", O_WRONLY | O_CLOEXEC) >= 0 || errno != EROFS) _exit(writable);
        MemorySetAdapter(FindAdapter("vga"));
        std::int16_t driver = 0, mode = 0;
        DetectGraph(driver, mode);
        InitGraph(driver, mode, "");
        const std::int16_t status = GraphResult();
        _exit(status == 0 && TheScreen.graphics ? 0 : 10 - status);
    }
    int wait = 0;
    ASSERT_EQ(waitpid(child, &wait, 0), child);
    ASSERT_TRUE(WIFEXITED(wait)) << wait;
    if (WEXITSTATUS(wait) == noNamespace) GTEST_SKIP() << "no private mount namespace for root";
    ASSERT_NE(WEXITSTATUS(wait), writable) << "the read-only mount let root write";
    EXPECT_EQ(WEXITSTATUS(wait), 0) << "InitGraph status " << 10 - WEXITSTATUS(wait);
}

struct SizeCase {
    long size;
    std::int16_t status;
    const char* reason;
};

class DriverSizeTest : public DriverFileTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(DriverSizeTest, SizeLimitIs15360Bytes) {
    const std::string driver = Generated("EGAVGA.BGI");
    const auto padding = static_cast<std::size_t>(GetParam().size) - driver.size();
    Write("EGAVGA.BGI", driver + std::string(padding, '\0'));
    EXPECT_EQ(Enter(), GetParam().status);
    EXPECT_EQ(Reason(), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(AtAndAboveTheLimit, DriverSizeTest,
                         testing::Values(SizeCase{DriverFileLimit, 0, ""},
                                         SizeCase{DriverFileLimit + 1, GraphBadDriverFile,
                                                  "too large: 15361 bytes, at most 15360"}));

// A file that is not a well-formed driver of the family, or does not serve
// the mode, and what the message says of it.
struct BadDriver {
    const char* name;
    std::string (*content)();
    const char* reason;
};

std::string EgavgaWith(const std::string& from, const std::string& to) {
    std::string text = Generated("EGAVGA.BGI");
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Every line of `text` ended in CR LF instead of LF.
std::string WithCrLf(std::string text) {
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
        text.insert(at, 1, '\r');
    return text;
}

constexpr const char* NoVgaLine = "does not serve vga: no line \"mode 9 2 639 479 15\"";

const BadDriver BadDrivers[] = {
    {"AnotherFamilysDriver", [] { return Generated("CGA.BGI"); }, "wrong family: CGA, not EGAVGA"},
    {"AnotherFamilysDriverHerc", [] { return Generated("HERC.BGI"); },
     "wrong family: HERC, not EGAVGA"},
    {"DoesNotServeTheMode", [] { return EgavgaWith("mode 9 2 639 479 15\n", ""); }, NoVgaLine},
    {"ADifferentSize", [] { return EgavgaWith("mode 9 2 639 479 15", "mode 9 2 639 399 15"); },
     NoVgaLine},
    {"DifferentColours", [] { return EgavgaWith("mode 9 2 639 479 15", "mode 9 2 639 479 1"); },
     NoVgaLine},
    {"AnotherVersion",
     [] { return EgavgaWith("scatter display driver 1", "scatter display driver 2"); },
     "malformed at line 1: not a scatter display driver file"},
    {"NeverEnds", [] { return EgavgaWith("end\n", ""); },
     "malformed at line 7: the file ends before its end line"},
    {"Empty", [] { return std::string(); },
     "malformed at line 1: the file ends before its end line"},
    {"NotText", [] { return std::string(100, '\xff'); },
     "malformed at line 1: no line feed at the end of the line"},
    // One strict form: a malformed line is refused even beside a line that
    // serves the mode.
    {"EmptyModeLine", [] { return EgavgaWith("end\n", "mode \nend\n"); },
     "malformed at line 7: not \"mode DRIVER MODE MAXX MAXY HIGHEST\""},
    {"ShortModeLine", [] { return EgavgaWith("mode 3 1", "mode 2 9\nmode 3 1"); },
     "malformed at line 3: not \"mode DRIVER MODE MAXX MAXY HIGHEST\""},
    {"TrailingBlank", [] { return EgavgaWith("639 479 15", "639 479 15 "); },
     "malformed at line 6: not \"mode DRIVER MODE MAXX MAXY HIGHEST\""},
    {"TwoBlanks", [] { return EgavgaWith("mode 9 2", "mode 9  2"); },
     "malformed at line 6: not \"mode DRIVER MODE MAXX MAXY HIGHEST\""},
    {"LeadingZero", [] { return EgavgaWith("mode 9 2", "mode 09 2"); },
     "malformed at line 6: not \"mode DRIVER MODE MAXX MAXY HIGHEST\""},
    {"Sign", [] { return EgavgaWith("mode 9 2", "mode +9 2"); },
     "malformed at line 6: not \"mode DRIVER MODE MAXX MAXY HIGHEST\""},
    {"NumberTooLarge", [] { return EgavgaWith("mode 3 1 639", "mode 3 1 32768"); },
     "malformed at line 3: not \"mode DRIVER MODE MAXX MAXY HIGHEST\""},
    {"SecondLineForAMode", [] { return EgavgaWith("end\n", "mode 3 1 639 479 15\nend\n"); },
     "malformed at line 7: a second line for the same driver and mode"},
    {"BlankLineBeforeEnd", [] { return EgavgaWith("end\n", "\nend\n"); },
     "malformed at line 7: not \"mode DRIVER MODE MAXX MAXY HIGHEST\""},
    {"CrLf", [] { return WithCrLf(Generated("EGAVGA.BGI")); },
     "malformed at line 1: a carriage return (lines end in a line feed alone)"},
    {"CrAtTheEndLine", [] { return EgavgaWith("end\n", "end\r\n"); },
     "malformed at line 7: a carriage return (lines end in a line feed alone)"},
    {"CrInTheMiddleOfALine", [] { return EgavgaWith("mode 9 2 639", "mode 9 2\r639"); },
     "malformed at line 6: a carriage return (lines end in a line feed alone)"},
    {"NoLineFeedAfterEnd", [] { return EgavgaWith("end\n", "end"); },
     "malformed at line 7: no line feed at the end of the line"},
    {"FamilyInSmallLetters", [] { return EgavgaWith("family EGAVGA", "family egavga"); },
     "malformed at line 2: not \"family NAME\""},
    {"NoFamilyLine", [] { return EgavgaWith("family EGAVGA\n", ""); },
     "malformed at line 2: not \"family NAME\""},
};

class BadDriverTest : public DriverFileTest, public testing::WithParamInterface<BadDriver> {};

TEST_P(BadDriverTest, FileOfAnotherFamilyOrModeFails) {
    const std::string content = GetParam().content();
    Write("EGAVGA.BGI", content);
    EXPECT_EQ(Enter(), GraphBadDriverFile) << content;
    EXPECT_EQ(Reason(), GetParam().reason) << content;
}

INSTANTIATE_TEST_SUITE_P(Contents, BadDriverTest, testing::ValuesIn(BadDrivers), NameOf<BadDriver>);

// What follows the end line is never read: a blank line, CR LF, padding.
TEST_F(DriverFileTest, AnythingAfterTheEndLineIsIgnored) {
    const std::string driver = Generated("EGAVGA.BGI");
    for (const std::string& tail : {std::string("\n"), std::string("\r\nmode \n"),
                                    std::string(100, '\xff'), std::string("end")}) {
        SetUp();
        Write("EGAVGA.BGI", driver + tail);
        EXPECT_EQ(Enter(), 0) << tail;
    }
}

// What is not a regular file fails like a missing file, at once.
struct NotAFile {
    const char* name;
    void (*make)();
    const char* reason;
};

const NotAFile NotFiles[] = {
    {"Fifo", [] { ASSERT_EQ(mkfifo("EGAVGA.BGI", 0644), 0); }, "not a regular file (a FIFO)"},
    {"Directory", [] { fs::create_directory("EGAVGA.BGI"); }, "not a regular file (a directory)"},
    {"Device", [] { fs::create_symlink("/dev/zero", "EGAVGA.BGI"); },
     "not a regular file (a character device)"},
    {"Terminal", [] { fs::create_symlink("/dev/tty", "EGAVGA.BGI"); },
     "not a regular file (a character device)"},
    {"DanglingLink", [] { fs::create_symlink("nowhere", "EGAVGA.BGI"); }, "not found"},
};

class NotAFileTest : public DriverFileTest, public testing::WithParamInterface<NotAFile> {};

TEST_P(NotAFileTest, FailsLikeAMissingFileAtOnce) {
    GetParam().make();
    EXPECT_EQ(Enter(), GraphNoDriverFile);
    EXPECT_EQ(Reason(), GetParam().reason);
}

// True once thread `tid` of this process waits in openat.
bool WaitsInOpen(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long call = -1;
    return in >> call && call == SYS_openat;
}

// Opening a FIFO or a device can have effects (a FIFO's writer goes on, a
// watchdog starts, a terminal becomes the controlling one), so the loader
// looks at the kind of file first and opens none of them. A writer blocked
// in opening the FIFO would be let go by any open for reading.
TEST_F(DriverFileTest, AFifoIsNeverOpened) {
    ASSERT_EQ(mkfifo("EGAVGA.BGI", 0644), 0);
    const std::string fifo = (folder_ / "EGAVGA.BGI").string();
    std::atomic<bool> released = false;
    std::atomic<pid_t> tid = 0;
    std::thread writer([&] {
        tid = gettid();
        const int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        released = true;
        if (fd >= 0) close(fd);
    });
    for (int i = 0; i < 2000 && (tid == 0 || !WaitsInOpen(tid)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(WaitsInOpen(tid)) << "the writer never blocked in its open";
    EXPECT_EQ(Enter(), GraphNoDriverFile);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(released) << "the loader opened the FIFO";
    // Let the writer go.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    if (reader >= 0) close(reader);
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
    EXPECT_EQ(GraphicsFailure(), "no display: none can be opened");
}

} // namespace
