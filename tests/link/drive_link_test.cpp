// The link thread on a fake drive and fake time: the reconnect sequence
// (first OK, replacing a link with its wait, one poller), ports that cannot be
// opened, stopping and leaving, user commands ahead of polls and transfer
// steps, and their outcomes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <optional>
#include <thread>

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

Modbusinis portSettings(const char* port = "/dev/ttyFAKE0") {
    return fakelink::settingsFor(QString::fromLatin1(port));
}

class LinkThread : public FakeLinkTest {
protected:
    // Waits until the drive has seen `n` requests of function 6 to `address`.
    bool writesTo(uint16_t address, std::size_t n) {
        return drive.waitFor([&](const auto& log) {
            return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [&](const auto& r) {
                       return r.function == 6 && r.address == address;
                   })) >= n;
        });
    }
};

}  // namespace

TEST_F(LinkThread, FirstOkOpensAtOnceLaterOksWaitAndLeaveOnePoller) {
    auto link = makeLink();
    run(*link);
    ASSERT_TRUE(writesTo(0x0006, 1));  // the poller's start writes
    EXPECT_EQ(drive.opens(), 1);
    EXPECT_EQ(drive.closes(), 0);
    const auto firstOpen = drive.requests().front().at;

    // Two OKs in a row: each replaces the link before it after the replace
    // wait. Whether the middle link's poller takes a step before the last OK
    // arrives depends on the threads; the last poller's start writes come at
    // least two replace waits after the first open either way.
    run(*link, "/dev/ttyFAKE1");
    run(*link, "/dev/ttyFAKE2");
    const auto startsAfterBothWaits = [&](const std::vector<FakeDrive::Request>& log) {
        for (const auto& r : log)
            if (r.function == 6 && r.address == 0x0004 && r.at - firstOpen >= 2 * timing.replaceWait)
                return true;
        return false;
    };
    ASSERT_TRUE(drive.waitFor(startsAfterBothWaits));
    ASSERT_TRUE(link->waitUntilIdle());
    EXPECT_EQ(drive.opens(), 3);
    EXPECT_EQ(drive.closes(), 2);
    EXPECT_EQ(StatusPoller::liveCount(), 1);
    EXPECT_EQ(openedPorts(), (std::vector<QString>{"/dev/ttyFAKE0", "/dev/ttyFAKE1", "/dev/ttyFAKE2"}));
    // Two replacements, each after the replace wait: no poller started between one wait and the next.
    std::vector<vdx::Clock::time_point> starts;
    for (const auto& r : drive.requests())
        if (r.function == 6 && r.address == 0x0004)
            starts.push_back(r.at);
    ASSERT_GE(starts.size(), 2u);  // the first poller's and the last one's, and maybe the middle one's
    ASSERT_LE(starts.size(), 3u);
    for (const auto& at : starts) {
        // the first poller starts right after the first open; any other only after a replace wait
        const auto since = at - firstOpen;
        EXPECT_TRUE(since < timing.replaceWait / 3 || since >= timing.replaceWait)
            << std::chrono::duration_cast<std::chrono::milliseconds>(since).count() << " ms";
    }
    const auto waiting = view.only(RecordingView::Event::Status);
    ASSERT_EQ(waiting.size(), 5u);  // opened; waiting, opened; waiting, opened
    EXPECT_EQ(waiting[0].status.phase, LinkPhase::Opened);
    EXPECT_EQ(waiting[1].status.phase, LinkPhase::Waiting);
    EXPECT_EQ(waiting[4].status.phase, LinkPhase::Opened);
    EXPECT_EQ(waiting[4].status.port, "/dev/ttyFAKE2");

    // One poller: after the last start writes the reads follow one cycle's order.
    drive.clearRequests();
    ASSERT_TRUE(drive.waitFor([](const auto& l) { return l.size() >= 16; }));
    std::vector<uint16_t> reads;
    for (const auto& r : drive.requests()) reads.push_back(r.address);
    std::size_t at = 0;
    while (at < reads.size() && reads[at] != kStateRegister) ++at;
    const std::vector<uint16_t> cycle = {0x3000, 0x8000, 0x1002};  // state, fault, frequency: each once
    for (std::size_t i = at; i + 1 < reads.size(); ++i) EXPECT_EQ(reads[i], cycle[(i - at) % cycle.size()]) << i;
}

