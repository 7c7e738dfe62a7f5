// scatter-atlas: the first picture of every clock of both builds, swept into
// a database, ranked, looked up by likeness or from a picture file, and laid
// out as contact sheets.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/about.h"
#include "platform/display/setting_forms.h"
#include "platform/quoted.h"
#include "tools/atlas/atlas.h"
#include "tools/atlas/sweep.h"

namespace {

// Printed after the message of a usage error, and with Help appended as the --help text, so it
// closes with its own newline. The names of the measures, builds and options are spelled out here
// by hand: a change to Measures or to what a command takes has to be made here too.
constexpr const char* Usage =
    R"(usage: scatter-atlas sweep DB [--build scatter|scatter87|both] [--from CLOCK]
                           [--to CLOCK] [--passes N] [--threads N]
       scatter-atlas top DB [--build B] [--by MEASURE] [--limit N] [--json] [--page URL]
       scatter-atlas like DB CLOCK [--build B] [--limit N] [--json] [--page URL]
       scatter-atlas find PNG [DB] [--passes N] [--threads N] [--json] [--page URL]
       scatter-atlas export DB [--limit N] [--output FILE]
       scatter-atlas sheet DB (--top MEASURE | --like CLOCK | --from CLOCK --to CLOCK)
                           [--build B] [--limit N] [--columns N] --png FILE
       scatter-atlas --help | --version
CLOCK is HH:MM:SS.hh; MEASURE is lit, offscreen, fill, symmetry or colours.
)";

// Starts with a newline, which leaves a blank line after Usage when the two are joined for --help.
constexpr const char* Help = R"(
Sweeps the first picture of every clock of the day of both builds into a
SQLite database (an atlas) with its measures, and then ranks them, finds the
pictures alike, tells which clock drew a PNG file and makes contact sheets.

  sweep   draw the clocks of the range that have no row yet (stopped, it goes
          on where it stopped); --threads worker processes (one a core)
  top     the best pictures by a measure (lit by default), highest first
  like    the pictures whose likeness signature is nearest to CLOCK's
  find    which clock and build drew PNG, whole or stopped after two passes
  export  the day's best pictures by each measure as JSON, for the gallery
  sheet   a contact sheet of labelled thumbnails, written to --png FILE
  --json       JSON lines in place of the table (top, like, find)
  --page URL   the page that the links open (index.html)
  --help       print this help and exit
  --version    print the version and exit

See the manual page scatter-atlas(6).
)";

// Ends the command with exit code 2, while failures at run time use 1. The [[noreturn]] holds
// because Fail throws; callers such as ParseMeasure rely on it and have no return after the call.
[[noreturn]] void UsageError(const std::string& what) {
    Fail(2, what + "\n" + Usage);
}

// The measures a query ranks by: the user picks a name, the SQL is fixed.
struct Measure {
    // What the user types after --by or --top, and the key of the measure's list in the exported
    // JSON.
    const char* name;
    // An expression over the columns of the picture table, pasted as it stands into ORDER BY by
    // TopRows. A bound parameter there would be a constant value and not an expression, so the
    // text has to come from this table and not from the command line.
    const char* sql;
};
// The fill and symmetry expressions must agree with Fill() and Symmetry() below, or a list would
// be ordered by other values than it prints. Without the CAST, SQLite would divide integers and
// cut the ratios down to whole numbers. A picture with nothing lit gets NULL for symmetry, which
// SQLite sorts last in descending order.
constexpr Measure Measures[] = {
    {"lit", "lit"},
    {"offscreen", "offscreen"},
    {"fill", "CAST(lit AS REAL) / ((box_right - box_left + 1) * (box_bottom - box_top + 1))"},
    {"symmetry", "CASE WHEN lit > 0 THEN CAST(symmetric AS REAL) / lit END"},
    {"colours", "colours"},
};

// The reference returned points into the static table, so it stays valid after the name, often a
// temporary string, is gone. The message lists the names by hand and must follow the table.
const Measure& ParseMeasure(std::string_view name) {
    for (const Measure& measure : Measures)
        if (name == measure.name) return measure;
    UsageError("no measure " + Quoted(name) + ": lit, offscreen, fill, symmetry or colours");
}

// The share of the bounding box that is lit. The box's edges are inclusive, hence the + 1: columns
// 10 to 39 and rows 0 to 49 make 30 * 50 = 1500 pixels, and 600 lit ones give 0.4. With nothing
// lit the result is 0 and the box is not looked at.
double Fill(const PictureRow& row) {
    if (row.lit == 0) return 0;
    return static_cast<double>(row.lit) /
           (static_cast<double>(row.right - row.left + 1) * (row.bottom - row.top + 1));
}
// The part of the lit pixels counted as symmetric, with 0 in place of a division by zero for an
// unlit picture. In the SQL ranking the same case is NULL; both put the picture at the bottom.
double Symmetry(const PictureRow& row) {
    return row.lit == 0 ? 0 : static_cast<double>(row.symmetric) / row.lit;
}

