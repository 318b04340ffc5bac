// The scans on fake drives and fake time: what a station scan and a line scan
// find, what they cost for silent stations, how they treat replies that are
// not answers, a port that will not open or fails, bad input, and when a
// scan needs the link's port.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>

#include "link/line_choices.h"
#include "link/line_scan.h"
#include "link/modbus_client.h"
#include "link/register_map.h"
#include "support/fake_bus.h"

using namespace vdx;
using namespace std::chrono_literals;
using fakebus::FakeBus;

namespace {

Modbusinis line(int baud = 9600, const char* parity = "N", int stopBits = 1) {
    Modbusinis s;
    s.Address = QStringLiteral("/dev/ttyFAKE0");
    s.BaudRate = baud;
    s.DataBits = 8;
    s.Parity = QString::fromLatin1(parity);
    s.StopBits = stopBits;
    s.InverterAddress = 1;
    return s;
}

ScanPlan stationPlan(const QString& stations, Modbusinis l = line(), std::chrono::milliseconds timeout = 100ms) {
    QString why;
    const std::optional<ScanPlan> plan = planStationScan(l, stations, timeout, &why);
    EXPECT_TRUE(plan) << why.toStdString();
    return plan.value_or(ScanPlan{});
}

std::vector<int> stationsOf(const ScanOutcome& out) {
    std::vector<int> s;
    for (const ScanHit& h : out.hits) s.push_back(h.settings.InverterAddress);
    return s;
}

}  // namespace

// Stations 3 and 17 on the line among 247: exactly those two are found, 3 by
// its state and 17 by an exception reply (it has no state register). Every
// station is asked once, in order; a silent one costs the scan's response
// time-out and nothing else (no late-reply wait). With transports that can
// be moved from station to station the port is opened once; without, once
// per station, and the scan finds the same.
TEST(StationScan, FindsExactlyTheStationsOnTheLineAtOneTimeOutPerSilentStation) {
    for (const bool movable : {true, false}) {
        SCOPED_TRACE(movable ? "one transport moved" : "a transport per station");
        FakeClock clock;
        FakeBus bus(clock);
        bus.setMovable(movable);
        bus.addDrive(3).set(kStateRegister, static_cast<uint16_t>(DriveState::Stopped));
        bus.addDrive(17);  // answers exception 2 for a register it does not have
        const ScanPlan plan = stationPlan(QStringLiteral("1-247"));
        ASSERT_EQ(plan.probes.size(), 247u);
        std::vector<ScanProgress> progress;
        std::vector<int> live;
        ScanControl control;
        control.progress = [&](const ScanProgress& p) { progress.push_back(p); };
        control.hit = [&](const ScanHit& h) { live.push_back(h.settings.InverterAddress); };
        const auto start = clock.now();
        const ScanOutcome out = runScan(plan, bus.factory(), control);

        EXPECT_EQ(stationsOf(out), (std::vector<int>{3, 17}));
        EXPECT_EQ(live, (std::vector<int>{3, 17}));
        EXPECT_EQ(out.found(), 2);
        ASSERT_EQ(out.hits.size(), 2u);
        EXPECT_EQ(scanAnswerText(out.hits[0]), "state 3 (stopped)");
        EXPECT_TRUE(out.hits[1].present());
        EXPECT_EQ(out.hits[1].read.exceptionCode, 2);
        EXPECT_EQ(scanAnswerText(out.hits[1]), "exception 2 (illegal data address): a station is there");
        EXPECT_EQ(out.asked, 247);
        EXPECT_EQ(out.total, 247);
        EXPECT_FALSE(out.cancelled);
        EXPECT_TRUE(out.error.isEmpty());

        std::vector<uint8_t> expected;
        for (int s = 1; s <= 247; ++s) expected.push_back(static_cast<uint8_t>(s));
        EXPECT_EQ(bus.stationsAsked(), expected);
        EXPECT_EQ(bus.opens(), movable ? 1 : 247);
        // 245 silent stations at the response time-out, two answers at the fake drive's 5 ms.
        const LinkTiming timing = scanTiming(line(), 100ms);
        EXPECT_EQ(clock.now() - start, 245 * timing.responseTimeout + 2 * 5ms);

        // Progress: before each station (n of 247), and once at the end.
        ASSERT_EQ(progress.size(), 248u);
        EXPECT_EQ(progress[16].done, 16);
        EXPECT_EQ(progress[16].total, 247);
        EXPECT_EQ(progress[16].asking.InverterAddress, 17);
        EXPECT_EQ(progress.back().done, 247);
    }
}