// A scan takes the link's port: closeLink stops the poller, the link thread
// closes the port (the future tells when), commands then fail as the port not
// open, and the next OK opens at once, without the replace wait.
TEST_F(LinkThread, CloseLinkFreesThePortAndTheNextOkOpensWithoutTheReplaceWait) {
    auto link = makeLink();
    run(*link);
    ASSERT_TRUE(view.waitUntil([&] { return view.lamp(Lamp::COM); }));
    const std::shared_future<void> closed = link->closeLink();
    EXPECT_FALSE(link->hasClient());
    EXPECT_FALSE(view.lamp(Lamp::COM));  // dark at once, as a stop leaves it
    ASSERT_EQ(closed.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(drive.closes(), 1);
    ASSERT_TRUE(link->waitUntilIdle());
    EXPECT_FALSE(link->pollerActive());
    EXPECT_EQ(StatusPoller::liveCount(), 0);

    const std::size_t requests = drive.requestCount();
    link->sendWrite(CommandKind::Control, kControlWordRegister, 5);
    ASSERT_TRUE(view.waitUntil([&] { return !view.only(RecordingView::Event::Command).empty(); }));
    EXPECT_EQ(view.only(RecordingView::Event::Command).back().command.result.kind, LinkError::Closed);
    EXPECT_EQ(drive.requestCount(), requests);

    run(*link);
    ASSERT_TRUE(view.waitUntil([&] { return view.lamp(Lamp::COM); }));
    EXPECT_TRUE(link->hasClient());
    EXPECT_EQ(drive.opens(), 2);
    const auto statuses = view.only(RecordingView::Event::Status);
    ASSERT_EQ(statuses.size(), 2u);  // opened, opened: no wait between
    EXPECT_EQ(statuses[1].status.phase, LinkPhase::Opened);
}

// A stop says stale and darkens COM and Connect; the gauges keep the last
// values read (the drive may still run).
TEST_F(LinkThread, StoppingDarkensComKeepsTheGaugesAndCutsThePollerOff) {
    auto link = makeLink();
    run(*link);
    ASSERT_TRUE(view.waitUntil([&] { return view.lamp(Lamp::COM); }));
    link->stopPoller();
    const auto events = view.events();
    ASSERT_GE(events.size(), 3u);
    const auto* tail = &events[events.size() - 3];
    EXPECT_EQ(tail[0].kind, RecordingView::Event::Stale);
    EXPECT_TRUE(tail[0].shown);
    EXPECT_EQ(tail[1].kind, RecordingView::Event::LampEvent);
    EXPECT_EQ(tail[1].lamp, Lamp::COM);
    EXPECT_FALSE(tail[1].shown);
    EXPECT_EQ(tail[2].lamp, Lamp::Connect);
    EXPECT_FALSE(tail[2].shown);
    ASSERT_TRUE(link->waitUntilIdle());
    EXPECT_FALSE(link->pollerActive());
    EXPECT_EQ(StatusPoller::liveCount(), 0);
    // Nothing of the stopped poller arrives later, and a second stop does nothing.
    link->stopPoller();
    const std::size_t requests = drive.requestCount();
    link->sendWrite(CommandKind::Control, kControlWordRegister, 1);
    ASSERT_TRUE(drive.waitFor([&](const auto& l) { return l.size() > requests; }));
    ASSERT_TRUE(link->waitUntilIdle());
    const auto after = view.events();
    ASSERT_EQ(after.size(), events.size() + 1);
    EXPECT_EQ(after.back().kind, RecordingView::Event::Command);
}

// With the trend open, each cycle's readings reach the view through the
// link, stamped with the link's clock; a stopped poller's samples do not.
TEST_F(LinkThread, TrendSamplesComeThroughTheLinkAndStopWithThePoller) {
    drive.set(0x1003, 5400);  // NV45 bus voltage
    const uint16_t registers[] = {0x1003, VDX_data_LX350.VDX_RUN_HZ};
    page.setTrendSignals(registers);
    page.setTrendOpen(true);
    auto link = makeLink();
    run(*link);
    ASSERT_TRUE(view.waitUntil([&] { return view.trendSamples().size() >= 3; }));
    link->stopPoller();
    ASSERT_TRUE(link->waitUntilIdle());
    const auto samples = view.trendSamples();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        ASSERT_EQ(samples[i].readings.size(), 2u);
        EXPECT_EQ(samples[i].readings[0].address, 0x1003);
        EXPECT_TRUE(samples[i].readings[0].ok());
        EXPECT_EQ(samples[i].readings[0].raw, 5400);
        EXPECT_LE(samples[i].at, clock.now());
        if (i > 0) {
            EXPECT_GT(samples[i].at, samples[i - 1].at);
        }
    }
    const std::size_t requests = drive.requestCount();
    link->sendWrite(CommandKind::Control, kControlWordRegister, 1);
    ASSERT_TRUE(drive.waitFor([&](const auto& l) { return l.size() > requests; }));
    ASSERT_TRUE(link->waitUntilIdle());
    EXPECT_EQ(view.trendSamples().size(), samples.size());
    page.setTrendOpen(false);
}