// The command line after the command: positional arguments and options.
class Arguments {
  public:
    // The caller passes the index of the first item to keep; main passes 2, past the program's
    // name and the command.
    Arguments(int argc, char** argv, int first) {
        for (int i = first; i < argc; ++i)
            items_.emplace_back(argv[i]);
    }
    // The value of --name, removed from the list, or nothing.
    std::optional<std::string> Option(std::string_view name) {
        // Takes the first match and erases both the name and its value, so what remains is what
        // nobody has asked for yet. The item after the name is the value even if it starts with a
        // dash. A second --limit stays in the list and is refused by Rest as an unknown option.
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i] == name) {
                if (i + 1 >= items_.size()) UsageError(std::string(name) + " needs a value");
                // Copied before the erase, which moves the later items down and would leave a
                // reference to this one pointing at something else.
                std::string value = items_[i + 1];
                items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i),
                             items_.begin() + static_cast<std::ptrdiff_t>(i) + 2);
                return value;
            }
        return std::nullopt;
    }
    // Removes one occurrence; a repeated flag is left over and Rest refuses it.
    bool Flag(std::string_view name) {
        const auto at = std::find(items_.begin(), items_.end(), name);
        if (at == items_.end()) return false;
        items_.erase(at);
        return true;
    }
    // The fallback is returned without a check against low and high. Find uses this: it passes 0
    // with a lowest value of 1, so that 0 can only mean that --passes was not given.
    std::int64_t Number(std::string_view name, std::int64_t fallback, std::int64_t low,
                        std::int64_t high) {
        const auto text = Option(name);
        if (!text) return fallback;
        const auto value = ParseWholeNumber(*text, low, high);
        if (!value)
            UsageError(std::string(name) + " " + Quoted(*text) + ": a whole number from " +
                       std::to_string(low) + " to " + std::to_string(high));
        return *value;
    }
    std::uint32_t ClockOption(std::string_view name, std::uint32_t fallback) {
        const auto text = Option(name);
        return text ? Clock(*text) : fallback;
    }
    // Static because clocks also come as positional arguments and as options already taken out, as
    // in LikeCommand and SheetCommand. Text that does not parse ends in a usage error, so callers
    // get a valid clock.
    static std::uint32_t Clock(const std::string& text) {
        const auto clock = ParseClock(text);
        if (!clock) UsageError("clock " + Quoted(text) + ": HH:MM:SS.hh");
        return *clock;
    }
    // The positional arguments left, once every option has been taken.
    std::vector<std::string> Rest(std::size_t low, std::size_t high) {
        // Anything left that starts with a dash is an option this command does not take, which is
        // why Rest has to come after every Option, Flag and Number call. A single "-" counts as a
        // positional argument. The dash test comes before the count, so a mistyped option is named
        // in the message.
        for (const std::string& item : items_)
            if (item.size() > 1 && item[0] == '-') UsageError("unknown option " + Quoted(item));
        if (items_.size() < low || items_.size() > high) UsageError("wrong number of arguments");
        return items_;
    }

  private:
    std::vector<std::string> items_;
};

// Returns at least one build, and Scatter before Scatter87 when there are two. IdRange depends on
// that order, and the callers that want a single build take front().
std::vector<Build> BuildsOption(Arguments& arguments, bool bothByDefault) {
    const auto name = arguments.Option("--build");
    if (!name) {
        if (bothByDefault) return {Build::Scatter, Build::Scatter87};
        return {Build::Scatter};
    }
    if (*name == "both") return {Build::Scatter, Build::Scatter87};
    const auto build = ParseBuild(*name);
    if (!build) UsageError("no build " + Quoted(*name) + ": scatter, scatter87 or both");
    return {*build};
}

// The id range of the builds chosen: one build, or both.
std::pair<std::int64_t, std::int64_t> IdRange(const std::vector<Build>& builds) {
    // Works as one BETWEEN because the ids of the two builds adjoin: the clock itself for Scatter,
    // and ClocksPerDay more for Scatter87, as Find decodes them. The vector must not be empty, and
    // with two builds the lower ids must come first.
    return {RowId(builds.front(), 0), RowId(builds.back(), ClocksPerDay - 1)};
}

// --- printing rows ---

