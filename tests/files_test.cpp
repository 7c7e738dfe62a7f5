// The platform's files: the standard streams made safe at start-up, and new
// files that take a free name without replacing or writing through anything.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/new_file.h"
#include "platform/system.h"

namespace fs = std::filesystem;

namespace {

// --- standard streams ---

// What a child process finds after closing `closed` and starting as the
// programs do: 0 when every check held, else the number of the first that failed.
int CheckAfterClosing(const std::vector<int>& closed) {
    const pid_t pid = fork();
    if (pid == 0) {
        for (const int fd : closed)
            close(fd);
        OpenStandardStreams();
        const int file = open("/dev/null", O_RDONLY);
        if (file <= 2) _exit(1); // a later file took a standard number
        char byte = 'x';
        for (const int fd : closed) {
            if (fcntl(fd, F_GETFD) == -1) _exit(2); // still closed
            const ssize_t used = fd == 0 ? read(fd, &byte, 1) : write(fd, &byte, 1);
            if (used != -1 || errno != EBADF) _exit(3); // using it succeeded
        }
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(StandardStreams, ClosedOnesAreTakenAndStillFailWhenUsed) {
    for (const auto& closed : std::vector<std::vector<int>>{{0}, {1}, {2}, {0, 2}, {0, 1, 2}})
        EXPECT_EQ(CheckAfterClosing(closed), 0)
            << "closed " << closed.size() << " from " << closed.front();
}

TEST(StandardStreams, OpenOnesAreLeftAlone) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int saved = dup(1);
    dup2(fds[1], 1);
    OpenStandardStreams();
    EXPECT_EQ(write(1, "ok", 2), 2);
    dup2(saved, 1);
    close(saved);
    char text[2] = {};
    EXPECT_EQ(read(fds[0], text, 2), 2);
    EXPECT_EQ(std::string(text, 2), "ok");
    close(fds[0]);
    close(fds[1]);
}

// --- new files ---

class NewFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "scatter-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Everything in the folder, links included, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    NewFile Write(bool (*write)(std::FILE*)) const {
        return WriteNewFile(folder_.string(), "pic", ".png", write);
    }

    fs::path folder_;
};

bool WriteHello(std::FILE* file) {
    return std::fputs("hello", file) >= 0;
}

TEST_F(NewFileTest, TakesTheNameThenTheNextSuffixes) {
    for (const char* expected : {"pic.png", "pic-2.png", "pic-3.png"}) {
        const NewFile file = Write(WriteHello);
        EXPECT_EQ(file.error, 0);
        EXPECT_EQ(file.name, expected);
        EXPECT_EQ(Read(expected), "hello");
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"pic-2.png", "pic-3.png", "pic.png"}));
}

// A dangling link, a link to another file and a plain file hold the first
// three names: none is replaced or written through.
TEST_F(NewFileTest, LeavesWhateverHasANameAlone) {
    const fs::path victim = folder_ / "victim";
    std::ofstream(victim) << "keep";
    fs::create_symlink(folder_ / "absent", folder_ / "pic.png");
    fs::create_symlink(victim, folder_ / "pic-2.png");
    std::ofstream(folder_ / "pic-3.png") << "mine";
    const NewFile file = Write(WriteHello);
    EXPECT_EQ(file.error, 0);
    EXPECT_EQ(file.name, "pic-4.png");
    EXPECT_EQ(Read("pic-4.png"), "hello");
    EXPECT_EQ(Read("victim"), "keep");
    EXPECT_EQ(Read("pic-3.png"), "mine");
    EXPECT_EQ(fs::read_symlink(folder_ / "pic.png"), folder_ / "absent");
    EXPECT_EQ(fs::read_symlink(folder_ / "pic-2.png"), victim);
    EXPECT_FALSE(fs::exists(folder_ / "absent"));
    EXPECT_EQ(Names().size(), 5u); // nothing else, no temporary file
}

// Threads saving at once each get a name of their own, and every file holds
// what its writer wrote.
TEST_F(NewFileTest, WritersAtOnceGetDistinctNames) {
    constexpr int Writers = 8, Each = 10;
    std::vector<std::vector<std::string>> names(Writers);
    std::vector<std::thread> threads;
    for (int w = 0; w < Writers; ++w)
        threads.emplace_back([&, w] {
            for (int i = 0; i < Each; ++i) {
                const NewFile file = Write(WriteHello);
                if (file.error == 0) names[static_cast<std::size_t>(w)].push_back(file.name);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<std::string> all;
    for (const auto& some : names)
        all.insert(all.end(), some.begin(), some.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all.size(), static_cast<std::size_t>(Writers * Each));
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a name given twice";
    EXPECT_EQ(Names(), all);
    for (const std::string& name : all)
        EXPECT_EQ(Read(name), "hello") << name;
}

bool FailFull(std::FILE*) {
    errno = ENOSPC;
    return false;
}
bool FailSilently(std::FILE*) {
    errno = 0;
    return false;
}

TEST_F(NewFileTest, AFailedWriteSaysWhyAndLeavesNothing) {
    NewFile file = Write(FailFull);
    EXPECT_EQ(file.error, ENOSPC);
    EXPECT_EQ(file.name, "pic.png");
    file = Write(FailSilently);
    EXPECT_EQ(file.error, EIO);
    EXPECT_EQ(Names(), std::vector<std::string>{});
}

TEST_F(NewFileTest, AMissingFolderSaysSo) {
    const NewFile file = WriteNewFile((folder_ / "gone").string(), "pic", ".png", WriteHello);
    EXPECT_EQ(file.error, ENOENT);
}

TEST_F(NewFileTest, EveryNameTakenSaysSoAndLeavesNothing) {
    std::ofstream(folder_ / "pic.png") << "";
    for (int n = 2; n <= 999; ++n)
        std::ofstream(folder_ / ("pic-" + std::to_string(n) + ".png")) << "";
    const NewFile file = Write(WriteHello);
    EXPECT_EQ(file.error, EEXIST);
    EXPECT_EQ(Names().size(), 999u);
}

} // namespace
