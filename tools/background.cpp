// The desktop background programs scatter-background and
// scatter87-background: the same viewer and arithmetic as the programs,
// drawing picture after picture behind the windows, one whole picture on
// each monitor. A supervising process watches the monitors and runs one
// drawing process for each (its own viewer, seeded from its own clock),
// starts one for a monitor that comes, and lets the one of a monitor that
// goes end; with -same one process draws the same picture on all of them.
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/background/background.h"
#include "platform/display/display_settings.h"
#include "platform/display/setting_forms.h"
#include "platform/graphics/driver_file.h"
#include "tools/background_options.h"
#include "viewer/viewer.h"

#ifdef SCATTER_INSTALLED_DATA
constexpr const char* DataFolder = SCATTER_INSTALLED_DATA;
#else
constexpr const char* DataFolder = ".";
#endif

namespace {

const char* Program = "scatter-background";

// The drawing processes, for the signal handlers too.
constexpr int MaxChildren = 256;
pid_t Children[MaxChildren];
volatile int ChildCount = 0;
int WakePipe[2] = {-1, -1}; // a byte for each child that ended

// Every drawing process is asked to end.
void StopChildren() {
    for (int i = 0; i < ChildCount; ++i)
        if (Children[i] > 0) kill(Children[i], SIGTERM);
}

// The supervisor ends at once on these, and so do its drawing processes:
// SIGTERM (how a desktop ends its background) with 0, the others as a shell
// reports them.
void OnEndingSignal(int number) {
    StopChildren();
    _exit(number == SIGTERM ? 0 : 128 + number);
}

void OnChild(int) {
    const int saved = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = write(WakePipe[1], &byte, 1);
    errno = saved;
}

// The signals that were ignored when the program started (nohup) stay so.
bool InheritedIgnored[NSIG] = {};

void Hook(int number, void (*handler)(int)) {
    struct sigaction previous = {};
    if (sigaction(number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
        InheritedIgnored[number] = true;
        return;
    }
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, nullptr);
}

// A drawing process starts as the program did, apart from its monitor.
void ResetSignals() {
    for (int number : {SIGTERM, SIGINT, SIGHUP, SIGCHLD})
        if (!InheritedIgnored[number]) std::signal(number, SIG_DFL);
}

[[noreturn]] void Lost() {
    StopChildren();
    WriteErrorLine("lost the connection to the display");
    std::fflush(nullptr);
    _exit(BackgroundLostCode);
}

class Supervisor {
  public:
    Supervisor(MonitorWatch& watch, const BackgroundTarget& base, const DisplaySettings& settings,
               std::int16_t passes)
        : watch_(watch), base_(base), settings_(settings), passes_(passes) {}

    [[noreturn]] void Run() {
        for (;;) {
            std::vector<Monitor> monitors;
            if (!watch_.Update(monitors)) Lost();
            Follow(monitors);
            pollfd ready[2] = {{watch_.Descriptor(), POLLIN, 0}, {WakePipe[0], POLLIN, 0}};
            // The X monitor list is read again now and then: not every change
            // of it comes with an event.
            if (poll(ready, 2, 2000) > 0 && (ready[1].revents & POLLIN)) {
                char bytes[64];
                [[maybe_unused]] const ssize_t ignored = read(WakePipe[0], bytes, sizeof bytes);
            }
            Reap();
        }
    }

  private:
    MonitorWatch& watch_;
    BackgroundTarget base_;
    DisplaySettings settings_;
    std::int16_t passes_;
    using Clock = std::chrono::steady_clock;
    // A monitor whose drawing ended at once while it is still there: the
    // wait (RetryWait) and when it is over.
    struct Retry {
        std::chrono::milliseconds wait{0};
        Clock::time_point notBefore{};
    };

    std::map<std::string, pid_t> running_;             // by monitor id
    std::map<std::string, Clock::time_point> started_; // when each monitor's drawing started
    std::map<std::string, Retry> retries_;             // monitors whose drawing ended at once
    std::optional<int> lastClock_;                     // in hundredths, of the monitor started last

    // The clock of a monitor starting now, from the time of day (or the
    // fixed clock).
    TimeOfDay NextClock() {
        const int now = HundredthsOf(settings_.clockFixed ? settings_.clock : HostTimeOfDay());
        lastClock_ = NextMonitorClock(lastClock_, now);
        return ClockOfHundredths(*lastClock_);
    }

    void Follow(const std::vector<Monitor>& monitors) {
        const auto listed = [&](const std::string& id) {
            return std::any_of(monitors.begin(), monitors.end(),
                               [&](const Monitor& m) { return m.id == id; });
        };
        // A monitor that went and comes back is a new one.
        std::erase_if(retries_, [&](const auto& entry) { return !listed(entry.first); });
        const Clock::time_point now = Clock::now();
        for (const Monitor& monitor : monitors) {
            if (running_.contains(monitor.id)) continue;
            const auto retry = retries_.find(monitor.id);
            if (retry == retries_.end() || now >= retry->second.notBefore) Start(monitor);
        }
        // A monitor that went: its process ends by itself, or is told to.
        for (const auto& [id, pid] : running_)
            if (std::none_of(monitors.begin(), monitors.end(),
                             [&](const Monitor& m) { return m.id == id; }))
                kill(pid, SIGTERM);
    }

