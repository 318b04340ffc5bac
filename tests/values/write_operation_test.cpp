// The one write operation on the fake drive: the plan (registers, header rows
// never, values not allowed left out, the order the drive's limits take), the
// run (what each row tells, a read-back after every write the drive did not
// confirm, the stop once the drive is silent, cancel), and the journal entry
// of each write, on record before its request leaves.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <memory>

#include "drive_fixtures.h"
#include "link/fake_drive.h"
#include "link/transport.h"
#include "models/rules.h"
#include "support/languages.h"
#include "support/log_capture.h"
#include "value_fixtures.h"
#include "values/journal.h"
#include "values/review.h"
#include "values/write_operation.h"

using namespace vdx;
using valuestest::DriveBus;

namespace {

constexpr int32_t kReference = kLimitReferenceOffset;

VDX_code typedRow(uint16_t group, uint16_t serial, std::string_view types = "", int32_t min = 0, int32_t max = 65535,
                  OptGroupList opt = {}) {
    VDX_code r;
    r.GroupAddr = group;
    r.SerialAddr = serial;
    r.Types = types;
    r.MinValue = min;
    r.MaxValue = max;
    r.Opt = opt;
    return r;
}

VDX_code headerRow(uint16_t group) {
    VDX_code r;
    r.FirstMenu = true;
    r.GroupAddr = group;
    return r;
}

using Requests = std::vector<std::pair<uint8_t, uint16_t>>;  // function, address

Requests requestsOf(const FakeDrive& drive) {
    Requests out;
    for (const FakeDrive::Request& r : drive.requests()) out.emplace_back(r.function, r.address);
    return out;
}

std::vector<std::pair<uint16_t, uint16_t>> writesOf(const FakeDrive& drive) {
    std::vector<std::pair<uint16_t, uint16_t>> out;
    for (const FakeDrive::Request& r : drive.requests())
        if (r.function == 6)
            out.emplace_back(r.address, r.value);
    return out;
}

std::vector<WriteCheck> checksOf(const TransferReport& report) {
    std::vector<WriteCheck> out;
    for (const StepReport& s : report.steps()) out.push_back(writeCheck(s));
    return out;
}

// Rows 0 to 10, as a model table has them: headers, an option row, the
// frequencies whose limits refer to each other (maximum, upper limit between
// lower limit and maximum, lower limit up to the upper limit), plain rows, a
// row of the PP group (no RAM address), and one of group A5.
enum Row : std::size_t { P0, Source, MaxFreq, Upper, Lower, Accel, P1, P1_00, PP_01, A5_03, P0_05 };

class WriteOperation : public ::testing::Test {
protected:
    WriteOperation() : drive(clock), bus(drive) {
        // The drive holds 50.00 Hz maximum and upper limit, 10.00 Hz lower
        // limit, and 7 in every other parameter; a RAM write shows at the
        // function-code address too.
        for (std::size_t i = 0; i < table.size(); ++i) {
            const VDX_code& r = table[i];
            if (r.FirstMenu)
                continue;
            const uint16_t value = i == MaxFreq || i == Upper ? 5000 : i == Lower ? 1000 : 7;
            drive.set(functionCodeAddress(r), value);
            if (const auto ram = ramWriteAddress(r))
                drive.alias(*ram, functionCodeAddress(r));
            known[i] = value;
        }
    }

    // The table holding what the drive holds as far as the page knows.
    std::vector<VDX_code> driveTable() const { return withDriveValues(table, known); }

    TransferReport write(std::span<const RowValue> values, bool eeprom, WriteRun run = {},
                         const TransferControl& control = {}) {
        const std::vector<VDX_code> now = driveTable();
        return runWrites(bus, now, planWrites(now, values, eeprom), run, control);
    }

    vdxtest::LanguageScope english{"en"};
    LogCapture log;
    FakeClock clock;
    FakeDrive drive;
    DriveBus bus;
    std::vector<VDX_code> table = {
        headerRow(0xF0),
        typedRow(0xF0, 2, "Hex", 0, 0, fixtures::kP0_04),
        typedRow(0xF0, 10, "0.01", 5000, 32000),
        typedRow(0xF0, 12, "0.01", 0xF00E - kReference, 0xF00A + kReference),
        typedRow(0xF0, 14, "0.01", 0, 0xF00C + kReference),
        typedRow(0xF0, 17, "0.1", 0, 65000),
        headerRow(0xF1),
        typedRow(0xF1, 0),
        typedRow(0x1F, 1),
        typedRow(0xA5, 3),
        typedRow(0xF0, 5),
    };
    std::vector<std::optional<uint16_t>> known = std::vector<std::optional<uint16_t>>(table.size());
};

}  // namespace

