// The status poller step by step on a fake drive and fake time: start writes,
// the cycle with the control page shown and hidden, lamps, fault code,
// gauges, monitor read-outs, and a silent or broken drive.
#include <gtest/gtest.h>

#include "link/fake_drive.h"
#include "link/poller.h"
#include "link/register_map.h"
#include "link_fixtures.h"
#include "models/catalogue.h"
#include "support/fake_link.h"

using namespace vdx;
using namespace linktest;
using namespace std::chrono_literals;

namespace {

constexpr uint16_t kRunningFrequency = 0x1002;  // NV45
constexpr uint16_t kSetFrequency = 0x1001;

struct Rig {
    explicit Rig(const VDX_data& table = VDX_data_LX350) : drive(clock, timing), transport(drive.connect()) {
        fakelink::setUpDrive(drive, table);
        EXPECT_EQ(transport->open(), "");
        pollerTable = PollerTable::from(table);
        for (int i = 0; i < PageState::kSlots; ++i) page.setSelectedIndex(i, PageState::kNoSelection);
    }
    StatusPoller& poller() {
        if (!poller_)
            poller_ = std::make_unique<StatusPoller>(pollerTable, view, page, memory, timing, clock);
        return *poller_;
    }
    // Runs steps, letting each step's wait pass, until the drive has seen `n` more requests.
    void requests(std::size_t n) {
        const std::size_t target = drive.requestCount() + n;
        for (int guard = 0; drive.requestCount() < target && guard < 100000; ++guard)
            clock.advance(poller().step(*transport));
    }
    // Runs steps until `done` holds (at most a generous number of steps).
    bool until(const std::function<bool()>& done) {
        for (int guard = 0; guard < 10000; ++guard) {
            if (done())
                return true;
            clock.advance(poller().step(*transport));
        }
        return done();
    }

    LogCapture logs;
    LinkTiming timing;
    FakeClock clock;
    FakeDrive drive;
    std::unique_ptr<RegisterTransport> transport;
    RecordingView view;
    PageState page;
    MonitorSlotMemory memory;
    PollerTable pollerTable;
    std::unique_ptr<StatusPoller> poller_;
};

bool hasEvent(const std::vector<RecordingView::Event>& events, RecordingView::Event::Kind kind, double value) {
    for (const auto& e : events)
        if (e.kind == kind && e.value == value)
            return true;
    return false;
}

int monitorEvents(const std::vector<RecordingView::Event>& events, int slot) {
    int n = 0;
    for (const auto& e : events)
        if (e.kind == RecordingView::Event::Monitor && e.slot == slot)
            ++n;
    return n;
}

// What the view was told of stale, in order.
std::vector<bool> staleReports(const std::vector<RecordingView::Event>& events) {
    std::vector<bool> out;
    for (const auto& e : events)
        if (e.kind == RecordingView::Event::Stale)
            out.push_back(e.shown);
    return out;
}

std::vector<uint16_t> readAddresses(const std::vector<FakeDrive::Request>& log) {
    std::vector<uint16_t> out;
    for (const auto& r : log)
        if (r.function == 3)
            out.push_back(r.address);
    return out;
}

}  // namespace

TEST(Poller, StartPutsTheDriveUnderSerialControl) {
    struct Case {
        const VDX_data* table;
        uint16_t commandSource, frequencySource, value;
    } cases[] = {{&VDX_data_LX350, 0x0004, 0x0006, 7}, {&VDX_data_LX210, 0x0002, 0x0003, 9}};
    for (const auto& c : cases) {
        Rig rig(*c.table);
        rig.requests(3);
        const auto log = rig.drive.requests();
        ASSERT_EQ(log.size(), 3u);
        EXPECT_EQ(log[0], (FakeDrive::Request{6, c.commandSource, 2, log[0].at, LinkError::None}));
        EXPECT_EQ(log[1], (FakeDrive::Request{6, c.frequencySource, c.value, log[1].at, LinkError::None}));
        EXPECT_EQ(log[2].function, 3);
        EXPECT_EQ(log[2].address, kStateRegister);
    }
}

