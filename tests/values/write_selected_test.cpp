// Write selected and write all with read-back, on the fake drive: the
// registers written and read back, the outcome of each row (verified,
// refused, no reply, read back different), the stop once the drive is
// silent, cancel, and the summary.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "drive_fixtures.h"
#include "link/fake_drive.h"
#include "link/transport.h"
#include "models/rules.h"
#include "support/languages.h"
#include "support/log_capture.h"
#include "values/param_transfer.h"
#include "values/review.h"

using namespace vdx;
using valuestest::DriveBus;

namespace {

// Builds a table row whose current value counts as known, 0 unless given. Group 0xF0 appears as P0
// in the summaries, 0xA5 as A5 and 0x1F as PP, so param(0xF0, 2) is P0.02.
VDX_code param(uint16_t group, uint16_t serial, uint16_t value = 0) {
    VDX_code r;
    r.GroupAddr = group;
    r.SerialAddr = serial;
    r.CurrentValue = value;
    r.CurrentValueValid = true;
    return r;
}

// A ParameterBus straight on a fake drive's transport, on a fake clock: a
// time-out only moves the clock on.
using Requests = std::vector<std::pair<uint8_t, uint16_t>>;  // function, address

// Keeps the order of the requests but drops the values they carried, so two lists compare equal
// when the same registers were touched in the same way. Function 6 is the Modbus write of one
// register, 3 the read.
Requests requestsOf(const FakeDrive& drive) {
    Requests out;
    for (const FakeDrive::Request& r : drive.requests()) out.emplace_back(r.function, r.address);
    return out;
}

// One outcome per step, in the order of the plan and not by table row; rows that were never tried
// are in the list too, as NotTried.
std::vector<WriteCheck> checksOf(const TransferReport& report) {
    std::vector<WriteCheck> out;
    for (const StepReport& s : report.steps()) out.push_back(writeCheck(s));
    return out;
}

// The tests count on the 7 preset in each row here: a read-back of 7 means that the write did not
// reach the parameter, so the values they write differ from 7.
class WriteSelected : public ::testing::Test {
protected:
    WriteSelected() : drive(clock), bus(drive) {
        // Every parameter of the table holds 7 at its function-code address;
        // a RAM write shows there too unless a test says otherwise.
        for (const VDX_code& r : table) {
            drive.set(functionCodeAddress(r), 7);
            // The alias makes a write to the RAM register visible at the function-code address,
            // where the read-back looks. A row without a RAM register, such as PP, gets none.
            if (const auto ram = ramWriteAddress(r))
                drive.alias(*ram, functionCodeAddress(r));
        }
    }

    vdxtest::LanguageScope english{"en"};
    LogCapture log;
    // drive is built from clock and bus from drive, and members are built in the order of
    // declaration, so these three must stay in this order.
    FakeClock clock;
    FakeDrive drive;
    DriveBus bus;
    // Row numbers in the tests are indexes into this table, from 0: row 1 is P0.02, row 4 is
    // PP.01, row 5 is A5.03 and row 6 is P0.05.
    VDX_code table[7] = {param(0xF0, 1), param(0xF0, 2), param(0xF0, 3), param(0xF0, 4),
                         param(0x1F, 1), param(0xA5, 3), param(0xF0, 5)};
};

}  // namespace

TEST_F(WriteSelected, PlanUsesWriteAllsRegistersAndCountsEepromWrites) {
    // Rows 1 and 5 have a RAM register, row 4 has none, and row 9 lies past the end of the seven
    // rows. The same choice is planned for RAM and then for EEPROM, where only row 9 drops out.
    const RowValue chosen[] = {{1, 10}, {4, 1}, {5, 503}, {9, 1}};
    const WritePlan ram = planWriteSelected(table, chosen, false);
    ASSERT_EQ(ram.steps.size(), 2u);
    EXPECT_EQ(ram.steps[0].address, 0x0002);
    EXPECT_EQ(ram.steps[1].address, 0x4503);
    EXPECT_EQ(ram.skipped, (std::vector<std::size_t>{4, 9})) << "PP has no RAM address; row 9 is not in the table";
    EXPECT_EQ(eepromWriteCount(ram.steps), 0u);

    const WritePlan eeprom = planWriteSelected(table, chosen, true);
    ASSERT_EQ(eeprom.steps.size(), 3u);
    EXPECT_EQ(eeprom.steps[1].address, 0x1F01);
    EXPECT_EQ(eeprom.skipped, (std::vector<std::size_t>{9}));
    EXPECT_EQ(eepromWriteCount(eeprom.steps), 3u);
    EXPECT_EQ(eepromWriteCount(planWriteAll(table, true)), 7u);
    EXPECT_EQ(eepromWriteCount(planWriteAll(table, false)), 0u);
    // A RAM step is still read back at the function-code address: P0.02 is written at 0x0002 but
    // read at 0xF0 * 256 + 2 = 0xF002.
    for (const WriteStep& s : ram.steps) EXPECT_EQ(readBackAddress(s), s.group * 256 + s.serial);
}