TEST_F(WriteOperation, PlanWritesEachParameterToItsOwnRegisterAndNeverAHeader) {
    // A header shares its key with parameter 0 of its group: given a value
    // (as a file used to give it), it would write that parameter a second time.
    table[P1].CurrentValue = 44;
    table[P1].CurrentValueValid = true;
    for (const Row r : {Source, Accel, P1_00, PP_01, A5_03}) {
        table[r].CurrentValue = 1;
        table[r].CurrentValueValid = true;
    }
    const std::vector<RowValue> all = validRowValues(table);
    EXPECT_EQ(all, (std::vector<RowValue>{{Source, 1}, {Accel, 1}, {P1_00, 1}, {PP_01, 1}, {A5_03, 1}}));

    const std::vector<RowValue> chosen = {{P1, 44}, {Accel, 300}, {PP_01, 1}, {A5_03, 503}, {99, 1}, {Accel, 200}};
    const WritePlan ram = planWrites(driveTable(), chosen, false);
    std::vector<std::pair<uint16_t, uint16_t>> steps;
    for (const WriteStep& s : ram.steps) steps.emplace_back(s.address, s.value);
    EXPECT_EQ(steps, (std::vector<std::pair<uint16_t, uint16_t>>{{0x4503, 503}, {0x0011, 200}}))
        << "a row given twice goes once, with its last value";
    EXPECT_EQ(ram.skipped, (std::vector<std::size_t>{P1, PP_01, 99})) << "a header, PP without EEPROM, no such row";
    EXPECT_EQ(eepromWriteCount(ram.steps), 0u);

    const WritePlan eeprom = planWrites(driveTable(), chosen, true);
    EXPECT_EQ(eeprom.steps.size(), 3u);
    EXPECT_EQ(eeprom.skipped, (std::vector<std::size_t>{P1, 99}));
    EXPECT_EQ(eepromWriteCount(eeprom.steps), 3u);
    for (const WriteStep& s : eeprom.steps) EXPECT_EQ(readBackAddress(s), s.address);
}

