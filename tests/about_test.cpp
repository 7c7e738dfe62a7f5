// --help and --version of every program, the build folder's copies and the
// installed ones, as a user runs them: without a display, with a setting out
// of its form, and with standard output on a full disk. For scatter and
// scatter87 the two words are the only ones not read as a pass limit.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int code;
    std::string out, err;
};

// Runs `program` with `arguments` (shell words) without a display and with a
// window setting that the programs refuse when they read their settings;
// standard output into `output` unless it is empty.
Outcome RunProgramWith(const std::string& program, const std::string& arguments,
                       const std::string& output = "") {
    const fs::path folder =
        fs::temp_directory_path() / ("scatter-about-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path out = folder / "out", err = folder / "err";
    const std::string line =
        "env -u DISPLAY -u WAYLAND_DISPLAY SCATTER_WINDOW=wide timeout 60 '" + program + "' " +
        arguments + " >'" + (output.empty() ? out.string() : output) + "' 2>'" + err.string() + "'";
    const int status = std::system(line.c_str());
    auto slurp = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
    fs::remove_all(folder);
    return outcome;
}

struct Program {
    const char* name;
    const char* path;
    const char* help;    // the word that asks for help
    const char* version; // and the one for the version
};

const Program Programs[] = {
    {"scatter", SCATTER_PROGRAM, "--help", "--version"},
    {"scatter87", SCATTER87_PROGRAM, "--help", "--version"},
    {"scatter-render", SCATTER_RENDER, "--help", "--version"},
    {"scatter87-render", SCATTER87_RENDER, "--help", "--version"},
    {"scatter-saver", SCATTER_SAVER, "-help", "-version"},
    {"scatter87-saver", SCATTER87_SAVER, "--help", "--version"},
    {"scatter", SCATTER_INSTALLED, "--help", "--version"},
    {"scatter87", SCATTER87_INSTALLED, "--help", "--version"},
    {"scatter-render", SCATTER_RENDER_INSTALLED, "--help", "--version"},
    {"scatter87-render", SCATTER87_RENDER_INSTALLED, "--help", "--version"},
    {"scatter-saver", SCATTER_SAVER_INSTALLED, "--help", "--version"},
    {"scatter87-saver", SCATTER87_SAVER_INSTALLED, "-help", "-version"},
    {"scatter-background", SCATTER_BACKGROUND, "--help", "-version"},
    {"scatter87-background", SCATTER87_BACKGROUND, "-help", "--version"},
    {"scatter-background", SCATTER_BACKGROUND_INSTALLED, "-help", "--version"},
    {"scatter87-background", SCATTER87_BACKGROUND_INSTALLED, "--help", "-version"},
    {"scatter-atlas", SCATTER_ATLAS, "--help", "--version"},
    {"scatter-atlas", SCATTER_ATLAS_INSTALLED, "--help", "--version"},
};

TEST(About, EveryProgramAnswersHelpAndVersionWithoutADisplay) {
    for (const Program& p : Programs) {
        SCOPED_TRACE(p.path);
        const Outcome help = RunProgramWith(p.path, p.help);
        EXPECT_EQ(help.code, 0);
        EXPECT_EQ(help.out.rfind(std::string("usage: ") + p.name + " ", 0), 0u) << help.out;
        EXPECT_NE(help.out.find("-version  "), std::string::npos) << help.out; // its line
        EXPECT_NE(help.out.find(std::string("manual page ")), std::string::npos) << help.out;
        EXPECT_EQ(help.err, "");

        const Outcome version = RunProgramWith(p.path, p.version);
        EXPECT_EQ(version.code, 0);
        EXPECT_EQ(version.out.substr(0, version.out.find('\n')),
                  std::string(p.name) + " " SCATTER_VERSION);
        EXPECT_EQ(version.err, "");
    }
}

TEST(About, StandardOutputThatCannotBeWrittenIsAFailure) {
    for (const Program& p : Programs) {
        SCOPED_TRACE(p.path);
        for (const char* word : {p.help, p.version}) {
            const Outcome full = RunProgramWith(p.path, word, "/dev/full");
            EXPECT_EQ(full.code, 1) << word;
            EXPECT_EQ(full.err, std::string(p.name) +
                                    ": cannot write standard output: No space left on device\n")
                << word;
        }
    }
}

// The programs' first argument: the two words (with blanks before them, as
// the pass limit reads its argument) answer; anything else is a pass limit,
// so without a display the program goes on to its graphics message.
TEST(About, OnlyTheFirstArgumentAndOnlyTheTwoWordsAnswer) {
    struct Case {
        const char* arguments;
        bool answers;
    } const cases[] = {
        {"--help", true},      {"--version", true}, {"'  --help'", true}, {"--version 5", true},
        {"5 --help", false},   {"--helpx", false},  {"-help", false},     {"--HELP", false},
        {"'--help=1'", false}, {"-version", false}, {"'' --help", true},
    };
    for (const char* program : {SCATTER_PROGRAM, SCATTER87_INSTALLED}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(program) + " " + c.arguments);
            // Started in the build folder, where the driver files are.
            const Outcome outcome = RunProgramWith(program, c.arguments);
            if (c.answers) {
                EXPECT_EQ(outcome.code, 0);
                EXPECT_EQ(outcome.err, "");
            } else {
                // Not help: the settings are read and the bad window refused.
                EXPECT_EQ(outcome.code, 2);
                EXPECT_NE(outcome.err.find("SCATTER_WINDOW"), std::string::npos) << outcome.err;
                EXPECT_EQ(outcome.out, "");
            }
        }
    }
}

// The renderers and savers take the two words where an option may stand,
// and nowhere else.
TEST(About, OptionsTakeTheWordsInPlaceOfAnOption) {
    struct Case {
        const char* program;
        const char* arguments;
        int code;
    } const cases[] = {
        {SCATTER_RENDER, "--passes 3 --help", 0},
        {SCATTER_RENDER, "--version --passes x", 0},
        {SCATTER_RENDER, "--passes --help", 2},
        {SCATTER_RENDER, "--helpx", 2},
        {SCATTER_RENDER, "-help", 2},
        {SCATTER_SAVER, "-passes 3 -version", 0},
        {SCATTER_SAVER, "-passes -help", 2},
        {SCATTER_SAVER, "---help", 2},
        {SCATTER_BACKGROUND, "-same -pace 5 --version", 0},
        {SCATTER_BACKGROUND, "-pace --help", 2},
        {SCATTER87_BACKGROUND_INSTALLED, "--helpx", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.arguments);
        const Outcome outcome = RunProgramWith(c.program, c.arguments);
        EXPECT_EQ(outcome.code, c.code) << outcome.err;
        if (c.code == 2) {
            EXPECT_NE(outcome.err.find("usage: "), std::string::npos) << outcome.err;
        }
    }
}

} // namespace