struct Listing {
    // Chooses JSON lines in place of the table.
    bool json = false;
    std::string page = "index.html";
    // Goes into the commands, links and parameters printed. Commands that read an atlas replace it
    // with the atlas's own count, since another number of passes would draw a different picture
    // from the one measured.
    int passes = 12;
};

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The shell command that draws the picture again. The colons are dropped from the file stem only:
// clock 12:33:39.07 of scatter with 12 passes gives "scatter-render --clock 12:33:39.07 --passes
// 12 --png scatter-123339.07-".
std::string RenderCommand(Build build, std::uint32_t clock, int passes) {
    std::string stem = ClockText(clock);
    stem.erase(std::remove(stem.begin(), stem.end(), ':'), stem.end());
    return std::string(BuildName(build)) + "-render --clock " + ClockText(clock) + " --passes " +
           std::to_string(passes) + " --png " + BuildName(build) + "-" + stem + "-";
}
// The page is used as given and "?build=" is added to it, so it should not carry a query of its
// own. The clock's digits, colons and point may stand in a query without escaping.
std::string PageLink(const Listing& listing, Build build, std::uint32_t clock) {
    return listing.page + "?build=" + BuildName(build) + "&clock=" + ClockText(clock) +
           "&passes=" + std::to_string(listing.passes);
}

// The rows with their parameters, command and link: a table, or JSON lines.
// `distances` (for like) has one entry a row, or none.
void PrintRows(const Listing& listing, const std::vector<AtlasRow>& rows,
               const std::vector<int>& distances = {}) {
    // PictureParameters takes many clocks but one build at a time, while the rows may mix builds.
    // So the clocks are gathered by build, and `at` remembers the row each came from, to put line
    // k back at row at[k]. The rows keep their ranking.
    std::vector<std::string> parameters(rows.size());
    for (const Build build : Builds) {
        std::vector<std::uint32_t> clocks;
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].build == build) {
                clocks.push_back(rows[i].picture.clock);
                at.push_back(i);
            }
        const auto lines = PictureParameters(build, listing.passes, clocks);
        for (std::size_t k = 0; k < at.size(); ++k)
            parameters[at[k]] = lines[k];
    }
    // The widths here and in the row format below must be changed together, or the columns no
    // longer line up.
    if (!listing.json)
        std::printf("%-11s  %-9s  %6s  %9s  %6s  %8s  %7s%s\n", "clock", "build", "lit",
                    "offscreen", "fill", "symmetry", "colours",
                    distances.empty() ? "" : "  distance");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PictureRow& p = rows[i].picture;
        const Build build = rows[i].build;
        const std::string command = RenderCommand(build, p.clock, listing.passes);
        const std::string link = PageLink(listing, build, p.clock);
        if (listing.json) {
            // With nothing lit there is no bounding box, so the field is null and the stored edges
            // are not printed.
            std::string box = "null";
            if (p.lit > 0)
                box = "[" + std::to_string(p.left) + "," + std::to_string(p.top) + "," +
                      std::to_string(p.right) + "," + std::to_string(p.bottom) + "]";
            // Sixteen hexadecimal digits in a JSON string. As a JSON number a 64-bit value would
            // lose its low bits in readers that hold numbers as doubles, which are exact only up
            // to 2^53.
            char signature[24];
            std::snprintf(signature, sizeof signature, "%016" PRIx64, p.signature);
            std::printf("{\"clock\":\"%s\",\"build\":\"%s\",\"lit\":%u,\"offscreen\":%u,\"box\":%s,"
                        "\"fill\":%.6f,\"symmetry\":%.6f,\"colours\":%u,\"signature\":\"%s\",",
                        ClockText(p.clock).c_str(), BuildName(build), p.lit, p.offscreen,
                        box.c_str(), Fill(p), Symmetry(p), unsigned{p.colours}, signature);
            if (!distances.empty()) std::printf("\"distance\":%d,", distances[i]);
            std::printf("\"parameters\":%s,\"command\":%s,\"link\":%s}\n",
                        JsonString(parameters[i]).c_str(), JsonString(command).c_str(),
                        JsonString(link).c_str());
        } else {
            std::printf("%-11s  %-9s  %6u  %9u  %6.4f  %8.4f  %7u", ClockText(p.clock).c_str(),
                        BuildName(build), p.lit, p.offscreen, Fill(p), Symmetry(p),
                        unsigned{p.colours});
            if (!distances.empty()) std::printf("  %8d", distances[i]);
            std::printf("\n    %s\n    %s\n    %s\n", parameters[i].c_str(), command.c_str(),
                        link.c_str());
        }
    }
    std::fflush(stdout);
}

// --- queries ---

std::vector<AtlasRow> TopRows(const Atlas& atlas, const std::vector<Build>& builds,
                              const Measure& measure, std::int64_t limit) {
    // The id breaks ties, so equal measures come out in the same order on every run: by clock, and
    // Scatter before Scatter87.
    const std::string sql = std::string("SELECT ") + RowColumns +
                            " FROM picture WHERE id BETWEEN ? AND ? ORDER BY " + measure.sql +
                            " DESC, id LIMIT ?";
    Statement query(atlas, sql.c_str());
    const auto [low, high] = IdRange(builds);
    query.Bind(1, low).Bind(2, high).Bind(3, limit);
    std::vector<AtlasRow> rows;
    while (query.Step("read it"))
        rows.push_back(ReadRow(query));
    return rows;
}