// Before the first state read the poller knows nothing of the drive: it says
// the pages are stale and sets no lamp (a guess would show a running drive
// stopped until the read).
TEST(Poller, StartSetsNoLampBeforeTheFirstStateRead) {
    Rig rig;
    rig.requests(2);  // the start writes
    const auto events = rig.view.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, RecordingView::Event::Stale);
    EXPECT_TRUE(events[0].shown);
}

TEST(Poller, RefusedStartWritesDoNotStopTheCycle) {
    Rig rig;
    rig.drive.failNext({{LinkError::Exception, 2}, {LinkError::Timeout, 0}});
    rig.requests(3);
    EXPECT_EQ(readAddresses(rig.drive.requests()), std::vector<uint16_t>{kStateRegister});
}

// Each register once a cycle: the running frequency read serves the gauge,
// the dial and a read-out on it; two read-outs on one item share a read.
TEST(Poller, CycleWithTheControlPageShownReadsEachRegisterOnceInOrder) {
    Rig rig;
    rig.drive.set(kRunningFrequency, 5000);  // 50.00 Hz
    rig.drive.set(kSetFrequency, 1234);
    rig.page.setSelectedIndex(0, 2);  // 0x1001 "Set frequency", 0.01
    rig.page.setSelectedIndex(1, 0);  // Null: never read
    rig.page.setSelectedIndex(3, 3);  // 0x1002
    rig.page.setSelectedIndex(5, 2);  // 0x1001 again
    rig.requests(2 + 3 * 4);
    const auto reads = readAddresses(rig.drive.requests());
    const std::vector<uint16_t> cycle = {0x3000, 0x8000, 0x1002, 0x1001};
    ASSERT_EQ(reads.size(), 3 * cycle.size());
    for (std::size_t i = 0; i < reads.size(); ++i) EXPECT_EQ(reads[i], cycle[i % cycle.size()]) << i;
    rig.requests(1);  // the next cycle's state read: the third cycle has ended
    const auto events = rig.view.events();
    EXPECT_TRUE(hasEvent(events, RecordingView::Event::Hz, 50.0));
    EXPECT_TRUE(hasEvent(events, RecordingView::Event::Speed, 5000));
    EXPECT_TRUE(rig.view.lamp(Lamp::COM));
    EXPECT_TRUE(rig.view.lamp(Lamp::Connect));
    EXPECT_EQ(rig.view.text(0), "12.34");
    EXPECT_EQ(rig.view.text(3), "50.00");
    EXPECT_EQ(rig.view.text(5), "12.34");
    EXPECT_EQ(monitorEvents(events, 1), 0);
    EXPECT_EQ(monitorEvents(events, 0), 1);  // written once: the value did not change
    EXPECT_EQ(monitorEvents(events, 5), 1);
}

// A register whose read failed is not asked again in the cycle: the read-outs
// on it keep their text and the trend's signal on it gets the failure.
TEST(Poller, AFailedRegisterIsNotAskedAgainInTheCycle) {
    Rig rig;
    rig.drive.failAddress(kSetFrequency, FakeFailure{LinkError::Exception, 2});
    rig.page.setSelectedIndex(0, 2);  // 0x1001
    rig.page.setSelectedIndex(2, 2);  // 0x1001
    rig.page.setTrendSignals(std::vector<uint16_t>{kSetFrequency, kRunningFrequency});
    rig.page.setTrendOpen(true);
    EXPECT_TRUE(rig.until([&] { return rig.view.trendSamples().size() >= 3; }));
    std::vector<uint16_t> reads = readAddresses(rig.drive.requests());
    reads.erase(reads.begin(), std::find(reads.begin(), reads.end(), kStateRegister));
    EXPECT_EQ(reads, (std::vector<uint16_t>{0x3000, 0x8000, 0x1002, 0x1001, 0x3000, 0x8000, 0x1002, 0x1001, 0x3000,
                                            0x8000, 0x1002, 0x1001}));
    EXPECT_EQ(monitorEvents(rig.view.events(), 0), 0);
    EXPECT_EQ(monitorEvents(rig.view.events(), 2), 0);
    const TrendSample last = rig.view.trendSamples().back();
    ASSERT_EQ(last.readings.size(), 2u);
    EXPECT_EQ(last.readings[0].kind, LinkError::Exception);
    EXPECT_EQ(last.readings[0].exceptionCode, 2);
    EXPECT_TRUE(last.readings[1].ok());
}

