// An adapter unplugged while the link polls, and its return: the link closes
// the port, says so once, leaves the pages stale and dark, looks for the port
// at the look interval of the link's clock, and reopens it and restarts the
// poller by itself when it is back. On the fake drive with fake time (the
// state machine), and once on a real pseudo-terminal behind a link that
// vanishes and comes back.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <future>
#include <memory>

#include "link/fake_drive.h"
#include "link/modbus.h"
#include "link/register_map.h"
#include "fake_link_test.h"
#include "link_fixtures.h"
#include "models/catalogue.h"
#include "support/fake_link.h"

using namespace vdx;
using namespace linktest;
using namespace std::chrono_literals;

namespace {

std::size_t countPhase(const RecordingView& view, LinkPhase phase) {
    std::size_t n = 0;
    for (const auto& e : view.only(RecordingView::Event::Status)) n += e.status.phase == phase ? 1 : 0;
    return n;
}

std::vector<LinkPhase> phases(const RecordingView& view) {
    std::vector<LinkPhase> out;
    for (const auto& e : view.only(RecordingView::Event::Status)) out.push_back(e.status.phase);
    return out;
}

bool polling(RecordingView& view) {
    return view.waitUntil([&] { return view.lamp(Lamp::COM) && !view.stale(); });
}

class HotPlug : public FakeLinkTest {
protected:
    bool waitForPhase(LinkPhase phase, std::size_t n = 1) {
        return view.waitUntil([&] { return countPhase(view, phase) >= n; });
    }
};

}  // namespace

TEST_F(HotPlug, AnUnpluggedAdapterIsToldOnceLookedForAndReopenedWithAPollerThatStartsAnew) {
    auto link = makeLink();
    run(*link);
    ASSERT_TRUE(polling(view));

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        drive.clearRequests();
        drive.unplug();
        ASSERT_TRUE(waitForPhase(LinkPhase::Lost, round));
        // Looked for at every look interval of the link's clock, and nothing else meanwhile.
        ASSERT_TRUE(drive.waitForLooks(4));
        const auto looks = drive.looks();
        for (std::size_t i = 1; i < looks.size(); ++i) EXPECT_EQ(looks[i] - looks[i - 1], timing.portLookInterval);
        EXPECT_TRUE(link->watchingPort());
        EXPECT_FALSE(link->pollerActive());
        EXPECT_EQ(StatusPoller::liveCount(), 0);
        EXPECT_EQ(drive.closes(), round);
        // A transaction that met the loss failed with its kind, and none came after it (the
        // loss may as well be seen between two transactions).
        const auto log = drive.requests();
        const auto failed =
            std::count_if(log.begin(), log.end(), [](const auto& r) { return r.outcome == LinkError::Io; });
        EXPECT_LE(failed, 1);
        if (failed == 1) {
            EXPECT_EQ(log.back().outcome, LinkError::Io);
        }
        drive.clearRequests();
        // The pages as a stop leaves them, and one message.
        EXPECT_TRUE(view.stale());
        EXPECT_FALSE(view.lamp(Lamp::COM));
        EXPECT_FALSE(view.lamp(Lamp::Connect));
        EXPECT_EQ(countPhase(view, LinkPhase::Lost), static_cast<std::size_t>(round));
        EXPECT_EQ(LogCapture::count(QStringLiteral("Port lost: /dev/ttyFAKE0")), round);

        // Back: the first time where it was, the second at another address.
        drive.plugIn(round == 1 ? QString() : QStringLiteral("/dev/ttyUSB3"));
        ASSERT_TRUE(waitForPhase(LinkPhase::Restored, round));
        ASSERT_TRUE(polling(view));
        EXPECT_TRUE(link->waitUntilIdle());
        EXPECT_FALSE(link->watchingPort());
        const auto statuses = view.only(RecordingView::Event::Status);
        EXPECT_EQ(statuses.back().status.port, round == 1 ? "/dev/ttyFAKE0" : "/dev/ttyUSB3");
        EXPECT_EQ(openedPorts().back(), statuses.back().status.port);
        EXPECT_EQ(drive.opens(), round + 1);
        // The new poller's first steps are its start writes, as after an OK.
        const auto after = drive.requests();
        ASSERT_GE(after.size(), 3u);
        EXPECT_EQ(after[0].function, kWriteSingleRegister);
        EXPECT_EQ(after[0].address, table.commandSource);
        EXPECT_EQ(after[1].function, kWriteSingleRegister);
        EXPECT_EQ(after[1].address, table.frequencySource);
        EXPECT_EQ(after[2].address, kStateRegister);
    }
    EXPECT_EQ(phases(view), (std::vector<LinkPhase>{LinkPhase::Opened, LinkPhase::Lost, LinkPhase::Restored,
                                                    LinkPhase::Lost, LinkPhase::Restored}));
    EXPECT_EQ(StatusPoller::liveCount(), 1);
}

