// The programs' first stage (viewer/launcher.cpp), copied into a folder of
// its own beside a stand-in for the program it starts: a shell script that
// prints what it was given.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    pid_t pid = -1;
    int code = -1; // minus the signal when one ended it
    std::string out, err;
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `path` with `args` (argv[0] first) and `env`, with no signal blocked,
// its output and errors into files of `folder`.
Outcome RunStage(const fs::path& path, const std::vector<std::string>& args,
                 const std::vector<std::string>& env, const fs::path& folder) {
    std::vector<char*> argv, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const fs::path out = folder / "out", err = folder / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    Outcome outcome;
    EXPECT_EQ(
        posix_spawn(&outcome.pid, path.c_str(), &actions, &attributes, argv.data(), envp.data()),
        0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    int status = 0;
    waitpid(outcome.pid, &status, 0);
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    outcome.out = ReadAll(out);
    outcome.err = ReadAll(err);
    return outcome;
}

// A folder with the first stage as `scatter` and, unless `standIn` is
// empty, the stand-in as libexec/scatter.
class Launcher : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/scatter-launcher-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root_ = name;
    }
    void TearDown() override { fs::remove_all(root_); }

    // The first stage in `folder` (under the root) and the stand-in beside it.
    fs::path Install(const fs::path& folder, const std::string& standIn,
                     fs::perms mode = fs::perms::owner_all) {
        const fs::path at = root_ / folder;
        fs::create_directories(at / "libexec");
        fs::copy_file(SCATTER_LAUNCHER, at / "scatter");
        if (!standIn.empty()) {
            std::ofstream(at / "libexec/scatter") << standIn;
            fs::permissions(at / "libexec/scatter", mode);
        }
        return at;
    }

    fs::path root_;
};

// Prints its process id, its arguments, a variable and the signals it has
// blocked (with the shell's builtins alone: PATH may name nowhere), and
// exits with 7.
const std::string Reporter = "#!/bin/sh\n"
                             "echo \"pid $$\"\n"
                             "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n"
                             "printf 'value [%s]\\n' \"$SCATTER_TEST_VALUE\"\n"
                             "while read -r key value; do\n"
                             "    [ \"$key\" != SigBlk: ] || echo \"blocked $value\"\n"
                             "done < /proc/$$/status\n"
                             "exit 7\n";

// The stand-in runs in the same process with the arguments and environment
// as given, SIGHUP, SIGINT and SIGTERM blocked (bits 1, 2 and 15), and its
// exit code is the process's; also when the first stage is started through
// a link from another folder, whose name it does not follow.
TEST_F(Launcher, StartsTheProgramBesideItWithTheSignalsBlocked) {
    const fs::path folder = Install("games", Reporter);
    fs::create_directories(root_ / "elsewhere/libexec");
    fs::create_symlink(folder / "scatter", root_ / "elsewhere/scatter");
    for (const fs::path& started : {folder / "scatter", root_ / "elsewhere/scatter"}) {
        SCOPED_TRACE(started);
        const Outcome outcome =
            RunStage(started, {"scatter", "5", "", "two  words", "new\nline", "--help"},
                     {"SCATTER_TEST_VALUE=a b\tc", "PATH=/nowhere"}, root_);
        EXPECT_EQ(outcome.code, 7) << outcome.err;
        EXPECT_EQ(outcome.out, "pid " + std::to_string(outcome.pid) +
                                   "\n[5]\n[]\n[two  words]\n[new\nline]\n[--help]\n"
                                   "value [a b\tc]\nblocked 0000000000004003\n");
        EXPECT_EQ(outcome.err, "");
    }
}

// When the program cannot be started: one line that names it and why (with
// the control characters of its path escaped), and exit code 1.
TEST_F(Launcher, SaysWhyTheProgramCannotStartAndEndsWithOne) {
    struct Case {
        const char* name;
        fs::path folder;
        std::string standIn;
        fs::perms mode;
        std::string shown; // the folder as the message shows it
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"missing", "missing", "", fs::perms::owner_all, "missing", "No such file or directory"},
        {"not executable", "plain", Reporter, fs::perms::owner_read | fs::perms::owner_write,
         "plain", "Permission denied"},
        {"not a program", "garbage", "not a program", fs::perms::owner_all, "garbage",
         "Exec format error"},
        {"control characters in the path", "a\x1b]0;x\x07\nb", "", fs::perms::owner_all,
         "a\\x1B]0;x\\x07\\x0Ab", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = Install(c.folder, c.standIn, c.mode);
        const Outcome outcome = RunStage(folder / "scatter", {"scatter87"}, {}, root_);
        EXPECT_EQ(outcome.code, 1);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "scatter87: cannot start " + (root_ / c.shown).string() +
                                   "/libexec/scatter: " + c.reason + "\n");
    }
    // Started with no arguments at all, not even a name: the program's name.
    const Outcome nameless = RunStage(root_ / "missing/scatter", {}, {}, root_);
    EXPECT_EQ(nameless.code, 1);
    EXPECT_EQ(nameless.err, "scatter: cannot start " + (root_ / "missing").string() +
                                "/libexec/scatter: No such file or directory\n");
}

} // namespace
