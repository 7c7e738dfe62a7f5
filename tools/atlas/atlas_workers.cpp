// Starting the worker processes and talking to them.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "tools/atlas/atlas.h"

extern char** environ;

namespace {

// Where the workers are, from scatter-atlas's own folder: beside it in the
// build folder; the installed one is built with the path to its workers.
#ifdef SCATTER_ATLAS_WORKERS
constexpr const char* WorkerFolder = SCATTER_ATLAS_WORKERS;
#else
constexpr const char* WorkerFolder = ".";
#endif

// Builds the path from the running program's own location, so the current folder and PATH play no
// part.
std::string WorkerPath(Build build) {
    char self[PATH_MAX];
    // readlink writes no terminating zero, so the string below is made from the returned length.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) Fail(1, "cannot find the worker programs: /proc/self/exe cannot be read");
    std::string folder(self, static_cast<std::size_t>(length));
    // The slash stays: "/opt/bin/scatter-atlas" leaves "/opt/bin/", and with the folder "." the
    // worker is "/opt/bin/./scatter-atlas-worker".
    folder.erase(folder.rfind('/') + 1);
    return folder + WorkerFolder + "/" +
           (build == Build::Scatter ? "scatter-atlas-worker" : "scatter87-atlas-worker");
}

} // namespace

Worker StartWorker(Build build, const std::vector<std::string>& arguments) {
    const std::string path = WorkerPath(build);
    int toWorker[2], fromWorker[2];
    // Close-on-exec keeps these ends out of workers started later. If one inherited the write end
    // of another's input, closing our end would no longer give that worker its end of file.
    if (pipe2(toWorker, O_CLOEXEC) != 0 || pipe2(fromWorker, O_CLOEXEC) != 0)
        Fail(1, std::string("cannot start a worker: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made as descriptors 0 and 1 are without close-on-exec, so they alone of the four
    // ends reach the worker.
    posix_spawn_file_actions_adddup2(&actions, toWorker[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromWorker[1], 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The error is the return value, not errno.
    const int error = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The worker's ends must be closed here: while we held the write end of its output, a read
    // would not see end of file after the worker ended.
    close(toWorker[0]);
    close(fromWorker[1]);
    if (error != 0) {
        close(toWorker[1]);
        close(fromWorker[0]);
        Fail(1, "cannot start " + path + ": " + std::strerror(error));
    }
    return {build, pid, toWorker[1], fromWorker[0]};
}

// Closing the input tells the worker that no more work comes; then its end is waited for. Its
// output is not drained, so a worker with much left to write has to be killed first, as KillWorker
// does. Returns the raw waitpid status, or 0 where there is no process.
int StopWorker(Worker& worker) {
    if (worker.pid < 0) return 0;
    if (worker.in >= 0) close(worker.in);
    int status = 0;
    while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
    }
    close(worker.out);
    worker = Worker{worker.build};
    return status;
}

void KillWorker(Worker& worker) {
    if (worker.pid < 0) return;
    // The kill is followed by StopWorker, which collects the process and closes the pipes.
    kill(worker.pid, SIGKILL);
    StopWorker(worker);
}

void WriteToWorker(Worker& worker, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        // A pipe may take only part of the data, so the rest is offered again.
        const ssize_t put = write(worker.in, bytes, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) Fail(1, std::string("a worker stopped taking work: ") + std::strerror(errno));
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
}

bool ReadFromWorker(Worker& worker, void* data, std::size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t got = read(worker.out, bytes, size);
        if (got < 0 && errno == EINTR) continue;
        // End of file and a read error look alike to the caller, and `data` may then be partly
        // filled.
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// The affinity mask comes first, as it counts only the cores this process may run on; the number
// online is the fallback, and 1 the last resort.
int CoresAvailable() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

std::vector<std::string> PictureParameters(Build build, int passes,
                                           const std::vector<std::uint32_t>& clocks) {
    std::vector<std::string> lines;
    if (clocks.empty()) return lines;
    Worker worker = StartWorker(build, {"parameters", std::to_string(passes)});
    // Asked for all at once: a line a clock comes back, in order; the answers
    // are read as they come, so neither side waits on a full pipe for long.
    std::string pending;
    std::size_t asked = 0;
    char buffer[4096];
    while (lines.size() < clocks.size()) {
        if (asked < clocks.size()) {
            WriteToWorker(worker, &clocks[asked], sizeof clocks[asked]);
            ++asked;
            if (asked == clocks.size()) {
                // End of input lets the worker finish. The -1 keeps StopWorker from closing the
                // same number again.
                close(worker.in);
                worker.in = -1;
            }
            // Reading starts at 16 unanswered clocks. If 3 lines then arrive, 3 more clocks are
            // sent before the next read.
            if (asked - lines.size() < 16) continue;
        }
        const ssize_t got = read(worker.out, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(got));
        // One read may bring several lines or part of one; an unfinished line stays in `pending`.
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            // Drops the first word. A line without a space is kept whole, since npos + 1 is 0.
            lines.push_back(line.substr(line.find(' ') + 1));
        }
    }
    StopWorker(worker);
    if (lines.size() != clocks.size()) Fail(1, "a worker ended before it drew every picture");
    return lines;
}
