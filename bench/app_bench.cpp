// The desktop program as a user starts it: vdx run as a child process, with
// settings and journal in a folder of the benchmark's own.
//
// BM_LaunchToPortWindow: from the program's start (spawn) to its port window
// exposed on the screen (vdx --quit-after-shown prints "shown" then), against
// a bare Qt window of the same build (bare_window) started the same way, the
// two alternately; "ratio" is the median of vdx over the median of the bare
// window (goal 1.5 at most).
// BM_IdleNoLink: vdx started without a link, left to settle: its resident
// memory ("rss_mb", VmRSS; the bare window's beside it) and its wake-ups per
// second over the window: the context switches, voluntary and not, of all its
// threads, from /proc/PID/task/*/status (goal 0). The label lists the threads
// that woke up, by name, with their wake-ups per second.
// BM_WakeupsPolling: the same while vdx polls a simulated drive (in this
// process, line-timed at 9600 baud) with the control page shown; the port
// window's OK is pressed with xdotool, so it needs an X display (DISPLAY) and
// xdotool, and is skipped without them. "requests_per_s" is what the drive saw.
//
// The platform is the one the environment gives (QT_QPA_PLATFORM, DISPLAY):
// run it under Xvfb and a window manager for figures a user would see, e.g.
//   Xvfb :16 -screen 0 1280x1024x24 & DISPLAY=:16 openbox &
//   DISPLAY=:16 build-release/bench/app_bench
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "models/catalogue.h"
#include "sim/simulated_drive.h"

extern char** environ;

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

constexpr auto kStartLimit = 60s;     // a start that takes longer has failed
constexpr auto kSettle = 5s;          // from "ok" to the measurement: the windows are up and still
constexpr auto kMeasureWindow = 10s;  // wake-ups are counted over this long
constexpr auto kPollingSettle = 5s;   // from OK to the measurement: the link is open and polling

// A child process whose standard output the benchmark reads line by line.
struct Child {
    pid_t pid = -1;
    int out = -1;  // read end of its standard output
    std::string pending;

    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { stop(); }

    bool start(const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        const int failed = posix_spawn(&pid, copy[0].c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out = fds[0];
        if (failed != 0)
            pid = -1;
        return pid > 0;
    }

    // Reads until a line `line` comes (true) or the output ends or time runs out (false).
    bool waitForLine(const std::string& line, steady_clock::duration limit = kStartLimit) {
        const auto deadline = steady_clock::now() + limit;
        for (;;) {
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                const std::string got = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (got == line)
                    return true;
            }
            const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
            if (left <= 0)
                return false;
            pollfd p{out, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0)
                continue;
            char chunk[4096];
            const ssize_t n = ::read(out, chunk, sizeof chunk);
            if (n <= 0)
                return false;
            pending.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // Waits for the child to end by itself; true when it exited with status 0.
    bool exited() {
        int status = 0;
        const bool ok = pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        pid = -1;
        return ok;
    }

    void stop() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }
        if (out >= 0) {
            ::close(out);
            out = -1;
        }
    }
};

// Settings, journal and defaults of the children in a folder of their own,
// so that the user's are neither read nor changed.
class PrivateHome {
public:
    PrivateHome() {
        ::setenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath("config")).constData(), 1);
        ::setenv("XDG_DATA_HOME", QFile::encodeName(dir_.filePath("data")).constData(), 1);
    }
    bool valid() const { return dir_.isValid(); }

private:
    QTemporaryDir dir_;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Milliseconds from spawning `args` to its "shown" line; none when it failed.
std::optional<double> timeToShown(const std::vector<std::string>& args) {
    Child child;
    const auto start = steady_clock::now();
    if (!child.start(args) || !child.waitForLine("shown"))
        return std::nullopt;
    const double ms = duration<double, std::milli>(steady_clock::now() - start).count();
    if (!child.exited())
        return std::nullopt;
    return ms;
}

void BM_LaunchToPortWindow(benchmark::State& state) {
    PrivateHome home;
    if (!home.valid()) {
        state.SkipWithError("no folder for the settings");
        return;
    }
    // One start of each before timing: the journal and the settings exist then, as for a user.
    if (!timeToShown({VDX_APP, "--quit-after-shown"}) || !timeToShown({BARE_WINDOW, "--quit-after-shown"})) {
        state.SkipWithError("vdx or bare_window did not show its window");
        return;
    }
    std::vector<double> program;
    std::vector<double> bare;
    for (auto _ : state) {
        const std::optional<double> b = timeToShown({BARE_WINDOW, "--quit-after-shown"});
        const std::optional<double> p = timeToShown({VDX_APP, "--quit-after-shown"});
        if (!b || !p) {
            state.SkipWithError("vdx or bare_window did not show its window");
            return;
        }
        bare.push_back(*b);
        program.push_back(*p);
    }
    state.counters["vdx_ms"] = median(program);
    state.counters["bare_ms"] = median(bare);
    state.counters["ratio"] = median(program) / median(bare);
}
BENCHMARK(BM_LaunchToPortWindow)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

