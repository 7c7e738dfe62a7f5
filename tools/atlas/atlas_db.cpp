// The atlas's database: its schema, and opening it safely.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/quoted.h"
#include "tools/atlas/atlas.h"

namespace {

// PRAGMA application_id of every atlas ("ScAt"), and the schema's version
// in PRAGMA user_version.
constexpr std::int64_t ApplicationId = 0x53634174;
constexpr std::int64_t SchemaVersion = 1;

// One row a picture, its id the build and the clock (RowId), so that a
// build's clocks lie in one range of the table in clock order. The box is
// NULL when nothing is lit. The view adds what follows from the rest.
constexpr const char* Schema = R"sql(
CREATE TABLE atlas (passes INTEGER NOT NULL);
CREATE TABLE picture (
    id INTEGER PRIMARY KEY,
    lit INTEGER NOT NULL,
    offscreen INTEGER NOT NULL,
    box_left INTEGER, box_top INTEGER, box_right INTEGER, box_bottom INTEGER,
    symmetric INTEGER NOT NULL,
    colours INTEGER NOT NULL,
    signature INTEGER NOT NULL
);
CREATE VIEW pictures AS SELECT
    CASE id / 8640000 WHEN 0 THEN 'scatter' ELSE 'scatter87' END AS build,
    printf('%02d:%02d:%02d.%02d', id % 8640000 / 360000, id % 360000 / 6000,
           id % 6000 / 100, id % 100) AS clock,
    lit, offscreen, box_left, box_top, box_right, box_bottom,
    box_right - box_left + 1 AS box_width, box_bottom - box_top + 1 AS box_height,
    CAST(lit AS REAL) / ((box_right - box_left + 1) * (box_bottom - box_top + 1)) AS fill,
    CASE WHEN lit > 0 THEN CAST(symmetric AS REAL) / lit END AS symmetry,
    colours, signature
FROM picture;
)sql";

std::string Name(const std::string& path) {
    return Quoted(path);
}

} // namespace

[[noreturn]] void Atlas::Refuse(int code, const char* doing) const {
    const int error = sqlite3_extended_errcode(db_) & 0xFF;
    std::string why = sqlite3_errmsg(db_);
    if (error == SQLITE_NOTADB) why = "not a scatter atlas (not a SQLite database)";
    if (error == SQLITE_CORRUPT) why = "the file is damaged (" + why + ")";
    if (error == SQLITE_READONLY) why = "the file is read-only";
    Fail(code, Name(path_) + ": cannot " + doing + ": " + why);
}

sqlite3_stmt* Atlas::Prepare(const char* sql) const {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) Refuse(2, "read it");
    return statement;
}

void Atlas::Execute(const char* sql) const {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Refuse(2, "write it");
}

