// Bulk register reads (one register per request, as read all does it) against
// the simulated drive with real line timing, measured against the wire-time
// bound: request and reply frames, the two 3.5-character silences and the
// drive's reply delay. "ratio" is the measured time per read over that bound.
//
// BM_BadCrcLine: the same reads on a line where every 10th reply has a bad
// checksum; "vs_clean" is the mean time per read over the clean line's,
// measured in the same run. BM_FailedExchange: "lost", a request that a drive
// which was answering leaves unanswered and the good read after it, against
// the time-out plus the late-reply limit plus one clean read; "silent", each
// further failed read of a drive that stopped answering, against the time-out
// plus the client's resync window. BM_ReadAllSilentDrive: read all of the
// largest model against a drive that never answers, until it gives up,
// against the 5 s the user may be kept waiting. BM_WriteAllVerified: write all
// of the largest model to RAM with every write read back, against the wire
// time of the writes and their read-backs. BM_StationScan: a station scan of
// 1 to 247 with one drive on the line, against 247 time-outs. BM_PollerCycle:
// the control page's poll cycle with six read-outs, without and with the
// trend open on 8 signals, against the wire time of the cycle's reads.
// BM_LostRequest: one request lost by a drive that was answering (and does
// not queue replies), the lost read and the good read after it, against the
// goal of the time-out plus one clean read's wire time; "two_lost_failed": of
// a good read after two requests lost back to back, the share that failed.
// BM_LossyBackup: read all of NV45 at 9600 with 1 % of the requests lost (the
// drive swallows them), on three seeds, against the clean read all measured
// in the same run ("vs_clean", goal 1.3); "wrong" counts values that are not
// the register's, "failed" the rows left without a value, "lost" the requests
// lost. BM_RepeatedReplies: the same read all with 5 % of the replies sent a
// second time 4 to 30 ms later; "wrong" and "failed" as above, "vs_clean" its
// time over the clean one's.
#include <benchmark/benchmark.h>

#include <QtGlobal>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <string_view>
#include <vector>

#include "sim/simulated_drive.h"
#include "link/line_scan.h"
#include "link/link_traffic.h"
#include "link/retrying_transport.h"
#include "link/modbus_client.h"
#include "link/poller.h"
#include "link/transport.h"
#include "models/catalogue.h"
#include "models/rules.h"
#include "values/param_transfer.h"
#include "values/write_operation.h"