TEST_F(HotPlug, ATransferStepUnderWayFailsWithIoAndLaterStepsAndCommandsFailClosedUntilThePortIsBack) {
    fakelink::TransactionGate gate;
    gate.install(drive);
    auto link = makeLink();
    run(*link);
    ASSERT_TRUE(polling(view));
    drive.set(0xF00E, 5000);
    gate.holdWhen([](const FakeDrive::Request& r) { return r.address == 0xF00E; });
    DriveLink* raw = link.get();
    auto step = std::async(std::launch::async, [raw] { return raw->read(0xF00E, 1); });
    ASSERT_TRUE(gate.waitHeld());
    drive.unplug();
    EXPECT_TRUE(gate.release());
    const ReadResult underWay = step.get();
    EXPECT_EQ(underWay.kind, LinkError::Io);
    EXPECT_EQ(failureWords(underWay), "port error: Input/output error");

    ASSERT_TRUE(waitForPhase(LinkPhase::Lost));
    EXPECT_EQ(link->read(0xF00E, 1).kind, LinkError::Closed);
    EXPECT_EQ(link->write(kControlWordRegister, 1).kind, LinkError::Closed);
    const uint64_t id = link->sendWrite(CommandKind::Control, kControlWordRegister, 1);
    ASSERT_TRUE(view.waitUntil([&] { return !view.only(RecordingView::Event::Command).empty(); }));
    const auto command = view.only(RecordingView::Event::Command).back().command;
    EXPECT_EQ(command.id, id);
    EXPECT_EQ(command.result.kind, LinkError::Closed);
    EXPECT_TRUE(link->watchingPort());  // a command does not end the watch
    EXPECT_EQ(countPhase(view, LinkPhase::Lost), 1u);

    drive.plugIn();
    ASSERT_TRUE(waitForPhase(LinkPhase::Restored));
    const ReadResult again = link->read(0xF00E, 1);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.values, std::vector<uint16_t>{5000});
}