// The frequency line of every cycle is a debug line, logged with --verbose
// only; a failed read's line is logged either way.
TEST(Poller, TheCycleLineIsLoggedOnlyWhenVerbose) {
    for (const bool verbose : {false, true}) {
        Rig rig;
        const std::optional<VerboseLog> on = verbose ? std::make_optional<VerboseLog>() : std::nullopt;
        rig.drive.set(kRunningFrequency, 5000);
        rig.requests(2 + 3 * 3);
        EXPECT_EQ(LogCapture::count("[5000]"), verbose ? 3 : 0) << verbose;
        rig.drive.failAddress(kFaultCodeRegister, FakeFailure{LinkError::BadCrc});
        rig.requests(2);
        EXPECT_TRUE(LogCapture::contains("Invalid CRC")) << verbose;
    }
}

TEST(Poller, CyclesFollowEachOtherAfterTheCyclePause) {
    Rig rig;
    rig.requests(2 + 3);  // start writes and one full cycle (state, fault, frequency: no slots chosen)
    const auto first = rig.drive.requests();
    rig.requests(1);
    const auto log = rig.drive.requests();
    EXPECT_EQ(log.back().address, kStateRegister);
    // 5 ms per answered transaction in the fake, then the 10 ms pause.
    EXPECT_EQ(log.back().at - first.back().at, 5ms + rig.timing.cyclePause);
}

TEST(Poller, WithTheParameterPageShownOnlyTheStateIsRead) {
    Rig rig;
    rig.page.setSelectedIndex(0, 2);
    rig.requests(2 + 5);
    rig.page.setControlPageVisible(false);
    rig.requests(5);  // the cycle under way ends, then state reads alone
    rig.view.clear();
    const std::size_t from = rig.drive.requestCount();
    rig.requests(3);
    const auto log = rig.drive.requests();
    for (std::size_t i = from; i < log.size(); ++i) {
        EXPECT_EQ(log[i].address, kStateRegister);
        if (i > from) {  // the read, then one second and the cycle pause
            EXPECT_EQ(log[i].at - log[i - 1].at, 5ms + rig.timing.idlePause + rig.timing.cyclePause);
        }
    }
    for (const auto& e : rig.view.events()) EXPECT_EQ(e.kind, RecordingView::Event::LampEvent);
}

TEST(Poller, StateValuesDriveTheLamps) {
    struct Case {
        uint16_t state;
        bool run, stop, fr;
    } cases[] = {{1, true, false, false}, {2, true, false, true}, {3, false, true, false},
                 {0, true, false, true},  {4, true, false, true}, {1, true, false, false}};
    Rig rig;
    for (const auto& c : cases) {
        rig.drive.set(kStateRegister, c.state);
        EXPECT_TRUE(rig.until([&] {
            return rig.view.lamp(Lamp::RUN) == c.run && rig.view.lamp(Lamp::STOP) == c.stop &&
                   rig.view.lamp(Lamp::F_R) == c.fr;
        })) << c.state;
    }
}

TEST(Poller, FaultCodeLightsErrAndIsLogged) {
    Rig rig;
    rig.drive.set(kFaultCodeRegister, 12);
    EXPECT_TRUE(rig.until([&] { return rig.view.lamp(Lamp::ERR); }));
    EXPECT_TRUE(LogCapture::contains("0x8000错误代码为： 12"));
    rig.drive.set(kFaultCodeRegister, 0);
    EXPECT_TRUE(rig.until([&] { return rig.view.lampKnown(Lamp::ERR) && !rig.view.lamp(Lamp::ERR); }));
}