// SQL function of two signatures: the number of bits in which they differ, from 0 for equal ones
// to 64. For 1011 and 0010 the exclusive or is 1001, so the distance is 2. SQLite's integers are
// signed; the casts keep the bit pattern, so a signature with its top bit set compares correctly.
void Distance(sqlite3_context* context, int, sqlite3_value** values) {
    const auto a = static_cast<std::uint64_t>(sqlite3_value_int64(values[0]));
    const auto b = static_cast<std::uint64_t>(sqlite3_value_int64(values[1]));
    sqlite3_result_int(context, __builtin_popcountll(a ^ b));
}

// The pictures nearest to one by signature (then by lit pixels), itself left out.
std::vector<AtlasRow> LikeRows(const Atlas& atlas, Build build, std::uint32_t clock,
                               std::int64_t limit, std::vector<int>& distances) {
    // The function belongs to this connection and must be registered before the query that names
    // it is prepared. SQLITE_DETERMINISTIC promises that equal arguments give equal results, which
    // holds for a count of bits.
    sqlite3_create_function(atlas.db(), "likeness_distance", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                            nullptr, Distance, nullptr, nullptr);
    Statement self(atlas,
                   (std::string("SELECT ") + RowColumns + " FROM picture WHERE id = ?").c_str());
    self.Bind(1, RowId(build, clock));
    if (!self.Step("read it"))
        Fail(1, ClockText(clock) + " of " + BuildName(build) + " is not in " +
                    Quoted(atlas.path()) + " yet");
    // The picture's own row supplies the signature and lit count that the second query compares
    // with, so a clock that has not been swept cannot be looked up and ends the command above.
    const PictureRow reference = ReadRow(self).picture;
    Statement query(atlas,
                    (std::string("SELECT ") + RowColumns +
                     ", likeness_distance(signature, ?) AS distance FROM picture WHERE id "
                     "BETWEEN ? AND ? AND id <> ? ORDER BY distance, abs(lit - ?), id LIMIT ?")
                        .c_str());
    // The parameters are numbered in the order of the question marks: the first belongs to
    // likeness_distance in the column list, before those of WHERE. The id range keeps the search
    // within the build of the reference picture.
    query.Bind(1, static_cast<std::int64_t>(reference.signature))
        .Bind(2, RowId(build, 0))
        .Bind(3, RowId(build, ClocksPerDay - 1))
        .Bind(4, RowId(build, clock))
        .Bind(5, reference.lit)
        .Bind(6, limit);
    std::vector<AtlasRow> rows;
    while (query.Step("read it")) {
        rows.push_back(ReadRow(query));
        // Columns count from 0, so 10 is the distance as long as RowColumns names ten columns; a
        // column added there moves it. One distance is pushed for each row, which keeps the two
        // vectors parallel for PrintRows.
        distances.push_back(static_cast<int>(query.Int(10)));
    }
    return rows;
}

// --- find ---

// A range of clocks of one build to look through.
struct ClockRange {
    Build build;
    // The first clock and the number of clocks, sent to a worker as two 32-bit values in this
    // order.
    std::uint32_t from, count;
};

// The candidates as ranges of consecutive clocks of at most 1024, which the
// workers take one at a time.
std::vector<ClockRange> RangesOf(const std::vector<std::pair<Build, std::uint32_t>>& candidates) {
    // Extends the last range while the next candidate is of the same build and follows directly:
    // clocks 5, 6, 7 and 9 become {5, 3} and {9, 1}. Candidates out of order are not lost, they
    // only make more and shorter ranges.
    std::vector<ClockRange> ranges;
    for (const auto& [build, clock] : candidates) {
        if (!ranges.empty() && ranges.back().build == build &&
            ranges.back().from + ranges.back().count == clock && ranges.back().count < 1024)
            ++ranges.back().count;
        else
            ranges.push_back({build, clock, 1});
    }
    return ranges;
}