TEST_F(WriteSelected, EachRowTellsWhatTheDriveMadeOfIt) {
    // A refusal is still a reply, so the row is read back like a written one. The failure is set
    // on the RAM address only, which leaves 0xF002 readable.
    drive.failAddress(0x0002, {LinkError::Exception, 3});  // P0.02 refused; its EEPROM register still reads 7
    drive.clearAddress(0x0003);
    drive.alias(0x0003, 0x0099);                           // P0.03 stored elsewhere: reads back 7
    drive.failAddress(0xF004, {LinkError::Exception, 2});  // P0.04 written to RAM, cannot be read back
    drive.failAddress(0x4503, {LinkError::Timeout});       // A5.03 no reply
    drive.failAddress(0x0005, {LinkError::BadCrc});        // P0.05 a broken echo
    const RowValue chosen[] = {{0, 10}, {1, 20}, {2, 30}, {3, 40}, {5, 50}, {6, 60}};
    // Planned for RAM, so that a write and its read-back use different registers and each can be
    // made to fail alone.
    const WritePlan plan = planWriteSelected(table, chosen, false);
    TransferReport report;
    EXPECT_EQ(runWriteSelected(bus, plan.steps, {}, report), 6u);

    // Six writes but five reads: only A5.03, which got no reply, has no read after its write. The
    // read follows its own write at once and is not gathered at the end of the run.
    EXPECT_EQ(requestsOf(drive), (Requests{{6, 0x0001},
                                           {3, 0xF001},
                                           {6, 0x0002},
                                           {3, 0xF002},
                                           {6, 0x0003},
                                           {3, 0xF003},
                                           {6, 0x0004},
                                           {3, 0xF004},
                                           {6, 0x4503},
                                           {6, 0x0005},
                                           {3, 0xF005}}))
        << "every write that got a reply is read back at its function-code address; one without reply is not";
    EXPECT_EQ(checksOf(report),
              (std::vector<WriteCheck>{WriteCheck::Verified, WriteCheck::Refused, WriteCheck::ReadBackDiffers,
                                       WriteCheck::NotVerified, WriteCheck::NoReply, WriteCheck::WrongReply}));
    EXPECT_EQ(report.steps()[1].readBack, 7) << "the refusing drive kept its value";
    EXPECT_EQ(report.kind(), TransferKind::WriteSelected);
    EXPECT_EQ(report.steps()[5].readBack, 7) << "after a broken echo the drive's value is read back too";
    // The 3 written are the rows with a good echo: P0.01 verified, P0.03 read back different and
    // P0.04 not verified. The other three are one refused, one without reply and one with a broken
    // echo. The verified row needs no line of its own below the counts.
    EXPECT_EQ(report.summaryText().toStdString(),
              "6 rows: 3 written, 1 verified, 1 refused, 1 no reply, 1 wrong reply, 1 read back different, 1 "
              "not verified:\n"
              "P0.02 exception 3 (illegal data value)\n"
              "P0.03 read back 7, written 30\n"
              "P0.04 written; read-back: exception 2 (illegal data address)\n"
              "A5.03 no reply\n"
              "P0.05 bad checksum");
    // With read-back on, a row counts as good here only when it is verified, so the 5 failed
    // include P0.03 and P0.04, although their writes were confirmed.
    EXPECT_EQ(report.statusText().toStdString(), "Write selected: 1 of 6 rows written and verified, 5 failed");
    EXPECT_EQ(report.summaryTitle(), "Write selected: summary");

    // The rows show what the drive holds now.
    VDX_code after[7];
    std::copy(std::begin(table), std::end(table), after);
    // Zero is neither the preset 7 nor a written value, so a row still at 0 afterwards was not
    // touched by the report.
    for (VDX_code& r : after) r.CurrentValue = 0;
    // Five of the six rows have a known value: 0, 1, 2 and 6 from the read-back and 3 from its
    // echo. The silent row 5 is left out.
    EXPECT_EQ(applyWriteResults(after, report), 5u);
    EXPECT_EQ(after[0].CurrentValue, 10);
    EXPECT_EQ(after[1].CurrentValue, 7);
    EXPECT_EQ(after[2].CurrentValue, 7);
    EXPECT_EQ(after[3].CurrentValue, 40) << "confirmed by its echo though not read back";
    EXPECT_EQ(after[5].CurrentValue, 0) << "no reply: unknown, left as it was";

    // The state has one entry per table row, so the row numbers of the choice and of the report
    // fit it directly. The edits come first, because the report decides which of them stay open.
    ReviewState state(7);
    for (const RowValue& v : chosen) state.edit(v.row, v.value);
    state.takeWriteReport(report);
    EXPECT_TRUE(state[0].verified());
    EXPECT_FALSE(state[0].notWritten());
    for (std::size_t i : {1u, 2u, 3u, 5u}) {
        EXPECT_TRUE(state[i].writeFailed()) << i;
        EXPECT_TRUE(state[i].notWritten()) << i << ": the edit stays for another try";
    }
    EXPECT_EQ(state[1].drive, 7);
    EXPECT_EQ(state[1].writeWords, "exception 3 (illegal data value)");
    EXPECT_EQ(state[2].writeWords, "read back 7, written 30");
    // No reply tells nothing about the register, so no value is made up for it, neither the old
    // one nor the one sent.
    EXPECT_EQ(state[5].drive, std::nullopt);
}