namespace {

using namespace std::chrono;

Modbusinis settingsFor(const vdx::sim::SimulatedDrive& drive, int baud) {
    Modbusinis settings;
    settings.Address = QString::fromStdString(drive.devicePath());
    settings.BaudRate = baud;
    settings.DataBits = 8;
    settings.Parity = "N";
    settings.StopBits = 1;
    settings.InverterAddress = 1;
    return settings;
}

// A simulated drive on a pseudo-terminal and a client on it at the drive's rate.
struct SimLink {
    explicit SimLink(const vdx::sim::SimOptions& options)
        : drive(options), settings(settingsFor(drive, options.baudRate)), client(settings) {}
    bool open() { return drive.error().empty() && client.open().isEmpty(); }
    vdx::sim::SimulatedDrive drive;
    const Modbusinis settings;
    vdx::ModbusClient client;
};

std::vector<uint16_t> parameterAddresses() {
    std::vector<uint16_t> addresses;
    for (const VDX_code& row : VDX_data_LX350.VDX_code)
        if (!row.FirstMenu)
            addresses.push_back(vdx::functionCodeAddress(row));
    return addresses;
}

// Mean time per read of `count` reads, failed ones included.
double meanReadMicros(vdx::ModbusClient& client, const std::vector<uint16_t>& addresses, std::size_t count) {
    const auto start = steady_clock::now();
    for (std::size_t i = 0; i < count; ++i) {
        const vdx::ReadResult r = client.readHoldingRegisters(addresses[i % addresses.size()], 1);
        benchmark::DoNotOptimize(r.values.data());
    }
    return duration<double, std::micro>(steady_clock::now() - start).count() / double(count);
}

void BM_BadCrcLine(benchmark::State& state) {
    const int baud = static_cast<int>(state.range(0));
    vdx::sim::SimOptions options;
    options.baudRate = baud;
    vdx::sim::SimulatedDrive drive(options);
    vdx::ModbusClient client(settingsFor(drive, baud));
    if (!drive.error().empty() || !client.open().isEmpty()) {
        state.SkipWithError("no simulated drive");
        return;
    }
    const std::vector<uint16_t> addresses = parameterAddresses();
    double clean = 0;
    double noisy = 0;
    for (auto _ : state) {
        drive.setFault(vdx::sim::LineFault::None);
        clean = meanReadMicros(client, addresses, 200);
        drive.setFault(vdx::sim::LineFault::BadCrc, 10);
        noisy = meanReadMicros(client, addresses, 200);
    }
    state.counters["clean_us"] = clean;
    state.counters["bad_crc_us"] = noisy;
    state.counters["vs_clean"] = noisy / clean;
}

BENCHMARK(BM_BadCrcLine)
    ->ArgNames({"baud"})
    ->Arg(9600)
    ->Arg(115200)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_FailedExchange(benchmark::State& state) {
    const int baud = static_cast<int>(state.range(0));
    vdx::sim::SimOptions options;
    options.baudRate = baud;
    vdx::sim::SimulatedDrive drive(options);
    const Modbusinis settings = settingsFor(drive, baud);
    const vdx::LinkTiming timing;
    vdx::ModbusClient client(settings, timing);
    if (!drive.error().empty() || !client.open().isEmpty()) {
        state.SkipWithError("no simulated drive");
        return;
    }
    const auto clean = vdx::frameTime(settings, 8) + vdx::frameTime(settings, 7) + 2 * vdx::interFrameSilence(settings);
    const auto timeout = duration_cast<microseconds>(timing.responseTimeout);
    const auto lostBound = timeout + duration_cast<microseconds>(timing.lateReplyLimit) + clean;
    const auto silentBound = timeout + client.resyncWindow(7);
    double lost = 0, silent = 0;
    int n = 0;
    for (auto _ : state) {
        bool asked = client.readHoldingRegisters(0x3000, 1).ok();
        // One request lost, then the drive answers again.
        drive.setFault(vdx::sim::LineFault::NoReply);
        auto start = steady_clock::now();
        asked = asked && client.readHoldingRegisters(0x3000, 1).kind == vdx::LinkError::Timeout;
        drive.setFault(vdx::sim::LineFault::None);
        asked = asked && client.readHoldingRegisters(0x3000, 1).ok();
        lost += duration<double, std::micro>(steady_clock::now() - start).count();
        // The drive stops answering: the reads after the first two.
        drive.setFault(vdx::sim::LineFault::NoReply);
        for (int i = 0; i < 2; ++i) asked = asked && !client.readHoldingRegisters(0x3000, 1).ok();
        start = steady_clock::now();
        for (int i = 0; i < 3; ++i) asked = asked && !client.readHoldingRegisters(0x3000, 1).ok();
        silent += duration<double, std::micro>(steady_clock::now() - start).count() / 3;
        drive.setFault(vdx::sim::LineFault::None);
        ++n;
        if (!asked) {
            state.SkipWithError("the drive did not fail and recover as asked");
            return;
        }
        // Back in step before the next round (the reads above may be given up).
        for (int i = 0; i < 3 && !client.readHoldingRegisters(0x3000, 1).ok(); ++i) {
        }
    }
    state.counters["lost_us"] = lost / n;
    state.counters["lost_ratio"] = lost / n / double(lostBound.count());
    state.counters["silent_us"] = silent / n;
    state.counters["silent_ratio"] = silent / n / double(silentBound.count());
}

BENCHMARK(BM_FailedExchange)
    ->ArgNames({"baud"})
    ->Arg(9600)
    ->Arg(115200)
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Read all through the client itself, as the transfer's worker does through the link.
class ClientBus final : public vdx::ParameterBus {
public:
    explicit ClientBus(vdx::ModbusClient& client) : client_(client) {}
    vdx::ReadResult readRegister(uint16_t address) override { return client_.readHoldingRegisters(address, 1); }
    vdx::ReadResult readRegisters(uint16_t address, uint16_t count) override {
        return client_.readHoldingRegisters(address, count);
    }
    vdx::WriteResult writeRegister(uint16_t address, uint16_t value) override {
        return client_.writeSingleRegister(address, value);
    }

private:
    vdx::ModbusClient& client_;
};

void BM_ReadAllSilentDrive(benchmark::State& state) {
    const auto steps = vdx::planReadAll(VDX_data_LX350.VDX_code);
    double total = 0;
    int n = 0;
    std::size_t asked = 0;
    for (auto _ : state) {
        vdx::sim::SimOptions options;
        options.baudRate = 9600;
        options.fault = vdx::sim::LineFault::NoReply;
        vdx::sim::SimulatedDrive drive(options);
        vdx::ModbusClient client(settingsFor(drive, 9600));
        if (!drive.error().empty() || !client.open().isEmpty()) {
            state.SkipWithError("no simulated drive");
            return;
        }
        ClientBus bus(client);
        const auto start = steady_clock::now();
        const auto results = vdx::runReadAll(bus, steps);
        total += duration<double>(steady_clock::now() - start).count();
        asked = drive.requestCount();
        ++n;
        benchmark::DoNotOptimize(results.data());
    }
    state.counters["seconds"] = total / n;
    state.counters["requests"] = double(asked);
    state.counters["rows"] = double(steps.size());
    state.counters["ratio_to_5s"] = total / n / 5.0;
}

void BM_WriteAllVerified(benchmark::State& state) {
    const int baud = static_cast<int>(state.range(0));
    vdx::sim::SimOptions options;
    options.baudRate = baud;
    SimLink link(options);
    if (!link.open()) {
        state.SkipWithError("no simulated drive");
        return;
    }
    const Modbusinis& settings = link.settings;
    vdx::ModbusClient& client = link.client;
    ClientBus bus(client);
    // The drive's own values, written back: every write is one the drive takes.
    std::vector<VDX_code> table(VDX_data_LX350.VDX_code.begin(), VDX_data_LX350.VDX_code.end());
    const auto reads = vdx::planReadAll(table);
    vdx::applyReadResults(table, reads, vdx::runReadAll(bus, reads));
    const auto plan = vdx::planWrites(table, vdx::validRowValues(table), false);
    const auto silence = 2 * vdx::interFrameSilence(settings);
    const auto perRow = vdx::frameTime(settings, 8) + vdx::frameTime(settings, 8) + silence +
                        vdx::frameTime(settings, 8) + vdx::frameTime(settings, 7) + silence;
    const double bound = double(perRow.count()) * double(plan.steps.size());
    double total = 0;
    std::size_t verified = 0;
    int n = 0;
    for (auto _ : state) {
        vdx::WriteRun run;
        run.kind = vdx::TransferKind::Write;
        const auto start = steady_clock::now();
        const vdx::TransferReport report = vdx::runWrites(bus, table, plan, run);
        total += duration<double, std::micro>(steady_clock::now() - start).count();
        verified = report.count(vdx::WriteCheck::Verified);
        ++n;
    }
    state.counters["rows"] = double(plan.steps.size());
    state.counters["verified"] = double(verified);
    state.counters["seconds"] = total / n / 1e6;
    state.counters["ratio"] = total / n / bound;
}

BENCHMARK(BM_WriteAllVerified)
    ->ArgNames({"baud"})
    ->Arg(9600)
    ->Arg(115200)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ReadAllSilentDrive)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_LostRequest(benchmark::State& state) {
    const int baud = static_cast<int>(state.range(0));
    vdx::sim::SimOptions options;
    options.baudRate = baud;
    SimLink link(options);
    if (!link.open()) {
        state.SkipWithError("no simulated drive");
        return;
    }
    vdx::ModbusClient& client = link.client;
    vdx::sim::SimulatedDrive& drive = link.drive;
    const vdx::LinkTiming timing;
    const auto clean =
        vdx::frameTime(link.settings, 8) + vdx::frameTime(link.settings, 7) + 2 * vdx::interFrameSilence(link.settings);
    const double goal = double((duration_cast<microseconds>(timing.responseTimeout) + clean).count());
    const std::vector<uint16_t> addresses = parameterAddresses();
    double lost = 0;
    int n = 0;
    int afterTwo = 0;
    int afterTwoFailed = 0;
    for (auto _ : state) {
        // A few clean reads: the drive is answering.
        for (int i = 0; i < 5; ++i) client.readHoldingRegisters(addresses[std::size_t(i)], 1);
        drive.setFault(vdx::sim::LineFault::NoReply);
        const auto start = steady_clock::now();
        const bool timedOut = client.readHoldingRegisters(addresses[5], 1).kind == vdx::LinkError::Timeout;
        drive.setFault(vdx::sim::LineFault::None);
        const bool answered = client.readHoldingRegisters(addresses[6], 1).ok();
        lost += duration<double, std::micro>(steady_clock::now() - start).count();
        ++n;
        if (!timedOut || !answered) {
            state.SkipWithError("the drive did not lose the request and answer again as asked");
            return;
        }
        // Two requests lost back to back, then a good read.
        for (int i = 0; i < 3; ++i) client.readHoldingRegisters(addresses[std::size_t(i)], 1);
        drive.setFault(vdx::sim::LineFault::NoReply);
        client.readHoldingRegisters(addresses[7], 1);
        client.readHoldingRegisters(addresses[8], 1);
        drive.setFault(vdx::sim::LineFault::None);
        ++afterTwo;
        afterTwoFailed += client.readHoldingRegisters(addresses[9], 1).ok() ? 0 : 1;
    }
    state.counters["lost_ms"] = lost / n / 1000;
    state.counters["goal_ms"] = goal / 1000;
    state.counters["vs_goal"] = lost / n / goal;
    state.counters["two_lost_failed"] = double(afterTwoFailed) / afterTwo;
}