namespace {

// Where the last cut-off of a poller begins in `events`: stale, COM and
// Connect dark, in one run.
std::optional<std::size_t> lastCutOff(const std::vector<RecordingView::Event>& events) {
    using E = RecordingView::Event;
    for (std::size_t i = events.size(); i-- > 0;) {
        if (i + 3 > events.size())
            continue;
        const E* e = &events[i];
        if (e[0].kind == E::Stale && e[0].shown && e[1].kind == E::LampEvent && e[1].lamp == Lamp::COM && !e[1].shown &&
            e[2].kind == E::LampEvent && e[2].lamp == Lamp::Connect && !e[2].shown)
            return i;
    }
    return std::nullopt;
}

}  // namespace

TEST(LinkStale, StopReplaceAndLeaveMarkTheViewStaleRightAwayAndANewPollersGoodReadClearsIt) {
    enum class Way { Stop, Replace, Leave };
    const struct Case {
        Way way;
        const char* name;
    } cases[] = {{Way::Stop, "stop"}, {Way::Replace, "new OK"}, {Way::Leave, "link ends"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        RecordingView view;
        PageState page;
        std::vector<RecordingView::Event> events;
        {
            fakelink::FakeLink rig(view, page, clock);
            fakelink::setUpDrive(rig.drive, VDX_data_LX350);
            rig.link.modbusRun(fakelink::settingsFor("/dev/ttyVDX1"), PollerTable::from(VDX_data_LX350));
            ASSERT_TRUE(view.waitUntil([&] { return view.lamp(Lamp::COM) && !view.stale(); }));
            if (c.way == Way::Stop) {
                rig.link.stopPoller();
                EXPECT_TRUE(view.stale());
                ASSERT_TRUE(rig.link.waitUntilIdle());
            } else if (c.way == Way::Replace) {
                rig.holdOpens(true);
                rig.link.modbusRun(fakelink::settingsFor("/dev/ttyVDX2"), PollerTable::from(VDX_data_LX350));
                EXPECT_TRUE(view.stale());
                ASSERT_TRUE(rig.waitOpenHeld());
                events = view.events();  // the old link closed, the new one not yet made
                EXPECT_TRUE(view.stale());
                rig.holdOpens(false);
                // The new poller's start is stale too, until its first good state read.
                EXPECT_TRUE(view.waitUntil([&] { return view.lamp(Lamp::COM) && !view.stale(); }));
            }
        }
        if (c.way != Way::Replace)
            events = view.events();
        const std::optional<std::size_t> cutOff = lastCutOff(events);
        ASSERT_TRUE(cutOff.has_value());
        // Nothing after the cut-off says current again.
        for (std::size_t i = *cutOff; i < events.size(); ++i)
            EXPECT_FALSE(events[i].kind == RecordingView::Event::Stale && !events[i].shown) << i;
        if (c.way != Way::Replace) {
            EXPECT_EQ(*cutOff + 3, events.size());
        }
    }
}

TEST_F(LinkThread, APortThatCannotBeOpenedIsLoggedWithItsNameAndCommandsFailClosed) {
    auto link = makeLink();
    drive.setOpenError(QStringLiteral("No such file or directory"));
    run(*link, "/dev/vdx-no-such-port");
    ASSERT_TRUE(link->waitUntilIdle());
    EXPECT_FALSE(link->pollerActive());
    EXPECT_EQ(StatusPoller::liveCount(), 0);
    EXPECT_TRUE(LogCapture::contains("No such file or directory /dev/vdx-no-such-port"));
    const auto status = view.only(RecordingView::Event::Status);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].status.phase, LinkPhase::OpenFailed);
    EXPECT_EQ(status[0].status.error, "No such file or directory");

    EXPECT_TRUE(link->hasClient());
    link->sendWrite(CommandKind::Control, kControlWordRegister, 1);
    ASSERT_TRUE(link->waitUntilIdle());
    const auto commands = view.only(RecordingView::Event::Command);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].command.result.kind, LinkError::Closed);
    EXPECT_EQ(drive.requestCount(), 0u);

    drive.setOpenError({});
    run(*link);
    ASSERT_TRUE(writesTo(0x0004, 1));
}

