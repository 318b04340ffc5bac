// The link's retries and traffic counters on the fake drive with a fake
// clock, their texts, and the link options of the settings record.
#include <gtest/gtest.h>

#include <deque>

#include "link/fake_drive.h"
#include "link/link_traffic.h"
#include "link/retrying_transport.h"
#include "link/settings.h"

using namespace vdx;
using namespace std::chrono_literals;

namespace {

// The drive holds this register in the retry tests; where a read asks for two registers, the test
// sets the next one up as well.
constexpr uint16_t kRetriedRegister = 0xF00E;

// Members are built in the order they are declared, whatever the initialiser list says: the clock
// before the drive that keeps time by it, and the drive and counters before the link that uses
// them. Reordering them would hand the constructor objects that do not exist yet.
struct RetryRig {
    explicit RetryRig(int retries) : drive(clock), link(drive.connect(), retries, counters, clock) {
        drive.set(kRetriedRegister, 5000);
        // EXPECT, because a fatal ASSERT contains a return and does not compile in a constructor.
        EXPECT_EQ(link.open(), "");
    }
    FakeClock clock;
    FakeDrive drive;  // 5 ms a transaction, the 500 ms time-out for one without reply
    TrafficCounters counters;
    RetryingTransport link;
};

// An exception reply carries its code as the second field; the other kinds in these tests are
// built from the kind alone.
FakeFailure exception(int code) {
    return FakeFailure{LinkError::Exception, code};
}

// Gives the results it is handed, in order, and counts the calls.
class ScriptedTransport final : public RegisterTransport {
public:
    explicit ScriptedTransport(std::deque<ReadResult> script) : script_(std::move(script)) {}
    QString open() override { return {}; }
    void close() override {}
    bool isOpen() const override { return true; }
    // Each call takes one result off the front, and front() on an empty deque is undefined, so the
    // script needs at least one result for each read that reaches this transport, repeats
    // included.
    ReadResult readHoldingRegisters(uint16_t, uint16_t) override {
        ReadResult r = script_.front();
        script_.pop_front();
        return r;
    }
    WriteResult writeSingleRegister(uint16_t, uint16_t) override { return {}; }

private:
    std::deque<ReadResult> script_;
};

// A failed result gets no register values but keeps the turnaround it is given, so a test can
// check that the counters leave that time out.
ReadResult answered(std::chrono::microseconds turnaround, LinkError kind = LinkError::None) {
    ReadResult r;
    r.kind = kind;
    if (kind == LinkError::None)
        r.values = {1};
    r.turnaround = turnaround;
    return r;
}

}  // namespace

