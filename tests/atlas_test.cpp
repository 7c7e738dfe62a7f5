// scatter-atlas as a user runs it: a sweep against the renderers' own pixels,
// sweeps stopped every way and resumed, two sweeps at once, databases it must
// leave alone, and find, top, like and sheet on a small atlas.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <png.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/command_run.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// How long a command of these tests may take (seconds) before it is ended.
constexpr int Deadline = 120;

std::string Q(const fs::path& path) {
    return "'" + path.string() + "'";
}

// A sweep started in the background, its standard error into `err`.
pid_t StartSweep(const fs::path& db, const std::string& range, int threads, const fs::path& err) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        const std::string command = std::string("exec '") + SCATTER_ATLAS + "' sweep " + Q(db) +
                                    " " + range + " --threads " + std::to_string(threads);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// The exit code, or 128 + the signal that ended it.
int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Every row of a table or view, columns joined by '|', in its query's order;
// a failure to read is a test failure unless `mayFail`.
std::vector<std::string> Rows(const fs::path& db, const std::string& sql, bool mayFail = false) {
    sqlite3* handle = nullptr;
    std::vector<std::string> rows;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        if (!mayFail) ADD_FAILURE() << "cannot open " << db << ": " << sqlite3_errmsg(handle);
        sqlite3_close(handle);
        return rows;
    }
    // A sweep that was just killed may have left its log to be replayed:
    // wait for that rather than read nothing.
    sqlite3_busy_timeout(handle, 10000);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK && !mayFail)
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(handle);
    int step = SQLITE_ROW;
    while (statement != nullptr && (step = sqlite3_step(statement)) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            if (i > 0) row += '|';
            const auto* text = sqlite3_column_text(statement, i);
            row += text != nullptr ? reinterpret_cast<const char*>(text) : "NULL";
        }
        rows.push_back(row);
    }
    if (statement != nullptr && step != SQLITE_DONE && !mayFail)
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(handle);
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return rows;
}

// Runs SQL on a database, creating it when missing.
void Execute(const fs::path& db, const char* sql) {
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(handle, sql, nullptr, nullptr, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(handle);
    sqlite3_close(handle);
}

std::vector<std::string> Split(const std::string& row) {
    std::vector<std::string> fields;
    std::istringstream in(row);
    for (std::string field; std::getline(in, field, '|');)
        fields.push_back(field);
    return fields;
}

// The measures of a finished picture worked out from the renderer's lines
// ("screen MAXX MAXY centre X Y", then "X Y COLOUR" a point): the last
// colour of each pixel, everything else counted from those.
struct Measures {
    long lit = 0, offscreen = 0, symmetric = 0, colours = 0;
    int left = -1, top = -1, right = -1, bottom = -1;
    std::uint64_t signature = 0;
};
Measures FromPixelLines(const std::string& output) {
    std::istringstream in(output);
    std::string word;
    int maxX, maxY, centreX, centreY;
    in >> word >> maxX >> maxY >> word >> centreX >> centreY;
    const int width = maxX + 1, height = maxY + 1;
    std::vector<int> screen(static_cast<std::size_t>(width * height), 0);
    Measures m;
    for (std::string line; std::getline(in, line);) {
        int x, y, colour;
        if (std::sscanf(line.c_str(), "%d %d %d", &x, &y, &colour) != 3) continue;
        if (x < 0 || y < 0 || x >= width || y >= height)
            ++m.offscreen;
        else
            screen[static_cast<std::size_t>(y * width + x)] = colour & 15;
    }
    auto at = [&](int x, int y) { return screen[static_cast<std::size_t>(y * width + x)]; };
    bool used[16] = {};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (at(x, y) == 0) continue;
            ++m.lit;
            used[at(x, y)] = true;
            if (m.left < 0 || x < m.left) m.left = x;
            if (x > m.right) m.right = x;
            if (m.top < 0) m.top = y;
            m.bottom = y;
            const int tx = 2 * centreX - x, ty = 2 * centreY - y;
            if (tx >= 0 && ty >= 0 && tx < width && ty < height && at(tx, ty) != 0) ++m.symmetric;
        }
    for (const bool u : used)
        m.colours += u;
    if (m.lit == 0) return m;
    long cells[8][8] = {};
    for (int y = m.top; y <= m.bottom; ++y)
        for (int x = m.left; x <= m.right; ++x)
            if (at(x, y) != 0)
                ++cells[(y - m.top) * 8 / (m.bottom - m.top + 1)]
                       [(x - m.left) * 8 / (m.right - m.left + 1)];
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (cells[r][c] * 64 > m.lit) m.signature |= std::uint64_t{1} << (63 - (r * 8 + c));
    return m;
}

