// The sweep: every missing clock of a range drawn by a pool of workers, each
// row written as it comes, committed about once a second.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <deque>

#include "tools/atlas/atlas.h"
#include "tools/atlas/sweep.h"

namespace {

volatile sig_atomic_t StopSignal = 0;
void OnStop(int signal) {
    StopSignal = signal;
}

// A range of clocks of one build, handed to one worker.
struct Chunk {
    std::uint32_t from, count;
};
constexpr std::uint32_t ChunkClocks = 256;
constexpr std::uint64_t CommitRows = 1024;

// The clocks from..to of `build` that have no row yet, as chunks: the rows
// themselves say how far each part of the range has come.
std::deque<Chunk> MissingChunks(const Atlas& atlas, Build build, std::uint32_t from,
                                std::uint32_t to) {
    std::deque<Chunk> chunks;
    auto add = [&](std::uint32_t start, std::uint32_t end) { // [start, end)
        for (std::uint32_t at = start; at < end; at += ChunkClocks)
            chunks.push_back({at, std::min(ChunkClocks, end - at)});
    };
    Statement rows(atlas, "SELECT id FROM picture WHERE id BETWEEN ? AND ? ORDER BY id");
    rows.Bind(1, RowId(build, from)).Bind(2, RowId(build, to));
    std::uint32_t next = from;
    while (rows.Step("read it")) {
        const auto clock = static_cast<std::uint32_t>(rows.Int(0) - RowId(build, 0));
        add(next, clock);
        next = clock + 1;
    }
    add(next, to + 1);
    return chunks;
}

std::string Duration(double seconds) {
    const auto whole = static_cast<long>(seconds + 0.5);
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

// The progress line: a bar redrawn in place on a terminal, a plain line every
// 10 s otherwise.
class Progress {
  public:
    explicit Progress(std::uint64_t total)
        : total_(total), terminal_(isatty(2) != 0), start_(Clock::now()), last_(start_) {}
    void Update(std::uint64_t done, bool final = false) {
        const auto now = Clock::now();
        const double since = std::chrono::duration<double>(now - last_).count();
        if (!final && since < (terminal_ ? 0.25 : 10.0)) return;
        last_ = now;
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
        const double left = rate > 0 ? static_cast<double>(total_ - done) / rate : 0;
        const double share =
            total_ > 0 ? 100.0 * static_cast<double>(done) / static_cast<double>(total_) : 100;
        if (terminal_) {
            constexpr int Width = 30;
            const int filled = static_cast<int>(share * Width / 100);
            std::fprintf(stderr, "\r[%.*s%*s] %5.1f%% %" PRIu64 "/%" PRIu64 " %.0f/s %s left ",
                         filled, "##############################", Width - filled, "", share, done,
                         total_, rate, Duration(left).c_str());
            if (final) std::fputc('\n', stderr);
        } else {
            std::fprintf(stderr,
                         "sweep: %" PRIu64 " of %" PRIu64 " pictures (%.1f%%), %.0f/s, %s left\n",
                         done, total_, share, rate, Duration(left).c_str());
        }
        std::fflush(stderr);
    }
    double Elapsed() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

  private:
    using Clock = std::chrono::steady_clock;
    std::uint64_t total_;
    bool terminal_;
    Clock::time_point start_, last_;
};

// A worker slot: its process, the chunks sent and not yet answered, and the
// part of a row read so far.
struct Slot {
    Worker worker;
    std::deque<Chunk> sent;
    std::uint32_t rowsOfFirst = 0; // rows received of sent.front()
    std::uint8_t partial[sizeof(PictureRow)];
    std::size_t partialBytes = 0;
};

} // namespace

int Sweep(const SweepOptions& options) {
    Atlas atlas(options.db, true, options.passes);
    // Stopping keeps what was drawn: the signal ends the loop below, which
    // commits; the workers, in the same process group, end with Ctrl-C or
    // are ended here.
    struct sigaction action {};
    action.sa_handler = OnStop;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // Past a file size limit a write fails like one to a full disk, and is
    // handled as one, rather than ending the sweep unannounced.
    signal(SIGXFSZ, SIG_IGN);

    std::vector<std::pair<Build, std::deque<Chunk>>> work;
    std::uint64_t total = 0;
    for (const Build build : options.builds) {
        work.emplace_back(build, MissingChunks(atlas, build, options.from, options.to));
        for (const Chunk& chunk : work.back().second)
            total += chunk.count;
    }

    Statement insert(atlas,
                     "INSERT INTO picture (id, lit, offscreen, box_left, box_top, box_right, "
                     "box_bottom, symmetric, colours, signature) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                     "?, ?)");
    std::uint64_t done = 0, committed = 0;
    bool inTransaction = false;
    auto lastCommit = std::chrono::steady_clock::now();
    auto commit = [&] {
        if (!inTransaction) return;
        Statement end(atlas, "COMMIT");
        end.Step("write it");
        inTransaction = false;
        committed = done;
        lastCommit = std::chrono::steady_clock::now();
    };
    // A failure to write (a full disk) keeps what was committed: the open
    // transaction is rolled back and the message says how to go on.
    auto failWrite = [&](const Failure& failure) -> int {
        if (inTransaction) sqlite3_exec(atlas.db(), "ROLLBACK", nullptr, nullptr, nullptr);
        std::fprintf(stderr,
                     "scatter-atlas: %s\nscatter-atlas: %" PRIu64
                     " pictures kept; run the sweep again to go on\n",
                     failure.what.c_str(), committed);
        return failure.code;
    };
    auto store = [&](Build build, const PictureRow& row) {
        if (!inTransaction) {
            Statement begin(atlas, "BEGIN IMMEDIATE");
            begin.Step("write it");
            inTransaction = true;
        }
        insert.Bind(1, RowId(build, row.clock))
            .Bind(2, row.lit)
            .Bind(3, row.offscreen)
            .Bind(8, row.symmetric)
            .Bind(9, row.colours)
            .Bind(10, static_cast<std::int64_t>(row.signature));
        if (row.lit > 0)
            insert.Bind(4, row.left).Bind(5, row.top).Bind(6, row.right).Bind(7, row.bottom);
        insert.Step("write it");
        insert.Reset();
        ++done;
    };

    Progress progress(total);
    const int threads = std::max(1, options.threads);
    int code = 0;
    try {
        for (auto& entry : work) {
            // Named, not bound: the lambdas below capture them.
            const Build build = entry.first;
            std::deque<Chunk>& chunks = entry.second;
            std::vector<Slot> slots(static_cast<std::size_t>(
                std::min<std::size_t>(static_cast<std::size_t>(threads), chunks.size())));
            for (Slot& slot : slots)
                slot.worker = StartWorker(build, {"sweep", std::to_string(options.passes)});
            // Up to two chunks ahead a worker, so that none waits for the
            // next; handed out in turns, so that every worker has one.
            auto feed = [&](Slot& slot, std::size_t ahead) {
                while (slot.sent.size() < ahead && !chunks.empty()) {
                    const Chunk chunk = chunks.front();
                    chunks.pop_front();
                    const std::uint32_t request[2] = {chunk.from, chunk.count};
                    WriteToWorker(slot.worker, request, sizeof request);
                    slot.sent.push_back(chunk);
                }
            };
            for (const std::size_t ahead : {std::size_t{1}, std::size_t{2}})
                for (Slot& slot : slots)
                    feed(slot, ahead);
            std::vector<pollfd> polls(slots.size());
            auto busy = [&] {
                return std::any_of(slots.begin(), slots.end(),
                                   [](const Slot& slot) { return !slot.sent.empty(); });
            };
            while (busy() && StopSignal == 0) {
                for (std::size_t i = 0; i < slots.size(); ++i)
                    polls[i] = {slots[i].sent.empty() ? -1 : slots[i].worker.out, POLLIN, 0};
                if (poll(polls.data(), polls.size(), 200) < 0) {
                    if (errno == EINTR) continue;
                    Fail(1, std::string("cannot wait for the workers: ") + std::strerror(errno));
                }
                for (std::size_t i = 0; i < slots.size(); ++i) {
                    Slot& slot = slots[i];
                    if (polls[i].revents == 0 || slot.sent.empty()) continue;
                    std::uint8_t buffer[sizeof(PictureRow) * 256];
                    const ssize_t got = read(slot.worker.out, buffer, sizeof buffer);
                    if (got < 0 && errno == EINTR) continue;
                    if (got <= 0) {
                        if (StopSignal != 0) break;
                        const int status = StopWorker(slot.worker);
                        Fail(1, std::string("a worker of ") + BuildName(build) +
                                    " ended before it drew its pictures (status " +
                                    std::to_string(status) + ")");
                    }
                    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
                        const std::size_t take = std::min(sizeof(PictureRow) - slot.partialBytes,
                                                          static_cast<std::size_t>(got) - at);
                        std::memcpy(slot.partial + slot.partialBytes, buffer + at, take);
                        slot.partialBytes += take;
                        at += take;
                        if (slot.partialBytes < sizeof(PictureRow)) break;
                        slot.partialBytes = 0;
                        PictureRow row;
                        std::memcpy(&row, slot.partial, sizeof row);
                        const Chunk& chunk = slot.sent.front();
                        if (row.clock != chunk.from + slot.rowsOfFirst)
                            Fail(1, "a worker answered out of turn");
                        store(build, row);
                        if (++slot.rowsOfFirst == chunk.count) {
                            slot.sent.pop_front();
                            slot.rowsOfFirst = 0;
                        }
                    }
                    feed(slot, 2);
                    if (slot.sent.empty()) StopWorker(slot.worker);
                }
                // Committed once a second, and every CommitRows rows, so that
                // a stop loses at most a second's work and a transaction
                // stays small.
                if (done - committed >= CommitRows ||
                    std::chrono::steady_clock::now() - lastCommit > std::chrono::seconds(1))
                    commit();
                progress.Update(done);
            }
            for (Slot& slot : slots)
                KillWorker(slot.worker);
            if (StopSignal != 0) break;
        }
        commit();
        if (StopSignal == 0) {
            // The index that find looks pictures up by, once the rows are in.
            Statement index(atlas, "CREATE INDEX IF NOT EXISTS picture_lit ON picture (lit)");
            index.Step("write it");
        }
    } catch (const Failure& failure) {
        return failWrite(failure);
    }
    progress.Update(done, true);
    if (StopSignal != 0) {
        std::fprintf(stderr,
                     "scatter-atlas: stopped: %" PRIu64
                     " pictures kept; run the sweep again to go on\n",
                     committed);
        code = 128 + StopSignal;
    } else {
        std::fprintf(stderr, "scatter-atlas: swept %" PRIu64 " pictures in %s\n", done,
                     Duration(progress.Elapsed()).c_str());
    }
    return code;
}