// The fault code goes to the view on change only (the lamp and the log line
// every cycle, as before); a failed read of it sends nothing, and a new
// poller sends its first read whatever the old one sent.
TEST(Poller, FaultCodeIsSentOnChangeOnly) {
    Rig rig;
    const auto faults = [&] {
        std::vector<double> out;
        for (const auto& e : rig.view.only(RecordingView::Event::Fault)) out.push_back(e.value);
        return out;
    };
    const auto faultReads = [&] {
        std::size_t n = 0;
        for (const auto& r : rig.drive.requests()) n += r.function == 3 && r.address == kFaultCodeRegister ? 1 : 0;
        return n;
    };
    // Reads of the fault code until `n` more have been made.
    const auto cycles = [&](std::size_t n) {
        const std::size_t target = faultReads() + n;
        return rig.until([&] { return faultReads() >= target; });
    };
    ASSERT_TRUE(cycles(3));
    EXPECT_EQ(faults(), std::vector<double>{0});
    rig.drive.set(kFaultCodeRegister, 12);
    ASSERT_TRUE(cycles(3));
    EXPECT_EQ(faults(), (std::vector<double>{0, 12}));
    EXPECT_GE(LogCapture::count("0x8000错误代码为： 12"), 2);  // the log line every cycle, as before

    rig.drive.failAddress(kFaultCodeRegister, FakeFailure{LinkError::Timeout});
    ASSERT_TRUE(cycles(2));
    rig.drive.clearAddress(kFaultCodeRegister);
    rig.drive.set(kFaultCodeRegister, 14);  // changed straight from 12 to 14
    ASSERT_TRUE(cycles(2));
    rig.drive.set(kFaultCodeRegister, 0);
    ASSERT_TRUE(cycles(2));
    EXPECT_EQ(faults(), (std::vector<double>{0, 12, 14, 0}));

    rig.poller_.reset();  // a new link's poller
    rig.view.clear();
    ASSERT_TRUE(cycles(2));
    EXPECT_EQ(faults(), std::vector<double>{0});
}

TEST(Poller, SlotsWithoutComboBoxOrOutOfRangeAreSkippedWithTheirLines) {
    Rig rig;
    rig.page.setSelectedIndex(4, PageState::kNoComboBox);
    rig.page.setSelectedIndex(2, 100000);
    rig.requests(2 + 3 * 3);
    rig.requests(1);  // the third cycle's slots are looked at before the next state read
    EXPECT_EQ(LogCapture::count("指针为空 4"), 3);
    EXPECT_EQ(LogCapture::count("数据长度不匹配跳过"), 3);
    EXPECT_EQ(LogCapture::count("指针为空 0"), 0);  // -1: no selection, skipped silently
    for (uint16_t a : readAddresses(rig.drive.requests())) EXPECT_TRUE(a == 0x3000 || a == 0x8000 || a == 0x1002) << a;
}

TEST(Poller, ANewlyChosenItemIsAlwaysWrittenAnUnchangedValueIsNot) {
    // Two items on the same register, with different styles.
    static VDX_display items[] = {
        {"Null", 0, "", 0},
        {"P0.14 in Hz", 0xF00E, "0.01", 0},
        {"P0.14 raw", 0xF00E, "", 0},
        {"P0.14 again", 0xF00E, "0.01", 0},
    };
    Rig rig;
    rig.drive.set(0xF00E, 5000);
    rig.pollerTable.monitor = items;
    rig.page.setSelectedIndex(0, 1);
    EXPECT_TRUE(rig.until([&] { return rig.view.text(0) == "50.00"; }));
    rig.requests(3 * 5);
    EXPECT_EQ(monitorEvents(rig.view.events(), 0), 1);  // 5000 stays 5000: written once

    rig.page.setSelectedIndex(0, 2);  // same raw value, the new item's text
    EXPECT_TRUE(rig.until([&] { return rig.view.text(0) == "5000"; }));
    rig.view.clear();
    rig.page.setSelectedIndex(0, 3);  // same value, same text, still another item: rewritten
    EXPECT_TRUE(rig.until([&] { return monitorEvents(rig.view.events(), 0) == 1; }));
    EXPECT_EQ(rig.view.text(0), "50.00");
    rig.requests(3 * 5);
    EXPECT_EQ(monitorEvents(rig.view.events(), 0), 1);
}

TEST(Poller, NullItemKeepsTheReadOutAndAValueChangeRewritesIt) {
    Rig rig;
    rig.drive.set(kSetFrequency, 100);
    rig.page.setSelectedIndex(0, 2);
    EXPECT_TRUE(rig.until([&] { return rig.view.text(0) == "1.00"; }));
    rig.drive.set(kSetFrequency, 65535);
    EXPECT_TRUE(rig.until([&] { return rig.view.text(0) == "655.35"; }));
    rig.page.setSelectedIndex(0, 0);
    rig.view.clear();
    rig.drive.set(kSetFrequency, 7);
    rig.requests(3 * 4);
    EXPECT_EQ(monitorEvents(rig.view.events(), 0), 0);
    EXPECT_EQ(rig.view.text(0), "655.35");
}