TEST_F(LinkThread, LeavingStopsThePollerFirst) {
    {
        auto link = makeLink();
        run(*link);
        ASSERT_TRUE(view.waitUntil([&] { return view.lamp(Lamp::COM); }));
    }
    EXPECT_EQ(StatusPoller::liveCount(), 0);
    EXPECT_EQ(drive.closes(), 1);
    const auto events = view.events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2].lamp, Lamp::COM);
    EXPECT_FALSE(events[events.size() - 2].shown);
    EXPECT_EQ(events.back().lamp, Lamp::Connect);
}

TEST_F(LinkThread, AUserCommandGoesOnTheWireRightAfterTheTransactionUnderWay) {
    fakelink::TransactionGate gate;
    gate.install(drive);
    auto link = makeLink();
    run(*link);
    ASSERT_TRUE(writesTo(0x0006, 1));
    gate.holdWhen([](const FakeDrive::Request& r) { return r.function == 3; });
    ASSERT_TRUE(gate.waitHeld());  // a poll read is under way
    const std::size_t before = drive.requestCount();
    const uint64_t stop = link->sendWrite(CommandKind::Control, kControlWordRegister,
                                          static_cast<uint16_t>(DriveCommand::DecelerateStop));
    const uint64_t setpoint = link->sendWrite(CommandKind::Setpoint, kSpeedSetpointRegister, 5000);
    EXPECT_EQ(setpoint, stop + 1);
    EXPECT_TRUE(gate.release());
    ASSERT_TRUE(drive.waitFor([&](const auto& l) { return l.size() >= before + 3; }));
    const auto log = drive.requests();
    EXPECT_EQ(log[before].function, 3);  // the poll read that was under way
    EXPECT_EQ(log[before + 1], (FakeDrive::Request{6, kControlWordRegister, 6, log[before + 1].at, LinkError::None}));
    EXPECT_EQ(log[before + 2],
              (FakeDrive::Request{6, kSpeedSetpointRegister, 5000, log[before + 2].at, LinkError::None}));
    ASSERT_TRUE(view.waitUntil([&] { return view.only(RecordingView::Event::Command).size() == 2; }));
    const auto outcomes = view.only(RecordingView::Event::Command);
    EXPECT_EQ(outcomes[0].command.id, stop);
    EXPECT_EQ(outcomes[0].command.kind, CommandKind::Control);
    EXPECT_TRUE(outcomes[0].command.result.ok());
    EXPECT_EQ(outcomes[1].command.id, setpoint);
    EXPECT_EQ(outcomes[1].command.value, 5000);
}

TEST_F(LinkThread, ARefusedOrUnansweredCommandReportsItsKind) {
    struct Case {
        FakeFailure failure;
        LinkError kind;
        int code;
    } cases[] = {{{LinkError::Exception, 3}, LinkError::Exception, 3},
                 {{LinkError::Timeout, 0}, LinkError::Timeout, 0},
                 {{LinkError::BadReply, 0}, LinkError::BadReply, 0}};
    auto link = makeLink();
    run(*link);
    ASSERT_TRUE(writesTo(0x0006, 1));
    for (const auto& c : cases) {
        drive.failAddress(kControlWordRegister, c.failure);
        link->sendWrite(CommandKind::Control, kControlWordRegister, 1);
        ASSERT_TRUE(link->waitUntilIdle());
        const auto outcomes = view.only(RecordingView::Event::Command);
        ASSERT_FALSE(outcomes.empty());
        EXPECT_EQ(outcomes.back().command.result.kind, c.kind);
        EXPECT_EQ(outcomes.back().command.result.exceptionCode, c.code);
        EXPECT_FALSE(outcomes.back().command.result.ok());
    }
}