// Resident memory of a process in MB (VmRSS); 0 when it cannot be read.
double residentMb(pid_t pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Context switches so far of each thread of `pid`, by thread id, with its name.
struct ThreadSwitches {
    std::string name;
    long long switches = 0;
};
std::map<std::string, ThreadSwitches> contextSwitches(pid_t pid) {
    std::map<std::string, ThreadSwitches> out;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;  // the thread has ended
        ThreadSwitches t;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Name:"))
                t.name = line.mid(5).trimmed().toStdString();
            else if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                t.switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        out[tid.toStdString()] = t;
    }
    return out;
}

struct Wakeups {
    double perSecond = 0;
    std::string byThread;  // "name rate, ..." for the threads that woke up
};

// The wake-ups per second of all threads of `pid` over `window`. A thread
// that starts or ends within it counts from its start or up to its last reading.
Wakeups wakeupsOver(pid_t pid, steady_clock::duration window) {
    const auto before = contextSwitches(pid);
    const auto start = steady_clock::now();
    std::this_thread::sleep_for(window);
    const auto after = contextSwitches(pid);
    const double seconds = duration<double>(steady_clock::now() - start).count();
    Wakeups w;
    long long total = 0;
    std::map<std::string, long long> byName;
    for (const auto& [tid, t] : after) {
        const auto was = before.find(tid);
        const long long delta = t.switches - (was == before.end() ? 0 : was->second.switches);
        total += delta;
        byName[t.name] += delta;
    }
    w.perSecond = double(total) / seconds;
    for (const auto& [name, n] : byName)
        if (n > 0) {
            char rate[32];
            std::snprintf(rate, sizeof rate, " %.1f", double(n) / seconds);
            w.byThread += (w.byThread.empty() ? "" : ", ") + name + rate;
        }
    return w;
}

void BM_IdleNoLink(benchmark::State& state) {
    PrivateHome home;
    if (!home.valid()) {
        state.SkipWithError("no folder for the settings");
        return;
    }
    double rss = 0;
    double bareRss = 0;
    Wakeups wakeups;
    for (auto _ : state) {
        Child bare;
        if (!bare.start({BARE_WINDOW}) || !bare.waitForLine("ok")) {
            state.SkipWithError("bare_window did not start");
            return;
        }
        Child program;
        if (!program.start({VDX_APP}) || !program.waitForLine("ok")) {
            state.SkipWithError("vdx did not start");
            return;
        }
        std::this_thread::sleep_for(kSettle);
        rss = residentMb(program.pid);
        bareRss = residentMb(bare.pid);
        wakeups = wakeupsOver(program.pid, kMeasureWindow);
    }
    state.counters["rss_mb"] = rss;
    state.counters["bare_rss_mb"] = bareRss;
    state.counters["wakeups_per_s"] = wakeups.perSecond;
    state.SetLabel(wakeups.byThread);
}
BENCHMARK(BM_IdleNoLink)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// Runs xdotool with `args`; true when it succeeded.
bool xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"/usr/bin/xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    Child child;
    return child.start(all) && child.exited();
}

void BM_WakeupsPolling(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr || ::access("/usr/bin/xdotool", X_OK) != 0) {
        state.SkipWithError("needs an X display (DISPLAY) and xdotool to press OK in the port window");
        return;
    }
    PrivateHome home;
    vdx::nameModelTables();
    vdx::sim::SimulatedDrive drive{vdx::sim::SimOptions{}};
    if (!home.valid() || !drive.error().empty()) {
        state.SkipWithError("no simulated drive");
        return;
    }
    Wakeups wakeups;
    double requestsPerSecond = 0;
    for (auto _ : state) {
        Child program;
        if (!program.start({VDX_APP, "--lang", "en", "--port", drive.devicePath()}) || !program.waitForLine("ok")) {
            state.SkipWithError("vdx did not start");
            return;
        }
        // The port window ("Set") comes up with the drive's port first; Enter is its OK.
        if (!xdotool({"search", "--sync", "--onlyvisible", "--pid", std::to_string(program.pid), "--name", "^Set$",
                      "windowactivate", "--sync", "%1", "key", "Return"})) {
            state.SkipWithError("could not press OK in the port window");
            return;
        }
        std::this_thread::sleep_for(kPollingSettle);
        const std::size_t requests = drive.requestCount();
        const auto start = steady_clock::now();
        wakeups = wakeupsOver(program.pid, kMeasureWindow);
        requestsPerSecond =
            double(drive.requestCount() - requests) / duration<double>(steady_clock::now() - start).count();
    }
    if (requestsPerSecond == 0) {
        state.SkipWithError("the drive saw no requests: the link did not open");
        return;
    }
    state.counters["wakeups_per_s"] = wakeups.perSecond;
    state.counters["requests_per_s"] = requestsPerSecond;
    state.SetLabel(wakeups.byThread);
}
BENCHMARK(BM_WakeupsPolling)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