// A value its parameter does not allow never reaches the drive: whoever
// plans it (write all, edited rows, a comparison, restore, set), it is left
// out and counted; the check holds the limits other parameters set, with the
// values the plan gives them.
TEST_F(WriteOperation, ValuesNotAllowedAreLeftOutAndTheRestGoInAnOrderTheLimitsTake) {
    const struct {
        const char* what;
        std::vector<RowValue> values;
        std::vector<std::pair<uint16_t, uint16_t>> written;  // in order
        std::vector<std::string> notAllowed;                 // the report's words, in order
    } cases[] = {
        {"a new maximum before the upper limit above the old one",
         {{Upper, 5500}, {MaxFreq, 6000}},
         {{0x000A, 6000}, {0x000C, 5500}},
         {}},
        {"above a limit the drive's maximum sets",
         {{Upper, 6000}},
         {},
         {"not allowed: above its maximum P0-10 = 50.00"}},
        {"below its own minimum, and no option",
         {{MaxFreq, 4000}, {Source, 7}},
         {},
         {"not allowed: below its minimum 50.00", "not allowed: 7 matches no option"}},
        {"a limit is never blamed on a value left out: the upper limit goes, checked against the drive's maximum",
         {{MaxFreq, 4000}, {Upper, 4500}},
         {{0x000C, 4500}},
         {"not allowed: below its minimum 50.00"}},
        {"upper and lower limit crossed: both left out, the maximum written",
         {{MaxFreq, 6000}, {Upper, 5800}, {Lower, 5900}},
         {{0x000A, 6000}},
         {"not allowed: below its minimum P0-14 = 59.00", "not allowed: above its maximum P0-12 = 58.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        drive.clearRequests();
        const TransferReport report = write(c.values, false);
        EXPECT_EQ(writesOf(drive), c.written);
        std::vector<std::string> left;
        for (const StepReport& s : report.steps())
            if (s.outcome == StepOutcome::NotAllowed)
                left.push_back(s.words);
        EXPECT_EQ(left, c.notAllowed);
        EXPECT_EQ(report.notAllowed(), c.notAllowed.size());
        EXPECT_EQ(report.needsSummary(), !c.notAllowed.empty());
        // the drive is as it was for the next case
        drive.set(0xF00A, 5000);
        drive.set(0xF00C, 5000);
    }

    // The summary counts them and names each.
    const std::vector<RowValue> mixed = {{Accel, 300}, {Upper, 6000}};
    const TransferReport report = write(mixed, false);
    EXPECT_EQ(report.summaryText().toStdString(),
              "2 rows: 1 written, 1 verified, 1 not allowed, not written:\n"
              "P0.12 not allowed: above its maximum P0-10 = 50.00");
    EXPECT_EQ(report.statusText().toStdString(), "Write selected: 1 of 2 rows written and verified, 1 not allowed");
    ReviewState state(table.size());
    state.edit(Upper, 6000);
    state.takeWriteReport(report);
    EXPECT_TRUE(state[Upper].writeFailed());
    EXPECT_TRUE(state[Upper].notWritten()) << "the edit stays, marked";
    EXPECT_EQ(state[Upper].writeWords, "not allowed: above its maximum P0-10 = 50.00");
}

TEST_F(WriteOperation, EachRowTellsWhatTheDriveMadeOfIt) {
    drive.failAddress(0x000A, {LinkError::Exception, 3});  // P0.10 refused; the drive keeps 50.00
    drive.clearAddress(0x0011);
    drive.alias(0x0011, 0x0099);                           // P0.17 stored elsewhere: reads back 0.7
    drive.failAddress(0xF100, {LinkError::Exception, 2});  // P1.00 written to RAM, cannot be read back
    drive.failAddress(0x4503, {LinkError::Timeout});       // A5.03 no reply, and kept its 7
    drive.failAddress(0x0005, {LinkError::BadCrc});        // P0.05 a broken echo
    const std::vector<RowValue> chosen = {{Source, 1}, {MaxFreq, 6000}, {Accel, 300},
                                          {P1_00, 40}, {A5_03, 50},     {P0_05, 60}};
    const TransferReport report = write(chosen, false);

    EXPECT_EQ(requestsOf(drive), (Requests{{6, 0x0002},
                                           {3, 0xF002},
                                           {6, 0x000A},
                                           {3, 0xF00A},
                                           {6, 0x0011},
                                           {3, 0xF011},
                                           {6, 0x0100},
                                           {3, 0xF100},
                                           {6, 0x4503},
                                           {3, 0xA503},
                                           {6, 0x0005},
                                           {3, 0xF005}}))
        << "every write is read back at its function-code address, one without a reply too";
    EXPECT_EQ(checksOf(report),
              (std::vector<WriteCheck>{WriteCheck::Verified, WriteCheck::Refused, WriteCheck::ReadBackDiffers,
                                       WriteCheck::NotVerified, WriteCheck::NoReply, WriteCheck::WrongReply}));
    EXPECT_EQ(report.summaryText().toStdString(),
              "6 rows: 3 written, 1 verified, 1 refused, 1 no reply, 1 wrong reply, 1 read back different, 1 "
              "not verified:\n"
              "P0.10 exception 3 (illegal data value); the drive holds 50.00\n"
              "P0.17 read back 7, written 300\n"
              "P1.00 written; read-back: exception 2 (illegal data address)\n"
              "A5.03 no reply; the drive holds 7\n"
              "P0.05 bad checksum; the drive holds 7");
    EXPECT_EQ(report.statusText().toStdString(), "Write selected: 1 of 6 rows written and verified, 5 failed");
    EXPECT_EQ(report.summaryTitle(), "Write selected: summary");

    // The rows show what the drive holds now.
    std::vector<VDX_code> after = table;
    EXPECT_EQ(applyWriteResults(after, report), 6u);
    EXPECT_EQ(after[Source].CurrentValue, 1);
    EXPECT_EQ(after[MaxFreq].CurrentValue, 5000);
    EXPECT_EQ(after[Accel].CurrentValue, 7);
    EXPECT_EQ(after[P1_00].CurrentValue, 40) << "confirmed by its echo though not read back";
    EXPECT_EQ(after[A5_03].CurrentValue, 7) << "no reply, and read back: the value the drive kept";

    ReviewState state(table.size());
    for (const RowValue& v : chosen) state.edit(v.row, v.value);
    state.takeWriteReport(report);
    EXPECT_TRUE(state[Source].verified());
    EXPECT_FALSE(state[Source].notWritten());
    for (const Row i : {MaxFreq, Accel, P1_00, A5_03, P0_05}) {
        EXPECT_TRUE(state[i].writeFailed()) << i;
        EXPECT_TRUE(state[i].notWritten()) << i << ": the edit stays for another try";
    }
    EXPECT_EQ(state[MaxFreq].drive, 5000);
    EXPECT_EQ(state[MaxFreq].writeWords, "exception 3 (illegal data value); the drive holds 50.00");
}

// A gateway or a drive may answer an exception, or no reply at all, and still
// take the value: the read-back tells, with verify on or off, and such a row
// is never a plain success nor "not written".
TEST_F(WriteOperation, AWriteTheDriveDidNotConfirmIsReadBackAndToldWhatItHolds) {
    const struct {
        const char* what;
        FakeFailure failure;
        bool applied;  // the drive takes the value before it fails the reply
        bool readBackFails;
        WriteCheck check;
        const char* words;
    } cases[] = {
        {"exception 4, applied",
         {LinkError::Exception, 4},
         true,
         false,
         WriteCheck::Applied,
         "exception 4 (server device failure), yet applied: the drive holds 60.00"},
        {"exception 5, applied",
         {LinkError::Exception, 5},
         true,
         false,
         WriteCheck::Applied,
         "exception 5 (acknowledge), yet applied: the drive holds 60.00"},
        {"exception 6, kept",
         {LinkError::Exception, 6},
         false,
         false,
         WriteCheck::Refused,
         "exception 6 (server device busy); the drive holds 50.00"},
        {"exception 10, applied",
         {LinkError::Exception, 10},
         true,
         false,
         WriteCheck::Applied,
         "exception 10 (gateway path unavailable), yet applied: the drive holds 60.00"},
        {"exception 11, applied",
         {LinkError::Exception, 11},
         true,
         false,
         WriteCheck::Applied,
         "exception 11 (gateway target device failed to respond), yet applied: the drive holds 60.00"},
        {"no reply, applied",
         {LinkError::Timeout},
         true,
         false,
         WriteCheck::Applied,
         "no reply, yet applied: the drive holds 60.00"},
        {"no reply, and no reply to the read-back",
         {LinkError::Timeout},
         true,
         true,
         WriteCheck::NoReply,
         "no reply; read-back: no reply"},
    };
    for (const bool verify : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (verify ? ", verify on" : ", verify off"));
            drive.set(0xF00A, 5000);
            drive.clearRequests();
            drive.failAddress(0x000A, c.failure);
            if (c.readBackFails)
                drive.failAddress(0xF00A, {LinkError::Timeout});
            drive.setGate([&](const FakeDrive::Request& r) {
                if (c.applied && r.function == 6 && r.address == 0x000A)
                    drive.set(0xF00A, r.value);
            });
            WriteRun run;
            run.verify = verify;
            const std::vector<RowValue> value = {{MaxFreq, 6000}};
            const TransferReport report = write(value, false, run);
            drive.setGate({});
            drive.clearAddress(0x000A);
            drive.clearAddress(0xF00A);

            EXPECT_EQ(requestsOf(drive), (Requests{{6, 0x000A}, {3, 0xF00A}}));
            ASSERT_EQ(report.rows(), 1u);
            const StepReport& step = report.steps()[0];
            EXPECT_EQ(writeCheck(step), c.check);
            EXPECT_EQ(step.words, c.words);
            EXPECT_EQ(step.outcome, StepOutcome::Failed) << "never a plain success";
            EXPECT_TRUE(report.needsSummary());
            if (c.check == WriteCheck::Applied) {
                EXPECT_EQ(driveValueAfter(step), 6000);
                EXPECT_NE(report.summaryText().indexOf("1 applied despite an error"), -1)
                    << report.summaryText().toStdString();
                ReviewState state(table.size());
                state.edit(MaxFreq, 6000);
                state.takeWriteReport(report);
                EXPECT_EQ(state[MaxFreq].drive, 6000);
                EXPECT_FALSE(state[MaxFreq].notWritten()) << "the drive holds the edit: not \"not written\"";
                EXPECT_TRUE(state[MaxFreq].writeFailed()) << "but marked, with why";
                EXPECT_EQ(state[MaxFreq].writeWords, c.words);
            }
        }
    }
}