// Which clocks of `ranges` draw the picture file's screen, looked through by
// `threads` workers of each build at once; the matches in clock order.
std::vector<AtlasRow> Matches(const std::string& png, int passes, int threads,
                              const std::vector<ClockRange>& ranges) {
    std::vector<AtlasRow> found;
    for (const Build build : Builds) {
        // The builds are searched one after the other, each with workers of its own, so no more
        // than `threads` of them run at a time. A build without ranges starts none.
        std::deque<ClockRange> work;
        for (const ClockRange& range : ranges)
            if (range.build == build) work.push_back(range);
        if (work.empty()) continue;
        std::vector<Worker> workers;
        std::vector<int> outstanding;
        // No more workers than ranges, since a further one would have nothing to do.
        for (int i = 0; i < threads && static_cast<std::size_t>(i) < work.size(); ++i) {
            workers.push_back(StartWorker(build, {"match", png, std::to_string(passes)}));
            outstanding.push_back(0);
        }
        // Keeps up to two ranges with each worker, so that the next is already waiting in its pipe
        // when it finishes one. The limit also leaves the rest of the queue for whichever worker
        // is free first, and keeps at most 16 bytes of requests pending in a pipe.
        auto feed = [&](std::size_t i) {
            while (outstanding[i] < 2 && !work.empty()) {
                const std::uint32_t request[2] = {work.front().from, work.front().count};
                WriteToWorker(workers[i], request, sizeof request);
                work.pop_front();
                ++outstanding[i];
            }
        };
        for (std::size_t i = 0; i < workers.size(); ++i)
            feed(i);
        std::vector<pollfd> polls(workers.size());
        auto busy = [&] {
            return std::any_of(outstanding.begin(), outstanding.end(), [](int n) { return n > 0; });
        };
        // A worker's count falls to 0 only when feed found the queue empty, so once no worker is
        // busy every range has been answered.
        while (busy()) {
            // poll skips negative descriptors and sets their revents to 0, so a worker with
            // nothing outstanding neither wakes the loop nor is read from.
            for (std::size_t i = 0; i < workers.size(); ++i)
                polls[i] = {outstanding[i] > 0 ? workers[i].out : -1, POLLIN, 0};
            if (poll(polls.data(), polls.size(), -1) < 0) {
                // A signal interrupted the wait; revents are not valid then, so the wait starts
                // again.
                if (errno == EINTR) continue;
                Fail(1, std::string("cannot wait for the workers: ") + std::strerror(errno));
            }
            for (std::size_t i = 0; i < workers.size(); ++i) {
                // Any event counts, not just POLLIN: a worker that died shows up as a hangup, and
                // the read below then fails and ends the search instead of waiting for answers
                // that cannot come.
                if (polls[i].revents == 0) continue;
                std::uint32_t answer;
                if (!ReadFromWorker(workers[i], &answer, sizeof answer))
                    Fail(1, "a worker ended before it checked its pictures");
                // Marks the end of one range and is not a clock. A range may give any number of
                // matching clocks before it, or none. Only this marker lowers the count and lets
                // feed send another range.
                if (answer == 0xFFFFFFFF) {
                    --outstanding[i];
                    feed(i);
                    continue;
                }
                // A match carries only its build and clock; the measures stay zero. That is why
                // Find prints its own short lines and does not pass these rows to PrintRows.
                AtlasRow row{};
                row.build = build;
                row.picture.clock = answer;
                found.push_back(row);
            }
        }
        for (Worker& worker : workers)
            StopWorker(worker);
    }
    // Workers finish in no fixed order, so the matches are sorted once all are in. The id puts
    // Scatter before Scatter87 and then follows the clock.
    std::sort(found.begin(), found.end(), [](const AtlasRow& a, const AtlasRow& b) {
        return RowId(a.build, a.picture.clock) < RowId(b.build, b.picture.clock);
    });
    return found;
}

// The measures of the picture file, from a worker that reads it as a screen.
std::optional<PictureRow> MeasurePng(const std::string& png) {
    // The build makes no difference to the pixels of a file, so one worker of either would do. Its
    // answer is the bytes of a PictureRow, so this program and the worker must agree on the
    // struct's layout.
    Worker worker = StartWorker(Build::Scatter, {"measure", png});
    PictureRow row;
    const bool read = ReadFromWorker(worker, &row, sizeof row);
    // Stopped before the result is judged, so the worker is ended on the failing path too. A row
    // counts only if it arrived whole and the worker also exited with 0.
    const int status = StopWorker(worker);
    if (!read || status != 0) return std::nullopt;
    return row;
}

