// The Debian package of another CPU, as packaging/build-deb makes it with
// that CPU's cross compiler (the tests' fixture): its control fields, its
// contents (programs of that CPU, the driver files), and its renderers,
// unpacked and run under qemu-user from an empty folder, drawing every pixel
// this machine's build-folder renderers draw.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A command's exit code and its standard output.
struct Ran {
    int code;
    std::string out;
};

Ran Command(const std::string& command) {
    Ran ran{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return ran;
    char buffer[1 << 16];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        ran.out.append(buffer, n);
    const int status = pclose(pipe);
    ran.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

const fs::path Package = SCATTER_PACKAGE;

// The package unpacked once into a folder of the test's own.
class CrossPackage : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        tree_ = fs::temp_directory_path() /
                ("scatter-package-" SCATTER_CPU "-" + std::to_string(getpid()));
        fs::remove_all(tree_);
        fs::create_directories(tree_ / "empty");
        unpacked_ =
            Command("dpkg-deb -x " + Quoted(Package) + " " + Quoted(tree_ / "root")).code == 0;
    }
    static void TearDownTestSuite() { fs::remove_all(tree_); }
    void SetUp() override { ASSERT_TRUE(unpacked_) << "cannot unpack " << Package; }

    static inline fs::path tree_;
    static inline bool unpacked_ = false;
};

TEST_F(CrossPackage, ControlFieldsNameTheCpuAndItsLibraries) {
    EXPECT_EQ(Package.filename().string(),
              "scatter_" SCATTER_DEBIAN_VERSION "_" SCATTER_CPU ".deb");
    const Ran fields =
        Command("dpkg-deb -f " + Quoted(Package) + " Package Version Architecture Section Depends");
    ASSERT_EQ(fields.code, 0);
    EXPECT_NE(fields.out.find("Package: scatter\n"), std::string::npos) << fields.out;
    EXPECT_NE(fields.out.find("Version: " SCATTER_DEBIAN_VERSION "\n"), std::string::npos)
        << fields.out;
    EXPECT_NE(fields.out.find("Architecture: " SCATTER_CPU "\n"), std::string::npos) << fields.out;
    EXPECT_NE(fields.out.find("Section: games\n"), std::string::npos) << fields.out;
    // dpkg-shlibdeps found the CPU's libraries: versioned dependencies.
    for (const char* library : {"libc6 (>= ", "libsdl2-2.0-0 (>= ", "libpng16-16 (>= "})
        EXPECT_NE(fields.out.find(library), std::string::npos) << library << " in " << fields.out;
}

// The i386 programs are built with SSE2 math: the package says it needs a
// CPU with SSE2, and no other CPU's package has that field.
TEST_F(CrossPackage, PreDependsOnSse2OnlyOnI386) {
    const Ran field = Command("dpkg-deb -f " + Quoted(Package) + " Pre-Depends");
    ASSERT_EQ(field.code, 0);
    EXPECT_EQ(field.out, std::string(SCATTER_CPU) == "i386" ? "sse2-support\n" : "\n") << field.out;
}

TEST_F(CrossPackage, ProgramsAreOfTheCpuBesideTheirDriverFiles) {
    for (const char* program :
         {"games/scatter", "games/scatter87", "games/scatter-render", "games/scatter87-render",
          "libexec/scatter/scatter", "libexec/scatter/scatter87"}) {
        const fs::path path = tree_ / "root/usr" / program;
        ASSERT_TRUE(fs::is_regular_file(path)) << path;
        const Ran file = Command("file -b " + Quoted(path));
        ASSERT_EQ(file.code, 0);
        EXPECT_EQ(file.out.find("ELF " SCATTER_ELF_CLASS), 0u) << program << ": " << file.out;
        EXPECT_NE(file.out.find(SCATTER_ELF_MACHINE), std::string::npos)
            << program << ": " << file.out;
        EXPECT_NE(file.out.find("stripped"), std::string::npos) << program << ": " << file.out;
        EXPECT_EQ(file.out.find("not stripped"), std::string::npos) << program << ": " << file.out;
    }
    for (const char* driver : {"CGA.BGI", "EGAVGA.BGI", "HERC.BGI", "PC3270.BGI"})
        EXPECT_TRUE(fs::is_regular_file(tree_ / "root/usr/share/games/scatter" / driver)) << driver;
}

// Both renderers, from an empty folder, find their driver files in the
// unpacked tree's data folder and print what this machine's print.
TEST_F(CrossPackage, RenderersUnderTheEmulatorDrawTheBuildFolderPixels) {
    const std::string options =
        " --clock 21:12:07.50 --adapter ega --passes 5 --pictures 2 --pixels";
    for (const auto& [name, built] : {std::pair{"scatter-render", SCATTER_RENDER},
                                      std::pair{"scatter87-render", SCATTER87_RENDER}}) {
        SCOPED_TRACE(name);
        const Ran installed =
            Command("cd " + Quoted(tree_ / "empty") + " && " SCATTER_EMULATOR " " +
                    Quoted(tree_ / "root/usr/games" / name) + options);
        const Ran reference = Command(std::string("'") + built + "'" + options);
        ASSERT_EQ(installed.code, 0) << installed.out;
        ASSERT_EQ(reference.code, 0);
        EXPECT_GT(installed.out.size(), 6000u);
        EXPECT_TRUE(installed.out == reference.out)
            << "the " SCATTER_CPU " " << name << " drew other pixels";
    }
    EXPECT_TRUE(fs::is_empty(tree_ / "empty"));
}

} // namespace
