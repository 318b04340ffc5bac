// The link made visible, in words: transaction records as text and their
// file, the line's health from the counters, and the journal entries of the
// link's events and the user's commands.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "values/journal.h"
#include "values/line_health.h"
#include "values/link_journal.h"
#include "values/traffic_text.h"

using namespace vdx;
using namespace std::chrono_literals;

TEST(TrafficText, OutcomesFunctionsBytesAndTimes) {
    // The code matters for exceptions alone. Code 2 has a known meaning, which is added in
    // brackets; code 9 has none here and stays a bare number.
    const struct {
        LinkError kind;
        int code;
        const char* words;
    } outcomes[] = {
        {LinkError::None, 0, "ok"},
        {LinkError::Timeout, 0, "time-out"},
        {LinkError::BadCrc, 0, "CRC error"},
        {LinkError::ForeignStation, 0, "foreign station"},
        {LinkError::Exception, 2, "exception 2 (illegal data address)"},
        {LinkError::Exception, 9, "exception 9"},
        {LinkError::BadReply, 0, "wrong reply"},
        {LinkError::Io, 0, "I/O error"},
        {LinkError::Closed, 0, "closed"},
    };
    for (const auto& o : outcomes) EXPECT_EQ(trafficOutcomeText(o.kind, o.code).toStdString(), o.words);
    // A record says how many stray replies its request passed over.
    TrafficRecord record;
    // A default record reads as a plain success, so its kind starts as None and its stray count as
    // 0. The changes below build on this same record.
    EXPECT_EQ(trafficOutcomeText(record), "ok");
    record.strays = 1;
    EXPECT_EQ(trafficOutcomeText(record), "ok, 1 stray reply thrown away");
    record.kind = LinkError::Timeout;
    record.strays = 3;
    EXPECT_EQ(trafficOutcomeText(record), "time-out, 3 stray replies thrown away");

    // Functions 3 and 6 get a word after the number; another code, such as 16, is shown as the
    // number alone.
    EXPECT_EQ(trafficFunctionText(3), "3 read");
    EXPECT_EQ(trafficFunctionText(6), "6 write");
    EXPECT_EQ(trafficFunctionText(16), "16");
    EXPECT_EQ(registerText(0xF00E), "0xF00E");
    EXPECT_EQ(registerText(0x3), "0x0003");

    const uint8_t frame[] = {0x01, 0x03, 0xF0, 0x0E, 0x00, 0x01, 0xA6, 0xC9};
    EXPECT_EQ(hexBytes(frame), "01 03 F0 0E 00 01 A6 C9");
    EXPECT_EQ(hexBytes({}), "");

    // Microseconds become milliseconds with one decimal, rounded to the nearest: 49 us is 0.049 ms
    // and gives 0.0, 50 us gives 0.1, and 12345 us gives 12.3. A negative time is shown as 0.0,
    // without a minus sign.
    const struct {
        std::chrono::microseconds us;
        const char* text;
    } times[] = {{0us, "0.0"}, {49us, "0.0"}, {50us, "0.1"}, {12345us, "12.3"}, {500000us, "500.0"}, {-3us, "0.0"}};
    for (const auto& t : times) EXPECT_EQ(turnaroundText(t.us).toStdString(), t.text) << t.us.count();

    // Whole seconds, then the microseconds padded to six digits: 12345678901 us is 12345 s and
    // 678901 us. Without the padding 42 us would read as 0.42.
    EXPECT_EQ(clockText(Clock::time_point(12345678901us)), "12345.678901");
    EXPECT_EQ(clockText(Clock::time_point(42us)), "0.000042");

    // The instant is built from a local date and time, so the expected text holds in whatever time
    // zone the test runs.
    const QDateTime local(QDate(2026, 5, 3), QTime(14, 22, 1, 123));
    const std::chrono::system_clock::time_point wall{std::chrono::milliseconds(local.toMSecsSinceEpoch())};
    EXPECT_EQ(trafficTimeText(wall, false), "14:22:01.123");
    EXPECT_EQ(trafficTimeText(wall, true), "2026-05-03 14:22:01.123");
}