// The drive may still run while it does not answer: only COM and Connect go
// dark; the lamps and gauges keep what was last read (drawn stale by the page).
TEST(Poller, ASilentDriveDarkensComAndKeepsTheLastLampsAndGauges) {
    Rig rig;
    rig.drive.set(kRunningFrequency, 3000);
    rig.drive.set(kStateRegister, static_cast<uint16_t>(DriveState::RunningReverse));
    EXPECT_TRUE(rig.until(
        [&] { return rig.view.lamp(Lamp::COM) && hasEvent(rig.view.events(), RecordingView::Event::Speed, 3000); }));
    rig.view.clear();
    rig.drive.failAll(FakeFailure{LinkError::Timeout});
    EXPECT_TRUE(rig.until([&] { return !rig.view.lamp(Lamp::COM) && !rig.view.lamp(Lamp::Connect); }));
    const std::size_t from = rig.drive.requestCount();
    rig.requests(3);
    const auto log = rig.drive.requests();
    for (std::size_t i = from; i < log.size(); ++i) {
        EXPECT_EQ(log[i].address, kStateRegister);
        EXPECT_EQ(log[i].outcome, LinkError::Timeout);
        if (i > from) {  // the time-out, one second, the cycle pause
            EXPECT_EQ(log[i].at - log[i - 1].at,
                      rig.timing.responseTimeout + rig.timing.idlePause + rig.timing.cyclePause);
        }
    }
    for (const auto& e : rig.view.events()) {
        const bool comOrConnect =
            e.kind == RecordingView::Event::LampEvent && (e.lamp == Lamp::COM || e.lamp == Lamp::Connect) && !e.shown;
        EXPECT_TRUE(comOrConnect || e.kind == RecordingView::Event::Stale) << static_cast<int>(e.kind);
    }
    EXPECT_TRUE(rig.view.stale());
    EXPECT_GE(LogCapture::count("Connection timed out"), 2);
    rig.drive.failAll(std::nullopt);
    EXPECT_TRUE(rig.until([&] { return rig.view.lamp(Lamp::COM) && rig.view.lamp(Lamp::Connect); }));
}

TEST(Poller, AFailedReadAfterAGoodStateStartsTheNextCycleAndKeepsTheLamps) {
    struct Case {
        uint16_t address;
        LinkError kind;
        const char* text;
    } cases[] = {{kFaultCodeRegister, LinkError::BadCrc, "Invalid CRC"},
                 {kRunningFrequency, LinkError::ForeignStation, "Reply from another station, or noise on the line"},
                 {kRunningFrequency, LinkError::Timeout, "Connection timed out"}};
    for (const auto& c : cases) {
        Rig rig;
        rig.drive.set(kRunningFrequency, 2500);
        rig.drive.failAddress(c.address, FakeFailure{c.kind});
        rig.requests(2 + 6);
        EXPECT_TRUE(rig.view.lamp(Lamp::COM)) << c.text;
        EXPECT_TRUE(LogCapture::contains(QString::fromUtf8(c.text))) << c.text;
        // Every cycle ends at the failed read and the next begins with the state.
        const auto reads = readAddresses(rig.drive.requests());
        for (std::size_t i = 0; i + 1 < reads.size(); ++i)
            if (reads[i] == c.address && reads[i + 1] != kRunningFrequency) {
                EXPECT_EQ(reads[i + 1], kStateRegister) << c.text;
            }
        EXPECT_FALSE(hasEvent(rig.view.events(), RecordingView::Event::Speed, 2500)) << c.text;
        rig.drive.clearAddress(c.address);
        EXPECT_TRUE(rig.until([&] { return hasEvent(rig.view.events(), RecordingView::Event::Speed, 2500); }));
    }
}