TEST_F(WriteOperation, SilentRequestsInARowStopTheRunReadBacksIncluded) {
    std::vector<VDX_code> many;
    for (uint16_t i = 0; i < 12; ++i) {
        many.push_back(typedRow(0xF2, i));
        drive.set(functionCodeAddress(many.back()), 0);
    }
    std::vector<RowValue> chosen;
    for (std::size_t i = 0; i < 12; ++i) chosen.push_back({i, 1});
    const WritePlan plan = planWrites(many, chosen, true);
    // rows 1-2: writes and read-backs without reply (4 requests); row 3
    // written and verified (the count goes back to 0); rows 4-6: writes
    // without reply, each read back without reply but the last: the fifth
    // silent request in a row is row 6's write, and the run stops there.
    drive.failAddress(0xF201, {LinkError::Timeout});
    drive.failAddress(0xF202, {LinkError::Timeout});
    for (uint16_t i = 4; i <= 11; ++i) drive.failAddress(0xF200 + i, {LinkError::Timeout});
    std::vector<int> failures;
    TransferControl control{nullptr, {}, [&](int n) { failures.push_back(n); }};
    const TransferReport report = runWrites(bus, many, plan, {}, control);
    EXPECT_EQ(writesOf(drive).size(), 7u);
    EXPECT_EQ(drive.requestCount(), 13u);
    EXPECT_EQ(report.end(), TransferEnd::DriveSilent);
    EXPECT_EQ(report.count(WriteCheck::NoReply), 5u);
    EXPECT_EQ(report.count(WriteCheck::Verified), 2u);
    EXPECT_EQ(report.notTried(), 5u);
    EXPECT_EQ(failures, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(report.summaryText().startsWith(
        "The drive does not answer: write selected stopped after 5 requests in a row without a reply.\n"
        "12 rows: 2 written, 2 verified, 5 no reply, 5 not written:"))
        << report.summaryText().toStdString();
    EXPECT_EQ(log.take().back(), "write selected stopped after 5 requests in a row without a reply");
}

TEST_F(WriteOperation, CancelEndsTheRunAfterTheRowUnderWayAndItsReadBack) {
    std::atomic<bool> cancel{false};
    drive.setGate([&](const FakeDrive::Request& r) {
        if (r.function == 6 && r.address == 0x0011)
            cancel = true;
    });
    std::vector<std::pair<int, int>> progress;
    TransferControl control{&cancel, [&](int done, int total) { progress.emplace_back(done, total); }};
    const std::vector<RowValue> chosen = {{Source, 1}, {Accel, 2}, {P0_05, 3}};
    const TransferReport report = write(chosen, false, {}, control);
    EXPECT_EQ(requestsOf(drive), (Requests{{6, 0x0002}, {3, 0xF002}, {6, 0x0011}, {3, 0xF011}}));
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}}));
    EXPECT_EQ(checksOf(report),
              (std::vector<WriteCheck>{WriteCheck::Verified, WriteCheck::Verified, WriteCheck::NotTried}));
    EXPECT_EQ(report.summaryText().toStdString(),
              "Write selected was cancelled.\n3 rows: 2 written, 2 verified, 1 not written.");
}

