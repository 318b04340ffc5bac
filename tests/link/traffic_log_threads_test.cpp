// The transaction records across threads: the receiver on its event loop gets
// whole records in batches, in order, while the writer appends faster than a
// small log keeps (those pushed out are counted, none is lost unseen); and
// the link thread records every request the drive saw,
// the poller's, the transfers' and the user commands', across two links.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <thread>

#include "link/fake_drive.h"
#include "link/link_traffic.h"
#include "link/modbus.h"
#include "link/register_map.h"
#include "link/traffic_log.h"
#include "link_fixtures.h"
#include "models/catalogue.h"
#include "support/fake_link.h"

using namespace vdx;
using namespace linktest;
using namespace std::chrono_literals;

namespace {

// Every field follows from the sequence number, so that a record mixed from two is seen.
TrafficRecord numbered(uint64_t seq) {
    TrafficRecord r;
    r.address = static_cast<uint16_t>(seq * 7);
    r.countOrValue = static_cast<uint16_t>(seq >> 3);
    r.at = vdx::Clock::time_point(std::chrono::microseconds(seq));
    r.turnaround = std::chrono::microseconds(seq * 3);
    std::vector<uint8_t> reply(seq % 61);
    for (std::size_t k = 0; k < reply.size(); ++k) reply[k] = static_cast<uint8_t>(seq + k);
    r.frames.setReply(reply);
    const uint8_t request[6] = {1, 3, static_cast<uint8_t>(seq), 0, 0, 1};
    r.frames.setRtuRequest(request, 6);
    return r;
}

bool whole(const TrafficRecord& r) {
    TrafficRecord want = numbered(r.seq);
    return r.address == want.address && r.countOrValue == want.countOrValue && r.at == want.at &&
           r.turnaround == want.turnaround && r.frames == want.frames;
}

Modbusinis stationThreeSettings(const char* port) {
    Modbusinis s = fakelink::settingsFor(QString::fromLatin1(port));
    s.InverterAddress = 3;
    return s;
}

}  // namespace

TEST(TrafficLogThreads, TheReceiverGetsWholeRecordsInOrderWhileTheWriterOutrunsTheLog) {
    int argc = 1;
    char program[] = "link_threads_test";
    char* argv[] = {program, nullptr};
    QCoreApplication app(argc, argv);
    TrafficLog log(64);  // small: the writer pushes records out before the receiver takes them
    CallInbox inbox;
    constexpr uint64_t kTotal = 100'000;
    uint64_t received = 0;
    uint64_t pushedOut = 0;
    uint64_t torn = 0;
    uint64_t seen = 0;  // the newest seq received
    int batches = 0;
    log.connect(inbox, [&](std::vector<TrafficRecord> records, uint64_t lost) {
        ++batches;
        pushedOut += lost;
        for (const TrafficRecord& r : records) {
            if (r.seq <= seen)
                ADD_FAILURE() << "seq " << r.seq << " after " << seen;
            torn += whole(r) ? 0 : 1;
            seen = r.seq;
        }
        received += records.size();
    });
    std::thread writer([&] {
        for (uint64_t seq = 1; seq <= kTotal; ++seq) log.append(numbered(seq));
    });
    // Every record comes as received or pushed out: the loop sleeps until the next batch.
    while (received + pushedOut < kTotal) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    writer.join();
    EXPECT_EQ(torn, 0u);
    EXPECT_EQ(received + pushedOut, kTotal);  // each record either received or counted as pushed out
    EXPECT_EQ(pushedOut, log.pushedOut());
    EXPECT_EQ(seen, kTotal);
    EXPECT_LT(batches, static_cast<int>(kTotal));  // records come in batches, not one call each
    EXPECT_EQ(log.lastSeq(), kTotal);
}