int Find(Arguments& arguments) {
    Listing listing;
    listing.json = arguments.Flag("--json");
    if (const auto page = arguments.Option("--page")) listing.page = *page;
    const int threads = static_cast<int>(arguments.Number("--threads", CoresAvailable(), 1, 1024));
    // Here 0 stands for "not given": the user cannot enter it because the range starts at 1. It
    // lets an explicit --passes be checked against the atlas, while without one the atlas's count,
    // or 12, is used.
    const auto passesGiven = arguments.Number("--passes", 0, 1, LargestPassCount);
    const auto rest = arguments.Rest(1, 2);
    const std::string& png = rest[0];
    const auto measured = MeasurePng(png);
    if (!measured) {
        std::fprintf(stderr, "scatter-atlas: %s: not found\n", Quoted(png).c_str());
        return 1;
    }
    const PictureRow target = *measured;
    std::vector<AtlasRow> found;
    listing.passes = passesGiven != 0 ? static_cast<int>(passesGiven) : 12;
    // The clocks to look through: the atlas's, or without one the whole day
    // of both builds.
    std::vector<ClockRange> clocks;
    // A picture with nothing lit takes neither branch: both lists stay empty and the command
    // reports that it was not found, without drawing a clock.
    if (target.lit > 0 && rest.size() == 2) {
        const Atlas atlas(rest[1], false);
        listing.passes = atlas.passes();
        if (passesGiven != 0 && passesGiven != atlas.passes())
            UsageError("--passes " + std::to_string(passesGiven) +
                       ": the atlas holds pictures of " + std::to_string(atlas.passes()));
        // Turns ids back into build and clock, the reverse of RowId: an id below ClocksPerDay is a
        // clock of Scatter, and from there on the remainder is a clock of Scatter87. The query
        // must have the id as its first column.
        auto idsOf = [&](Statement& query) {
            std::vector<std::pair<Build, std::uint32_t>> ids;
            while (query.Step("read it")) {
                const std::int64_t id = query.Int(0);
                ids.emplace_back(id >= ClocksPerDay ? Build::Scatter87 : Build::Scatter,
                                 static_cast<std::uint32_t>(id % ClocksPerDay));
            }
            return RangesOf(ids);
        };
        // A whole picture has exactly its row's measures: the rows that have
        // them are drawn and compared first.
        Statement exact(atlas, "SELECT id FROM picture WHERE lit = ? AND box_left = ? AND box_top "
                               "= ? AND box_right = ? AND box_bottom = ? AND signature = ?");
        // The signature is bound as a signed integer with the same bits, the form in which SQLite
        // holds it. Equal measures only nominate a row; Matches then draws it and compares the
        // screens, because different pictures can share them.
        exact.Bind(1, target.lit)
            .Bind(2, target.left)
            .Bind(3, target.top)
            .Bind(4, target.right)
            .Bind(5, target.bottom)
            .Bind(6, static_cast<std::int64_t>(target.signature));
        found = Matches(png, listing.passes, threads, idsOf(exact));
        // Only when no nominated row matches is the whole atlas queued. Here the ids are read in
        // order, so neighbouring clocks join into ranges of up to 1024.
        if (found.empty()) {
            Statement all(atlas, "SELECT id FROM picture ORDER BY id");
            clocks = idsOf(all);
        }
    } else if (target.lit > 0) {
        // Without an atlas the ranges are cut directly from the day, and min() shortens the last
        // one so that it does not run past the final clock.
        for (const Build build : Builds)
            for (std::uint32_t clock = 0; clock < ClocksPerDay; clock += 1024)
                clocks.push_back(
                    {build, clock, std::min<std::uint32_t>(1024, ClocksPerDay - clock)});
    }
    // A picture stopped early: the workers draw the first points of each
    // clock and whole only those whose first points the picture shows.
    if (found.empty() && !clocks.empty()) found = Matches(png, listing.passes, threads, clocks);
    if (found.empty()) {
        std::fprintf(stderr, "scatter-atlas: %s: not found\n", Quoted(png).c_str());
        return 1;
    }
    for (const AtlasRow& row : found) {
        const std::string command = RenderCommand(row.build, row.picture.clock, listing.passes);
        const std::string link = PageLink(listing, row.build, row.picture.clock);
        if (listing.json)
            std::printf("{\"clock\":\"%s\",\"build\":\"%s\",\"command\":%s,\"link\":%s}\n",
                        ClockText(row.picture.clock).c_str(), BuildName(row.build),
                        JsonString(command).c_str(), JsonString(link).c_str());
        else
            std::printf("%s %s\n    %s\n    %s\n", ClockText(row.picture.clock).c_str(),
                        BuildName(row.build), command.c_str(), link.c_str());
    }
    return 0;
}

// --- export ---

