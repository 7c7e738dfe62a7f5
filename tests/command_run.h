// Running a program of the build through the shell from a test, in a
// scratch folder of the test's own: what the renderers' and the atlas's
// suites share.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

struct Outcome {
    int code;
    std::string out, err;
};

inline std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs `command` through the shell in `folder`, its standard output into
// `output` when given (the outcome's `out` then holds nothing of it), else
// into a file of the folder. A run still going after `deadline` seconds is
// ended: code 124, and its standard error says so.
inline Outcome RunIn(const std::filesystem::path& folder, const std::string& command,
                     int deadline = 120, std::filesystem::path output = {}) {
    const std::filesystem::path out = folder / "stdout", err = folder / "stderr";
    if (output.empty()) output = out;
    const std::string line = "cd '" + folder.string() + "' && timeout -k 2 " +
                             std::to_string(deadline) + " " + command + " >'" + output.string() +
                             "' 2>'" + err.string() + "'";
    const int status = std::system(line.c_str());
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::string errors = Slurp(err);
    if (code == 124) errors += "(still running after " + std::to_string(deadline) + " s)";
    return {code, Slurp(out), errors};
}

// A new empty folder for the running test, named by `prefix`, the process
// and the test; the fixture removes it with what is in it.
class ScratchFolderTest : public ::testing::Test {
  protected:
    explicit ScratchFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  (prefix_ + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;

  private:
    std::string prefix_;
};