// The counters go to the GUI thread once per ask: the first change after it
// comes, the changes that follow wait for the next ask, which then gets the
// counters as they are at once.
TEST(TrafficLogThreads, CountersAreHandedOverOncePerAsk) {
    int argc = 1;
    char program[] = "link_threads_test";
    char* argv[] = {program, nullptr};
    QCoreApplication app(argc, argv);
    CallInbox inbox;
    TrafficCounters counters;
    std::vector<uint64_t> shown;
    const auto ask = [&] {
        counters.reportNextChange(inbox, [&](const LinkTraffic& t) { shown.push_back(t.requests); });
    };
    ask();
    const auto count = [&](int n) {
        std::thread([&] {
            for (int i = 0; i < n; ++i) counters.record(LinkError::None, 1ms, false);
        }).join();
    };
    count(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, std::vector<uint64_t>{1});  // the first change; the other two wait for an ask
    count(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, std::vector<uint64_t>{1});
    ask();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, (std::vector<uint64_t>{1, 5}));  // what changed meanwhile, at once
    ask();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.size(), 2u);  // nothing changed since
}

// What the link thread records is what the drive saw, in the same order,
// across a new link; the records and the counters agree on each link.
TEST(TrafficLogThreads, TheLinkRecordsEveryRequestTheDriveSaw) {
    FakeClock clock;
    LinkTiming timing;
    FakeDrive drive(clock, timing);
    fakelink::setUpDrive(drive, VDX_data_LX350);
    RecordingView view;
    PageState page;
    for (int i = 0; i < PageState::kSlots; ++i) page.setSelectedIndex(i, PageState::kNoSelection);
    DriveLink link(view, page, timing, clock, [&](const Modbusinis&, const LinkTiming&) { return drive.connect(); });
    constexpr uint16_t kMaxFrequency = 0xF00E;

    link.modbusRun(stationThreeSettings("/dev/ttyFAKE0"), PollerTable::from(VDX_data_LX350));
    link.stopPoller();
    ASSERT_TRUE(link.waitUntilIdle());
    drive.failNext({FakeFailure{LinkError::Timeout}, FakeFailure{LinkError::Exception, 3}});
    EXPECT_EQ(link.read(kMaxFrequency, 1).kind, LinkError::Timeout);
    EXPECT_EQ(link.write(kMaxFrequency, 4000).kind, LinkError::Exception);
    link.sendWrite(CommandKind::Setpoint, kSpeedSetpointRegister, 500);
    ASSERT_TRUE(view.waitUntil([&] { return !view.only(RecordingView::Event::Command).empty(); }));
    ASSERT_TRUE(link.waitUntilIdle());
    const uint64_t firstLink = link.trafficLog().lastSeq();
    EXPECT_EQ(firstLink, link.traffic().requests);

    Modbusinis second = stationThreeSettings("/dev/ttyFAKE1");
    second.Retries = 1;
    link.modbusRun(second, PollerTable::from(VDX_data_LX350));
    link.stopPoller();
    ASSERT_TRUE(link.waitUntilIdle());
    drive.failNext({FakeFailure{LinkError::BadCrc}});
    EXPECT_TRUE(link.read(kMaxFrequency, 1).ok());
    ASSERT_TRUE(link.waitUntilIdle());

    const std::vector<FakeDrive::Request> requests = drive.requests();
    const std::vector<TrafficRecord> records = link.trafficLog().take();
    ASSERT_EQ(records.size(), requests.size());
    EXPECT_EQ(records.size() - firstLink, link.traffic().requests);  // the counters start anew, the records go on
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].seq, i + 1);
        EXPECT_EQ(records[i].station, 3);
        EXPECT_EQ(records[i].function, requests[i].function);
        EXPECT_EQ(records[i].address, requests[i].address);
        EXPECT_EQ(records[i].countOrValue, requests[i].value);
        EXPECT_EQ(records[i].kind, requests[i].outcome);
        EXPECT_EQ(records[i].at, requests[i].at);
    }
    const TrafficRecord& command = records[firstLink - 1];
    EXPECT_EQ(command.function, kWriteSingleRegister);
    EXPECT_EQ(command.address, kSpeedSetpointRegister);
    EXPECT_EQ(command.countOrValue, 500);
    EXPECT_EQ(records.back().attempt, 1);  // the retry after the bad checksum
    EXPECT_EQ(records[records.size() - 2].kind, LinkError::BadCrc);
}
