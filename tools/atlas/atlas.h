// What the parts of scatter-atlas share: builds and clocks, the failure that
// ends a command with its one line, the database and the worker processes.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/atlas/picture_row.h"

// The two builds, numbered as the database numbers them.
enum class Build : int { Scatter = 0, Scatter87 = 1 };
inline constexpr Build Builds[] = {Build::Scatter, Build::Scatter87};
const char* BuildName(Build build);
std::optional<Build> ParseBuild(std::string_view name);

// "HH:MM:SS.hh" of a clock and back.
std::string ClockText(std::uint32_t clock);
std::optional<std::uint32_t> ParseClock(std::string_view text);

// A command's end with one line on standard error ("scatter-atlas: what")
// and an exit code.
struct Failure {
    int code;
    std::string what;
};
[[noreturn]] void Fail(int code, std::string what);

// --- the database (atlas_db.cpp) ---

// A picture's row id: build * ClocksPerDay + clock.
inline std::int64_t RowId(Build build, std::uint32_t clock) {
    return static_cast<std::int64_t>(build) * ClocksPerDay + clock;
}

class Atlas {
  public:
    // Opens the atlas at `path` for reading, or for a sweep: then it is
    // created when missing, locked against other sweeps for as long as this
    // object lives, and set up for `passes` colour passes a picture. Every
    // problem (another program's file, a corrupt, read-only or locked one,
    // an older schema, other passes) is a Failure with code 2, thrown before
    // anything is written.
    Atlas(const std::string& path, bool sweep, int passes = 0);
    ~Atlas();
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    sqlite3* db() const { return db_; }
    const std::string& path() const { return path_; }
    int passes() const { return passes_; }

    // A statement on this atlas; Failure (code 2) when SQLite refuses it.
    sqlite3_stmt* Prepare(const char* sql) const;
    // Runs SQL without results or parameters (fixed text only).
    void Execute(const char* sql) const;
    // A SQLite failure as one line, with the atlas's name.
    [[noreturn]] void Refuse(int code, const char* doing) const;

  private:
    void Open(bool sweep, int passes);

    std::string path_;
    sqlite3* db_ = nullptr;
    int lockFd_ = -1;
    int passes_ = 12;
};

// A prepared statement, finalised when it goes.
class Statement {
  public:
    Statement(const Atlas& atlas, const char* sql) : atlas_(atlas), s_(atlas.Prepare(sql)) {}
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return s_; }
    Statement& Bind(int index, std::int64_t value) {
        sqlite3_bind_int64(s_, index, value);
        return *this;
    }
    // True while rows come; Failure at an error.
    bool Step(const char* doing);
    void Reset() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(s_, column); }
    bool Null(int column) const { return sqlite3_column_type(s_, column) == SQLITE_NULL; }

  private:
    const Atlas& atlas_;
    sqlite3_stmt* s_;
};

// The columns every query reads, in this order, and the row they make.
inline constexpr const char* RowColumns =
    "id, lit, offscreen, box_left, box_top, box_right, box_bottom, symmetric, colours, signature";
struct AtlasRow {
    Build build;
    PictureRow picture;
};
AtlasRow ReadRow(const Statement& statement);

// --- worker processes (atlas_workers.cpp) ---

// One worker process of a build, its standard input and output pipes.
struct Worker {
    Build build;
    int pid = -1;
    int in = -1;  // what the worker reads
    int out = -1; // what the worker writes
};
// Starts the worker of `build` with `arguments` after its path.
Worker StartWorker(Build build, const std::vector<std::string>& arguments);
// Closes its input and waits for it; its exit status.
int StopWorker(Worker& worker);
// Ends it at once (SIGKILL) and waits.
void KillWorker(Worker& worker);
void WriteToWorker(Worker& worker, const void* data, std::size_t size);
// Reads exactly `size` bytes; false at the end of its output.
bool ReadFromWorker(Worker& worker, void* data, std::size_t size);

// The cores this process may run on.
int CoresAvailable();

// The parameters of each clock's first picture as the renderer prints them.
std::vector<std::string> PictureParameters(Build build, int passes,
                                           const std::vector<std::uint32_t>& clocks);

// --- contact sheets (atlas_sheet.cpp) ---

struct SheetPicture {
    Build build;
    std::uint32_t clock;
};
// The pictures as a grid of thumbnails with `columns` columns, each labelled
// with its clock and build, written to `path` as a PNG file.
void WriteSheet(const std::string& path, const std::vector<SheetPicture>& pictures, int passes,
                int columns);