    void Start(const Monitor& monitor) {
        if (ChildCount >= MaxChildren) return;
        BackgroundTarget target = base_;
        target.monitor = monitor.id;
        target.clock = NextClock();
        target.supervised = true;
        std::printf("%s: clock %s\n", MonitorLabel(monitor.name).c_str(),
                    ClockText(target.clock).c_str());
        std::fflush(stdout);
        sigset_t all, previous;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &previous);
        const pid_t parent = getpid();
        const pid_t pid = fork();
        if (pid == 0) {
            ResetSignals();
            sigprocmask(SIG_SETMASK, &previous, nullptr);
            // It ends with the supervisor, however that ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(0);
            close(WakePipe[0]);
            close(WakePipe[1]);
            watch_.Abandon();
            UseBackgroundTarget(target);
            RunViewer(passes_);
        }
        if (pid > 0) {
            Children[ChildCount] = pid;
            ChildCount = ChildCount + 1;
            running_[monitor.id] = pid;
            started_[monitor.id] = Clock::now();
        }
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        if (pid < 0) {
            WriteErrorLine("cannot start drawing on " + MonitorLabel(monitor.name) + ": " +
                           std::strerror(errno));
            StopChildren();
            _exit(1);
        }
    }

    // A monitor's drawing ended with 0 (its monitor went, or its surface was
    // taken away): how soon it may start again if the monitor is still there.
    void NoteEnd(const std::string& id) {
        const Clock::time_point now = Clock::now();
        const auto lifetime =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - started_[id]);
        const auto previous =
            retries_.contains(id) ? retries_[id].wait : std::chrono::milliseconds(0);
        const auto wait = RetryWait(lifetime, previous);
        if (wait.count() == 0) {
            retries_.erase(id);
            return;
        }
        retries_[id] = Retry{wait, now + wait};
    }

    // Processes that ended: a monitor gone (0) is forgotten; a lost display
    // is said once; any other end ends every monitor with its code.
    void Reap() {
        int status = 0;
        pid_t pid;
        while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
            sigset_t all, previous;
            sigfillset(&all);
            sigprocmask(SIG_BLOCK, &all, &previous);
            int count = ChildCount;
            for (int i = 0; i < count; ++i)
                if (Children[i] == pid) Children[i] = Children[--count];
            ChildCount = count;
            sigprocmask(SIG_SETMASK, &previous, nullptr);
            const auto ended = std::find_if(running_.begin(), running_.end(),
                                            [&](const auto& entry) { return entry.second == pid; });
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            if (ended != running_.end()) {
                if (code == 0) NoteEnd(ended->first);
                running_.erase(ended);
            }
            if (code == 0) continue;
            if (code == BackgroundLostCode) Lost();
            StopChildren();
            std::fflush(nullptr);
            _exit(code);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    OpenStandardStreams();
    const char* slash = std::strrchr(argv[0], '/');
    Program = slash ? slash + 1 : argv[0];
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    BackgroundOptions options;
    if (const std::string error = ParseBackgroundOptions(args, options); !error.empty()) {
        WriteErrorLine(error + "; " + BackgroundUsage(Program));
        return 2;
    }
    if (options.about != AboutWord::None)
        return PrintAbout(options.about, Program, BackgroundHelp(Program));
    DisplaySettings settings;
    if (const std::string error = ReadDisplaySettings(settings); !error.empty()) {
        WriteErrorLine(error);
        return 2;
    }
    if (pipe2(WakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        WriteErrorLine(std::strerror(errno));
        return 1;
    }
    Hook(SIGTERM, OnEndingSignal);
    Hook(SIGINT, OnEndingSignal);
    Hook(SIGHUP, OnEndingSignal);
    Hook(SIGCHLD, OnChild);
    std::signal(SIGPIPE, SIG_IGN);

    BackgroundTarget base;
    base.pace = options.pace;
    base.adapter = options.adapter;
    base.driverFolder = FolderBesideProgram(DataFolder);
    WatchFailure failure;
    std::unique_ptr<MonitorWatch> watch = WatchMonitors(failure, Lost);
    if (!watch && failure.code != 1) {
        WriteErrorLine(failure.reason);
        return failure.code;
    }
    if (!watch) {
        // No display to draw on: the viewer finds none either and ends as
        // the programs do, with the cause, the graphics message and 1.
        ResetSignals();
        UseBackgroundTarget(base);
        RunViewer(options.passes);
    }
    if (options.same) {
        base.clock = settings.clockFixed ? settings.clock : HostTimeOfDay();
        std::printf("every monitor: clock %s\n", ClockText(base.clock).c_str());
        std::fflush(stdout);
        watch.reset();
        ResetSignals();
        UseBackgroundTarget(base);
        RunViewer(options.passes);
    }
    Supervisor(*watch, base, settings, options.passes).Run();
}