TEST(TrafficText, TheFileHasAHeaderAndOneTabSeparatedLinePerRecord) {
    const QDateTime local(QDate(2026, 5, 3), QTime(14, 22, 1, 5));
    TrafficRecord read;
    read.seq = 41;
    read.wall = std::chrono::system_clock::time_point{std::chrono::milliseconds(local.toMSecsSinceEpoch())};
    read.at = Clock::time_point(2500ms);
    read.turnaround = 12300us;
    read.station = 1;
    read.function = 3;
    read.address = 0x3000;
    read.countOrValue = 1;
    const uint8_t request[6] = {0x01, 0x03, 0x30, 0x00, 0x00, 0x01};
    // The request goes in as six bytes without a checksum, yet the file shows eight: 8B 0A is the
    // CRC added to them. The reply below is given with its CRC and appears unchanged.
    read.frames.setRtuRequest(request, 6);
    const uint8_t reply[] = {0x01, 0x03, 0x02, 0x00, 0x03, 0xF8, 0x45};
    read.frames.setReply(reply);
    // The copy keeps the times and the request frame. Its function is then set to 6 while the
    // frame still holds 03, which shows that the function column comes from the field and not from
    // the bytes.
    TrafficRecord failed = read;
    failed.seq = 42;
    failed.function = 6;
    failed.countOrValue = 7;
    failed.kind = LinkError::Exception;
    failed.exceptionCode = 3;
    failed.attempt = 1;
    // With no reply the last column is empty, but the tab before it stays, so each line has the
    // same twelve columns.
    failed.frames.setReply({});

    const TrafficRecord records[] = {read, failed};
    const QString text = trafficText(records);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // An ASSERT, because the checks below index up to lines[3] and a shorter list would be read
    // past its end.
    ASSERT_EQ(lines.size(), 4);  // header, two records, and the empty rest after the last LF
    EXPECT_EQ(lines[0],
              "seq\ttime\tclock s\tstation\tfunction\taddress\tcount/value\toutcome\tms\ttry\trequest\treply");
    EXPECT_EQ(lines[1],
              "41\t2026-05-03 14:22:01.005\t2.500000\t1\t3 read\t0x3000\t1\tok\t12.3\t0\t01 03 30 00 00 01 8B 0A\t"
              "01 03 02 00 03 F8 45");
    EXPECT_EQ(lines[2],
              "42\t2026-05-03 14:22:01.005\t2.500000\t1\t6 write\t0x3000\t7\texception 3 (illegal data value)\t12.3\t1"
              "\t01 03 30 00 00 01 8B 0A\t");
    EXPECT_EQ(lines[3], "");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("traffic.txt"));
    // An empty string means the file was written; otherwise the returned text is the error
    // message.
    EXPECT_EQ(writeTrafficText(path, records), "");
    QFile file(path);
    // Opened without QIODevice::Text, so line ends are compared as they are stored and a CR LF
    // would not be hidden.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), text);

    // Where it cannot be written: a message that names the file, and nothing there.
    const QString nowhere = dir.filePath(QStringLiteral("missing/traffic.txt"));
    // The folder "missing" does not exist in the fresh temporary directory, so opening fails. Just
    // the start of the message is compared, since the reason after the colon comes from the
    // system.
    const QString error = writeTrafficText(nowhere, records);
    EXPECT_TRUE(error.startsWith("Cannot write " + QDir::toNativeSeparators(nowhere) + ": ")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(nowhere));
}

namespace {
// Every request without a reply is booked as a time-out, so replies must not exceed requests or
// the unsigned subtraction wraps. Exceptions are a part of the replies and do not change the
// time-outs.
LinkTraffic counts(uint64_t requests, uint64_t replies, uint64_t exceptions = 0) {
    LinkTraffic t;
    t.requests = requests;
    t.replies = replies;
    t.exceptions = exceptions;
    t.timeouts = requests - replies;
    return t;
}
}  // namespace

