// The reconnect sequence: first OK, replacing a link (3 s wait, one poller),
// ports that cannot be opened, stopping and leaving.
#include <gtest/gtest.h>

#include <algorithm>

#include "link/modbus.h"
#include "link/register_map.h"
#include "link_fixtures.h"
#include "models/catalogue.h"

using namespace vdx;
using namespace vdx::sim;
using namespace linktest;

namespace {

// Runs each test against a simulated drive on a port of its own. The link works through the
// globals client, Modbusini and VDX_data_main, so SetUp gives them known values and TearDown
// clears them; otherwise one test's port or open client would reach the next.
class ModbusRun : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here ends SetUp, and gtest then skips the test body but still calls
        // TearDown.
        ASSERT_EQ(drive.error(), "");
        VDX_data_main = VDX_data_LX350;
        Modbusini = settingsFor(drive, 115200);
        client.set(nullptr);
        // With no selection in any slot, the poller adds no monitor reads to its cycle.
        for (int i = 0; i < PageState::kSlots; ++i) page.setSelectedIndex(i, PageState::kNoSelection);
    }
    void TearDown() override {
        client.set(nullptr);
        Modbusini = Modbusinis{};
        VDX_data_main = VDX_data{};
    }
    // Stands in for the real wait: the duration is noted and the call returns at once, so
    // replacing a link costs no three seconds. The lambda holds this, so the fixture must outlive
    // the link, which it does as each link is a local of a test body.
    DriveLink::Wait recordWait() {
        return [this](std::chrono::milliseconds d) {
            std::lock_guard lock(m);
            waits.push_back(d);
        };
    }
    std::vector<std::chrono::milliseconds> recordedWaits() {
        std::lock_guard lock(m);
        return waits;
    }
    // Counts writes to 0x0004, the command source in the LX350 table and the first thing a
    // starting poller writes. Gives false if fewer than count arrive within 20 s.
    bool startWrites(std::size_t count) {
        return drive.waitFor(
            [&](const auto& log) {
                std::size_t n = 0;
                for (const auto& r : log) n += (r.function == 6 && r.address == 0x0004) ? 1 : 0;
                return n >= count;
            },
            20s);
    }

    // Declared first, hence destroyed last: it still exists while the drive and the view are torn
    // down.
    LogCapture logs;
    SimulatedDrive drive{fast()};
    RecordingView view;
    PageState page;
    std::mutex m;
    std::vector<std::chrono::milliseconds> waits;

    static SimOptions fast() {
        SimOptions o;
        o.baudRate = 115200;
        return o;
    }
};

}  // namespace

TEST_F(ModbusRun, ModbusinitStoresTheClientBeforeOpening) {
    InitResult ok = modbusinit();
    EXPECT_EQ(ok.error, "");
    EXPECT_EQ(client.get(), ok.client);
    EXPECT_TRUE(ok.client->isOpen());
    // A failed open still replaces the stored client, so the global then holds the closed one and
    // not the open one from before.
    Modbusini.Address = "/dev/vdx-no-such-port";
    InitResult failed = modbusinit();
    EXPECT_FALSE(failed.error.isEmpty());
    EXPECT_EQ(client.get(), failed.client);
    EXPECT_FALSE(failed.client->isOpen());
}

TEST_F(ModbusRun, FirstOkOpensAtOnceLaterOksWaitAndLeaveOnePoller) {
    DriveLink link(view, page, recordWait());
    link.modbusRun();
    EXPECT_TRUE(recordedWaits().empty());
    const auto first = client.get();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isOpen());
    EXPECT_TRUE(link.pollerRunning());
    // Makes sure the first poller really talks to the drive before it is replaced.
    ASSERT_TRUE(startWrites(1));

    link.modbusRun();
    link.modbusRun();
    // Three runs give two waits, because the first had no link to replace.
    EXPECT_EQ(recordedWaits(), (std::vector<std::chrono::milliseconds>{3000ms, 3000ms}));
    EXPECT_FALSE(first->isOpen());
    EXPECT_NE(client.get(), first);
    EXPECT_TRUE(client.get()->isOpen());
    EXPECT_EQ(StatusPoller::liveCount(), 1);
    // The last poller's start is complete once the frequency source was written.
    ASSERT_TRUE(drive.waitFor(
        [](const auto& log) {
            return std::any_of(log.begin(), log.end(), [](const auto& r) { return r.function == 6 && r.address == 6; });
        },
        20s));

    // One poller: after the last start writes the reads follow one cycle's order.
    drive.clearRequests();
    ASSERT_TRUE(drive.waitFor([](const auto& log) { return log.size() >= 16; }, 20s));
    const auto reads = readAddresses(drive.requests());
    // The log may begin in the middle of a cycle after the clear, so the comparison starts at the
    // first state read.
    std::size_t at = 0;
    while (at < reads.size() && reads[at] != kStateRegister) ++at;
    const std::vector<uint16_t> cycle = {0x3000, 0x8000, 0x1002, 0x1002};
    for (std::size_t i = at; i + 1 < reads.size(); ++i) EXPECT_EQ(reads[i], cycle[(i - at) % cycle.size()]) << i;
}