TEST_F(LinkThread, TransferStepsAndPollStepsTakeTurnsAndCommandsGoBetweenSteps) {
    auto link = makeLink();
    run(*link);
    ASSERT_TRUE(writesTo(0x0006, 1));
    drive.set(0xF00E, 5000);
    drive.clearRequests();
    std::atomic<int> sent{0};
    std::vector<ReadResult> results;
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i) {
            results.push_back(link->read(0xF00E, 1));
            if (i == 5)
                sent.store(1);
        }
    });
    // A command while the transfer runs goes between two of its steps.
    while (sent.load() == 0) std::this_thread::yield();
    link->sendWrite(CommandKind::Control, kControlWordRegister, 1);
    worker.join();
    ASSERT_EQ(results.size(), 20u);
    for (const auto& r : results) EXPECT_EQ(r.values, std::vector<uint16_t>{5000});
    const auto log = drive.requests();
    int transfers = 0;
    int polls = 0;
    bool command = false;
    for (const auto& r : log) {
        if (r.address == 0xF00E)
            ++transfers;
        else if (r.function == 3)
            ++polls;
        else if (r.address == kControlWordRegister)
            command = true;
    }
    EXPECT_EQ(transfers, 20);
    EXPECT_GE(polls, 10);  // the poller was not starved (the control page is shown: no pauses mid-cycle)
    EXPECT_TRUE(command);
}

// A transfer read that took another request's reply is put in doubt by the
// read after it, and that is often a poll step's: the link hands the doubt
// on with the next transfer read, so the transfer reads its value again.
TEST_F(LinkThread, AReadPutInDoubtOnAPollStepIsReportedToTheNextTransferRead) {
    auto link = makeLink();
    run(*link);
    ASSERT_TRUE(writesTo(0x0006, 1));
    drive.set(0xF00E, 5000);
    // Every 4th transfer read goes out of step: it takes the reply of the read before.
    std::atomic<int> transfers{0};
    drive.setGate([&](const FakeDrive::Request& r) {
        if (r.address == 0xF00E && ++transfers % 4 == 0)
            drive.answerOutOfStep(1);
    });
    int wrong = 0;
    int doubted = 0;
    for (int i = 0; i < 40; ++i) {
        const ReadResult r = link->read(0xF00E, 1);
        doubted += r.doubted;
        wrong += r.ok() && r.values != std::vector<uint16_t>{5000} ? 1 : 0;
    }
    drive.setGate({});
    // 10 went out of step; the last one's doubt comes with a read after the loop.
    EXPECT_GE(doubted, 9);
    EXPECT_LE(wrong, doubted + 1);
}

TEST_F(LinkThread, TransferStepsWithoutALinkFailClosedAndLeavingReleasesAWaitingStep) {
    auto link = makeLink();
    EXPECT_EQ(link->read(0xF00E, 1).kind, LinkError::Closed);
    EXPECT_EQ(link->write(0x0004, 2).kind, LinkError::Closed);

    // A step held in the drive while the link is destroyed: the step ends, the destructor joins.
    fakelink::TransactionGate gate;
    gate.install(drive);
    gate.holdWhen([](const FakeDrive::Request& r) { return r.address == 0xF00E; });
    run(*link);
    ASSERT_TRUE(writesTo(0x0006, 1));
    DriveLink* raw = link.get();
    auto step = std::async(std::launch::async, [raw] { return raw->read(0xF00E, 1); });
    ASSERT_TRUE(gate.waitHeld());
    auto destroyed = std::async(std::launch::async, [&] { link.reset(); });
    EXPECT_TRUE(gate.release());
    destroyed.get();
    EXPECT_TRUE(step.get().ok());  // the step under way was finished, not cut
    EXPECT_EQ(StatusPoller::liveCount(), 0);
}

TEST(LinkThreadRealTime, TheReplaceWaitEndsWhenTheLinkIsDestroyed) {
    // An hour's replace wait in real time: a destructor that waited for it would never return.
    LinkTiming timing;
    timing.replaceWait = std::chrono::hours(1);
    FakeClock driveClock;
    FakeDrive drive(driveClock, timing);
    fakelink::setUpDrive(drive, VDX_data_LX350);
    RecordingView view;
    PageState page;
    {
        DriveLink link(view, page, timing, steadyClock(),
                       [&](const Modbusinis&, const LinkTiming&) { return drive.connect(); });
        link.modbusRun(portSettings(), PollerTable::from(VDX_data_LX350));
        link.modbusRun(portSettings(), PollerTable::from(VDX_data_LX350));
        ASSERT_TRUE(view.waitUntil([&] {
            for (const auto& e : view.events())
                if (e.kind == RecordingView::Event::Status && e.status.phase == LinkPhase::Waiting)
                    return true;
            return false;
        }));
    }
    EXPECT_EQ(drive.opens(), 1);
    EXPECT_EQ(StatusPoller::liveCount(), 0);
}