// The day's best pictures by each measure and build, as one JSON document
// for the page's gallery (at most 1 MB with the largest limit).
int Export(Arguments& arguments) {
    // The limit applies to each measure and build separately: 48 allows up to 48 scatter and 48
    // scatter87 pictures in every measure's list.
    const std::int64_t limit = arguments.Number("--limit", 48, 1, 500);
    const auto output = arguments.Option("--output");
    const auto rest = arguments.Rest(1, 1);
    const Atlas atlas(rest[0], false);
    // The whole document is built in memory before the output is opened, so a query that fails
    // does not leave a truncated file behind.
    std::string json = "{\"passes\":" + std::to_string(atlas.passes()) + ",\"best\":{";
    bool firstMeasure = true;
    for (const Measure& measure : Measures) {
        json += std::string(firstMeasure ? "" : ",") + "\"" + measure.name + "\":[";
        firstMeasure = false;
        // Reset for each measure but not for each build: both builds share one array, and the
        // first scatter87 entry needs a comma if scatter entries precede it.
        bool first = true;
        for (const Build build : Builds)
            for (const AtlasRow& row : TopRows(atlas, {build}, measure, limit)) {
                const PictureRow& p = row.picture;
                char entry[200];
                std::snprintf(entry, sizeof entry,
                              "%s{\"clock\":\"%s\",\"build\":\"%s\",\"lit\":%u,\"offscreen\":%u,"
                              "\"fill\":%.4f,\"symmetry\":%.4f,\"colours\":%u}",
                              first ? "" : ",", ClockText(p.clock).c_str(), BuildName(build), p.lit,
                              p.offscreen, Fill(p), Symmetry(p), unsigned{p.colours});
                json += entry;
                first = false;
            }
        json += "]";
    }
    json += "}}\n";
    std::FILE* file = output ? std::fopen(output->c_str(), "w") : stdout;
    // Reached only with --output, because stdout is not null, so *output has a value here.
    if (file == nullptr) Fail(1, Quoted(*output) + ": " + std::strerror(errno));
    // Output is buffered, so a full disk may show only at the flush or the close; all three
    // results are checked. stdout is flushed but left open.
    if (std::fwrite(json.data(), 1, json.size(), file) != json.size() || std::fflush(file) != 0 ||
        (output && std::fclose(file) != 0))
        Fail(1, std::string("cannot write the list: ") + std::strerror(errno));
    return 0;
}

// --- the commands ---

int SweepCommand(Arguments& arguments) {
    SweepOptions options;
    options.builds = BuildsOption(arguments, true);
    options.from = arguments.ClockOption("--from", 0);
    options.to = arguments.ClockOption("--to", ClocksPerDay - 1);
    options.passes = static_cast<int>(arguments.Number("--passes", 12, 1, LargestPassCount));
    options.threads = static_cast<int>(arguments.Number("--threads", CoresAvailable(), 1, 1024));
    // Taken last, after each option this command knows has been removed from the list.
    options.db = arguments.Rest(1, 1)[0];
    // Equal clocks are allowed and sweep a single clock. A range across midnight has to be swept
    // in two runs.
    if (options.from > options.to) UsageError("--from comes after --to");
    return Sweep(options);
}

int TopCommand(Arguments& arguments) {
    Listing listing;
    listing.json = arguments.Flag("--json");
    if (const auto page = arguments.Option("--page")) listing.page = *page;
    const auto builds = BuildsOption(arguments, true);
    const Measure& measure = ParseMeasure(arguments.Option("--by").value_or("lit"));
    const std::int64_t limit = arguments.Number("--limit", 20, 1, 1'000'000);
    const Atlas atlas(arguments.Rest(1, 1)[0], false);
    // From here on the commands and links name the number of passes with which the atlas was
    // drawn.
    listing.passes = atlas.passes();
    PrintRows(listing, TopRows(atlas, builds, measure, limit));
    return 0;
}

int LikeCommand(Arguments& arguments) {
    Listing listing;
    listing.json = arguments.Flag("--json");
    if (const auto page = arguments.Option("--page")) listing.page = *page;
    // One build, Scatter unless --build says otherwise, because LikeRows compares pictures within
    // a single build.
    const Build build = BuildsOption(arguments, false).front();
    const std::int64_t limit = arguments.Number("--limit", 20, 1, 1'000'000);
    const auto rest = arguments.Rest(2, 2);
    const Atlas atlas(rest[0], false);
    listing.passes = atlas.passes();
    std::vector<int> distances;
    const auto rows = LikeRows(atlas, build, Arguments::Clock(rest[1]), limit, distances);
    PrintRows(listing, rows, distances);
    return 0;
}