TEST(Poller, AFailedMonitorReadSkipsOnlyItsSlot) {
    Rig rig;
    rig.drive.set(kSetFrequency, 4200);
    rig.drive.set(kRunningFrequency, 100);
    rig.drive.failAddress(kSetFrequency, FakeFailure{LinkError::Exception, 2});
    rig.page.setSelectedIndex(0, 2);  // 0x1001, failing
    rig.page.setSelectedIndex(1, 3);  // 0x1002
    rig.requests(2 + 2 * 6);
    EXPECT_EQ(rig.view.text(0), "0");
    EXPECT_EQ(rig.view.text(1), "1.00");
    EXPECT_EQ(readAddresses(rig.drive.requests()).size(), 2 * 6u);
}

TEST(Poller, StaleFromTheStartUntilAGoodStateReadAndAgainOnceWhileStateReadsFail) {
    Rig rig;
    rig.requests(2);  // the start writes
    // Nothing is read yet: stale from the start.
    auto events = rig.view.events();
    ASSERT_GE(events.size(), 1u);
    EXPECT_EQ(events[0].kind, RecordingView::Event::Stale);
    EXPECT_TRUE(events[0].shown);
    EXPECT_TRUE(rig.view.stale());

    rig.requests(1);  // the first state read: current, after the lamps it set
    events = rig.view.events();
    ASSERT_EQ(events.back().kind, RecordingView::Event::Stale);
    EXPECT_FALSE(events.back().shown);
    EXPECT_EQ(events[events.size() - 2].lamp, Lamp::F_R);

    rig.drive.failAll(FakeFailure{LinkError::Timeout});
    rig.requests(3);  // three failed state reads: stale once
    EXPECT_TRUE(rig.view.stale());
    EXPECT_FALSE(rig.view.lamp(Lamp::COM));
    rig.drive.failAll(std::nullopt);
    rig.requests(1);
    EXPECT_FALSE(rig.view.stale());
    EXPECT_TRUE(rig.view.lamp(Lamp::COM));
    rig.requests(3 * 4);  // good cycles say nothing more
    EXPECT_EQ(staleReports(rig.view.events()), (std::vector<bool>{true, false, true, false}));
}

TEST(Poller, AFailedReadAfterAGoodStateReadLeavesThePageCurrent) {
    const struct Case {
        uint16_t address;
        const char* what;
    } cases[] = {
        {kFaultCodeRegister, "fault code"}, {kRunningFrequency, "frequency and speed"}, {kSetFrequency, "monitor"}};
    for (const Case& c : cases) {
        Rig rig;
        rig.page.setSelectedIndex(0, 2);  // 0x1001
        rig.requests(3);                  // the start writes and a good state read
        ASSERT_FALSE(rig.view.stale()) << c.what;
        rig.drive.failAddress(c.address, FakeFailure{LinkError::BadCrc});
        rig.requests(3 * 6);
        EXPECT_EQ(staleReports(rig.view.events()), (std::vector<bool>{true, false})) << c.what;
    }
}

TEST(Poller, EveryReadOutIsWrittenAgainAtTheFirstGoodReadAfterAStaleSpellOrByANewPoller) {
    Rig rig;
    rig.drive.set(kSetFrequency, 1234);
    rig.page.setSelectedIndex(0, 2);  // 0x1001, 0.01
    EXPECT_TRUE(rig.until([&] { return rig.view.text(0) == "12.34"; }));
    rig.requests(3 * 5);
    EXPECT_EQ(monitorEvents(rig.view.events(), 0), 1);

    // Silent for a while, then the same value again: written once more, then
    // the unchanged value is not written again.
    rig.drive.failAll(FakeFailure{LinkError::Timeout});
    EXPECT_TRUE(rig.until([&] { return rig.view.stale(); }));
    rig.view.clear();
    rig.drive.failAll(std::nullopt);
    EXPECT_TRUE(rig.until([&] { return monitorEvents(rig.view.events(), 0) == 1; }));
    EXPECT_EQ(rig.view.text(0), "12.34");
    rig.requests(3 * 5);
    EXPECT_EQ(monitorEvents(rig.view.events(), 0), 1);

    // A new poller on the same memory (a new link to the same model).
    rig.poller_.reset();
    rig.view.clear();
    EXPECT_TRUE(rig.until([&] { return monitorEvents(rig.view.events(), 0) == 1; }));
    rig.requests(3 * 5);
    EXPECT_EQ(monitorEvents(rig.view.events(), 0), 1);
}