TEST(HotPlugEnd, AStopANewLinkOrTheLinksEndEndsTheWatchAtOnce) {
    enum class Way { Stop, NewLink, Leave };
    const struct Case {
        Way way;
        const char* name;
    } cases[] = {{Way::Stop, "stop"}, {Way::NewLink, "new OK"}, {Way::Leave, "link ends"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        RecordingView view;
        PageState page;
        const PollerTable table = PollerTable::from(VDX_data_LX350);
        auto rig = std::make_unique<fakelink::FakeLink>(view, page, clock, LinkTiming{});
        fakelink::setUpDrive(rig->drive, VDX_data_LX350);
        rig->link.modbusRun(fakelink::settingsFor("/dev/ttyFAKE0"), table);
        ASSERT_TRUE(polling(view));
        rig->drive.unplug();
        ASSERT_TRUE(view.waitUntil([&] { return countPhase(view, LinkPhase::Lost) == 1; }));
        ASSERT_TRUE(rig->drive.waitForLooks(1));

        switch (c.way) {
            case Way::Stop:
                rig->link.stopPoller();
                ASSERT_TRUE(rig->link.waitUntilIdle());
                EXPECT_FALSE(rig->link.watchingPort());
                break;
            case Way::NewLink:
                // The adapter is still away: the new link fails to open, at
                // once (the lost port was closed: no replace wait).
                rig->link.modbusRun(fakelink::settingsFor("/dev/ttyFAKE1"), table);
                ASSERT_TRUE(rig->link.waitUntilIdle());
                EXPECT_FALSE(rig->link.watchingPort());
                EXPECT_EQ(phases(view),
                          (std::vector<LinkPhase>{LinkPhase::Opened, LinkPhase::Lost, LinkPhase::OpenFailed}));
                EXPECT_EQ(rig->ports(), (std::vector<QString>{"/dev/ttyFAKE0", "/dev/ttyFAKE1"}));
                break;
            case Way::Leave:
                rig.reset();  // returns: the watch does not hold the link thread
                EXPECT_EQ(StatusPoller::liveCount(), 0);
                EXPECT_EQ(phases(view), (std::vector<LinkPhase>{LinkPhase::Opened, LinkPhase::Lost}));
                continue;
        }
        // Back now, but nobody looks for it any more: it stays closed until the next OK.
        rig->drive.plugIn();
        const uint64_t id = rig->link.sendWrite(CommandKind::Control, kControlWordRegister, 1);
        ASSERT_TRUE(view.waitUntil([&] {
            for (const auto& e : view.only(RecordingView::Event::Command))
                if (e.command.id == id)
                    return true;
            return false;
        }));
        EXPECT_EQ(view.only(RecordingView::Event::Command).back().command.result.kind, LinkError::Closed);
        ASSERT_TRUE(rig->link.waitUntilIdle());
        EXPECT_EQ(rig->drive.opens(), 1);
        EXPECT_EQ(countPhase(view, LinkPhase::Restored), 0u);
        EXPECT_EQ(StatusPoller::liveCount(), 0);
    }
}

TEST(HotPlugOverPty, APseudoTerminalThatVanishesAndComesBackIsReopenedAndPolledAgain) {
    // A link in a folder of its own stands for the adapter's stable name.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("usb-VDX_RS485_Cable_0001-if00-port0"));
    auto first = std::make_unique<sim::SimulatedDrive>();
    ASSERT_EQ(first->error(), "");
    ASSERT_TRUE(QFile::link(QString::fromStdString(first->devicePath()), name));

    RecordingView view;
    PageState page;
    for (int i = 0; i < PageState::kSlots; ++i) page.setSelectedIndex(i, PageState::kNoSelection);
    LinkTiming timing;  // real time, short pauses
    timing.cyclePause = 2ms;
    timing.idlePause = 20ms;
    timing.portLookInterval = 20ms;
    const PollerTable table = PollerTable::from(VDX_data_LX350);
    Modbusinis settings = settingsFor(*first);
    settings.Address = name;
    std::unique_ptr<sim::SimulatedDrive> second;  // the adapter plugged in again
    DriveLink link(view, page, timing);
    link.modbusRun(settings, table);
    ASSERT_TRUE(polling(view));

    // Unplugged: the name goes, then the device (the master side closes; the open slave hangs up).
    ASSERT_TRUE(QFile::remove(name));
    first->disappear();
    ASSERT_TRUE(view.waitUntil([&] { return countPhase(view, LinkPhase::Lost) == 1; }));
    EXPECT_TRUE(view.waitUntil([&] { return view.stale() && !view.lamp(Lamp::COM); }));

    // Plugged in again: another pseudo-terminal behind the same name.
    second = std::make_unique<sim::SimulatedDrive>();
    ASSERT_EQ(second->error(), "");
    ASSERT_TRUE(QFile::link(QString::fromStdString(second->devicePath()), name));
    ASSERT_TRUE(view.waitUntil([&] { return countPhase(view, LinkPhase::Restored) == 1; }));
    const auto startsAndPolls = [&](const std::vector<sim::SimRequest>& log) {
        return log.size() >= 3 && log[0].function == kWriteSingleRegister && log[0].address == table.commandSource &&
               log[1].address == table.frequencySource &&
               std::any_of(log.begin() + 2, log.end(), [](const auto& r) { return r.address == kStateRegister; });
    };
    ASSERT_TRUE(second->waitFor(startsAndPolls, 20s));
    ASSERT_TRUE(polling(view));
    EXPECT_EQ(phases(view), (std::vector<LinkPhase>{LinkPhase::Opened, LinkPhase::Lost, LinkPhase::Restored}));
    EXPECT_EQ(view.only(RecordingView::Event::Status).back().status.port, name);
}