BENCHMARK(BM_LostRequest)
    ->ArgNames({"baud"})
    ->Arg(9600)
    ->Arg(115200)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One read all of `table` through `transport`, its time in seconds, and how
// many rows got a value other than the drive's own (`wrong`) or none (`failed`).
struct BackupRun {
    double seconds = 0;
    std::size_t wrong = 0;
    std::size_t failed = 0;
};

BackupRun backup(vdx::RegisterTransport& transport, vdx::sim::SimulatedDrive& drive, const VDX_data& table) {
    class Bus final : public vdx::ParameterBus {
    public:
        explicit Bus(vdx::RegisterTransport& t) : t_(t) {}
        vdx::ReadResult readRegister(uint16_t address) override { return t_.readHoldingRegisters(address, 1); }
        vdx::WriteResult writeRegister(uint16_t address, uint16_t value) override {
            return t_.writeSingleRegister(address, value);
        }

    private:
        vdx::RegisterTransport& t_;
    } bus(transport);
    const auto steps = vdx::planReadAll(table.VDX_code);
    // Read all logs a line per row; that is not what is measured.
    struct QuietLog {
        QtMessageHandler before = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        ~QuietLog() { qInstallMessageHandler(before); }
    } quietLog;
    vdx::TransferControl control;
    control.stopAfterTimeouts = 0;
    BackupRun run;
    const auto start = steady_clock::now();
    const auto results = vdx::runReadAll(bus, steps, control);
    run.seconds = duration<double>(steady_clock::now() - start).count();
    for (std::size_t k = 0; k < steps.size(); ++k) {
        if (k >= results.size() || !results[k]) {
            ++run.failed;
            continue;
        }
        const std::optional<uint16_t> own = drive.registerValue(steps[k].address);
        if (!own || *own != *results[k])
            ++run.wrong;
    }
    return run;
}