TEST_F(WriteOperation, VerifyOffSendsTheWritesAloneAsWriteAllAlwaysDid) {
    for (const Row r : {Source, Accel, P1_00, PP_01, A5_03}) {
        table[r].CurrentValue = 1;
        table[r].CurrentValueValid = true;
    }
    WriteRun run;
    run.kind = TransferKind::Write;
    run.verify = false;
    TransferReport report = write(validRowValues(table), true, run);
    EXPECT_EQ(requestsOf(drive), (Requests{{6, 0xF002}, {6, 0xF011}, {6, 0xF100}, {6, 0x1F01}, {6, 0xA503}}));
    EXPECT_EQ(report.summaryText().toStdString(), "5 rows: 5 written, 0 failed.");
    ReviewState state(table.size());
    state.edit(Source, 1);
    state.takeWriteReport(report);
    EXPECT_EQ(state[Source].lastWrite, LastWrite::Written);
    EXPECT_EQ(state[Source].drive, 1) << "confirmed by its echo";

    // with verify, a read of each row after its write
    drive.clearRequests();
    run.verify = true;
    report = write(validRowValues(table), true, run);
    EXPECT_EQ(requestsOf(drive), (Requests{{6, 0xF002},
                                           {3, 0xF002},
                                           {6, 0xF011},
                                           {3, 0xF011},
                                           {6, 0xF100},
                                           {3, 0xF100},
                                           {6, 0x1F01},
                                           {3, 0x1F01},
                                           {6, 0xA503},
                                           {3, 0xA503}}));
    EXPECT_EQ(report.summaryText().toStdString(), "5 rows: 5 written, 5 verified.");
    EXPECT_EQ(report.statusText().toStdString(), "Write all: 5 of 5 rows written and verified");
}