bool Statement::Step(const char* doing) {
    const int result = sqlite3_step(s_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    const int error = sqlite3_extended_errcode(atlas_.db()) & 0xFF;
    atlas_.Refuse(error == SQLITE_FULL || error == SQLITE_IOERR ? 1 : 2, doing);
}

Atlas::Atlas(const std::string& path, bool sweep, int passes) : path_(path) {
    try {
        Open(sweep, passes);
    } catch (...) {
        // Refused: nothing of the file stays open.
        sqlite3_close(db_);
        if (lockFd_ >= 0) close(lockFd_);
        throw;
    }
}

void Atlas::Open(bool sweep, int passes) {
    const std::string& path = path_;
    struct stat status;
    const bool exists = stat(path.c_str(), &status) == 0;
    if (!exists && (!sweep || errno != ENOENT)) Fail(2, Name(path) + ": " + std::strerror(errno));
    if (exists && !S_ISREG(status.st_mode)) Fail(2, Name(path) + ": not a file");
    if (sweep) {
        // A file without write permission is kept as it is even for root,
        // whom the permission would not stop.
        if (exists && (access(path.c_str(), W_OK) != 0 ||
                       (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0))
            Fail(2, Name(path) + ": the file is read-only");
        // The lock: an open file description of the DB held for the whole
        // sweep (never closed before the database, so that SQLite's own
        // locks on the file stay).
        lockFd_ = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        if (lockFd_ < 0) Fail(2, Name(path) + ": " + std::strerror(errno));
        if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0)
            Fail(2, Name(path) + ": another sweep is writing to it");
    }
    const int flags = sweep ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) Refuse(2, "open it");
    sqlite3_busy_timeout(db_, 5000);
    sqlite3_extended_result_codes(db_, 1);

    // Which file this is, before anything is written.
    auto number = [&](const char* sql) {
        Statement statement(*this, sql);
        if (!statement.Step("read it")) return std::int64_t{0};
        return statement.Int(0);
    };
    const std::int64_t application = number("PRAGMA application_id");
    const std::int64_t version = number("PRAGMA user_version");
    const std::int64_t objects = number("SELECT count(*) FROM sqlite_schema");
    if (application == 0 && version == 0 && objects == 0) {
        if (!sweep) Fail(2, Name(path) + ": an empty file, not an atlas: sweep into it first");
        passes_ = passes;
        Execute("PRAGMA journal_mode = WAL");
        Execute("BEGIN IMMEDIATE");
        Execute(Schema);
        Statement set(*this, "INSERT INTO atlas (passes) VALUES (?)");
        set.Bind(1, passes).Step("write it");
        Execute("PRAGMA application_id = 1399013748"); // ApplicationId
        Execute("PRAGMA user_version = 1");            // SchemaVersion
        Execute("COMMIT");
        static_assert(ApplicationId == 1399013748 && SchemaVersion == 1);
    } else {
        if (application != ApplicationId)
            Fail(2, Name(path) + ": not a scatter atlas (another program's database)");
        if (version < SchemaVersion)
            Fail(2, Name(path) + ": made by an older scatter-atlas (schema " +
                        std::to_string(version) + "): sweep into a new file");
        if (version > SchemaVersion)
            Fail(2, Name(path) + ": made by a newer scatter-atlas (schema " +
                        std::to_string(version) + ")");
        passes_ = static_cast<int>(number("SELECT passes FROM atlas"));
        if (sweep && passes != passes_)
            Fail(2, Name(path) + ": holds pictures of " + std::to_string(passes_) +
                        " passes: sweep it with --passes " + std::to_string(passes_) +
                        ", or sweep into another file");
        if (sweep) {
            // A damaged page anywhere would stop the sweep later; say so now.
            bool sound = false;
            {
                Statement check(*this, "PRAGMA quick_check(1)");
                sound = check.Step("check it") && std::string_view(reinterpret_cast<const char*>(
                                                      sqlite3_column_text(check.get(), 0))) == "ok";
            } // the check's read ends here, before the journal mode changes
            if (!sound) Fail(2, Name(path) + ": the file is damaged (its check fails)");
            Execute("PRAGMA journal_mode = WAL");
        }
    }
    if (sweep) Execute("PRAGMA synchronous = NORMAL");
}

Atlas::~Atlas() {
    // A sweep leaves the atlas as one file again, which can be copied or
    // read from a read-only place; when a reader still has it open the
    // change waits for the next sweep.
    if (lockFd_ >= 0) sqlite3_exec(db_, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    if (lockFd_ >= 0) close(lockFd_);
}

AtlasRow ReadRow(const Statement& s) {
    AtlasRow row{};
    const std::int64_t id = s.Int(0);
    row.build = id >= ClocksPerDay ? Build::Scatter87 : Build::Scatter;
    row.picture.clock = static_cast<std::uint32_t>(id % ClocksPerDay);
    row.picture.lit = static_cast<std::uint32_t>(s.Int(1));
    row.picture.offscreen = static_cast<std::uint32_t>(s.Int(2));
    if (!s.Null(3)) {
        row.picture.left = static_cast<std::int16_t>(s.Int(3));
        row.picture.top = static_cast<std::int16_t>(s.Int(4));
        row.picture.right = static_cast<std::int16_t>(s.Int(5));
        row.picture.bottom = static_cast<std::int16_t>(s.Int(6));
    }
    row.picture.symmetric = static_cast<std::uint32_t>(s.Int(7));
    row.picture.colours = static_cast<std::uint16_t>(s.Int(8));
    row.picture.signature = static_cast<std::uint64_t>(s.Int(9));
    return row;
}
