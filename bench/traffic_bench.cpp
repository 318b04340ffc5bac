// The cost of recording the link's transactions, as a share of one
// transaction's wire time at 115200 baud (8N1): a read of one register (8
// request and 7 reply bytes, the shortest transaction and so the largest
// share) and of 125 registers (the longest reply to copy).
//
// BM_Recorded is a whole try through the retrying transport with a record
// appended to the ring (the bytes copied as the RTU client keeps them, then
// into the record, then into the ring); BM_NotRecorded is the same try
// without a ring. Their difference is what recording costs; each is reported
// as "share_of_wire" (time per try / wire time of the try), and BM_Recorded
// also as "recording_share" against the BM_NotRecorded figure of the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "link/link_traffic.h"
#include "link/modbus_client.h"
#include "link/retrying_transport.h"
#include "link/traffic_log.h"

namespace {

using namespace std::chrono;

// Answers every read at once and keeps its frames as the RTU client does:
// the request with its checksum, the reply copied whole.
class InstantDrive final : public vdx::RegisterTransport {
public:
    QString open() override { return {}; }
    void close() override {}
    bool isOpen() const override { return true; }
    vdx::ReadResult readHoldingRegisters(uint16_t address, uint16_t quantity) override {
        frames_.clear();
        const uint8_t request[6] = {1,
                                    3,
                                    static_cast<uint8_t>(address >> 8),
                                    static_cast<uint8_t>(address),
                                    static_cast<uint8_t>(quantity >> 8),
                                    static_cast<uint8_t>(quantity)};
        frames_.setRtuRequest(request, 6);
        reply_[2] = static_cast<uint8_t>(2 * quantity);
        frames_.setReply({reply_, static_cast<std::size_t>(5 + 2 * quantity)});
        vdx::ReadResult r;
        r.turnaround = microseconds(1500);
        return r;  // no values: the copy of the frames is what is measured, not the decoding
    }
    vdx::WriteResult writeSingleRegister(uint16_t, uint16_t) override { return {}; }
    void copyLastFrames(vdx::RawFrames& into) const override { frames_.copyTo(into); }

private:
    vdx::RawFrames frames_;
    uint8_t reply_[vdx::RawFrames::kMaxReply] = {1, 3};
};

// One read's bytes on a 115200 8N1 line.
microseconds wireTime(int registers) {
    Modbusinis s{QStringLiteral("/dev/null"), 115200, 8, QStringLiteral("N"), 1, 1};
    return vdx::frameTime(s, 8) + vdx::frameTime(s, 5 + 2 * registers);
}

double perTry(const benchmark::State& state, steady_clock::duration took) {
    return static_cast<double>(duration_cast<nanoseconds>(took).count()) / static_cast<double>(state.iterations());
}

double notRecordedNs[126] = {};  // BM_NotRecorded's time per try, by registers read, when it ran first

void run(benchmark::State& state, bool record) {
    const int registers = static_cast<int>(state.range(0));
    vdx::TrafficCounters counters;
    vdx::TrafficLog log;
    vdx::RetryingTransport link(std::make_unique<InstantDrive>(), 0, counters, vdx::steadyClock());
    if (record)
        link.recordInto(&log, 1);
    uint16_t address = 0;
    const auto start = steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(link.readHoldingRegisters(++address, static_cast<uint16_t>(registers)));
    const double ns = perTry(state, steady_clock::now() - start);
    const double wireNs = static_cast<double>(duration_cast<nanoseconds>(wireTime(registers)).count());
    state.counters["wire_us"] = wireNs / 1000;
    state.counters["share_of_wire"] = ns / wireNs;
    if (!record) {
        notRecordedNs[registers] = ns;
    } else if (notRecordedNs[registers] > 0) {
        state.counters["recording_share"] = (ns - notRecordedNs[registers]) / wireNs;
    }
    if (record && log.lastSeq() != static_cast<uint64_t>(state.iterations()))
        state.SkipWithError("a try was not recorded");
}

void BM_NotRecorded(benchmark::State& state) {
    run(state, false);
}
void BM_Recorded(benchmark::State& state) {
    run(state, true);
}

}  // namespace

BENCHMARK(BM_NotRecorded)->Arg(1)->Arg(125)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_Recorded)->Arg(1)->Arg(125)->Unit(benchmark::kNanosecond);
BENCHMARK_MAIN();