// The scan's own time-out: the reply's first byte is waited for that long
// after the request has gone over the wire; no longer for a late reply.
TEST(StationScan, TimingIsTheScansOwnTimeOutAfterTheRequestsWireTime) {
    const struct Case {
        Modbusinis settings;
        std::chrono::milliseconds timeout;
        std::chrono::milliseconds response;
    } cases[] = {
        {line(9600), 100ms, 109ms},     // 8 bytes of 10 bits at 9600: 8.3 ms, rounded up
        {line(115200), 100ms, 101ms},   // 0.7 ms
        {line(4800, "E"), 50ms, 69ms},  // 8 bytes of 11 bits at 4800: 18.3 ms
        {[] {
             Modbusinis s = line();
             s.Address = QStringLiteral("tcp://127.0.0.1:1502");
             return s;
         }(),
         100ms, 100ms},  // no line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(settingsLine(c.settings).toStdString());
        const LinkTiming t = scanTiming(c.settings, c.timeout);
        EXPECT_EQ(t.responseTimeout, c.response);
        EXPECT_EQ(t.byteTimeout, c.timeout);
        EXPECT_EQ(t.lateReplyLimit, c.timeout);
    }
}

// What the scan makes of each kind of reply: a state or an exception proves a
// station; a garbled reply is listed with its failure but proves nothing; a
// gateway's "target did not respond" is silence. A reply from another
// station (a late one of the station before) is asked again once.
TEST(StationScan, EachKindOfReplyIsReportedForWhatItIs) {
    const struct Case {
        const char* name;
        std::vector<FakeFailure> failures;
        bool listed;
        bool present;
        const char* text;
        std::size_t asks;
    } cases[] = {
        {"state", {}, true, true, "state 1 (running forward)", 1},
        {"exception 1",
         {{LinkError::Exception, 1}},
         true,
         true,
         "exception 1 (illegal function): a station is there",
         1},
        {"bad checksum", {{LinkError::BadCrc}}, true, false, "bad checksum", 1},
        {"wrong reply", {{LinkError::BadReply}}, true, false, "wrong reply", 1},
        {"gateway: no reply from the unit", {{LinkError::Exception, 11}}, false, false, "", 1},
        {"gateway: no path", {{LinkError::Exception, 10}}, false, false, "", 1},
        {"late reply of the station before, then its own",
         {{LinkError::ForeignStation}},
         true,
         true,
         "state 1 (running forward)",
         2},
        {"another station's twice",
         {{LinkError::ForeignStation}, {LinkError::ForeignStation}},
         true,
         false,
         "reply from another station",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        FakeBus bus(clock);
        FakeDrive& drive = bus.addDrive(5);
        drive.set(kStateRegister, static_cast<uint16_t>(DriveState::RunningForward));
        drive.failNext(c.failures);
        const ScanOutcome out = runScan(stationPlan(QStringLiteral("5")), bus.factory());
        ASSERT_EQ(out.hits.size(), c.listed ? 1u : 0u);
        EXPECT_EQ(out.found(), c.present ? 1 : 0);
        if (c.listed) {
            EXPECT_EQ(scanAnswerText(out.hits[0]), QString::fromUtf8(c.text));
        }
        EXPECT_EQ(drive.requestCount(), c.asks);
        EXPECT_TRUE(out.error.isEmpty());
    }
}

// A cancel is looked at before each station: the station under way is
// finished, no other is asked.
TEST(StationScan, CancelEndsAfterTheTransactionUnderWay) {
    FakeClock clock;
    FakeBus bus(clock);
    bus.addDrive(3).set(kStateRegister, 3);
    bus.addDrive(9).set(kStateRegister, 3);
    std::atomic<bool> cancel{false};
    ScanControl control;
    control.cancel = &cancel;
    control.progress = [&](const ScanProgress& p) {
        if (p.asking.InverterAddress == 5)
            cancel.store(true);  // asked while station 5's transaction begins
    };
    const ScanOutcome out = runScan(stationPlan(QStringLiteral("1-20")), bus.factory(), control);
    EXPECT_TRUE(out.cancelled);
    EXPECT_EQ(out.asked, 5);
    EXPECT_EQ(bus.stationsAsked(), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(stationsOf(out), (std::vector<int>{3}));
}

// A port that will not open ends the scan at once with its reason and advice;
// a port that fails (device gone) ends it where it failed.
TEST(StationScan, APortThatWillNotOpenOrFailsEndsTheScanWithItsReason) {
    {
        FakeClock clock;
        FakeBus bus(clock);
        bus.failOpen([](const Modbusinis&) { return QStringLiteral("Device or resource busy"); });
        const ScanOutcome out = runScan(stationPlan(QStringLiteral("1-247")), bus.factory());
        EXPECT_EQ(out.error, "Device or resource busy");
        EXPECT_EQ(out.asked, 0);
        EXPECT_TRUE(bus.asks().empty());
    }
    {
        FakeClock clock;
        FakeBus bus(clock);
        bus.addDrive(4).failAll(FakeFailure{LinkError::Io});
        const ScanOutcome out = runScan(stationPlan(QStringLiteral("1-247")), bus.factory());
        EXPECT_FALSE(out.error.isEmpty());
        EXPECT_EQ(out.asked, 4);
        EXPECT_TRUE(out.hits.empty());
    }
}

// The line scan: every rate of the port window with N, E and O (and N with
// 2 stop bits if asked), 8 data bits; it finds the one combination the drive
// hears. A rate the port cannot be set to, after the port opened at others,
// is listed as not asked and the scan goes on.
TEST(LineScan, FindsTheRateAndParityTheDriveHears) {
    FakeClock clock;
    FakeBus bus(clock);
    bus.addDrive(7).set(kStateRegister, 3);
    bus.hears([](const Modbusinis& s) { return s.BaudRate == 19200 && s.Parity == "E" && s.StopBits == 1; });
    bus.failOpen(
        [](const Modbusinis& s) { return s.BaudRate == 14400 ? QStringLiteral("Invalid argument") : QString(); });
    Modbusinis port = line();
    port.InverterAddress = 7;
    QString why;
    const std::optional<ScanPlan> plan = planLineScan(port, 100ms, true, &why);
    ASSERT_TRUE(plan) << why.toStdString();
    EXPECT_EQ(plan->kind, ScanPlan::Kind::Line);
    ASSERT_EQ(plan->probes.size(), baudData2.size() * 4);
    for (const Modbusinis& p : plan->probes) {
        EXPECT_EQ(p.DataBits, 8);
        EXPECT_EQ(p.InverterAddress, 7);
        EXPECT_TRUE(p.StopBits == 1 || p.Parity == "N");
    }

    const ScanOutcome out = runScan(*plan, bus.factory());
    EXPECT_EQ(out.asked, static_cast<int>(plan->probes.size()));
    EXPECT_TRUE(out.error.isEmpty());
    std::vector<ScanHit> present;
    int notAsked = 0;
    for (const ScanHit& h : out.hits) {
        if (h.present())
            present.push_back(h);
        else if (h.read.kind == LinkError::Closed)
            ++notAsked;
    }
    ASSERT_EQ(present.size(), 1u);
    EXPECT_EQ(scanLineText(present[0].settings), "19200 8E1");
    EXPECT_EQ(notAsked, 4);  // 14400 with N, E, O and N2
    EXPECT_EQ(out.hits.size(), 5u);
    // One port per line tried; never two lines on one.
    EXPECT_EQ(bus.opens(), static_cast<int>(plan->probes.size()) - 4);
}

TEST(ScanInput, StationListsAreReadInOrderEachStationOnce) {
    const struct Case {
        const char* text;
        bool tcp;
        std::vector<uint8_t> stations;
    } cases[] = {
        {"1", false, {1}},     {"3,17", false, {3, 17}},          {" 20-22; 3 17,3 ", false, {20, 21, 22, 3, 17}},
        {"247", false, {247}}, {"1-3,255", true, {1, 2, 3, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString why;
        const auto list = parseStationList(QString::fromLatin1(c.text), c.tcp, &why);
        ASSERT_TRUE(list) << why.toStdString();
        EXPECT_EQ(*list, c.stations);
    }
    const auto all = parseStationList(QStringLiteral("1-247"), false);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 247u);
}

// Bad input: a clear message, and nothing is planned (so nothing is opened).
TEST(ScanInput, BadInputIsRefusedWithAClearMessage) {
    Modbusinis tcp = line();
    tcp.Address = QStringLiteral("tcp://127.0.0.1:1502");
    Modbusinis noPort = line();
    noPort.Address.clear();
    Modbusinis badTcp = line();
    badTcp.Address = QStringLiteral("tcp://:99999");
    const struct Case {
        const char* name;
        Modbusinis settings;
        const char* stations;
        std::chrono::milliseconds timeout;
        const char* says;  // a part of the message
    } cases[] = {
        {"station 0", line(), "0", 100ms, "Station \"0\" is not 1 to 247"},
        {"station 248", line(), "1-248", 100ms, "Station \"248\" is not 1 to 247"},
        {"255 on a serial line", line(), "255", 100ms, "is not 1 to 247"},
        {"256 over TCP", tcp, "256", 100ms, "is not 1 to 247 or 255"},
        {"empty", line(), "", 100ms, "No station to scan"},
        {"blank", line(), " , ", 100ms, "No station to scan"},
        {"reversed", line(), "20-10", 100ms, "runs backwards"},
        {"words", line(), "all", 100ms, "Station \"all\""},
        {"time-out 0", line(), "1-247", 0ms, "A time-out of 0 ms is not 10 to 5000 ms"},
        {"time-out a minute", line(), "1-247", 60000ms, "60000 ms is not 10 to 5000 ms"},
        {"no port", noPort, "1", 100ms, "No port chosen"},
        {"bad TCP address", badTcp, "1", 100ms, "No host"},
        {"no line speed", line(0), "1", 100ms, "No line speed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        EXPECT_FALSE(planStationScan(c.settings, QString::fromLatin1(c.stations), c.timeout, &why));
        EXPECT_TRUE(why.contains(QString::fromLatin1(c.says))) << why.toStdString();
    }
    QString why;
    EXPECT_FALSE(planLineScan(tcp, 100ms, false, &why));
    EXPECT_TRUE(why.contains("no line speed")) << why.toStdString();
    Modbusinis station0 = line();
    station0.InverterAddress = 0;
    EXPECT_FALSE(planLineScan(station0, 100ms, false, &why));
    EXPECT_TRUE(why.contains("Station 0 is not 1 to 247")) << why.toStdString();
    EXPECT_FALSE(planLineScan(line(), 5001ms, false, &why));
    EXPECT_TRUE(why.contains("5001 ms")) << why.toStdString();
}

// A scan needs the link's port when both name one serial device, by name,
// path or a link to it; never over TCP.
TEST(ScanInput, AScanSharesTheLinksPortOnlyOnTheSameSerialDevice) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString device = dir.filePath("ttyFAKE9");
    const QString other = dir.filePath("ttyFAKE8");
    const QString byId = dir.filePath("usb-Maker_Adapter_A10KQ3X9-if00-port0");
    for (const QString& path : {device, other}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(device, byId));
    const struct Case {
        QString link;
        QString scan;
        bool shares;
    } cases[] = {
        {device, device, true},
        {byId, device, true},
        {device, byId, true},
        {device, other, false},
        {"ttyS0", "/dev/ttyS0", true},
        {"", device, false},
        {"tcp://127.0.0.1:502", "tcp://127.0.0.1:502", false},
        {device, "tcp://127.0.0.1:502", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.link + " / " + c.scan).toStdString());
        EXPECT_EQ(sharesSerialPort(c.link, c.scan), c.shares);
    }
}
