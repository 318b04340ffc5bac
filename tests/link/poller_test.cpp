// The status poller against the simulated drive: start writes, the cycle with
// the control page shown and hidden, lamps, fault code, gauges, monitor
// read-outs, a silent or broken drive, a vanishing port, and stopping.
#include <gtest/gtest.h>

#include <future>

#include "link/modbus_client.h"
#include "link/poller.h"
#include "link/register_map.h"
#include "link_fixtures.h"
#include "models/catalogue.h"

using namespace vdx;
using namespace vdx::sim;
using namespace linktest;

namespace {

struct Rig {
    explicit Rig(const VDX_data& table = VDX_data_LX350, SimOptions options = {}) : drive(fast(options, table)) {
        EXPECT_EQ(drive.error(), "");
        link = std::make_shared<ModbusClient>(settingsFor(drive, 115200));
        EXPECT_EQ(link->open(), "");
        pollerTable = PollerTable::from(table);
        for (int i = 0; i < PageState::kSlots; ++i) page.setSelectedIndex(i, PageState::kNoSelection);
    }
    ~Rig() { stop(); }
    static SimOptions fast(SimOptions o, const VDX_data& table) {
        o.baudRate = 115200;
        o.table = &table;
        return o;
    }
    void start(PollerTiming timing = {}) {
        poller = std::make_unique<StatusPoller>(link, pollerTable, view, page, memory, timing);
    }
    void stop() {
        if (poller)
            poller->stop();
    }
    // Waits until the drive has seen at least `n` requests in all.
    bool requestsAtLeast(std::size_t n, std::chrono::milliseconds timeout = 20s) {
        return drive.waitFor([&](const auto& log) { return log.size() >= n; }, timeout);
    }
    // Waits for `n` more requests than there are now.
    bool moreRequests(std::size_t n, std::chrono::milliseconds timeout = 20s) {
        const std::size_t target = drive.requestCount() + n;
        return drive.waitFor([&](const auto& log) { return log.size() >= target; }, timeout);
    }
    bool eventually(const std::function<bool()>& done) { return view.waitUntil(done, 20s); }

