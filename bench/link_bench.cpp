// Bulk register reads (one register per request, as read all does it) against
// the simulated drive with real line timing, measured against the wire-time
// bound: request and reply frames, the two 3.5-character silences and the
// drive's reply delay. "ratio" is the measured time per read over that bound.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "sim/simulated_drive.h"
#include "link/modbus_client.h"
#include "models/catalogue.h"
#include "models/rules.h"

namespace {

using namespace std::chrono;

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

}  // namespace

BENCHMARK_MAIN();