// Read all of NV45 at 9600 as vdx-cli backup makes it (the client inside the
// link's retries, `state.range(0)` of them), clean and then with `rules`
// on each of three seeds; the counters of BM_LossyBackup and BM_RepeatedReplies.
void lineFaultBackups(benchmark::State& state, const std::vector<std::string>& rules) {
    const int retries = static_cast<int>(state.range(0));
    vdx::sim::SimOptions options;
    options.baudRate = 9600;
    options.table = &VDX_data_LX350;
    vdx::sim::SimulatedDrive drive(options);
    vdx::TrafficCounters counters;
    vdx::RetryingTransport transport(std::make_unique<vdx::ModbusClient>(settingsFor(drive, 9600)), retries, counters,
                                     vdx::steadyClock());
    if (!drive.error().empty() || !transport.open().isEmpty()) {
        state.SkipWithError("no simulated drive");
        return;
    }
    double clean = 0;
    double faulty = 0;
    std::size_t wrong = 0;
    std::size_t failed = 0;
    std::size_t lost = 0;
    int runs = 0;
    for (auto _ : state) {
        drive.clearFaults();
        const BackupRun reference = backup(transport, drive, VDX_data_LX350);
        clean += reference.seconds;
        wrong += reference.wrong;
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            std::vector<vdx::sim::FaultRule> faults;
            for (const std::string& text : rules) {
                vdx::sim::FaultRule rule = *vdx::sim::parseFaultRule(text).rule;
                rule.seed = seed * 100 + static_cast<uint32_t>(faults.size());
                faults.push_back(rule);
            }
            drive.setFaults(faults);
            drive.clearRequests();
            const BackupRun run = backup(transport, drive, VDX_data_LX350);
            faulty += run.seconds;
            wrong += run.wrong;
            failed += run.failed;
            for (const vdx::sim::SimRequest& r : drive.requests()) lost += r.hit(vdx::sim::LineFault::NoReply) ? 1 : 0;
            drive.clearFaults();
            // The line settles before the next run: a copy still on its way is not the next run's.
            std::this_thread::sleep_for(100ms);
        }
        runs += 1;
    }
    state.counters["clean_s"] = clean / runs;
    state.counters["faulty_s"] = faulty / runs / 3;
    state.counters["vs_clean"] = faulty / 3 / clean;
    state.counters["wrong"] = double(wrong);
    state.counters["failed"] = double(failed) / runs;
    state.counters["lost"] = double(lost) / runs;
}

