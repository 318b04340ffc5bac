// The scans on their worker thread and on real ports: the runner's cancel
// while a transaction is under way, a station scan of the simulated drive
// with several stations on its pseudo-terminal, the same over its TCP side
// (unit ids), and a line scan that finds the rate and parity the drive is set
// to. The scans on real ports wait on real (short) time-outs, a few each.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "link/line_scan.h"
#include "link/register_map.h"
#include "sim/simulated_drive.h"
#include "support/drive_settings.h"
#include "support/fake_bus.h"

using namespace vdx;
using namespace std::chrono_literals;

namespace {

Modbusinis fakeLine() {
    Modbusinis s;
    s.Address = QStringLiteral("/dev/ttyFAKE0");
    s.BaudRate = 9600;
    s.DataBits = 8;
    s.Parity = QStringLiteral("N");
    s.StopBits = 1;
    return s;
}

ScanPlan plan(const Modbusinis& line, const char* stations, std::chrono::milliseconds timeout) {
    QString why;
    std::optional<ScanPlan> p = planStationScan(line, QString::fromLatin1(stations), timeout, &why);
    EXPECT_TRUE(p) << why.toStdString();
    return p.value_or(ScanPlan{});
}

std::vector<int> stationsFound(const ScanOutcome& out) {
    std::vector<int> s;
    for (const ScanHit& h : out.hits)
        if (h.present())
            s.push_back(h.settings.InverterAddress);
    return s;
}

}  // namespace

// The GUI thread's view of a scan: it starts, looks and cancels without
// waiting. The runner waits for the port to be free (a link closing it)
// before it asks anything. A cancel while station 5's transaction is under
// way lets that transaction finish and asks no station after it.
TEST(ScanRunner, WaitsForThePortThenCancelEndsAfterTheTransactionUnderWay) {
    FakeClock clock;
    fakebus::FakeBus bus(clock);
    bus.addDrive(3).set(kStateRegister, 3);
    FakeDrive& five = bus.addDrive(5);
    five.set(kStateRegister, 1);
    std::promise<void> reached;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    five.setGate([&](const FakeDrive::Request&) {
        reached.set_value();
        released.wait();
    });
    std::promise<void> portFree;
    ScanRunner runner(bus.factory());
    ASSERT_TRUE(runner.start(plan(fakeLine(), "1-247", 100ms), portFree.get_future().share()));
    EXPECT_FALSE(runner.start(plan(fakeLine(), "1", 100ms)));  // one at a time
    EXPECT_TRUE(runner.state().running);
    EXPECT_EQ(bus.opens(), 0);  // the port is not free yet
    portFree.set_value();

    ASSERT_EQ(reached.get_future().wait_for(20s), std::future_status::ready);
    runner.cancel();
    EXPECT_TRUE(runner.state().running);  // station 5's transaction is still under way
    release.set_value();
    ASSERT_TRUE(runner.waitFinished());

    const ScanRunner::State state = runner.state();
    EXPECT_FALSE(state.running);
    EXPECT_TRUE(state.finished);
    EXPECT_TRUE(state.outcome.cancelled);
    EXPECT_EQ(state.outcome.asked, 5);
    EXPECT_EQ(stationsFound(state.outcome), (std::vector<int>{3, 5}));
    ASSERT_EQ(state.hits.size(), 2u);
    EXPECT_EQ(bus.stationsAsked(), (std::vector<uint8_t>{1, 2, 3, 4, 5}));

    // The runner takes the next scan once this one has finished.
    five.setGate({});
    ASSERT_TRUE(runner.start(plan(fakeLine(), "5", 100ms)));
    ASSERT_TRUE(runner.waitFinished());
    EXPECT_EQ(stationsFound(runner.state().outcome), (std::vector<int>{5}));
    EXPECT_FALSE(runner.state().outcome.cancelled);
}

// Two stations of the simulated drive on one pseudo-terminal among 20: the
// scan finds exactly those two and asks every station once, on one open port.
TEST(ScanOnPorts, StationScanFindsTheSimulatedStationsOnTheLine) {
    sim::SimOptions options;
    options.station = 3;
    options.moreStations = {17};
    options.baudRate = 115200;
    sim::SimulatedDrive drive(options);
    ASSERT_EQ(drive.error(), "");
    const ScanOutcome out = runScan(plan(settingsFor(drive, 115200), "1-20", 50ms), modbusTransports());
    EXPECT_TRUE(out.error.isEmpty()) << out.error.toStdString();
    EXPECT_EQ(stationsFound(out), (std::vector<int>{3, 17}));
    EXPECT_EQ(out.hits.size(), 2u);
    for (const ScanHit& h : out.hits) EXPECT_EQ(scanAnswerText(h), "state 3 (stopped)");
    // The drive heard its own two stations, each once; the line kept its silences.
    std::vector<int> heard;
    for (const sim::SimRequest& r : drive.requests()) heard.push_back(r.station);
    EXPECT_EQ(heard, (std::vector<int>{3, 17}));
    EXPECT_EQ(drive.silenceViolations(), 0);
}

// Over Modbus TCP the station is the unit id: 255 may be scanned too, and
// the simulated drive answers its stations and 255.
TEST(ScanOnPorts, TcpScanFindsTheUnitIdsTheDriveAnswers) {
    sim::SimOptions options;
    options.station = 3;
    options.moreStations = {17};
    options.tcpPort = 0;
    sim::SimulatedDrive drive(options);
    ASSERT_EQ(drive.error(), "");
    Modbusinis tcp;
    tcp.Address = QStringLiteral("tcp://127.0.0.1:%1").arg(drive.tcpPort());
    const ScanOutcome out = runScan(plan(tcp, "1-5,16-18,255", 50ms), modbusTransports());
    EXPECT_TRUE(out.error.isEmpty()) << out.error.toStdString();
    EXPECT_EQ(out.asked, 9);
    EXPECT_EQ(stationsFound(out), (std::vector<int>{3, 17, 255}));
    for (const ScanHit& h : out.hits) EXPECT_EQ(scanLineText(h.settings), "TCP");
}

// A drive set to 19200 baud, even parity, that answers only on that line: the
// line scan finds that one combination among the rates and parities tried.
// (A pseudo-terminal carries the rate; the parity the client asked for is read
// from the flags it set.)
TEST(ScanOnPorts, LineScanFindsTheRateAndParityOfTheSimulatedDrive) {
    sim::SimOptions options;
    options.station = 9;
    options.baudRate = 19200;
    options.parity = 'E';
    options.matchLine = true;
    sim::SimulatedDrive drive(options);
    ASSERT_EQ(drive.error(), "");
    Modbusinis port = settingsFor(drive, 9600, 9);
    QString why;
    std::optional<ScanPlan> full = planLineScan(port, 100ms, false, &why);
    ASSERT_TRUE(full) << why.toStdString();
    // Three rates of the full list, each with N, E and O: enough to tell them apart.
    ScanPlan some = *full;
    std::erase_if(some.probes,
                  [](const Modbusinis& p) { return p.BaudRate != 9600 && p.BaudRate != 19200 && p.BaudRate != 38400; });
    ASSERT_EQ(some.probes.size(), 9u);
    const ScanOutcome out = runScan(some, modbusTransports());
    EXPECT_TRUE(out.error.isEmpty()) << out.error.toStdString();
    ASSERT_EQ(out.found(), 1);
    EXPECT_EQ(scanLineText(out.hits.front().settings), "19200 8E1");
    EXPECT_EQ(drive.lineMismatches(), 8);
}