// Each failure kind once, then the drive answers: which kinds are sent again,
// how often, what the result says, and what the counters show.
TEST(Retries, OnlyLostOrSpoiltRepliesAreSentAgain) {
    struct Case {
        const char* name;
        // Once this list is used up the drive answers normally, so one failure with one retry ends
        // in success.
        std::vector<FakeFailure> failures;  // the first requests fail so, in order
        int retries;                        // the setting
        LinkError kind;                     // the outcome
        // In every case the requests counted are this number plus one, for the first try.
        int sentAgain;                      // the result's retries
        LinkTraffic counts;
    };
    // The base record for the cases with a lost or spoilt first try: the copies below keep its
    // totals and move the single failure to another counter.
    LinkTraffic timeoutThenReply;
    timeoutThenReply.requests = 2;
    timeoutThenReply.replies = 1;
    timeoutThenReply.timeouts = 1;
    timeoutThenReply.retries = 1;
    // Only the answered try adds turnaround: the total is 5 ms although the lost try before it
    // took the 500 ms time-out.
    timeoutThenReply.turnaroundTotal = timeoutThenReply.worstTurnaround = 5ms;
    LinkTraffic crcThenReply = timeoutThenReply;
    crcThenReply.timeouts = 0;
    crcThenReply.crcErrors = 1;
    LinkTraffic foreignThenReply = timeoutThenReply;
    foreignThenReply.timeouts = 0;
    foreignThenReply.foreignStation = 1;
    LinkTraffic badThenReply = timeoutThenReply;
    badThenReply.timeouts = 0;
    badThenReply.badReplies = 1;
    LinkTraffic oneException;
    // An exception is still an answer from the drive, so it counts as a reply and adds its 5 ms,
    // and it is not sent again even with 2 retries allowed.
    oneException.requests = oneException.replies = oneException.exceptions = 1;
    oneException.turnaroundTotal = oneException.worstTurnaround = 5ms;
    LinkTraffic oneIoError;
    // A port error counts as a request but brings neither a reply nor turnaround.
    oneIoError.requests = oneIoError.ioErrors = 1;
    LinkTraffic oneTimeout;
    oneTimeout.requests = oneTimeout.timeouts = 1;
    LinkTraffic threeTimeouts;
    // With 2 retries the first try and both repeats time out, 1 + 2 = 3 requests, and the last
    // failure is the outcome.
    threeTimeouts.requests = threeTimeouts.timeouts = 3;
    threeTimeouts.retries = 2;
    // Keeps one time-out and one reply from the base and adds one bad checksum, so 3 requests are
    // sent, 2 of them repeats; the third retry allowed is not needed.
    LinkTraffic twoFailuresThenReply = timeoutThenReply;
    twoFailuresThenReply.requests = 3;
    twoFailuresThenReply.crcErrors = 1;
    twoFailuresThenReply.retries = 2;

    const Case cases[] = {
        {"time-out, 1 retry", {{LinkError::Timeout}}, 1, LinkError::None, 1, timeoutThenReply},
        {"bad checksum, 1 retry", {{LinkError::BadCrc}}, 1, LinkError::None, 1, crcThenReply},
        {"another station, 1 retry", {{LinkError::ForeignStation}}, 1, LinkError::None, 1, foreignThenReply},
        {"wrong reply, 1 retry", {{LinkError::BadReply}}, 1, LinkError::None, 1, badThenReply},
        {"time-out then bad checksum, 3 retries",
         {{LinkError::Timeout}, {LinkError::BadCrc}},
         3,
         LinkError::None,
         2,
         twoFailuresThenReply},
        {"exception: the drive answered", {exception(3)}, 2, LinkError::Exception, 0, oneException},
        {"port error", {{LinkError::Io}}, 2, LinkError::Io, 0, oneIoError},
        {"time-out, no retries (the default)", {{LinkError::Timeout}}, 0, LinkError::Timeout, 0, oneTimeout},
        {"three time-outs, 2 retries",
         {{LinkError::Timeout}, {LinkError::Timeout}, {LinkError::Timeout}},
         2,
         LinkError::Timeout,
         2,
         threeTimeouts},
    };
    for (const Case& c : cases) {
        // Reads and writes must give the same outcome and the same counts, so each case runs both
        // ways.
        for (const bool write : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (write ? " (write)" : " (read)"));
            // A fresh rig for each run starts with zero counters, an empty request log and the
            // register back at 5000 after an earlier write.
            RetryRig rig(c.retries);
            rig.drive.failNext(c.failures);
            LinkError kind;
            int sentAgain;
            if (write) {
                const WriteResult w = rig.link.writeSingleRegister(kRetriedRegister, 4000);
                kind = w.kind;
                sentAgain = w.retries;
                if (w.ok()) {
                    // 4000 differs from the 5000 the rig stored, so this shows that the write took
                    // effect on the drive and did not merely report success.
                    EXPECT_EQ(rig.drive.get(kRetriedRegister), std::optional<uint16_t>(4000));
                }
            } else {
                const ReadResult r = rig.link.readHoldingRegisters(kRetriedRegister, 1);
                kind = r.kind;
                sentAgain = r.retries;
                if (r.ok()) {
                    EXPECT_EQ(r.values, std::vector<uint16_t>{5000});
                }
            }
            EXPECT_EQ(kind, c.kind);
            EXPECT_EQ(sentAgain, c.sentAgain);
            const auto requests = rig.drive.requests();
            // Checks the drive's own log against the expected count, apart from the link's
            // counters; failed tries appear in it too.
            ASSERT_EQ(requests.size(), static_cast<std::size_t>(c.counts.requests));
            for (const auto& r : requests) {  // every try is the same request
                // Modbus function 6 writes a single register and 3 reads holding registers; the
                // value is then the number written, or for a read the count of registers asked
                // for.
                EXPECT_EQ(r.function, write ? 6 : 3);
                EXPECT_EQ(r.address, kRetriedRegister);
                EXPECT_EQ(r.value, write ? 4000 : 1);
            }
            EXPECT_EQ(rig.counters.snapshot(), c.counts);
        }
    }
}

TEST(Retries, StopWhenTheLinkIsEnding) {
    FakeClock clock;
    FakeDrive drive(clock);
    drive.set(kRetriedRegister, 1);
    TrafficCounters counters;
    bool ending = false;
    // The lambda captures the flag by reference, so changing it later acts on this same link; the
    // flag is declared first and therefore outlives the link.
    RetryingTransport link(drive.connect(), 5, counters, clock, [&] { return ending; });
    ASSERT_EQ(link.open(), "");
    // Unlike failNext, this fails every request from here on, so the link uses up its 5 retries: 1
    // + 5 = 6 requests.
    drive.failAll(FakeFailure{LinkError::Timeout});
    EXPECT_EQ(link.readHoldingRegisters(kRetriedRegister, 1).retries, 5);
    EXPECT_EQ(drive.requestCount(), 6u);
    ending = true;
    // Drops the six requests above, so the count below is that of the second call alone.
    drive.clearRequests();
    const ReadResult r = link.readHoldingRegisters(kRetriedRegister, 1);
    EXPECT_EQ(r.kind, LinkError::Timeout);
    // Ending stops the repeats but not the first try: one request goes out and its time-out is the
    // result.
    EXPECT_EQ(r.retries, 0);
    EXPECT_EQ(drive.requestCount(), 1u);
}