// ---- The trend's reads

namespace {

constexpr uint16_t kBusVoltage = 0x1003;  // NV45 monitor items
constexpr uint16_t kOutputCurrent = 0x1005;

// A rig with the trend's registers on the drive and slot 0 on "Set frequency".
struct TrendRig : Rig {
    TrendRig() {
        drive.set(kRunningFrequency, 2500);
        drive.set(kSetFrequency, 5000);
        drive.set(kBusVoltage, 5400);
        drive.set(kOutputCurrent, 37);
        page.setSelectedIndex(0, 2);  // 0x1001
    }
    void openTrend(std::vector<uint16_t> addresses) {
        page.setTrendSignals(addresses);
        page.setTrendOpen(true);
    }
    std::size_t samples() const { return view.trendSamples().size(); }
    // Runs steps until there are `n` samples in all.
    bool untilSamples(std::size_t n) {
        return until([&] { return samples() >= n; });
    }
    // The reads the drive saw from request `from` on.
    std::vector<uint16_t> readsFrom(std::size_t from) const {
        const auto log = drive.requests();
        return readAddresses(
            std::vector<FakeDrive::Request>(log.begin() + static_cast<std::ptrdiff_t>(from), log.end()));
    }
    const TrendReading* reading(const TrendSample& sample, uint16_t address) const {
        for (const TrendReading& r : sample.readings)
            if (r.address == address)
                return &r;
        return nullptr;
    }
};

}  // namespace

// The trend's reads come after the cycle's own, only while it is open; a
// register the cycle has read (the frequency, a slot's item) is not read again.
// Closed, the wire sees the cycle of before.
TEST(PollerTrend, ReadsTheTrendSignalsOnlyWhileOpen) {
    TrendRig rig;
    const std::vector<uint16_t> today = {0x3000, 0x8000, 0x1002, 0x1001};
    rig.requests(2 + 2 * today.size());
    EXPECT_EQ(rig.readsFrom(2),
              (std::vector<uint16_t>{0x3000, 0x8000, 0x1002, 0x1001, 0x3000, 0x8000, 0x1002, 0x1001}));
    EXPECT_EQ(rig.samples(), 0u);

    rig.openTrend({kRunningFrequency, kBusVoltage, kSetFrequency, kOutputCurrent});
    ASSERT_TRUE(rig.untilSamples(1));
    const std::size_t from = rig.drive.requestCount();
    ASSERT_TRUE(rig.untilSamples(3));
    std::vector<uint16_t> withTrend = today;
    withTrend.insert(withTrend.end(), {kBusVoltage, kOutputCurrent});
    std::vector<uint16_t> twice = withTrend;
    twice.insert(twice.end(), withTrend.begin(), withTrend.end());
    EXPECT_EQ(rig.readsFrom(from), twice);

    const TrendSample sample = rig.view.trendSamples().back();
    ASSERT_EQ(sample.readings.size(), 4u);
    const uint16_t expected[][2] = {
        {kRunningFrequency, 2500}, {kBusVoltage, 5400}, {kSetFrequency, 5000}, {kOutputCurrent, 37}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sample.readings[i].address, expected[i][0]);
        EXPECT_TRUE(sample.readings[i].ok());
        EXPECT_EQ(sample.readings[i].raw, expected[i][1]);
    }

    // Closed at a cycle's end: the next cycles are those of before, and no samples come.
    rig.page.setTrendOpen(false);
    const std::size_t closedFrom = rig.drive.requestCount();
    rig.requests(3 * today.size());
    std::vector<uint16_t> thrice;
    for (int i = 0; i < 3; ++i) thrice.insert(thrice.end(), today.begin(), today.end());
    EXPECT_EQ(rig.readsFrom(closedFrom), thrice);
    EXPECT_EQ(rig.samples(), 3u);
}