// Each write is on record before its request leaves, with the time it was
// sent, and completed with its outcome before the next request: a run cut
// after k writes leaves exactly k entries with their own times.
TEST_F(WriteOperation, EachWriteIsJournalledBeforeItsRequestLeaves) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Journal journal;
    ASSERT_TRUE(journal.open(dir.filePath(QStringLiteral("journal.sqlite")))) << journal.message().toStdString();
    JournalWrites writes(journal);
    const QDateTime start = QDateTime::fromString(QStringLiteral("2024-05-01T08:00:00.000Z"), Qt::ISODateWithMs);
    WriteRun run;
    run.journal = &writes;
    run.source = {QStringLiteral("/dev/ttyUSB0"), 3, QStringLiteral("NV45")};
    run.now = [&] {
        return start.addMSecs(
            std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count());
    };
    // What the journal holds as each request leaves: how many entries, and
    // how many of them still wait for their outcome.
    std::vector<std::pair<std::size_t, std::size_t>> seen;
    std::atomic<bool> cancel{false};
    std::size_t writesSent = 0;
    drive.setGate([&](const FakeDrive::Request& r) {
        const std::vector<JournalEntry> entries = journal.list({});
        const auto pending = std::count_if(entries.begin(), entries.end(),
                                           [](const JournalEntry& e) { return e.outcome == aboutToWriteOutcome(); });
        seen.emplace_back(entries.size(), static_cast<std::size_t>(pending));
        if (r.function == 6 && ++writesSent == 3)
            cancel = true;  // the run is cut after its third write
    });
    drive.failAddress(0x0011, {LinkError::Exception, 4});  // P0.17 refused, kept
    const std::vector<RowValue> chosen = {{Source, 2}, {Accel, 300}, {MaxFreq, 6000}, {P0_05, 9}};
    TransferControl control;
    control.cancel = &cancel;
    const TransferReport report = write(chosen, false, run, control);
    EXPECT_EQ(writesSent, 3u);
    EXPECT_EQ(report.notTried(), 1u);

    // At each write and its read-back: the write's own entry is there, every
    // entry before it complete.
    const std::vector<std::pair<std::size_t, std::size_t>> want = {{1, 1}, {1, 1}, {2, 1}, {2, 1}, {3, 1}, {3, 1}};
    EXPECT_EQ(seen, want);

    std::vector<JournalEntry> entries = journal.list({});
    ASSERT_EQ(entries.size(), 3u) << "one entry per write made, none for the row not sent";
    std::reverse(entries.begin(), entries.end());
    const char* codes[] = {"P0.02", "P0.17", "P0.10"};
    const char* before[] = {"7", "0.7", "50.00"};
    const char* after[] = {"2:Communication command channel (LED flashes)。", "0.7", "60.00"};
    const char* outcomes[] = {"verified", "exception 4 (server device failure); the drive holds 0.7", "verified"};
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(entries[k].code, codes[k]);
        EXPECT_EQ(entries[k].before, QString::fromUtf8(before[k]));
        EXPECT_EQ(entries[k].after, QString::fromUtf8(after[k]));
        EXPECT_EQ(entries[k].outcome, outcomes[k]);
        EXPECT_EQ(entries[k].target, "RAM");
        EXPECT_EQ(entries[k].event, JournalEvent::WriteSelected);
        EXPECT_EQ(entries[k].port, "/dev/ttyUSB0");
        EXPECT_EQ(entries[k].station, 3);
        EXPECT_EQ(entries[k].model, "NV45");
    }
    // The time of each entry is the time its write was sent (two transactions of 5 ms a row).
    EXPECT_EQ(entries[0].time, start);
    EXPECT_EQ(entries[1].time, start.addMSecs(10));
    EXPECT_EQ(entries[2].time, start.addMSecs(20));
}