TEST(Retries, ACountOutOfRangeIsKeptToTheRange) {
    TrafficCounters counters;
    FakeClock clock;
    FakeDrive drive(clock);
    EXPECT_EQ(RetryingTransport(drive.connect(), -3, counters, clock).retries(), 0);
    EXPECT_EQ(RetryingTransport(drive.connect(), 50, counters, clock).retries(), kMaxRetries);
}

// The counters add up to the faults injected, over a run of mixed outcomes;
// closed-port outcomes never reached the line and are not counted.
TEST(TrafficCounters, MatchTheInjectedFaultsExactly) {
    // Without retries each call uses up exactly one fault, so 9 faults and 4 normal answers make
    // 13 calls and 13 requests.
    RetryRig rig(0);
    rig.drive.set(kRetriedRegister + 1, 7);
    // Calls alternate between read and write, starting with a read, so the time-outs, bad
    // checksums and their neighbours are spread over both: the first bad checksum meets a write,
    // the second a read.
    const std::vector<FakeFailure> faults = {
        {LinkError::Timeout}, {LinkError::BadCrc},  {LinkError::BadCrc}, {LinkError::ForeignStation},
        exception(2),         {LinkError::Timeout}, {LinkError::Io},     {LinkError::BadReply},
        exception(6),
    };
    rig.drive.failNext(faults);
    const int answered = 4;
    for (std::size_t i = 0; i < faults.size() + answered; ++i) {
        if (i % 2 == 0)
            rig.link.readHoldingRegisters(kRetriedRegister, 2);
        else
            rig.link.writeSingleRegister(kRetriedRegister, 3);
    }
    LinkTraffic want;
    want.requests = faults.size() + answered;
    // The two exceptions are replies as well: 4 + 2 = 6, and with the 7 failures that accounts for
    // all 13 requests.
    want.replies = answered + 2;
    want.exceptions = 2;
    want.timeouts = 2;
    want.crcErrors = 2;
    want.foreignStation = 1;
    want.badReplies = 1;
    want.ioErrors = 1;
    want.turnaroundTotal = (answered + 2) * 5ms;
    want.worstTurnaround = 5ms;
    EXPECT_EQ(rig.counters.snapshot(), want);
    // 2 time-outs, 2 bad checksums, 1 foreign station, 1 bad reply and 1 port error; exceptions
    // are not failures here.
    EXPECT_EQ(rig.counters.snapshot().failures(), 7u);
    // The mean is taken over replies, not requests: 30 ms / 6 = 5 ms.
    EXPECT_EQ(rig.counters.snapshot().meanTurnaround(), 5ms);

    rig.link.close();
    EXPECT_EQ(rig.link.readHoldingRegisters(kRetriedRegister, 1).kind, LinkError::Closed);
    EXPECT_EQ(rig.counters.snapshot(), want);
    rig.counters.reset();
    EXPECT_EQ(rig.counters.snapshot(), LinkTraffic{});
}

// A transport that measures its own turnaround gives it; the clock's time for
// the call counts only without one. Failures add no turnaround.
TEST(TrafficCounters, TurnaroundIsTheTransportsOwnWhenItMeasuresIt) {
    FakeClock clock;
    TrafficCounters counters;
    // The link takes ownership of the script, which holds five results for the five reads below;
    // with 0 retries each read takes just one.
    RetryingTransport link(std::make_unique<ScriptedTransport>(std::deque<ReadResult>{
                               answered(12ms), answered(0us, LinkError::Timeout), answered(40ms),
                               answered(2ms, LinkError::BadCrc), answered(0us, LinkError::None)}),
                           0, counters, clock);
    for (int i = 0; i < 4; ++i) link.readHoldingRegisters(1, 1);
    clock.advance(3ms);  // nothing happens on the line while the clock moves between calls
    // Two of the four results are replies: (12 + 40) / 2 = 26 ms. The 2 ms of the bad checksum is
    // left out.
    EXPECT_EQ(counters.snapshot().meanTurnaround(), 26ms);
    EXPECT_EQ(counters.snapshot().worstTurnaround, 40ms);
    link.readHoldingRegisters(1, 1);  // no turnaround of its own, and the call takes no time on the clock
    EXPECT_EQ(counters.snapshot().replies, 3u);
    EXPECT_EQ(counters.snapshot().turnaroundTotal, 52ms);
}