// The settings' response time-out reaches the transport the link makes, their
// retry count sends failed requests again (transfer steps and user commands
// alike, each saying so), and the traffic counters count every request the
// drive saw once, starting anew with each link.
TEST(LinkOptionsThread, TimeOutAndRetriesReachTheTransportAndEveryRequestIsCounted) {
    FakeClock clock;
    LinkTiming timing;
    FakeDrive drive(clock, timing);
    fakelink::setUpDrive(drive, VDX_data_LX350);
    RecordingView view;
    PageState page;
    for (int i = 0; i < PageState::kSlots; ++i) page.setSelectedIndex(i, PageState::kNoSelection);
    std::mutex m;  // Protects timings.
    std::vector<LinkTiming> timings;
    DriveLink link(view, page, timing, clock, [&](const Modbusinis&, const LinkTiming& t) {
        std::lock_guard lock(m);
        timings.push_back(t);
        return drive.connect();
    });
    const auto open = [&](const Modbusinis& settings) {
        drive.clearRequests();  // the old link's poller is stopped: what follows is the new link's
        link.modbusRun(settings, PollerTable::from(VDX_data_LX350));
        link.stopPoller();
        ASSERT_TRUE(link.waitUntilIdle());
        EXPECT_EQ(link.traffic().requests, drive.requestCount());
    };
    constexpr uint16_t kMaxFrequency = 0xF00E;

    // The defaults: 500 ms, and a request that fails stays failed.
    open(portSettings());
    drive.failNext({FakeFailure{LinkError::Timeout}});
    const ReadResult once = link.read(kMaxFrequency, 1);
    EXPECT_EQ(once.kind, LinkError::Timeout);
    EXPECT_EQ(once.retries, 0);
    EXPECT_EQ(link.traffic().requests, drive.requestCount());
    EXPECT_GE(link.traffic().timeouts, 1u);
    EXPECT_EQ(link.traffic().retries, 0u);

    Modbusinis settings = portSettings("/dev/ttyFAKE1");
    settings.ResponseTimeout = 1500;
    settings.Retries = 2;
    open(settings);
    const LinkTraffic before = link.traffic();
    EXPECT_EQ(before.timeouts, 0u);  // a new link, new counts
    {
        std::lock_guard lock(m);
        ASSERT_EQ(timings.size(), 2u);
        EXPECT_EQ(timings[0].responseTimeout, 500ms);
        EXPECT_EQ(timings[1].responseTimeout, 1500ms);
        EXPECT_EQ(timings[1].lateReplyLimit, timing.lateReplyLimit);
    }
    drive.failNext({FakeFailure{LinkError::Timeout}});
    const ReadResult read = link.read(kMaxFrequency, 1);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.values, std::vector<uint16_t>{*drive.get(kMaxFrequency)});
    EXPECT_EQ(read.retries, 1);

    drive.failNext({FakeFailure{LinkError::BadCrc}, FakeFailure{LinkError::Timeout}});
    link.sendWrite(CommandKind::Control, kControlWordRegister, 1);
    ASSERT_TRUE(view.waitUntil([&] { return !view.only(RecordingView::Event::Command).empty(); }));
    const WriteResult command = view.only(RecordingView::Event::Command).back().command.result;
    EXPECT_TRUE(command.ok());
    EXPECT_EQ(command.retries, 2);

    drive.failNext({FakeFailure{LinkError::Exception, 3}});
    EXPECT_EQ(link.read(kMaxFrequency, 1).retries, 0);  // the drive answered

    ASSERT_TRUE(link.waitUntilIdle());
    const LinkTraffic after = link.traffic();
    EXPECT_EQ(after.requests, drive.requestCount());
    EXPECT_EQ(after.requests - before.requests, 6u);
    EXPECT_EQ(after.retries - before.retries, 3u);
    EXPECT_EQ(after.timeouts - before.timeouts, 2u);
    EXPECT_EQ(after.crcErrors - before.crcErrors, 1u);
    EXPECT_EQ(after.exceptions - before.exceptions, 1u);
    EXPECT_EQ(after.replies - before.replies, 3u);
}
