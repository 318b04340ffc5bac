// The vdx-cli program against the line-timed simulated drive on a
// pseudo-terminal, run as a child process as a field engineer runs it.
//
// BM_CliBackup: backup of the largest table at 115200 baud, start to exit
// (process start, port open, every read, the file written), as a ratio to the
// wire-time bound of its rows read one register per request (a request and a
// reply frame and two 3.5-character silences each, as BM_FastReadAll bounds
// them); with --fast-read too.
// BM_CliTwoLines: the same backup on two simulated lines at once (two
// processes), as a ratio to one line's time measured in the same run: 1.0
// when the lines do not slow each other down.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <chrono>
#include <string>
#include <vector>

#include "link/modbus_client.h"
#include "models/catalogue.h"
#include "sim/simulated_drive.h"
#include "values/param_transfer.h"

extern char** environ;

namespace {

using namespace std::chrono;
constexpr int kBaud = 115200;

// The catalogue's table with the most rows to read, and its model name.
const VDX_data* largestTable() {
    vdx::nameModelTables();
    const VDX_data* largest = nullptr;
    std::size_t most = 0;
    for (const vdx::CatalogueEntry& e : vdx::catalogue()) {
        const std::size_t rows = vdx::planReadAll(e.table->VDX_code).size();
        if (rows > most && !e.chineseTwin) {
            most = rows;
            largest = e.table;
        }
    }
    return largest;
}

vdx::sim::SimOptions lineOf(const VDX_data* table) {
    vdx::sim::SimOptions options;
    options.table = table;
    options.baudRate = kBaud;
    return options;
}

// Starts vdx-cli backup of the drive on `device` into `file`; its output goes nowhere.
pid_t startBackup(const std::string& device, const std::string& model, const std::string& file, bool fastRead) {
    std::vector<std::string> args = {VDX_CLI,   "--port", device,         "--baud", std::to_string(kBaud),
                                     "--model", model,    "--no-journal", "backup", "-o",
                                     file};
    if (fastRead)
        args.push_back("--fast-read");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, VDX_CLI, &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

bool finished(pid_t pid) {
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The wire time of one read of one register at 8N1: request, reply, two silences.
double perRowBound() {
    Modbusinis s;
    s.BaudRate = kBaud;
    s.DataBits = 8;
    s.Parity = "N";
    s.StopBits = 1;
    return double((vdx::frameTime(s, 8) + vdx::frameTime(s, 7) + 2 * vdx::interFrameSilence(s)).count());
}

void BM_CliBackup(benchmark::State& state) {
    const bool fastRead = state.range(0) != 0;
    const VDX_data* table = largestTable();
    vdx::sim::SimulatedDrive drive(lineOf(table));
    QTemporaryDir dir;
    if (!drive.error().empty() || !dir.isValid()) {
        state.SkipWithError("no simulated drive");
        return;
    }
    const std::string model(table->VDX_model_name);
    const std::size_t rows = vdx::planReadAll(table->VDX_code).size();
    const double bound = perRowBound() * double(rows);
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        drive.clearRequests();
        const auto start = steady_clock::now();
        if (!finished(startBackup(drive.devicePath(), model, dir.filePath("b.txt").toStdString(), fastRead))) {
            state.SkipWithError("vdx-cli backup failed");
            return;
        }
        total += duration<double, std::micro>(steady_clock::now() - start).count();
        ++n;
    }
    state.SetLabel(model);
    state.counters["rows"] = double(rows);
    state.counters["requests"] = double(drive.requestCount());
    state.counters["seconds"] = total / n / 1e6;
    state.counters["ratio"] = total / n / bound;
}

BENCHMARK(BM_CliBackup)
    ->ArgNames({"fast_read"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_CliTwoLines(benchmark::State& state) {
    const VDX_data* table = largestTable();
    vdx::sim::SimulatedDrive first(lineOf(table));
    vdx::sim::SimulatedDrive second(lineOf(table));
    QTemporaryDir dir;
    if (!first.error().empty() || !second.error().empty() || !dir.isValid()) {
        state.SkipWithError("no simulated drives");
        return;
    }
    const std::string model(table->VDX_model_name);
    double one = 0;
    double two = 0;
    int n = 0;
    for (auto _ : state) {
        auto start = steady_clock::now();
        if (!finished(startBackup(first.devicePath(), model, dir.filePath("one.txt").toStdString(), false))) {
            state.SkipWithError("vdx-cli backup failed");
            return;
        }
        one += duration<double, std::micro>(steady_clock::now() - start).count();
        start = steady_clock::now();
        const pid_t a = startBackup(first.devicePath(), model, dir.filePath("a.txt").toStdString(), false);
        const pid_t b = startBackup(second.devicePath(), model, dir.filePath("b.txt").toStdString(), false);
        const bool ok = finished(a) & finished(b);
        two += duration<double, std::micro>(steady_clock::now() - start).count();
        if (!ok) {
            state.SkipWithError("vdx-cli backup failed");
            return;
        }
        ++n;
    }
    state.SetLabel(model);
    state.counters["one_line_s"] = one / n / 1e6;
    state.counters["two_lines_s"] = two / n / 1e6;
    state.counters["vs_one_line"] = two / one;
}

BENCHMARK(BM_CliTwoLines)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