TEST(TrafficCounters, LineAndDetailsInWords) {
    LinkTraffic t;
    // Without any requests there is no line at all.
    EXPECT_EQ(trafficLine(t), "");
    t.requests = 3;
    t.timeouts = 3;
    t.retries = 2;
    // With no replies there is no time to show, so the reply part is left out.
    EXPECT_EQ(trafficLine(t), "Link: 3 requests, 3 failed, 2 retried");
    t.requests = 120;
    t.replies = 118;
    t.exceptions = 1;
    t.timeouts = 1;
    t.crcErrors = 1;
    t.retries = 1;
    // The mean is 12.3 ms, shown as 12; the worst, 40.5 ms, is shown as 41, so times are rounded
    // to the nearest millisecond.
    t.turnaroundTotal = 118 * 12300us;
    t.worstTurnaround = 40500us;
    EXPECT_EQ(trafficLine(t), "Link: 120 requests, 2 failed, 1 retried, reply 12 ms (worst 41 ms)");
    EXPECT_EQ(trafficDetails(t),
              "Requests 120 (1 retried): 118 replies (1 exceptions), 1 time-outs, 1 bad checksums, 0 from another "
              "station, 0 wrong replies, 0 port errors. Reply after 12 ms on average, 41 ms at worst.");
    // Anything under a millisecond is shown as <1 ms, even 0.9 ms, which rounding would turn into
    // 1.
    t.turnaroundTotal = 118 * 400us;
    t.worstTurnaround = 900us;
    EXPECT_EQ(trafficLine(t), "Link: 120 requests, 2 failed, 1 retried, reply <1 ms (worst <1 ms)");
}

// Each refused row breaks one limit only, so its text names one problem. A block of 0 is accepted
// although the range starts at 2; a time-out of 0 is not.
TEST(LinkOptions, RangesOfTheRecord) {
    struct Case {
        int32_t timeout;
        int32_t retries;
        int32_t block;
        const char* problem;  // empty: accepted
    } cases[] = {
        {500, 0, 0, ""},
        {20, 5, 2, ""},
        {10000, 0, 125, ""},
        {0, 0, 0, "The response time-out must be 20 to 10000 ms (0 ms given)."},
        {19, 0, 0, "The response time-out must be 20 to 10000 ms (19 ms given)."},
        {3600000, 0, 0, "The response time-out must be 20 to 10000 ms (3600000 ms given)."},
        {500, -1, 0, "The retry count must be 0 to 5 (-1 given)."},
        {500, 6, 0, "The retry count must be 0 to 5 (6 given)."},
        {500, 0, 1, "A read block must be 2 to 125 registers (1 given)."},
        {500, 0, 126, "A read block must be 2 to 125 registers (126 given)."},
        {500, 0, -16, "A read block must be 2 to 125 registers (-16 given)."},
    };
    for (const Case& c : cases) {
        Modbusinis s;
        s.ResponseTimeout = c.timeout;
        s.Retries = c.retries;
        s.ReadBlock = c.block;
        // The three numbers are printed on a mismatch to tell which row failed.
        EXPECT_EQ(linkOptionsProblem(s).toStdString(), c.problem) << c.timeout << " " << c.retries << " " << c.block;
    }
}

TEST(LinkOptions, DefaultsAreTheLinksOwnAndTheSettingsLineStaysAsItWas) {
    const Modbusinis defaults;
    EXPECT_EQ(std::chrono::milliseconds(defaults.ResponseTimeout), LinkTiming{}.responseTimeout);
    EXPECT_EQ(defaults.Retries, 0);
    EXPECT_EQ(defaults.ReadBlock, 0);
    // Fills the first six fields only; the three link options are then set to values other than 0
    // to show that the settings line leaves them out.
    Modbusinis s{QStringLiteral("COM3"), 9600, 8, QStringLiteral("N"), 1, 1};
    s.ResponseTimeout = 2000;
    s.Retries = 3;
    s.ReadBlock = 32;
    EXPECT_EQ(settingsLine(s), "{COM3 9600 8 N 1 1}");

    LinkTiming base;
    // Changed from its default, so the check below can tell a value carried over from the base
    // from one made afresh.
    base.lateReplyLimit = 1234ms;
    const LinkTiming t = linkTimingFor(s, base);
    EXPECT_EQ(t.responseTimeout, 2000ms);
    EXPECT_EQ(t.lateReplyLimit, 1234ms);  // everything else as given
    EXPECT_EQ(t.byteTimeout, base.byteTimeout);
    // linkOptionsProblem refuses 0, but linkTimingFor does not depend on that check: it raises the
    // value to the lower limit.
    s.ResponseTimeout = 0;
    EXPECT_EQ(linkTimingFor(s, base).responseTimeout, 20ms);  // kept to the range
}
