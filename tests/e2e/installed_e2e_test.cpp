// The programs as installed: a tree made by `cmake --install` into a scratch
// prefix, and the tree of the Debian package unpacked with dpkg-deb. Each is
// used from empty folders, as a user starts an installed program: it finds
// its driver files in its own data folder, and nowhere else.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "tests/e2e/background.h"
#include "tests/e2e/session.h"

namespace fs = std::filesystem;

namespace {

const std::string Clock = "13:45:30.25";
const Seconds Patience(60); // generous: CI runs every test at once

// Runs `command` through the shell; its exit code, and its output (both
// streams) in `output`.
int Shell(const std::string& command, std::string& output, const TempFolder& scratch) {
    const std::string log = scratch.Path() + "/shell.log";
    const int status = std::system((command + " >'" + log + "' 2>&1").c_str());
    output = ReadFile(log);
    fs::remove(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The package that packaging/build-deb made for this build (the tests'
// fixture); empty when there is none.
fs::path Package() {
    for (const auto& entry : fs::directory_iterator(SCATTER_PACKAGE_DIR))
        if (entry.path().filename().string().starts_with("scatter_") &&
            entry.path().extension() == ".deb")
            return entry.path();
    return {};
}

enum class Tree { Install, Package };

void PrintTo(Tree tree, std::ostream* out) {
    *out << (tree == Tree::Install ? "Install" : "Package");
}

// An installed tree of its own for each test, with its prefix.
class Installed : public ::testing::TestWithParam<Tree> {
  protected:
    void SetUp() override {
        std::string output;
        if (GetParam() == Tree::Install) {
            prefix_ = fs::path(root_.Path()) / "prefix";
            ASSERT_EQ(Shell(std::string("'") + SCATTER_CMAKE + "' --install '" + SCATTER_BUILD_DIR +
                                "' --prefix '" + prefix_.string() + "'",
                            output, root_),
                      0)
                << output;
        } else {
            const fs::path package = Package();
            ASSERT_FALSE(package.empty()) << "no package in " << SCATTER_PACKAGE_DIR;
            ASSERT_EQ(Shell("dpkg-deb -x '" + package.string() + "' '" + root_.Path() + "/tree'",
                            output, root_),
                      0)
                << output;
            prefix_ = fs::path(root_.Path()) / "tree/usr";
        }
        programs_ = prefix_ / "games";
        data_ = prefix_ / "share/games/scatter";
    }

    // Starts the installed `program` in an empty folder on `display`.
    std::unique_ptr<Program> Start(const std::string& program, const VirtualDisplay& display,
                                   const TempFolder& folder) {
        Program::Environment changes{
            {"DISPLAY", display.Name()},   {"WAYLAND_DISPLAY", std::nullopt},
            {"SCATTER_CLOCK", Clock},      {"SCATTER_PACE", "2000"},
            {"SCATTER_WINDOW", "640x480"}, {"SCATTER_ADAPTER", std::nullopt}};
        return std::make_unique<Program>((programs_ / program).string(), std::vector<std::string>{},
                                         changes, folder.Path());
    }

    TempFolder root_;
    fs::path prefix_, programs_, data_;
};

// Started from an empty folder, each program shows the pictures its
// build-folder renderer draws for the same clock, and q ends it with 0.
TEST_P(Installed, ShowsPicturesFromAnEmptyFolderAndEndsWithZeroOnQ) {
    for (const auto& [program, renderer] :
         {std::pair{"scatter", SCATTER_RENDER}, std::pair{"scatter87", SCATTER87_RENDER}}) {
        SCOPED_TRACE(program);
        const Rendering rendering = Render(renderer, Clock, "vga", 12, 1);
        ASSERT_EQ(rendering.pictures.size(), 1u);
        VirtualDisplay display(640, 480);
        TempFolder empty;
        const auto started = Start(program, display, empty);
        const unsigned long window = WaitForWindow(display, started->Pid(), Patience);
        ASSERT_NE(window, 0u) << "no window; stdout: " << started->Output();
        EXPECT_GE(WaitForPrefix(display, *started, window, rendering.maxX, rendering.maxY,
                                rendering.pictures[0], 1001, Patience),
                  1001);
        Type(display, window, "key q");
        EXPECT_EQ(started->Wait(Patience), 0);
        EXPECT_EQ(started->Output(), "");
        // Nothing but the test's own captures of its output.
        EXPECT_EQ(empty.Files(), (std::vector<std::string>{".stderr", ".stdout"}));
    }
}

// The driver file missing from the data folder, or there but not a driver
// file: the graphics message and 1, even with a good one in the current folder.
TEST_P(Installed, WithoutItsDriverFileGivesTheMessageAndOne) {
    const fs::path driver = data_ / "EGAVGA.BGI";
    ASSERT_TRUE(fs::is_regular_file(driver));
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "not a driver file" : "missing");
        fs::remove(driver);
        if (replaced) std::ofstream(driver) << "not a driver file\n";
        VirtualDisplay display(640, 480);
        TempFolder folder;
        CopyDriverFiles(folder.Path());
        const auto started = Start("scatter", display, folder);
        EXPECT_EQ(started->Wait(Patience), 1);
        EXPECT_TRUE(IsOneLine(started->Output(), NotInitialised)) << started->Output();
    }
}

// The installed renderers draw, from an empty folder, every pixel the
// build folder's draw; without their driver file they give the message and 1.
TEST_P(Installed, RenderersDrawWhatTheBuildFolderOnesDraw) {
    const std::string options = " --clock 21:12:07.50 --passes 3 --pictures 2 --pixels";
    for (const auto& [name, built] : {std::pair{"scatter-render", SCATTER_RENDER},
                                      std::pair{"scatter87-render", SCATTER87_RENDER}}) {
        SCOPED_TRACE(name);
        TempFolder empty;
        std::string installed, reference;
        ASSERT_EQ(
            Shell("cd '" + empty.Path() + "' && '" + (programs_ / name).string() + "'" + options,
                  installed, empty),
            0)
            << installed;
        ASSERT_EQ(Shell(std::string("'") + built + "'" + options, reference, empty), 0);
        EXPECT_GT(installed.size(), 6000u);
        EXPECT_TRUE(installed == reference) << "the installed " << name << " drew other pixels";
    }
    fs::remove(data_ / "EGAVGA.BGI");
    TempFolder folder;
    CopyDriverFiles(folder.Path());
    std::string output;
    EXPECT_EQ(Shell("cd '" + folder.Path() + "' && '" + (programs_ / "scatter-render").string() +
                        "' --clock 21:12:07.50",
                    output, folder),
              1);
    EXPECT_NE(output.find(NotInitialised), std::string::npos) << output;
}

// The installed atlas, from an empty folder, finds its workers and their
// driver files and sweeps what the build folder's renderers draw.
TEST_P(Installed, AtlasSweepsWithItsInstalledWorkers) {
    TempFolder empty;
    std::string output;
    ASSERT_EQ(Shell("cd '" + empty.Path() + "' && '" + (programs_ / "scatter-atlas").string() +
                        "' sweep a.db --from 21:12:07.50 --to 21:12:07.52 --threads 2 && '" +
                        (programs_ / "scatter-atlas").string() + "' top a.db --json --limit 6",
                    output, empty),
              0)
        << output;
    for (const auto& [build, renderer] :
         {std::pair{"scatter", SCATTER_RENDER}, std::pair{"scatter87", SCATTER87_RENDER}}) {
        for (const char* clock : {"21:12:07.50", "21:12:07.51", "21:12:07.52"}) {
            SCOPED_TRACE(std::string(build) + " " + clock);
            std::string rendered;
            ASSERT_EQ(Shell(std::string("'") + renderer + "' --clock " + clock, rendered, empty),
                      0);
            const std::string parameters = rendered.substr(
                rendered.find("A="), rendered.find(" colour=") - rendered.find("A="));
            EXPECT_NE(output.find("{\"clock\":\"" + std::string(clock) + "\",\"build\":\"" + build +
                                  "\""),
                      std::string::npos)
                << output;
            EXPECT_NE(output.find(parameters), std::string::npos) << parameters << "\n" << output;
        }
    }
}

// The installed backgrounds, started from an empty folder, draw on the root
// window the pictures of the clock they announce (their driver files found
// from their own folder), and end with 0 on SIGTERM.
TEST_P(Installed, BackgroundsDrawOnTheRootFromAnEmptyFolder) {
    for (const auto& [program, renderer] : {std::pair{"scatter-background", SCATTER_RENDER},
                                            std::pair{"scatter87-background", SCATTER87_RENDER}}) {
        SCOPED_TRACE(program);
        VirtualDisplay display(640, 480);
        TempFolder empty;
        Program started((programs_ / program).string(), {"-passes", "1000"},
                        {{"DISPLAY", display.Name()},
                         {"WAYLAND_DISPLAY", std::nullopt},
                         {"SCATTER_CLOCK", Clock},
                         {"SCATTER_PACE", std::nullopt},
                         {"SCATTER_ADAPTER", std::nullopt}},
                        empty.Path());
        const auto clocks = WaitForClocks(started, {"screen"}, Patience);
        ASSERT_EQ(clocks.size(), 1u) << started.Output() << started.Errors();
        EXPECT_EQ(clocks.at("screen"), Clock);
        const Window root = DefaultRootWindow(display.X());
        EXPECT_GE(WaitForGroupPrefix(
                      started, [&] { return Capture(display, root); },
                      RenderingOf(renderer, Clock, 40), 1001, Patience),
                  1001);
        kill(started.Pid(), SIGTERM);
        EXPECT_EQ(started.Wait(Patience), 0);
        EXPECT_EQ(started.Errors(), "");
        EXPECT_EQ(empty.Files(), (std::vector<std::string>{".stderr", ".stdout"}));
    }
}

// The menu entries start the installed programs and the savers' entries for
// MATE's screen saver start the installed savers; they and the AppStream
// description (with the licence and every release of the changelog) pass
// their validators.
TEST_P(Installed, DesktopFilesAndAppStreamValidate) {
    TempFolder scratch;
    std::string output;
    // Where the entries' programs are once installed: the package's in /usr.
    const fs::path installedPrefix = GetParam() == Tree::Install ? prefix_ : fs::path("/usr");
    for (const auto& [entry, program] :
         {std::pair{"scatter.desktop", "games/scatter"},
          std::pair{"scatter87.desktop", "games/scatter87"},
          std::pair{"screensavers/scatter-saver.desktop", "libexec/xscreensaver/scatter-saver"},
          std::pair{"screensavers/scatter87-saver.desktop",
                    "libexec/xscreensaver/scatter87-saver"}}) {
        SCOPED_TRACE(entry);
        const fs::path path = prefix_ / "share/applications" / entry;
        EXPECT_EQ(Shell("desktop-file-validate '" + path.string() + "'", output, scratch), 0)
            << output;
        EXPECT_EQ(output, "");
        const std::string text = ReadFile(path);
        EXPECT_NE(text.find("\nExec=" + (installedPrefix / program).string()), std::string::npos)
            << text;
        EXPECT_TRUE(fs::is_regular_file(prefix_ / program)) << program;
        // MATE's screen saver lists the entries of this category.
        if (std::string(entry).starts_with("screensavers/")) {
            EXPECT_NE(text.find("\nCategories=Screensaver;"), std::string::npos) << text;
        }
    }
    const fs::path metainfo = prefix_ / "share/metainfo/" SCATTER_APPSTREAM_ID ".metainfo.xml";
    EXPECT_EQ(Shell("appstreamcli validate --no-net '" + metainfo.string() + "'", output, scratch),
              0)
        << output;
    const std::string appstream = ReadFile(metainfo);
    EXPECT_NE(appstream.find("<project_license>MIT</project_license>"), std::string::npos);
    EXPECT_NE(appstream.find("<binary>scatter87-saver</binary>"), std::string::npos);
    EXPECT_NE(appstream.find("<binary>scatter87-background</binary>"), std::string::npos);
    std::istringstream changelog(ReadFile(SCATTER_SOURCE_DIR "/packaging/changelog"));
    int versions = 0;
    for (std::string line; std::getline(changelog, line);) {
        if (!line.starts_with("scatter (")) continue;
        const std::string version = line.substr(9, line.find(')') - 9);
        ++versions;
        EXPECT_NE(appstream.find("<release version=\"" + version + "\""), std::string::npos)
            << version;
    }
    EXPECT_GE(versions, 2);
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const auto icon =
            ReadPng((prefix_ / "share/icons/hicolor" / folder / "apps/scatter.png").string());
        ASSERT_TRUE(icon) << folder;
        EXPECT_EQ(icon->width, size);
        EXPECT_EQ(icon->height, size);
    }
    // Every adapter the savers' settings offer is passed to the saver, so
    // that SCATTER_ADAPTER in the daemon's environment does not override it.
    for (const char* saver : {"scatter-saver", "scatter87-saver"}) {
        std::istringstream settings(
            ReadFile(prefix_ / "share/xscreensaver/config" / (std::string(saver) + ".xml")));
        int options = 0;
        for (std::string line; std::getline(settings, line);) {
            const auto id = line.find("<option id=\"");
            if (id == std::string::npos) continue;
            const std::string name = line.substr(id + 12, line.find('"', id + 12) - id - 12);
            ++options;
            EXPECT_NE(line.find("arg-set=\"-adapter " + name + "\""), std::string::npos) << line;
        }
        EXPECT_EQ(options, 8) << saver;
    }
}

// The manual pages as a user reads them at 80 columns: no groff warning, no
// line wider than 80 characters, the version shown, and only what is
// installed spoken of (no build folder, no file of the sources).
TEST_P(Installed, ManualPagesReadWellAt80Columns) {
    TempFolder scratch;
    std::string output;
    for (const char* page :
         {"scatter", "scatter87", "scatter-render", "scatter87-render", "scatter-saver",
          "scatter87-saver", "scatter-background", "scatter87-background", "scatter-atlas"}) {
        SCOPED_TRACE(page);
        const fs::path path = prefix_ / "share/man/man6" / (std::string(page) + ".6.gz");
        ASSERT_EQ(Shell("MANWIDTH=80 man --warnings -l '" + path.string() + "'", output, scratch),
                  0)
            << output;
        EXPECT_NE(output.find("scatter " SCATTER_VERSION), std::string::npos);
        EXPECT_NE(output.find("EXIT STATUS"), std::string::npos);
        EXPECT_NE(output.find("SEE ALSO"), std::string::npos);
        EXPECT_EQ(output.find("warning"), std::string::npos) << output;
        for (const char* foreign :
             {"build folder", "build/", "./scatter", "README", ".md", "/home/"})
            EXPECT_EQ(output.find(foreign), std::string::npos) << foreign << " in\n" << output;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            // Characters, not bytes: the tables' rules are three bytes each.
            const auto width =
                std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
            EXPECT_LE(width, 80) << line;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Trees, Installed, ::testing::Values(Tree::Install, Tree::Package),
                         [](const auto& test) {
                             return test.param == Tree::Install ? "Install" : "Package";
                         });

// The program in the build folder still reads the current folder: from an
// empty one it gives the graphics message and 1.
TEST(BuildFolder, ProgramInAnEmptyFolderGivesTheMessageAndOne) {
    VirtualDisplay display(640, 480);
    TempFolder empty;
    Program program(SCATTER_PROGRAM, {},
                    {{"DISPLAY", display.Name()},
                     {"WAYLAND_DISPLAY", std::nullopt},
                     {"SCATTER_WINDOW", "640x480"}},
                    empty.Path());
    EXPECT_EQ(program.Wait(Patience), 1);
    EXPECT_TRUE(IsOneLine(program.Output(), NotInitialised)) << program.Output();
}

// The package's own fields: its version is the project's, its dependencies
// were found; the man pages and documents are compressed without a time
// stamp, and every program and saver is stripped of what nothing reads.
TEST(Package, ControlFieldsCompressedDocumentsStrippedPrograms) {
    const fs::path package = Package();
    ASSERT_FALSE(package.empty());
    TempFolder scratch;
    std::string output;
    ASSERT_EQ(Shell("dpkg-deb -f '" + package.string() + "' Package Version Section Depends",
                    output, scratch),
              0);
    EXPECT_NE(output.find("Package: scatter\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Version: " SCATTER_VERSION "-"), std::string::npos) << output;
    EXPECT_NE(output.find("Section: games\n"), std::string::npos) << output;
    EXPECT_NE(output.find("libsdl2"), std::string::npos) << output;
    EXPECT_EQ(package.filename().string().find("scatter_" SCATTER_VERSION "-"), 0u);
    const fs::path tree = fs::path(scratch.Path()) / "tree";
    ASSERT_EQ(Shell("dpkg-deb -x '" + package.string() + "' '" + tree.string() + "' && cd '" +
                        tree.string() +
                        "/usr/share' && file man/man6/scatter.6.gz man/man6/scatter-saver.6.gz "
                        "doc/scatter/changelog.Debian.gz doc/scatter/changelog.gz",
                    output, scratch),
              0)
        << output;
    EXPECT_EQ(output.find("last modified"), std::string::npos) << output;
    EXPECT_EQ(output.find("was \""), std::string::npos) << output;
    EXPECT_EQ(output.find("No such file"), std::string::npos) << output;
    std::istringstream files(output);
    for (std::string line; std::getline(files, line);)
        EXPECT_NE(line.find("max compression"), std::string::npos) << line;
    EXPECT_NE(ReadFile(tree / "usr/share/doc/scatter/copyright").find("License: Expat"),
              std::string::npos);
    // The README is the user's, not the source tree's: it names no build
    // commands or folders.
    const std::string readme = ReadFile(tree / "usr/share/doc/scatter/README");
    EXPECT_EQ(readme, ReadFile(SCATTER_SOURCE_DIR "/packaging/README"));
    for (const char* foreign : {"./go", "build/", "cmake", ".md"})
        EXPECT_EQ(readme.find(foreign), std::string::npos) << foreign;
    int programs = 0;
    for (const char* folder : {"usr/games", "usr/libexec/xscreensaver", "usr/libexec/scatter"})
        for (const auto& entry : fs::directory_iterator(tree / folder)) {
            ++programs;
            ASSERT_EQ(Shell("readelf -S --wide '" + entry.path().string() + "'", output, scratch),
                      0);
            for (const char* section : {".comment", ".debug_info", ".symtab"})
                EXPECT_EQ(output.find(section), std::string::npos)
                    << section << " in " << entry.path().filename();
        }
    // The programs' first stages and the programs themselves, renderers,
    // backgrounds and savers of both builds, the atlas and its two workers.
    EXPECT_EQ(programs, 13);
    // The programs' first stages load nothing but the C library before they
    // hold the signals: static, or dynamic with libc alone.
    for (const char* stage : {"usr/games/scatter", "usr/games/scatter87"}) {
        ASSERT_EQ(Shell("readelf -d --wide '" + (tree / stage).string() + "'", output, scratch), 0);
        std::istringstream entries(output);
        for (std::string line; std::getline(entries, line);)
            if (line.find("(NEEDED)") != std::string::npos) {
                EXPECT_NE(line.find("[libc.so."), std::string::npos) << stage << ": " << line;
            }
    }
}

} // namespace
