// The transaction records: the log keeps the newest nobody took, with exact
// sequence numbers, and counts those it pushed out; the retrying transport records every try on the
// fake drive with a fake clock, exactly as the counters count them, with the
// clock's times and the frames' bytes; the checksum against known frames.
#include <gtest/gtest.h>

#include <map>

#include "link/fake_drive.h"
#include "link/link_traffic.h"
#include "link/retrying_transport.h"
#include "link/traffic_log.h"

using namespace vdx;
using namespace std::chrono_literals;

namespace {

constexpr uint16_t kRecordedRegister = 0xF00E;

// A record whose every field follows from `i`, with `i % 40` reply bytes.
TrafficRecord numbered(uint64_t i) {
    TrafficRecord r;
    r.address = static_cast<uint16_t>(i);
    r.countOrValue = static_cast<uint16_t>(i >> 16);
    r.at = Clock::time_point(std::chrono::milliseconds(i));
    r.kind = i % 3 == 0 ? LinkError::Timeout : LinkError::None;
    std::vector<uint8_t> reply(i % 40);
    for (std::size_t k = 0; k < reply.size(); ++k) reply[k] = static_cast<uint8_t>(i + k);
    r.frames.setReply(reply);
    return r;
}

}  // namespace

TEST(TrafficLog, KeepsTheNewestTenThousandWithExactSequenceNumbers) {
    TrafficLog log;
    ASSERT_GE(log.capacity(), 10000u);
    EXPECT_EQ(log.lastSeq(), 0u);
    EXPECT_TRUE(log.take().empty());

    const uint64_t total = 25'000;
    for (uint64_t i = 1; i <= total; ++i) ASSERT_EQ(log.append(numbered(i)), i);
    EXPECT_EQ(log.lastSeq(), total);
    EXPECT_EQ(log.pushedOut(), total - log.capacity());

    const std::vector<TrafficRecord> all = log.take();
    ASSERT_EQ(all.size(), log.capacity());
    for (std::size_t k = 0; k < all.size(); ++k) {
        const uint64_t seq = total - log.capacity() + 1 + k;
        ASSERT_EQ(all[k].seq, seq);
        TrafficRecord want = numbered(seq);
        want.seq = seq;
        ASSERT_EQ(all[k].address, want.address);
        ASSERT_EQ(all[k].at, want.at);
        ASSERT_EQ(all[k].kind, want.kind);
        ASSERT_EQ(all[k].frames, want.frames) << seq;
    }

    // Taken once: the next take has only what came since, numbered on.
    EXPECT_TRUE(log.take().empty());
    log.append(numbered(1));
    const std::vector<TrafficRecord> next = log.take();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next.front().seq, total + 1);
}

TEST(TrafficLog, LogsOfOtherSizesKeepTheNewestAlike) {
    for (const std::size_t capacity : {std::size_t{1}, std::size_t{3}, std::size_t{64}}) {
        SCOPED_TRACE(capacity);
        TrafficLog log(capacity);
        for (uint64_t i = 1; i <= 200; ++i) log.append(numbered(i));
        const std::vector<TrafficRecord> kept = log.take();
        ASSERT_EQ(kept.size(), capacity);
        EXPECT_EQ(log.pushedOut(), 200 - capacity);
        for (std::size_t k = 0; k < kept.size(); ++k) {
            EXPECT_EQ(kept[k].seq, 200 - capacity + 1 + k);
            EXPECT_EQ(kept[k].address, static_cast<uint16_t>(kept[k].seq));
        }
    }
}