TEST(LineHealth, ColourByTheShareOfFailedRequests) {
    // The rows sit on the limits: one failure in 100 is already Doubtful, 19 in 100 still is, and
    // 20 in 100 is Bad. No requests at all means Idle, a state of its own, as there is no share to
    // work out.
    const struct {
        LinkTraffic recent;
        LineHealth health;
    } cases[] = {
        {counts(0, 0), LineHealth::Idle},          {counts(100, 100), LineHealth::Good},
        {counts(100, 100, 100), LineHealth::Good},  // exception replies are answers
        {counts(100, 99), LineHealth::Doubtful},   {counts(100, 81), LineHealth::Doubtful},
        {counts(100, 80), LineHealth::Bad},        {counts(3, 0), LineHealth::Bad},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lineHealth(c.recent), c.health) << c.recent.requests << " " << c.recent.replies;
}

// The window judges the last ticks only: an old failure leaves it, and a new
// link (counters back at zero) starts it afresh.
TEST(LineHealth, TheWindowKeepsTheLastTicks) {
    // add() takes running totals, not increments, and recent() is the newest total less the oldest
    // one kept. Three ticks therefore need four totals.
    TrafficWindow window(3);
    EXPECT_EQ(window.recent(), LinkTraffic{});
    window.add(counts(10, 9));
    EXPECT_EQ(window.recent(), counts(10, 9));  // younger than a tick: all of it
    // The difference is 20 - 10 = 10 requests and 19 - 9 = 10 replies, so nothing failed between
    // the two totals.
    window.add(counts(20, 19));
    EXPECT_EQ(lineHealth(window.recent()), LineHealth::Good);  // the failure came before the window began
    // Now 30 - 10 = 20 requests against 28 - 9 = 19 replies, which leaves one failure inside the
    // window.
    window.add(counts(30, 28));
    EXPECT_EQ(window.recent().requests, 20u);
    EXPECT_EQ(window.recent().failures(), 1u);
    window.add(counts(40, 38));
    // The fifth total pushes out the first, so the base is now 20 requests and 19 replies: 50 - 20
    // = 30 requests, 48 - 19 = 29 replies.
    window.add(counts(50, 48));
    EXPECT_EQ(window.recent().requests, 30u);  // three ticks: from 20 to 50
    EXPECT_EQ(window.recent().failures(), 1u);
    // The base moves on to 30 and 28, which already contains the second failure: 30 requests and
    // 30 replies remain.
    window.add(counts(60, 58));
    EXPECT_EQ(lineHealth(window.recent()), LineHealth::Good);
    // The request count falls from 60 to 5, which running totals of one link cannot do.
    // Subtracting the old base would wrap the unsigned counters, so the new totals stand alone.
    window.add(counts(5, 0));  // a new link
    EXPECT_EQ(window.recent(), counts(5, 0));
    EXPECT_EQ(window.latest(), counts(5, 0));
    EXPECT_EQ(lineHealth(window.recent()), LineHealth::Bad);
}

TEST(LineHealth, TheLineOfCounters) {
    LinkTraffic t;
    EXPECT_EQ(healthLine(t), "");
    t = counts(1234, 1230, 1);
    // counts() booked all four missing replies as time-outs; they are split here into two
    // time-outs and two bad replies. The bad replies appear as "other", a part the second line
    // below leaves out because it is zero.
    t.timeouts = 2;
    t.crcErrors = 0;
    t.badReplies = 2;
    // The total is 12000 us for each of the 1230 replies, so the average is exactly 12 ms and does
    // not depend on rounding.
    t.turnaroundTotal = 1230 * 12000us;
    t.worstTurnaround = 48000us;
    EXPECT_EQ(healthLine(t), "req 1234 · t/o 2 · crc 0 · other 2 · exc 1 · avg 12 ms / max 48 ms");
    t = counts(3, 0);
    EXPECT_EQ(healthLine(t), "req 3 · t/o 3 · crc 0 · exc 0");  // no reply: no times
}