    LogCapture logs;
    SimulatedDrive drive;
    std::shared_ptr<ModbusClient> link;
    RecordingView view;
    PageState page;
    MonitorSlotMemory memory;
    PollerTable pollerTable;
    std::unique_ptr<StatusPoller> poller;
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

}  // namespace

TEST(Poller, StartPutsTheDriveUnderSerialControl) {
    struct Case {
        const VDX_data* table;
        uint16_t commandSource, frequencySource, value;
    } cases[] = {{&VDX_data_LX350, 0x0004, 0x0006, 7}, {&VDX_data_LX210, 0x0002, 0x0003, 9}};
    for (const auto& c : cases) {
        Rig rig(*c.table);
        rig.start();
        ASSERT_TRUE(rig.requestsAtLeast(3));
        rig.stop();
        const auto log = rig.drive.requests();
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ(log[0].function, 6);
        EXPECT_EQ(log[0].address, c.commandSource);
        EXPECT_EQ(log[0].value, 2);
        EXPECT_EQ(log[1].function, 6);
        EXPECT_EQ(log[1].address, c.frequencySource);
        EXPECT_EQ(log[1].value, c.value);
        EXPECT_EQ(log[2].function, 3);
        EXPECT_EQ(log[2].address, kStateRegister);
        const auto events = rig.view.events();
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(events[0].lamp, Lamp::STOP);
        EXPECT_TRUE(events[0].shown);
        EXPECT_EQ(events[1].lamp, Lamp::RUN);
        EXPECT_FALSE(events[1].shown);
        EXPECT_EQ(events[2].lamp, Lamp::F_R);
        EXPECT_FALSE(events[2].shown);
    }
}

TEST(Poller, CycleWithTheControlPageShownReadsInOrder) {
    Rig rig;
    rig.drive.setRegister(0x1002, 5000);  // running frequency 50.00 Hz
    rig.drive.setRegister(0x1001, 1234);
    rig.page.setSelectedIndex(0, 2);  // 0x1001 "Set frequency", 0.01
    rig.page.setSelectedIndex(1, 0);  // Null: never read
    rig.page.setSelectedIndex(3, 3);  // 0x1002
    rig.start();
    ASSERT_TRUE(rig.moreRequests(2 + 3 * 6));
    rig.stop();
    const auto reads = readAddresses(rig.drive.requests());
    const std::vector<uint16_t> cycle = {0x3000, 0x8000, 0x1002, 0x1002, 0x1001, 0x1002};
    ASSERT_GE(reads.size(), 3 * cycle.size());
    for (std::size_t i = 0; i + 1 < reads.size(); ++i)  // the last cycle may be cut by the stop
        EXPECT_EQ(reads[i], cycle[i % cycle.size()]) << i;
    const auto events = rig.view.events();
    EXPECT_TRUE(hasEvent(events, RecordingView::Event::Hz, 50.0));
    EXPECT_TRUE(hasEvent(events, RecordingView::Event::Speed, 5000));
    EXPECT_TRUE(rig.view.lamp(Lamp::COM));
    EXPECT_TRUE(rig.view.lamp(Lamp::Connect));
    EXPECT_TRUE(LogCapture::contains("[5000]"));
    EXPECT_EQ(rig.view.text(0), "12.34");
    EXPECT_EQ(rig.view.text(3), "50.00");
    EXPECT_EQ(monitorEvents(events, 1), 0);
    EXPECT_EQ(monitorEvents(events, 0), 1);  // written once: the value did not change
}

TEST(Poller, WithTheParameterPageShownOnlyTheStateIsRead) {
    Rig rig;
    rig.page.setSelectedIndex(0, 2);
    rig.start();
    ASSERT_TRUE(rig.moreRequests(2 + 6));
    rig.page.setControlPageVisible(false);
    ASSERT_TRUE(rig.moreRequests(5));  // the cycle under way ends, then state reads alone
    rig.view.clear();
    const std::size_t from = rig.drive.requestCount();
    ASSERT_TRUE(rig.moreRequests(3));
    rig.stop();
    const auto log = rig.drive.requests();
    for (std::size_t i = from; i < log.size(); ++i) {
        EXPECT_EQ(log[i].address, kStateRegister);
        if (i > from) {  // a one-second pause between them, at the least
            EXPECT_GE(log[i].at - log[i - 1].at, 900ms);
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
    rig.start();
    for (const auto& c : cases) {
        rig.drive.setRegister(kStateRegister, c.state);
        EXPECT_TRUE(rig.eventually([&] {
            return rig.view.lamp(Lamp::RUN) == c.run && rig.view.lamp(Lamp::STOP) == c.stop &&
                   rig.view.lamp(Lamp::F_R) == c.fr;
        })) << c.state;
    }
}

TEST(Poller, FaultCodeLightsErrAndIsLogged) {
    Rig rig;
    rig.start();
    rig.drive.setRegister(kFaultCodeRegister, 12);
    EXPECT_TRUE(rig.eventually([&] { return rig.view.lamp(Lamp::ERR); }));
    EXPECT_TRUE(rig.eventually([] { return LogCapture::contains("0x8000错误代码为： 12"); }));
    rig.drive.setRegister(kFaultCodeRegister, 0);
    EXPECT_TRUE(rig.eventually([&] { return rig.view.lampKnown(Lamp::ERR) && !rig.view.lamp(Lamp::ERR); }));
}

TEST(Poller, SlotsWithoutComboBoxOrOutOfRangeAreSkippedWithTheirLines) {
    Rig rig;
    rig.page.setSelectedIndex(4, PageState::kNoComboBox);
    rig.page.setSelectedIndex(2, 100000);
    rig.start();
    ASSERT_TRUE(rig.moreRequests(2 + 3 * 4));
    rig.stop();
    EXPECT_GE(LogCapture::count("指针为空 4"), 2);
    EXPECT_GE(LogCapture::count("数据长度不匹配跳过"), 2);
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
    rig.pollerTable.monitor = items;
    rig.page.setSelectedIndex(0, 1);
    rig.start();
    EXPECT_TRUE(rig.eventually([&] { return rig.view.text(0) == "50.00"; }));
    ASSERT_TRUE(rig.moreRequests(3 * 5));
    EXPECT_EQ(monitorEvents(rig.view.events(), 0), 1);  // 5000 stays 5000: written once

    rig.page.setSelectedIndex(0, 2);  // same raw value, the new item's text
    EXPECT_TRUE(rig.eventually([&] { return rig.view.text(0) == "5000"; }));
    rig.view.clear();
    rig.page.setSelectedIndex(0, 3);  // same value, same text, still another item: rewritten
    EXPECT_TRUE(rig.eventually([&] { return monitorEvents(rig.view.events(), 0) == 1; }));
    EXPECT_EQ(rig.view.text(0), "50.00");
    ASSERT_TRUE(rig.moreRequests(3 * 5));
    EXPECT_EQ(monitorEvents(rig.view.events(), 0), 1);
}

TEST(Poller, NullItemKeepsTheReadOutAndAValueChangeRewritesIt) {
    Rig rig;
    rig.drive.setRegister(0x1001, 100);
    rig.page.setSelectedIndex(0, 2);
    rig.start();
    EXPECT_TRUE(rig.eventually([&] { return rig.view.text(0) == "1.00"; }));
    rig.drive.setRegister(0x1001, 65535);
    EXPECT_TRUE(rig.eventually([&] { return rig.view.text(0) == "655.35"; }));
    rig.page.setSelectedIndex(0, 0);
    rig.view.clear();
    rig.drive.setRegister(0x1001, 7);
    ASSERT_TRUE(rig.moreRequests(3 * 4));
    EXPECT_EQ(monitorEvents(rig.view.events(), 0), 0);
    EXPECT_EQ(rig.view.text(0), "655.35");
}

TEST(Poller, ASilentDriveDarkensComAndZeroesTheGauges) {
    Rig rig;
    rig.drive.setRegister(0x1002, 3000);
    rig.start();
    EXPECT_TRUE(rig.eventually([&] { return rig.view.lamp(Lamp::COM); }));
    rig.drive.setSilentAfter(0);
    EXPECT_TRUE(rig.eventually([&] { return !rig.view.lamp(Lamp::COM) && !rig.view.lamp(Lamp::Connect); }));
    const std::size_t from = rig.drive.requestCount();
    ASSERT_TRUE(rig.moreRequests(3));
    const auto log = rig.drive.requests();
    for (std::size_t i = from; i < log.size(); ++i) {
        EXPECT_EQ(log[i].address, kStateRegister);
        EXPECT_FALSE(log[i].answered);
        if (i > from) {  // time-out plus one second, at the least
            EXPECT_GE(log[i].at - log[i - 1].at, 1400ms);
        }
    }
    const auto events = rig.view.events();
    EXPECT_TRUE(hasEvent(events, RecordingView::Event::Hz, 0));
    EXPECT_TRUE(hasEvent(events, RecordingView::Event::Speed, 0));
    EXPECT_GE(LogCapture::count("Connection timed out"), 2);
    rig.drive.setSilentAfter(-1);
    EXPECT_TRUE(rig.eventually([&] { return rig.view.lamp(Lamp::COM) && rig.view.lamp(Lamp::Connect); }));
}

TEST(Poller, CorruptAndForeignRepliesAreLoggedAndPollingGoesOn) {
    struct Case {
        LineFault fault;
        const char* text;
    } cases[] = {{LineFault::BadCrc, "Invalid CRC"}, {LineFault::ForeignStation, "Response not from requested slave"}};
    for (const auto& c : cases) {
        Rig rig;
        rig.start();
        EXPECT_TRUE(rig.eventually([&] { return rig.view.lamp(Lamp::COM); }));
        rig.drive.setFault(c.fault);
        EXPECT_TRUE(rig.eventually([&] { return !rig.view.lamp(Lamp::COM); }));
        EXPECT_TRUE(rig.eventually([&] { return LogCapture::contains(QString::fromUtf8(c.text)); })) << c.text;
        rig.drive.setFault(LineFault::None);
        EXPECT_TRUE(rig.eventually([&] { return rig.view.lamp(Lamp::COM); }));
        // The full cycle is back: fault code and frequency are read and answered again.
        const std::size_t from = rig.drive.requestCount();
        ASSERT_TRUE(rig.moreRequests(8));
        const auto log = rig.drive.requests();
        int faultReads = 0;
        for (std::size_t i = from; i < log.size(); ++i) {
            EXPECT_TRUE(log[i].answered);
            faultReads += log[i].address == kFaultCodeRegister ? 1 : 0;
        }
        EXPECT_GE(faultReads, 1);
        EXPECT_TRUE(rig.view.lamp(Lamp::COM));
    }
}

TEST(Poller, APortThatVanishesWhilePollingLeavesComDarkAndStopWorks) {
    Rig rig;
    rig.start();
    EXPECT_TRUE(rig.eventually([&] { return rig.view.lamp(Lamp::COM); }));
    rig.drive.disappear();
    EXPECT_TRUE(rig.eventually([&] { return !rig.view.lamp(Lamp::COM) && !rig.view.lamp(Lamp::Connect); }));
    EXPECT_EQ(StatusPoller::liveCount(), 1);
    rig.stop();
    EXPECT_EQ(StatusPoller::liveCount(), 0);
}

TEST(Poller, StopEndsEveryWaitEarly) {
    // Pauses of an hour: a stop that waited for them would never return.
    for (bool silent : {false, true}) {
        Rig rig;
        if (silent)
            rig.drive.setSilentAfter(2);  // the two start writes, then nothing
        rig.page.setControlPageVisible(!silent);
        rig.start(PollerTiming{std::chrono::hours(1), std::chrono::hours(1)});
        ASSERT_TRUE(rig.requestsAtLeast(2));  // the start writes; the poller may be further on by now
        auto stopped = std::async(std::launch::async, [&] { rig.stop(); });
        EXPECT_EQ(stopped.wait_for(30s), std::future_status::ready);
        stopped.get();
        EXPECT_EQ(StatusPoller::liveCount(), 0);
    }
}

TEST(Poller, StopDuringATransactionEndsAfterIt) {
    SimOptions o;
    o.fault = LineFault::SlowReply;
    o.slowDelay = 300ms;
    Rig rig(VDX_data_LX350, o);
    rig.start();
    ASSERT_TRUE(rig.moreRequests(3));
    auto stopped = std::async(std::launch::async, [&] { rig.stop(); });
    EXPECT_EQ(stopped.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(StatusPoller::liveCount(), 0);
    for (const auto& r : rig.drive.requests())
        EXPECT_TRUE(r.answered);  // the transaction under way was finished, not cut
}