TEST_F(WriteSelected, SilentRequestsInARowStopTheRunReadBacksIncluded) {
    VDX_code many[12];
    for (uint16_t i = 0; i < 12; ++i) {
        many[i] = param(0xF2, i);
        drive.set(functionCodeAddress(many[i]), 0);
    }
    std::vector<RowValue> chosen;
    for (std::size_t i = 0; i < 12; ++i) chosen.push_back({i, 1});
    // Planned for EEPROM, so a write and its read-back go to the same register, for example 0xF205
    // for row 5.
    const WritePlan plan = planWriteSelected(many, chosen, true);
    // rows 1-4: writes without reply; row 5 written, its read-back without
    // reply (the write's reply broke the count: 1); rows 6-9 writes without
    // reply: 5 in a row, the run stops after row 9.
    for (uint16_t i = 1; i <= 4; ++i) drive.failAddress(0xF200 + i, {LinkError::Timeout});
    for (uint16_t i = 6; i <= 9; ++i) drive.failAddress(0xF200 + i, {LinkError::Timeout});
    int reads = 0;
    // failAddress on 0xF205 would hit the write of row 5 as well, so the gate waits for the first
    // read there and fails that request alone. The counter moves only for reads of this register,
    // as the conditions before it are tested first.
    drive.setGate([&](const FakeDrive::Request& r) {
        if (r.function == 3 && r.address == 0xF205 && reads++ == 0)
            drive.failNext({{LinkError::Timeout}});
    });
    std::vector<int> failures;
    // No cancel flag and no progress callback; only the third member, which is told the number of
    // failures, is set.
    TransferControl control{nullptr, {}, [&](int n) { failures.push_back(n); }};
    TransferReport report;
    // Rows 0 to 9 were tried, which makes 10; rows 10 and 11 are the two not tried.
    EXPECT_EQ(runWriteSelected(bus, plan.steps, control, report), 10u);
    EXPECT_EQ(report.end(), TransferEnd::DriveSilent);
    // Rows 1 to 4 and 6 to 9. Row 5 is not among them, because its write was answered and only the
    // read-back was lost.
    EXPECT_EQ(report.count(WriteCheck::NoReply), 8u);
    EXPECT_EQ(report.count(WriteCheck::NotVerified), 1u);
    EXPECT_EQ(report.count(WriteCheck::Verified), 1u);
    EXPECT_EQ(report.notTried(), 2u);
    // The callback gets the total of the run, which goes on to 9, and not the count in a row that
    // ends the run. That one falls back when row 5's write is answered and reaches 5 at row 9.
    EXPECT_EQ(failures, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(report.summaryText().startsWith(
        "The drive does not answer: write selected stopped after 5 requests in a row without a reply.\n"
        "12 rows: 2 written, 1 verified, 8 no reply, 1 not verified, 2 not written:"));
    EXPECT_EQ(log.take().back(), "write selected stopped after 5 requests in a row without a reply");
}

TEST_F(WriteSelected, CancelEndsTheRunAfterTheRowUnderWayAndItsReadBack) {
    std::atomic<bool> cancel{false};
    // The flag is set while the write of the second row is on its way, so the run can see it only
    // after that write has begun.
    drive.setGate([&](const FakeDrive::Request& r) {
        if (r.function == 6 && r.address == 0x0002)
            cancel = true;
    });
    std::vector<std::pair<int, int>> progress;
    TransferControl control{&cancel, [&](int done, int total) { progress.emplace_back(done, total); }};
    const RowValue chosen[] = {{0, 1}, {1, 2}, {2, 3}};
    TransferReport report;
    runWriteSelected(bus, planWriteSelected(table, chosen, false).steps, control, report);
    // The read of 0xF002 comes after the cancel: a row once written is not left without its
    // read-back. The third row sends nothing.
    EXPECT_EQ(requestsOf(drive), (Requests{{6, 0x0001}, {3, 0xF001}, {6, 0x0002}, {3, 0xF002}}));
    // Progress counts finished rows against the full plan, so a cancelled run ends at 2 of 3.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}}));
    EXPECT_EQ(checksOf(report),
              (std::vector<WriteCheck>{WriteCheck::Verified, WriteCheck::Verified, WriteCheck::NotTried}));
    EXPECT_EQ(report.summaryText().toStdString(),
              "Write selected was cancelled.\n3 rows: 2 written, 2 verified, 1 not written.");
}

TEST_F(WriteSelected, VerifyOffReadsNothingAndWriteAllSendsWhatItAlwaysSent) {
    drive.failAddress(0x0003, {LinkError::Exception, 3});
    const RowValue chosen[] = {{0, 1}, {2, 3}};
    TransferReport report;
    // The last argument switches the read-back off; the earlier tests leave it at its default,
    // which reads back.
    runWriteSelected(bus, planWriteSelected(table, chosen, false).steps, {}, report, false);
    EXPECT_EQ(requestsOf(drive), (Requests{{6, 0x0001}, {6, 0x0003}}));
    // Without a read-back a good echo gives Written and not Verified, and the summary uses the
    // shorter form with written and failed only.
    EXPECT_EQ(checksOf(report), (std::vector<WriteCheck>{WriteCheck::Written, WriteCheck::Refused}));
    EXPECT_EQ(report.summaryText().toStdString(),
              "2 rows: 1 written, 1 failed:\nP0.03 exception 3 (illegal data value)");
    ReviewState state(7);
    // Only row 0 is edited, yet the report also marks row 2 as failed: results are taken by row,
    // whether or not it has an edit.
    state.edit(0, 1);
    state.takeWriteReport(report);
    EXPECT_EQ(state[0].lastWrite, LastWrite::Written);
    EXPECT_EQ(state[0].drive, 1) << "confirmed by its echo";
    EXPECT_FALSE(state[0].notWritten());
    EXPECT_TRUE(state[2].writeFailed());
    EXPECT_EQ(state[2].drive, std::nullopt) << "not read back: the drive's value stays unknown";

    // write all: without verify the very requests of the plain run; with it a read after each write
    const std::vector<WriteStep> all = planWriteAll(table, true);
    drive.clearRequests();
    runWriteAll(bus, all);
    const Requests plain = requestsOf(drive);
    drive.clearRequests();
    // The report still holds the two rows of the run above. The summary speaks of 7 rows, so a new
    // run replaces the old steps and does not add to them.
    runWriteAll(bus, all, {}, report, false);
    EXPECT_EQ(requestsOf(drive), plain);
    EXPECT_EQ(report.summaryText().toStdString(), "7 rows: 7 written, 0 failed.");
    drive.clearRequests();
    runWriteAll(bus, all, {}, report, true);
    const Requests verified = requestsOf(drive);
    ASSERT_EQ(verified.size(), 2 * plain.size());
    // Write and read alternate, so request 2k is the k-th plain write and 2k + 1 its read. The
    // read has the same address, because an EEPROM write already goes to the function-code
    // address.
    for (std::size_t k = 0; k < plain.size(); ++k) {
        EXPECT_EQ(verified[2 * k], plain[k]);
        EXPECT_EQ(verified[2 * k + 1], (std::pair<uint8_t, uint16_t>{3, plain[k].second}));
    }
    EXPECT_EQ(report.summaryText().toStdString(), "7 rows: 7 written, 7 verified.");
    EXPECT_EQ(report.statusText().toStdString(), "Write all: 7 of 7 rows written and verified");
}