TEST(LinkJournal, EntriesOfTheLinksStates) {
    // Waiting is the one phase here that makes no journal entry. For a failed opening the outcome
    // is the status's own error text; a lost port gets fixed words.
    const struct {
        LinkStatus status;
        std::optional<JournalEvent> event;
        const char* outcome;
    } cases[] = {
        {{LinkPhase::Waiting, "/dev/ttyUSB0", {}}, std::nullopt, ""},
        {{LinkPhase::Opened, "/dev/ttyUSB0", {}}, JournalEvent::LinkOpened, "ok"},
        {{LinkPhase::OpenFailed, "/dev/ttyUSB0", "No such file or directory"},
         JournalEvent::LinkNotOpened,
         "No such file or directory"},
        {{LinkPhase::Lost, "/dev/ttyUSB0", {}}, JournalEvent::LinkLost, "port lost"},
        {{LinkPhase::Restored, "/dev/serial/by-id/usb-x", {}}, JournalEvent::LinkRestored, "ok"},
    };
    for (const auto& c : cases) {
        const std::optional<JournalEntry> e = linkStatusEntry(c.status, 7, QStringLiteral("NV45"));
        // Stops before c.event is dereferenced below, which needs both optionals to agree.
        ASSERT_EQ(e.has_value(), c.event.has_value());
        if (!e)
            continue;
        EXPECT_EQ(e->event, *c.event);
        EXPECT_EQ(e->port, c.status.port);
        EXPECT_EQ(e->station, 7);
        EXPECT_EQ(e->model, "NV45");
        EXPECT_EQ(e->outcome.toStdString(), c.outcome);
        EXPECT_EQ(journalEventFromText(journalEventText(e->event)), e->event);  // stored and read back
    }
}

TEST(LinkJournal, EntriesOfCommands) {
    const auto outcome = [](CommandKind kind, uint16_t address, uint16_t value, LinkError error = LinkError::None,
                            int retries = 0, int code = 0) {
        CommandOutcome o;
        o.kind = kind;
        o.address = address;
        o.value = value;
        o.result.kind = error;
        o.result.exceptionCode = code;
        o.result.retries = retries;
        return o;
    };
    // An unknown control value is named by its number. A setpoint word is read as signed: -2500
    // travels as 63036 and is written back as -2500. A plain value has its register address as
    // code. Retries are named with the time-out but not after a success, where the outcome is just
    // "ok".
    const struct {
        CommandOutcome command;
        const char* code;
        const char* after;
        const char* target;
        const char* outcome;
    } cases[] = {
        {outcome(CommandKind::Control, 0x2000, 1), "RUN FWD", "1", "0x2000", "ok"},
        {outcome(CommandKind::Control, 0x2000, 7, LinkError::Timeout, 2), "RESET", "7", "0x2000",
         "no reply after 2 retries"},
        {outcome(CommandKind::Control, 0x2000, 99), "COMMAND 99", "99", "0x2000", "ok"},
        {outcome(CommandKind::Setpoint, 0x1000, static_cast<uint16_t>(-2500), LinkError::Exception, 0, 3), "SETPOINT",
         "-2500", "0x1000", "exception 3 (illegal data value)"},
        {outcome(CommandKind::Setpoint, 0x1000, 5000, LinkError::None, 1), "SETPOINT", "5000", "0x1000", "ok"},
        {outcome(CommandKind::Value, 0x0103, 12), "0x0103", "12", "0x0103", "ok"},
    };
    for (const auto& c : cases) {
        const JournalEntry e = commandEntry(c.command, QStringLiteral("/dev/ttyUSB0"), 1, QStringLiteral("LX210"));
        EXPECT_EQ(e.event, JournalEvent::Command);
        EXPECT_EQ(e.port, "/dev/ttyUSB0");
        EXPECT_EQ(e.station, 1);
        EXPECT_EQ(e.model, "LX210");
        EXPECT_EQ(e.code.toStdString(), c.code);
        // No earlier value is recorded for a command, so this field stays empty whatever its kind.
        EXPECT_EQ(e.before, "");
        EXPECT_EQ(e.after.toStdString(), c.after);
        EXPECT_EQ(e.target.toStdString(), c.target);
        EXPECT_EQ(e.outcome.toStdString(), c.outcome);
    }
}