int SheetCommand(Arguments& arguments) {
    const auto png = arguments.Option("--png");
    if (!png) UsageError("sheet needs --png FILE");
    const auto top = arguments.Option("--top");
    const auto like = arguments.Option("--like");
    const auto from = arguments.Option("--from");
    const auto to = arguments.Option("--to");
    // With --like the default is one build, as in the like command; the other selections default
    // to both.
    const auto builds = BuildsOption(arguments, !like.has_value());
    const std::int64_t limit = arguments.Number("--limit", 48, 1, 10000);
    const int columns = static_cast<int>(arguments.Number("--columns", 8, 1, 100));
    const Atlas atlas(arguments.Rest(1, 1)[0], false);
    // Each selection counts as 1, and --from and --to together as one, so either may be given
    // alone. The sum rejects both no selection and a mixture such as --top with --from.
    if (int{top.has_value()} + int{like.has_value()} + int{from.has_value() || to.has_value()} != 1)
        UsageError("sheet takes one of --top MEASURE, --like CLOCK, --from CLOCK --to CLOCK");
    std::vector<SheetPicture> pictures;
    if (top) {
        for (const AtlasRow& row : TopRows(atlas, builds, ParseMeasure(*top), limit))
            pictures.push_back({row.build, row.picture.clock});
    } else if (like) {
        std::vector<int> distances;
        const std::uint32_t clock = Arguments::Clock(*like);
        // The reference picture takes the first place on the sheet, so LikeRows is asked for one
        // less than the limit. With --limit 1 it gets 0 and the sheet shows the reference alone.
        pictures.push_back({builds.front(), clock});
        for (const AtlasRow& row : LikeRows(atlas, builds.front(), clock, limit - 1, distances))
            pictures.push_back({row.build, row.picture.clock});
    } else {
        const std::uint32_t first = from ? Arguments::Clock(*from) : 0;
        const std::uint32_t last = to ? Arguments::Clock(*to) : ClocksPerDay - 1;
        // A missing end was replaced by the first or last clock of the day, so this compares what
        // will really be drawn.
        if (first > last) UsageError("--from comes after --to");
        // The limit counts the pictures of both builds together, with the first build served
        // first: 30 clocks and a limit of 48 give 30 pictures of scatter and 18 of scatter87.
        for (const Build build : builds)
            for (std::uint32_t clock = first;
                 clock <= last && static_cast<std::int64_t>(pictures.size()) < limit; ++clock)
                pictures.push_back({build, clock});
    }
    WriteSheet(*png, pictures, atlas.passes(), columns);
    return 0;
}

} // namespace

// These names appear in the output, in the links and in the render command, and ParseBuild must
// accept exactly the same ones.
const char* BuildName(Build build) {
    return build == Build::Scatter ? "scatter" : "scatter87";
}
// Returns nothing for "both", which BuildsOption handles before it calls this.
std::optional<Build> ParseBuild(std::string_view name) {
    if (name == "scatter") return Build::Scatter;
    if (name == "scatter87") return Build::Scatter87;
    return std::nullopt;
}

// A clock is a number of hundredths of a second since midnight. 4521907 is 45219 seconds and 7
// hundredths: 45219 / 3600 = 12, 45219 / 60 % 60 = 33 and 45219 % 60 = 39, which gives
// 12:33:39.07. For a clock within the day the text has 11 characters.
std::string ClockText(std::uint32_t clock) {
    char text[16];
    const std::uint32_t seconds = clock / 100;
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%02u", seconds / 3600, seconds / 60 % 60,
                  seconds % 60, clock % 100);
    return text;
}
// The reverse of ClockText: 12:33:39.07 becomes ((12 * 60 + 33) * 60 + 39) * 100 + 7 = 4521907.
std::optional<std::uint32_t> ParseClock(std::string_view text) {
    const auto time = ParseTimeOfDay(text);
    if (!time) return std::nullopt;
    return ((time->hour * 60u + time->minute) * 60u + time->second) * 100u + time->hundredths;
}

// Throws rather than exits, so the destructors of open objects such as the Atlas run on the way to
// main, which prints the text and returns the code.
void Fail(int code, std::string what) {
    throw Failure{code, std::move(what)};
}

// The descriptors are checked from 0 up because open returns the lowest free one, which is then
// the one just found closed. They are opened the wrong way round, 0 for writing and 1 and 2 for
// reading, so using a stream that the caller had closed still gives an error.
int main(int argc, char** argv) {
    // Descriptors 0 to 2 open, so that no pipe to a worker takes their place.
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY) != fd)
            return 1;
    try {
        if (argc < 2) UsageError("no command");
        const std::string_view command = argv[1];
        // Looked at only as the first argument and before any command is parsed, so the help needs
        // no atlas.
        if (const AboutWord word = AboutWordOf(command); word != AboutWord::None)
            return PrintAbout(word, "scatter-atlas", std::string(Usage) + Help);
        Arguments arguments(argc, argv, 2);
        if (command == "sweep") return SweepCommand(arguments);
        if (command == "top") return TopCommand(arguments);
        if (command == "like") return LikeCommand(arguments);
        if (command == "find") return Find(arguments);
        if (command == "export") return Export(arguments);
        if (command == "sheet") return SheetCommand(arguments);
        // Throws, so control does not run past the end of the try block.
        UsageError("no command " + Quoted(command));
    } catch (const Failure& failure) {
        // Goes to stderr, which keeps the tables and JSON on stdout free of messages.
        std::fprintf(stderr, "scatter-atlas: %s\n", failure.what.c_str());
        return failure.code;
    }
}