void BM_LossyBackup(benchmark::State& state) {
    lineFaultBackups(state, {"no-reply fraction 0.01"});
}

BENCHMARK(BM_LossyBackup)
    ->ArgNames({"retries"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_RepeatedReplies(benchmark::State& state) {
    lineFaultBackups(state, {"repeat 4 fraction 0.0125", "repeat 12 fraction 0.0125", "repeat 21 fraction 0.0125",
                             "repeat 30 fraction 0.0125"});
}

BENCHMARK(BM_RepeatedReplies)
    ->ArgNames({"retries"})
    ->Arg(0)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Read all of the largest table with the fast read, against the line-timed
// drive, as a ratio to the wire time of its rows read one by one (each a
// request and a reply frame and two silences, as BM_BulkRead bounds a read).
void BM_FastReadAll(benchmark::State& state) {
    const int baud = static_cast<int>(state.range(0));
    const int block = static_cast<int>(state.range(1));
    vdx::nameModelTables();
    const VDX_data* largest = nullptr;
    std::string_view name;
    std::size_t most = 0;
    for (const vdx::CatalogueEntry& e : vdx::catalogue()) {
        const std::size_t rows = vdx::planReadAll(e.table->VDX_code).size();
        if (rows > most) {
            most = rows;
            largest = e.table;
            name = e.tableName;
        }
    }
    vdx::sim::SimOptions options;
    options.table = largest;
    options.baudRate = baud;
    SimLink link(options);
    if (!link.open()) {
        state.SkipWithError("no simulated drive");
        return;
    }
    vdx::sim::SimulatedDrive& drive = link.drive;
    const Modbusinis& settings = link.settings;
    vdx::ModbusClient& client = link.client;
    ClientBus bus(client);
    const auto plan = vdx::planReadAll(largest->VDX_code);
    vdx::TransferControl control;
    control.readBlock = block;
    const auto perRow =
        vdx::frameTime(settings, 8) + vdx::frameTime(settings, 7) + 2 * vdx::interFrameSilence(settings);
    const double bound = double(perRow.count()) * double(plan.size());
    double total = 0;
    std::size_t done = 0;
    std::size_t requests = 0;
    int n = 0;
    for (auto _ : state) {
        drive.clearRequests();
        vdx::TransferReport report;
        const auto start = steady_clock::now();
        vdx::runReadAll(bus, plan, control, report);
        total += duration<double, std::micro>(steady_clock::now() - start).count();
        done = report.done();
        requests = drive.requestCount();
        ++n;
    }
    state.SetLabel(std::string(name));
    state.counters["rows"] = double(plan.size());
    state.counters["read"] = double(done);
    state.counters["requests"] = double(requests);
    state.counters["seconds"] = total / n / 1e6;
    state.counters["ratio"] = total / n / bound;
}

BENCHMARK(BM_FastReadAll)
    ->ArgNames({"baud", "block"})
    ->Args({9600, vdx::kFastReadBlock})
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_BulkRead(benchmark::State& state) {
    const int baud = static_cast<int>(state.range(0));
    vdx::sim::SimOptions options;
    options.baudRate = baud;
    options.replyDelay = microseconds(state.range(1));
    vdx::sim::SimulatedDrive drive(options);
    Modbusinis settings;
    settings.Address = QString::fromStdString(drive.devicePath());
    settings.BaudRate = baud;
    settings.DataBits = 8;
    settings.Parity = "N";
    settings.StopBits = 1;
    settings.InverterAddress = 1;
    vdx::ModbusClient client(settings);
    if (!drive.error().empty() || !client.open().isEmpty()) {
        state.SkipWithError("no simulated drive");
        return;
    }
    std::vector<uint16_t> addresses;
    for (const VDX_code& row : VDX_data_LX350.VDX_code)
        if (!row.FirstMenu)
            addresses.push_back(vdx::functionCodeAddress(row));
    addresses.push_back(0x3000);

    const auto bound = vdx::frameTime(settings, 8) + vdx::frameTime(settings, 7) +
                       2 * vdx::interFrameSilence(settings) + options.replyDelay;
    std::size_t reads = 0;
    const auto start = steady_clock::now();
    for (auto _ : state) {
        for (uint16_t a : addresses) {
            const vdx::ReadResult r = client.readHoldingRegisters(a, 1);
            if (!r.ok()) {
                state.SkipWithError(r.error.toStdString().c_str());
                return;
            }
            benchmark::DoNotOptimize(r.values.data());
        }
        reads += addresses.size();
    }
    const double perRead = duration<double, std::micro>(steady_clock::now() - start).count() / double(reads);
    state.counters["reads"] = double(reads);
    state.counters["bound_us"] = double(bound.count());
    state.counters["read_us"] = perRead;
    state.counters["ratio"] = perRead / double(bound.count());
}

BENCHMARK(BM_BulkRead)
    ->ArgNames({"baud", "delay_us"})
    ->Args({9600, 0})
    ->Args({115200, 0})
    ->Args({115200, 2000})
    ->MinTime(3.0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A station scan of 1 to 247 with one drive (station 100) on the line, at the
// scan's 100 ms time-out. "ratio": the scan's time over 247 time-outs plus one
// answered transaction's wire time (request, reply, two silences).
// "ratio_per_probe": over the bound that also counts what every probe costs on
// the wire before its time-out runs, the request and the 3.5 characters of
// silence before it.
void BM_StationScan(benchmark::State& state) {
    const int baud = static_cast<int>(state.range(0));
    vdx::sim::SimOptions options;
    options.baudRate = baud;
    options.station = 100;
    vdx::sim::SimulatedDrive drive(options);
    if (!drive.error().empty()) {
        state.SkipWithError("no simulated drive");
        return;
    }
    const Modbusinis line = settingsFor(drive, baud);
    const auto timeout = vdx::kScanTimeoutDefault;
    QString why;
    const std::optional<vdx::ScanPlan> plan = vdx::planStationScan(line, QStringLiteral("1-247"), timeout, &why);
    if (!plan) {
        state.SkipWithError(why.toStdString().c_str());
        return;
    }
    const auto silence = vdx::interFrameSilence(line);
    const auto answered = vdx::frameTime(line, 8) + vdx::frameTime(line, 7) + 2 * silence;
    const double bound = 247.0 * double(duration_cast<microseconds>(timeout).count()) + double(answered.count());
    const double perProbeBound =
        247.0 * double((duration_cast<microseconds>(timeout) + vdx::frameTime(line, 8) + silence).count()) +
        double((vdx::frameTime(line, 7) + silence).count());
    double total = 0;
    int n = 0;
    int found = 0;
    for (auto _ : state) {
        const auto start = steady_clock::now();
        const vdx::ScanOutcome out = vdx::runScan(*plan, vdx::modbusTransports());
        total += duration<double, std::micro>(steady_clock::now() - start).count();
        found = out.found();
        ++n;
        if (!out.error.isEmpty() || found != 1 || out.hits.front().settings.InverterAddress != 100) {
            state.SkipWithError("the scan did not find the one station");
            return;
        }
    }
    state.counters["found"] = found;
    state.counters["seconds"] = total / n / 1e6;
    state.counters["ratio"] = total / n / bound;
    state.counters["ratio_per_probe"] = total / n / perProbeBound;
}

BENCHMARK(BM_StationScan)
    ->ArgNames({"baud"})
    ->Arg(9600)
    ->Arg(115200)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The poll cycle of the control page (state, fault, frequency, speed and six
// read-outs) on the line-timed simulated drive, with the trend closed
// (trend=0) or open on 8 signals (trend=1): the running frequency, which the
// cycle has read already, and 7 monitor items no read-out shows. The poller's
// steps run back to back, so the cycle's pause is left out of the figure:
// "ratio" is the cycle's time over the wire time of the reads it made (each a
// request and a reply frame and two silences), "reads" the reads per cycle,
// "cycle_ms" the cycle without its pause, "pause_ms" the pause a cycle ends
// with. With the trend open, "vs_closed" is the cycle's time over the closed
// cycle's, measured in the same run.
class CountingTransport final : public vdx::RegisterTransport {
public:
    explicit CountingTransport(vdx::RegisterTransport& inner) : inner_(inner) {}
    QString open() override { return inner_.open(); }
    void close() override { inner_.close(); }
    bool isOpen() const override { return inner_.isOpen(); }
    vdx::ReadResult readHoldingRegisters(uint16_t address, uint16_t quantity) override {
        ++reads;
        vdx::ReadResult r = inner_.readHoldingRegisters(address, quantity);
        failed += r.ok() ? 0 : 1;
        return r;
    }
    vdx::WriteResult writeSingleRegister(uint16_t address, uint16_t value) override {
        ++writes;
        return inner_.writeSingleRegister(address, value);
    }
    std::size_t reads = 0;
    std::size_t writes = 0;
    std::size_t failed = 0;

private:
    vdx::RegisterTransport& inner_;
};

class QuietView final : public vdx::PollerView {
public:
    void showLamp(vdx::Lamp, bool) override {}
    void canvas_Hz(double) override {}
    void canvas_Speed(double) override {}
    void showMonitorValue(int, const QString&) override {}
    void showStale(bool) override {}
    void showFault(uint16_t) override {}
    void trendSample(const vdx::TrendSample& sample) override { samples += sample.readings.size(); }
    std::size_t samples = 0;
};

double closedCycleMicros = 0;  // the last run of trend=0 at the same rate, for vs_closed
int closedCycleBaud = 0;

void BM_PollerCycle(benchmark::State& state) {
    const int baud = static_cast<int>(state.range(0));
    const bool trend = state.range(1) != 0;
    vdx::sim::SimOptions options;
    options.baudRate = baud;
    SimLink link(options);
    if (!link.open()) {
        state.SkipWithError("no simulated drive");
        return;
    }
    const vdx::PollerTable table = vdx::PollerTable::from(VDX_data_LX350);
    if (table.monitor.size() < 6 + 7) {
        state.SkipWithError("too few monitor items");
        return;
    }
    vdx::PageState page;
    for (int slot = 0; slot < vdx::PageState::kSlots; ++slot) page.setSelectedIndex(slot, slot);
    std::vector<uint16_t> trendRegisters{table.runningFrequency};
    for (std::size_t i = 6; trendRegisters.size() < vdx::PageState::kTrendSignals; ++i)
        trendRegisters.push_back(table.monitor[i].Addr);
    page.setTrendSignals(trendRegisters);
    page.setTrendOpen(trend);

    QuietView view;
    // The cycle's log lines (the speed words of every cycle) are not what is measured.
    struct QuietLog {
        QtMessageHandler before = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        ~QuietLog() { qInstallMessageHandler(before); }
    } quietLog;
    vdx::MonitorSlotMemory memory;
    const vdx::LinkTiming timing;
    CountingTransport counting(link.client);
    vdx::StatusPoller poller(table, view, page, memory, timing);
    // The start writes and a first whole cycle, outside the figure.
    for (int cycles = 0; cycles < 2;) cycles += poller.step(counting) > vdx::Clock::duration::zero() ? 1 : 0;

    counting.reads = counting.writes = counting.failed = 0;
    std::size_t cycles = 0;
    vdx::Clock::duration pause{};
    const auto start = steady_clock::now();
    for (auto _ : state) {
        vdx::Clock::duration wait{};
        while ((wait = poller.step(counting)) == vdx::Clock::duration::zero()) {
        }
        pause = wait;
        ++cycles;
    }
    const double perCycle = duration<double, std::micro>(steady_clock::now() - start).count() / double(cycles);
    if (counting.failed != 0 || counting.writes != 0) {
        state.SkipWithError("a read failed or the cycle wrote");
        return;
    }
    const double readsPerCycle = double(counting.reads) / double(cycles);
    const auto perRead =
        vdx::frameTime(link.settings, 8) + vdx::frameTime(link.settings, 7) + 2 * vdx::interFrameSilence(link.settings);
    state.counters["reads"] = readsPerCycle;
    state.counters["cycle_ms"] = perCycle / 1000.0;
    state.counters["pause_ms"] = duration<double, std::milli>(pause).count();
    state.counters["ratio"] = perCycle / (readsPerCycle * double(perRead.count()));
    if (trend && view.samples == 0) {
        state.SkipWithError("the trend got no sample");
        return;
    }
    if (!trend) {
        closedCycleMicros = perCycle;
        closedCycleBaud = baud;
    } else if (closedCycleBaud == baud) {
        state.counters["vs_closed"] = perCycle / closedCycleMicros;
    }
}

BENCHMARK(BM_PollerCycle)
    ->ArgNames({"baud", "trend"})
    ->Args({9600, 0})
    ->Args({9600, 1})
    ->Args({115200, 0})
    ->Args({115200, 1})
    ->MinTime(2.0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