// A PNG file's pixels as RGBA, and such pixels written back: the page's
// Save PNG writes RGBA files, where the renderers write palette ones.
bool ReadRgba(const fs::path& path, png_image& image, std::vector<png_byte>& pixels) {
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}
bool WriteRgba(const fs::path& path, png_image image, const std::vector<png_byte>& pixels) {
    image.format = PNG_FORMAT_RGBA;
    image.opaque = nullptr;
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

// A file made read-only by a test is removed with the folder.
class AtlasTest : public ScratchFolderTest {
  protected:
    AtlasTest() : ScratchFolderTest("scatter-atlas-") {}
    Outcome Atlas(const std::string& arguments, int deadline = Deadline) {
        return RunIn(folder_, std::string("'") + SCATTER_ATLAS + "' " + arguments, deadline);
    }
};

TEST_F(AtlasTest, SweepGivesTheMeasuresOfTheRenderersPixels) {
    const Outcome sweep = Atlas("sweep a.db --from 06:30:00.00 --to 06:30:00.11 --threads 2");
    ASSERT_EQ(sweep.code, 0) << sweep.err;
    const auto rows =
        Rows(folder_ / "a.db", "SELECT build, clock, lit, offscreen, box_left, box_top, box_right, "
                               "box_bottom, symmetry, colours, signature FROM pictures");
    ASSERT_EQ(rows.size(), 24u);
    for (const std::string& row : rows) {
        SCOPED_TRACE(row);
        const auto f = Split(row);
        const std::string renderer = f[0] == "scatter" ? SCATTER_RENDER : SCATTER87_RENDER;
        const Outcome render = RunIn(folder_, "'" + renderer + "' --clock " + f[1] + " --pixels");
        ASSERT_EQ(render.code, 0) << render.err;
        const Measures m = FromPixelLines(render.out);
        EXPECT_EQ(std::stol(f[2]), m.lit);
        EXPECT_EQ(std::stol(f[3]), m.offscreen);
        EXPECT_EQ(f[4] + " " + f[5] + " " + f[6] + " " + f[7],
                  m.lit == 0 ? "NULL NULL NULL NULL"
                             : std::to_string(m.left) + " " + std::to_string(m.top) + " " +
                                   std::to_string(m.right) + " " + std::to_string(m.bottom));
        if (m.lit > 0) {
            EXPECT_NEAR(std::stod(f[8]),
                        static_cast<double>(m.symmetric) / static_cast<double>(m.lit), 1e-12);
        }
        EXPECT_EQ(std::stol(f[9]), m.colours);
        EXPECT_EQ(static_cast<std::uint64_t>(std::stoll(f[10])), m.signature);
    }
}

TEST_F(AtlasTest, StoppedSweepsGoOnWithNoGapAndNoDuplicate) {
    const std::string range = "--from 00:10:00.00 --to 00:10:59.99";
    const Outcome whole = Atlas("sweep whole.db " + range + " --threads 3");
    ASSERT_EQ(whole.code, 0) << whole.err;
    const std::string all = "SELECT * FROM picture ORDER BY id";
    const auto expected = Rows(folder_ / "whole.db", all);
    ASSERT_EQ(expected.size(), 12000u);
    auto resumed = [&](const char* name) {
        const Outcome last = Atlas(std::string("sweep ") + name + " " + range + " --threads 3");
        EXPECT_EQ(last.code, 0) << last.err;
        EXPECT_TRUE(Rows(folder_ / name, all) == expected) << name << " differs when resumed";
    };

    // A disk that fills: the rows committed before it did are kept.
    const Outcome full = RunIn(folder_, std::string("prlimit --fsize=300000 '") + SCATTER_ATLAS +
                                            "' sweep full.db " + range + " --threads 3");
    EXPECT_EQ(full.code, 1) << full.err;
    EXPECT_NE(full.err.find("run the sweep again to go on"), std::string::npos) << full.err;
    const std::size_t keptAfterFull = Rows(folder_ / "full.db", all).size();
    EXPECT_GT(keptAfterFull, 0u);
    EXPECT_LT(keptAfterFull, expected.size());
    resumed("full.db");

    // SIGKILL at random points, then Ctrl-C and SIGTERM, which commit, say
    // so and exit 128 + the signal; no run loses what an earlier one kept.
    const fs::path db = folder_ / "stopped.db", err = folder_ / "sweep-err";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("kill delays from seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::size_t kept = 0;
    int killedMidway = 0;
    for (int round = 0; round < 6 && kept < expected.size(); ++round) {
        const int stop = round < 4 ? SIGKILL : round == 4 ? SIGINT : SIGTERM;
        const pid_t pid = StartSweep(db, range, 2, err);
        // Stopped at a random point after it has committed new rows, however
        // fast the build draws (a sanitizer's is slower).
        const std::size_t enough = kept + 1 + random() % 3000;
        for (int wait = 0; wait < 1200; ++wait) {
            const auto count = Rows(db, "SELECT count(*) FROM picture", true);
            if (!count.empty() && std::stoul(count[0]) >= std::min(enough, expected.size() - 1))
                break;
            siginfo_t ended{};
            if (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                ended.si_pid == pid)
                break; // it finished first (left to Wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 150));
        kill(pid, stop);
        const int code = Wait(pid);
        // The sweep has ended: its atlas must be readable, whatever stopped it.
        const std::size_t now = Rows(db, all).size();
        EXPECT_GE(now, kept) << "round " << round;
        if (code == 0) break; // it finished first
        EXPECT_EQ(code, 128 + stop) << Slurp(err);
        if (stop != SIGKILL) {
            EXPECT_NE(Slurp(err).find("stopped:"), std::string::npos) << Slurp(err);
        }
        killedMidway += stop == SIGKILL && now > kept;
        kept = now;
    }
    EXPECT_GT(killedMidway, 0) << "no SIGKILL came between two commits";
    resumed("stopped.db");
}

TEST_F(AtlasTest, SecondSweepIntoOneAtlasIsRefused) {
    const fs::path db = folder_ / "busy.db", err = folder_ / "first-err";
    const pid_t first = StartSweep(db, "--from 01:00:00.00 --to 01:59:59.99", 1, err);
    // The first is under way once it has committed rows.
    for (int i = 0; i < 200; ++i) {
        const auto count = Rows(db, "SELECT count(*) FROM picture", true);
        if (!count.empty() && count[0] != "0") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const Outcome second = Atlas("sweep busy.db --from 02:00:00.00 --to 02:00:00.99 --threads 1");
    EXPECT_EQ(second.code, 2);
    EXPECT_EQ(Lines(second.err).size(), 1u) << second.err;
    EXPECT_NE(second.err.find("another sweep is writing to it"), std::string::npos) << second.err;
    // Reading goes on beside the sweep.
    const Outcome top = Atlas("top busy.db --limit 1 --json");
    EXPECT_EQ(top.code, 0) << top.err;
    kill(first, SIGINT);
    EXPECT_EQ(Wait(first), 128 + SIGINT) << Slurp(err);
    EXPECT_TRUE(Rows(db, "SELECT count(*) FROM picture WHERE id >= 360000 * 2") ==
                std::vector<std::string>{"0"})
        << "the second sweep drew nothing";
}

TEST_F(AtlasTest, DatabasesItMustNotTouchAreLeftAsTheyAre) {
    ASSERT_EQ(Atlas("sweep good.db --to 00:00:00.49 --threads 2").code, 0);
    const fs::path good = folder_ / "good.db";
    struct Case {
        const char* name;
        const char* why;  // what the one line says
        const char* copy; // a shell command in the folder that makes `name`, or null
        const char* sql;  // then SQL run on it, or null
    };
    const Case cases[] = {
        {"other.db", "another program's database", nullptr,
         "CREATE TABLE notes (text); INSERT INTO notes VALUES (1)"},
        {"text.db", "not a SQLite database", "printf 'some notes\\n%.0s' $(seq 400) > text.db",
         nullptr},
        {"damaged.db", "damaged",
         "cp good.db damaged.db && dd if=/dev/urandom of=damaged.db bs=4096 seek=2 count=3 "
         "conv=notrunc 2>/dev/null",
         nullptr},
        {"readonly.db", "read-only", "cp good.db readonly.db && chmod 444 readonly.db", nullptr},
        {"old.db", "older scatter-atlas", "cp good.db old.db", "PRAGMA user_version = 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.copy != nullptr) {
            ASSERT_EQ(std::system(("cd " + Q(folder_) + " && (" + c.copy + ")").c_str()), 0);
        }
        if (c.sql != nullptr) Execute(folder_ / c.name, c.sql);
        const std::string before = Slurp(folder_ / c.name);
        for (const std::string command : {"sweep", "top"}) {
            if (command == "top" && std::string(c.name) == "readonly.db") continue;
            const Outcome run =
                Atlas(command + " " + c.name + (command == "sweep" ? " --threads 1" : ""));
            EXPECT_EQ(run.code, 2) << command;
            EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
            EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
            EXPECT_TRUE(Slurp(folder_ / c.name) == before) << command << " changed the file";
            EXPECT_FALSE(fs::exists(folder_ / (std::string(c.name) + "-wal"))) << command;
        }
    }
}

// One small atlas for find, top, like and sheet.
class SmallAtlasTest : public AtlasTest {
  protected:
    static void SetUpTestSuite() {
        db_ =
            fs::temp_directory_path() / ("scatter-atlas-small-" + std::to_string(getpid()) + ".db");
        fs::remove(db_);
        const Outcome sweep = RunIn(fs::temp_directory_path(),
                                    std::string("'") + SCATTER_ATLAS + "' sweep " + Q(db_) +
                                        " --from 07:15:20.00 --to 07:15:21.99 --threads 3");
        ASSERT_EQ(sweep.code, 0) << sweep.err;
    }
    static void TearDownTestSuite() { fs::remove(db_); }
    static fs::path db_;
};
fs::path SmallAtlasTest::db_;

TEST_F(SmallAtlasTest, FindNamesTheClockOfWholeScaledAndStoppedPictures) {
    struct Case {
        const char* renderer;
        const char* clock;
        int passes, scale;
        bool rgba; // as the page saves it
        const char* found;
    };
    const Case cases[] = {
        {SCATTER_RENDER, "07:15:20.37", 12, 1, false, "07:15:20.37 scatter"},
        {SCATTER87_RENDER, "07:15:21.05", 12, 3, false, "07:15:21.05 scatter87"},
        {SCATTER_RENDER, "07:15:20.90", 2, 2, false, "07:15:20.90 scatter"},
        {SCATTER87_RENDER, "07:15:21.62", 5, 1, false, "07:15:21.62 scatter87"},
        {SCATTER87_RENDER, "07:15:20.11", 12, 2, true, "07:15:20.11 scatter87"},
        {SCATTER_RENDER, "07:15:21.77", 3, 4, true, "07:15:21.77 scatter"},
        {SCATTER_RENDER, "09:00:00.00", 12, 1, false, nullptr}, // not in the atlas
        {SCATTER_RENDER, "07:15:20.37", 1, 1, false, nullptr},  // only one pass
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clock) + " passes " + std::to_string(c.passes) + " scale " +
                     std::to_string(c.scale));
        fs::remove(folder_ / "shot1.png");
        const Outcome render =
            RunIn(folder_, std::string("'") + c.renderer + "' --clock " + c.clock + " --passes " +
                               std::to_string(c.passes) + " --scale " + std::to_string(c.scale) +
                               " --png shot");
        ASSERT_EQ(render.code, 0) << render.err;
        if (c.rgba) {
            png_image image;
            std::vector<png_byte> pixels;
            ASSERT_TRUE(ReadRgba(folder_ / "shot1.png", image, pixels));
            ASSERT_TRUE(WriteRgba(folder_ / "shot1.png", image, pixels));
        }
        const Outcome find = Atlas("find shot1.png " + Q(db_));
        if (c.found == nullptr) {
            EXPECT_EQ(find.code, 1) << find.out;
            EXPECT_NE(find.err.find("not found"), std::string::npos) << find.err;
            continue;
        }
        ASSERT_EQ(find.code, 0) << find.err;
        ASSERT_FALSE(find.out.empty());
        EXPECT_EQ(Lines(find.out)[0], c.found) << find.out;
    }
    // A picture no screen of scatter's can show.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 640;
    image.height = 480;
    std::vector<png_byte> grey(640 * 480 * 4, 0x80);
    ASSERT_TRUE(WriteRgba(folder_ / "grey.png", image, grey));
    const Outcome grey_find = Atlas("find grey.png " + Q(db_));
    EXPECT_EQ(grey_find.code, 1);
    EXPECT_NE(grey_find.err.find("not found"), std::string::npos) << grey_find.err;
}

// A JSON line's string or number field.
std::string Field(const std::string& line, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(line, m, std::regex("\"" + name + "\":(\"([^\"]*)\"|[-0-9.]+)")))
        return "";
    return m[2].matched ? m[2].str() : m[1].str();
}

TEST_F(SmallAtlasTest, TopAndLikeRankAndShowHowToDrawEachPicture) {
    const Outcome top = Atlas("top " + Q(db_) + " --by symmetry --limit 5 --json");
    ASSERT_EQ(top.code, 0) << top.err;
    const auto lines = Lines(top.out);
    const auto best = Rows(db_, "SELECT clock, build FROM pictures ORDER BY symmetry DESC, build, "
                                "clock LIMIT 5");
    ASSERT_EQ(lines.size(), best.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_EQ(Field(lines[i], "clock") + "|" + Field(lines[i], "build"), best[i]);
        // The command draws the picture the line describes.
        const Outcome draw = RunIn(folder_, fs::path(SCATTER_RENDER).parent_path().string() + "/" +
                                                Field(lines[i], "command"));
        ASSERT_EQ(draw.code, 0) << draw.err;
        EXPECT_NE(draw.out.find(Field(lines[i], "parameters")), std::string::npos) << draw.out;
        EXPECT_EQ(Field(lines[i], "link"), "index.html?build=" + Field(lines[i], "build") +
                                               "&clock=" + Field(lines[i], "clock") + "&passes=12");
    }
    const Outcome table = Atlas("top " + Q(db_) + " --by symmetry --limit 5");
    ASSERT_EQ(table.code, 0) << table.err;
    EXPECT_NE(table.out.find(Field(lines[0], "clock") + "  " + Field(lines[0], "build")),
              std::string::npos)
        << table.out;

    const std::string reference = Rows(db_, "SELECT signature FROM pictures WHERE clock = "
                                            "'07:15:20.50' AND build = 'scatter'")
                                      .at(0);
    const Outcome like = Atlas("like " + Q(db_) + " 07:15:20.50 --limit 6 --json");
    ASSERT_EQ(like.code, 0) << like.err;
    const auto near = Lines(like.out);
    ASSERT_EQ(near.size(), 6u);
    // The distances from every other picture of the build: the nearest six
    // are those listed, in order.
    std::vector<int> all;
    for (const std::string& row :
         Rows(db_, "SELECT signature FROM pictures WHERE build = 'scatter' AND clock <> "
                   "'07:15:20.50'"))
        all.push_back(__builtin_popcountll(std::stoull(row) ^ std::stoull(reference)));
    std::sort(all.begin(), all.end());
    for (std::size_t i = 0; i < near.size(); ++i) {
        SCOPED_TRACE(near[i]);
        EXPECT_NE(Field(near[i], "clock"), "07:15:20.50");
        EXPECT_EQ(Field(near[i], "build"), "scatter");
        const std::uint64_t signature = std::stoull(Field(near[i], "signature"), nullptr, 16);
        EXPECT_EQ(std::stoi(Field(near[i], "distance")),
                  __builtin_popcountll(signature ^ std::stoull(reference)));
        EXPECT_EQ(std::stoi(Field(near[i], "distance")), all[i]);
    }
    const Outcome missing = Atlas("like " + Q(db_) + " 10:00:00.00");
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(Lines(missing.err).size(), 1u) << missing.err;
}

TEST_F(SmallAtlasTest, SheetLaysOutOneLabelledThumbnailAPicture) {
    const Outcome sheet =
        Atlas("sheet " + Q(db_) + " --from 07:15:20.00 --to 07:15:20.04 --columns 3 --png s.png");
    ASSERT_EQ(sheet.code, 0) << sheet.err;
    png_image image;
    std::vector<png_byte> pixels;
    ASSERT_TRUE(ReadRgba(folder_ / "s.png", image, pixels));
    // Ten pictures (five clocks of each build) in three columns: four rows
    // of cells of 164 x 135 with a 4-pixel margin.
    EXPECT_EQ(image.width, 3u * 164 + 4);
    EXPECT_EQ(image.height, 4u * 135 + 4);
    // Each cell's thumbnail (160 x 120) and label (7 rows from 123) have
    // ink; the last two cells are empty.
    auto ink = [&](int left, int top, int width, int height) {
        long count = 0;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x) {
                const png_byte* p = &pixels[(static_cast<std::size_t>(y) * image.width +
                                             static_cast<std::size_t>(x)) *
                                            4];
                count += (p[0] | p[1] | p[2]) != 0;
            }
        return count;
    };
    for (int cell = 0; cell < 12; ++cell) {
        SCOPED_TRACE("cell " + std::to_string(cell));
        const int left = 4 + cell % 3 * 164, top = 4 + cell / 3 * 135;
        if (cell < 10) {
            // A thumbnail pixel shows a block of 4 x 4 screen pixels.
            const long lit = std::stol(
                Rows(db_, "SELECT lit FROM pictures WHERE build = '" +
                              std::string(cell < 5 ? "scatter" : "scatter87") +
                              "' AND clock = '07:15:20.0" + std::to_string(cell % 5) + "'")
                    .at(0));
            const long thumbnail = ink(left, top, 160, 120);
            EXPECT_LE(thumbnail, lit);
            EXPECT_GE(thumbnail * 16, lit);
            EXPECT_GT(ink(left, top + 123, 160, 7), 50);
        } else {
            EXPECT_EQ(ink(left - 1, top - 1, 162, 132), 0);
        }
    }
}

TEST_F(AtlasTest, BadCommandLinesSayWhatIsWrong) {
    struct Case {
        const char* arguments;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {"", 2, "no command"},
        {"draw a.db", 2, "no command \"draw\""},
        {"sweep a.db --from 25:00:00.00", 2, "HH:MM:SS.hh"},
        {"sweep a.db --from 10:00:00.00 --to 09:00:00.00", 2, "--from comes after --to"},
        {"sweep a.db --passes 0", 2, "--passes"},
        {"sweep a.db --build scatter88", 2, "no build"},
        {"top a.db --by beauty", 2, "no measure"},
        {"top missing.db", 2, "No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome run = Atlas(c.arguments);
        EXPECT_EQ(run.code, c.code);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(folder_ / "a.db"));
    }
    const Outcome help = Atlas("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("scatter-atlas sweep DB"), std::string::npos) << help.out;
}

} // namespace