TEST_F(ModbusRun, StoppingDarkensComAndZeroesTheGauges) {
    DriveLink link(view, page, recordWait());
    link.modbusRun();
    // COM has to be lit first, or its going dark would prove nothing.
    ASSERT_TRUE(view.waitUntil([&] { return view.lamp(Lamp::COM); }));
    link.stopPoller();
    // Checked without waiting: stopPoller returns only once the poller is gone, so no late event
    // can follow the four examined below.
    EXPECT_FALSE(link.pollerRunning());
    EXPECT_EQ(StatusPoller::liveCount(), 0);
    const auto events = view.events();
    // Must be fatal, as size() - 4 is unsigned and would wrap round with fewer events.
    ASSERT_GE(events.size(), 4u);
    const auto* tail = &events[events.size() - 4];
    EXPECT_EQ(tail[0].kind, RecordingView::Event::LampEvent);
    EXPECT_EQ(tail[0].lamp, Lamp::COM);
    EXPECT_FALSE(tail[0].shown);
    EXPECT_EQ(tail[1].lamp, Lamp::Connect);
    EXPECT_FALSE(tail[1].shown);
    EXPECT_EQ(tail[2].kind, RecordingView::Event::Hz);
    EXPECT_EQ(tail[2].value, 0);
    EXPECT_EQ(tail[3].kind, RecordingView::Event::Speed);
    EXPECT_EQ(tail[3].value, 0);
    link.stopPoller();  // none runs: nothing happens
    EXPECT_EQ(view.events().size(), events.size());
}

TEST_F(ModbusRun, APortThatCannotBeOpenedIsLoggedWithItsName) {
    DriveLink link(view, page, recordWait());
    link.modbusRun();
    ASSERT_TRUE(link.pollerRunning());

    Modbusini.Address = "/dev/vdx-no-such-port";
    link.modbusRun();
    // The old poller was stopped for the replacement, and none is started on a port that did not
    // open.
    EXPECT_FALSE(link.pollerRunning());
    EXPECT_EQ(StatusPoller::liveCount(), 0);
    EXPECT_TRUE(LogCapture::contains("No such file or directory /dev/vdx-no-such-port"));
    ASSERT_TRUE(client);
    // Callers can go on using the global client after a failed open: requests come back as Closed.
    EXPECT_EQ(client->readHoldingRegisters(kStateRegister, 1).kind, LinkError::Closed);
    EXPECT_EQ(client->writeSingleRegister(kControlWordRegister, 1).kind, LinkError::Closed);
    EXPECT_FALSE(view.lamp(Lamp::COM));

    // Held by another program.
    ModbusClient other(settingsFor(drive, 115200));
    // Takes the drive's port first, so the link's own open finds it busy.
    ASSERT_EQ(other.open(), "");
    Modbusini = settingsFor(drive, 115200);
    link.modbusRun();
    EXPECT_FALSE(link.pollerRunning());
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("Device or resource busy ") + Modbusini.Address));
    other.close();
    // The same DriveLink recovers once the port is free; an earlier failure does not block later
    // runs.
    link.modbusRun();
    EXPECT_TRUE(link.pollerRunning());
}

TEST_F(ModbusRun, LeavingStopsThePollerFirst) {
    {
        DriveLink link(view, page, recordWait());
        link.modbusRun();
        ASSERT_TRUE(view.waitUntil([&] { return view.lamp(Lamp::COM); }));
    }
    // The block's end destroyed the link, and its destructor stopped the poller. The view is a
    // fixture member, so the closing events can still be read.
    EXPECT_EQ(StatusPoller::liveCount(), 0);
    const auto events = view.events();
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[events.size() - 4].lamp, Lamp::COM);
    EXPECT_FALSE(events[events.size() - 4].shown);
    EXPECT_EQ(events.back().kind, RecordingView::Event::Speed);
}

TEST_F(ModbusRun, TheProgramWaitsThreeSecondsBeforeReopening) {
    // No wait is passed, so the link's default one really blocks here.
    DriveLink link(view, page);
    link.modbusRun();
    const auto start = std::chrono::steady_clock::now();
    link.modbusRun();
    // Only a lower bound, since stopping and reopening take time of their own.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_TRUE(link.pollerRunning());
}