// The classic frame "01 03 00 00 00 01" ends in 84 0A; a whole frame's own
// checksum run over it, checksum included, gives 0.
TEST(RawFrames, RtuChecksumAndFrames) {
    const uint8_t pdu[6] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
    RawFrames f;
    f.setRtuRequest(pdu, 6);
    ASSERT_EQ(f.requestLength, 8);
    EXPECT_EQ(f.request[6], 0x84);
    EXPECT_EQ(f.request[7], 0x0A);
    EXPECT_EQ(rtuCrc(f.requestBytes()), 0);

    std::vector<uint8_t> big(300, 0xAB);  // longer than any frame: cut to the room there is
    f.setReply(big);
    EXPECT_EQ(f.replyLength, RawFrames::kMaxReply);
    RawFrames copy;
    f.copyTo(copy);
    EXPECT_EQ(copy, f);
    f.clear();
    EXPECT_TRUE(f.requestBytes().empty());
    EXPECT_TRUE(f.replyBytes().empty());
}

// Mixed outcomes, some retried: one record per try, in order, with what was
// asked, how it ended and its try number; counted per outcome they equal the
// counters. Times come from the link's clock; the bytes are the frames of
// the drive's RTU exchange (a reply only where the drive answered).
TEST(TrafficRecords, MatchTheInjectedFaultsAndTheCountersExactly) {
    FakeClock clock;
    FakeDrive drive(clock);  // 5 ms a transaction, the 500 ms time-out for one without reply
    drive.set(kRecordedRegister, 5000);
    drive.set(kRecordedRegister + 1, 7);
    TrafficCounters counters;
    TrafficLog log;
    RetryingTransport link(drive.connect(), 1, counters, clock);
    link.recordInto(&log, 9);
    ASSERT_EQ(link.open(), "");

    const Clock::time_point t0 = clock.now();
    drive.failNext({{LinkError::Timeout}});  // read: retried, then answered
    EXPECT_TRUE(link.readHoldingRegisters(kRecordedRegister, 2).ok());
    drive.failNext({{LinkError::BadCrc}, {LinkError::ForeignStation}});  // write: retried, and fails again
    EXPECT_EQ(link.writeSingleRegister(kRecordedRegister, 4000).kind, LinkError::ForeignStation);
    drive.failNext({{LinkError::Exception, 2}});  // read: the drive answered, not retried
    EXPECT_EQ(link.readHoldingRegisters(kRecordedRegister, 1).kind, LinkError::Exception);
    drive.failNext({{LinkError::Io}});  // write: the port failed, not retried
    EXPECT_EQ(link.writeSingleRegister(kRecordedRegister, 4001).kind, LinkError::Io);
    drive.failNext({{LinkError::BadReply}});  // read: retried, then answered
    EXPECT_TRUE(link.readHoldingRegisters(kRecordedRegister, 1).ok());
    EXPECT_TRUE(link.writeSingleRegister(kRecordedRegister + 1, 8).ok());

    struct Want {
        uint8_t function;
        uint16_t countOrValue;
        LinkError kind;
        int exceptionCode;
        int attempt;
        std::chrono::milliseconds took;
    };
    const Want want[] = {
        {3, 2, LinkError::Timeout, 0, 0, 500ms}, {3, 2, LinkError::None, 0, 1, 5ms},
        {6, 4000, LinkError::BadCrc, 0, 0, 5ms}, {6, 4000, LinkError::ForeignStation, 0, 1, 5ms},
        {3, 1, LinkError::Exception, 2, 0, 5ms}, {6, 4001, LinkError::Io, 0, 0, 5ms},
        {3, 1, LinkError::BadReply, 0, 0, 5ms},  {3, 1, LinkError::None, 0, 1, 5ms},
        {6, 8, LinkError::None, 0, 0, 5ms},
    };
    const std::vector<TrafficRecord> records = log.take();
    ASSERT_EQ(records.size(), std::size(want));
    ASSERT_EQ(records.size(), drive.requestCount());
    Clock::time_point at = t0;
    std::map<LinkError, uint64_t> perOutcome;
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        const TrafficRecord& r = records[i];
        const Want& w = want[i];
        EXPECT_EQ(r.seq, i + 1);
        EXPECT_EQ(r.station, 9);
        EXPECT_EQ(r.function, w.function);
        EXPECT_EQ(r.address, i == 8 ? kRecordedRegister + 1 : kRecordedRegister);
        EXPECT_EQ(r.countOrValue, w.countOrValue);
        EXPECT_EQ(r.kind, w.kind);
        EXPECT_EQ(r.exceptionCode, w.exceptionCode);
        EXPECT_EQ(r.attempt, w.attempt);
        EXPECT_EQ(r.at, at);
        EXPECT_EQ(r.turnaround, w.took);
        EXPECT_GT(r.wall.time_since_epoch().count(), 0);
        at += w.took;
        ++perOutcome[r.kind];

        // The request as an RTU frame of the fake drive (station 1), checksum included.
        ASSERT_EQ(r.frames.requestLength, 8);
        EXPECT_EQ(r.frames.request[1], w.function);
        EXPECT_EQ(r.frames.request[2] << 8 | r.frames.request[3], r.address);
        EXPECT_EQ(r.frames.request[4] << 8 | r.frames.request[5], w.countOrValue);
        EXPECT_EQ(rtuCrc(r.frames.requestBytes()), 0);
        const bool answered = w.kind == LinkError::None || w.kind == LinkError::Exception;
        EXPECT_EQ(r.frames.replyLength > 0, answered);
        if (answered) {
            EXPECT_EQ(rtuCrc(r.frames.replyBytes()), 0);
        }
    }
    // The answered read of two registers: 01 03 04 13 88 13 88 + checksum (both 5000, the second try's).
    const std::vector<uint8_t> reply(records[1].frames.replyBytes().begin(), records[1].frames.replyBytes().end());
    ASSERT_EQ(reply.size(), 9u);
    EXPECT_EQ(std::vector<uint8_t>(reply.begin(), reply.begin() + 3), (std::vector<uint8_t>{1, 3, 4}));
    // The exception reply: 01 83 02 + checksum.
    EXPECT_EQ(records[4].frames.replyLength, 5);
    EXPECT_EQ(records[4].frames.reply[1], 0x83);
    EXPECT_EQ(records[4].frames.reply[2], 2);

    const LinkTraffic t = counters.snapshot();
    EXPECT_EQ(t.requests, records.size());
    EXPECT_EQ(t.replies, perOutcome[LinkError::None] + perOutcome[LinkError::Exception]);
    EXPECT_EQ(t.exceptions, perOutcome[LinkError::Exception]);
    EXPECT_EQ(t.timeouts, perOutcome[LinkError::Timeout]);
    EXPECT_EQ(t.crcErrors, perOutcome[LinkError::BadCrc]);
    EXPECT_EQ(t.foreignStation, perOutcome[LinkError::ForeignStation]);
    EXPECT_EQ(t.badReplies, perOutcome[LinkError::BadReply]);
    EXPECT_EQ(t.ioErrors, perOutcome[LinkError::Io]);
    uint64_t retried = 0;
    for (const TrafficRecord& r : records) retried += r.attempt > 0 ? 1 : 0;
    EXPECT_EQ(t.retries, retried);

    // A closed port: recorded as such (no bytes), not counted.
    link.close();
    EXPECT_EQ(link.readHoldingRegisters(kRecordedRegister, 1).kind, LinkError::Closed);
    const std::vector<TrafficRecord> closed = log.take();
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].kind, LinkError::Closed);
    EXPECT_EQ(closed[0].frames.requestLength, 0);
    EXPECT_EQ(counters.snapshot(), t);
}

TEST(TrafficRecords, NothingIsRecordedWithoutALog) {
    FakeClock clock;
    FakeDrive drive(clock);
    drive.set(kRecordedRegister, 1);
    TrafficCounters counters;
    TrafficLog log;
    RetryingTransport link(drive.connect(), 0, counters, clock);
    ASSERT_EQ(link.open(), "");
    link.readHoldingRegisters(kRecordedRegister, 1);
    link.recordInto(&log, 1);
    link.readHoldingRegisters(kRecordedRegister, 1);
    link.recordInto(nullptr, 1);
    link.readHoldingRegisters(kRecordedRegister, 1);
    EXPECT_EQ(log.lastSeq(), 1u);
    EXPECT_EQ(counters.snapshot().requests, 3u);
}