// Each sample is stamped with the link's clock when the cycle's reads are done.
TEST(PollerTrend, SamplesAreStampedWithTheLinkClock) {
    TrendRig rig;
    rig.openTrend({kBusVoltage});
    ASSERT_TRUE(rig.untilSamples(2));
    const auto log = rig.drive.requests();
    const auto samples = rig.view.trendSamples();
    // The bus voltage read ends each cycle: the stamp is its end (5 ms a transaction in the fake).
    std::vector<Clock::time_point> ends;
    for (const auto& r : log)
        if (r.function == 3 && r.address == kBusVoltage)
            ends.push_back(r.at + 5ms);
    ASSERT_GE(ends.size(), 2u);
    EXPECT_EQ(samples[0].at, ends[0]);
    EXPECT_EQ(samples[1].at, ends[1]);
    EXPECT_EQ(samples[1].at - samples[0].at, 5 * 5ms + rig.timing.cyclePause);  // five reads and the pause
}

// A register that keeps failing fails in every sample with its kind; the
// other signals go on, and it comes back when the drive answers again.
TEST(PollerTrend, ASignalThatFailsDoesNotStopTheOthers) {
    TrendRig rig;
    rig.drive.failAddress(kBusVoltage, {LinkError::Exception, 2});
    rig.openTrend({kBusVoltage, kOutputCurrent, kRunningFrequency});
    ASSERT_TRUE(rig.untilSamples(4));
    for (const TrendSample& s : rig.view.trendSamples()) {
        const TrendReading* bus = rig.reading(s, kBusVoltage);
        const TrendReading* current = rig.reading(s, kOutputCurrent);
        ASSERT_TRUE(bus && current);
        EXPECT_EQ(bus->kind, LinkError::Exception);
        EXPECT_EQ(bus->exceptionCode, 2);
        EXPECT_TRUE(current->ok());
        EXPECT_EQ(current->raw, 37);
        EXPECT_TRUE(rig.reading(s, kRunningFrequency)->ok());
    }
    EXPECT_TRUE(rig.view.text(0) == "50.00");  // the slot goes on too
    rig.drive.clearAddress(kBusVoltage);
    ASSERT_TRUE(rig.untilSamples(6));
    const auto samples = rig.view.trendSamples();
    const TrendReading* bus = rig.reading(samples.back(), kBusVoltage);
    ASSERT_TRUE(bus);
    EXPECT_TRUE(bus->ok());
    EXPECT_EQ(bus->raw, 5400);
}

// A drive that does not answer the state read: every signal gets that
// failure, and nothing more is read in the cycle.
TEST(PollerTrend, ASilentDriveGivesEverySignalAGapWithoutMoreReads) {
    TrendRig rig;
    rig.openTrend({kBusVoltage, kRunningFrequency});
    ASSERT_TRUE(rig.untilSamples(1));
    rig.drive.failAll(FakeFailure{LinkError::Timeout, 0});
    const std::size_t from = rig.drive.requestCount();
    const std::size_t before = rig.samples();
    ASSERT_TRUE(rig.untilSamples(before + 3));
    // A sample ends a cycle, so the next read is the state's; after it fails, state reads alone.
    EXPECT_EQ(rig.readsFrom(from), (std::vector<uint16_t>{0x3000, 0x3000, 0x3000}));
    const auto samples = rig.view.trendSamples();
    for (std::size_t i = before; i < samples.size(); ++i) {
        ASSERT_EQ(samples[i].readings.size(), 2u);
        for (const TrendReading& r : samples[i].readings) EXPECT_EQ(r.kind, LinkError::Timeout);
    }
}

// With the parameter page shown the cycle is the state read; the trend's
// reads follow it, then the idle pause.
TEST(PollerTrend, WithTheParameterPageShownTheTrendReadsAfterTheState) {
    TrendRig rig;
    rig.page.setControlPageVisible(false);
    rig.openTrend({kRunningFrequency, kBusVoltage});
    ASSERT_TRUE(rig.untilSamples(1));
    const std::size_t from = rig.drive.requestCount();
    ASSERT_TRUE(rig.untilSamples(3));
    EXPECT_EQ(rig.readsFrom(from), (std::vector<uint16_t>{0x3000, 0x1002, 0x1003, 0x3000, 0x1002, 0x1003}));
    const auto samples = rig.view.trendSamples();
    EXPECT_EQ(samples[2].at - samples[1].at, 3 * 5ms + rig.timing.idlePause + rig.timing.cyclePause);
}
