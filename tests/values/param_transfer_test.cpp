// Read all over a fake register bus: addresses, skipped rows, log lines,
// partial answers, cancel and progress.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>

#include "drive_fixtures.h"
#include "models/catalogue.h"
#include "models/rules.h"
#include "support/log_capture.h"
#include "values/param_transfer.h"
#include "values/write_operation.h"

using namespace vdx;
using valuestest::row;
using valuestest::set;

namespace {

// A failure of `kind` as the link gives it (exception 3 for an exception).
template <class Result>
Result failure(LinkError kind) {
    Result r;
    r.kind = kind;
    r.exceptionCode = kind == LinkError::Exception ? 3 : 0;
    r.error = QStringLiteral("failed");
    return r;
}

// A register bank; addresses missing from it fail with "timeout", addresses
// in `empty` answer without registers. While `script` holds outcomes, each
// transaction takes the first: a failure of that kind, or for None the bank's
// answer (a write succeeds). Addresses in `refuse` refuse writes with that kind.
class FakeBus : public ParameterBus {
public:
    // The address is recorded and the hook run before the outcome is chosen, so a hook that counts
    // `reads` already sees this read, and failed reads are listed too. A scripted failure goes
    // first, then `empty`, then the bank.
    ReadResult readRegister(uint16_t address) override {
        reads.push_back(address);
        if (onTransaction)
            onTransaction();
        if (const LinkError kind = next(); kind != LinkError::None)
            return failure<ReadResult>(kind);
        ReadResult reply;
        if (empty.count(address))
            return reply;
        const auto it = bank.find(address);
        if (it == bank.end()) {
            reply.kind = LinkError::Timeout;
            reply.error = QStringLiteral("timeout");
        } else {
            reply.values = {it->second};
        }
        return reply;
    }
    // Writes are recorded in order but do not reach `bank`, so a read after a write still gives
    // the bank's old value. A refusal in `refuse` stays for each later write to the address, while
    // a scripted one is used up.
    WriteResult writeRegister(uint16_t address, uint16_t value) override {
        writes.emplace_back(address, value);
        if (onTransaction)
            onTransaction();
        if (const LinkError kind = next(); kind != LinkError::None)
            return failure<WriteResult>(kind);
        if (const auto it = refuse.find(address); it != refuse.end())
            return failure<WriteResult>(it->second);
        return {};
    }

    // Takes one outcome off the script for each transaction, reads and writes alike. A scripted
    // None is used up as well, which lets a test place an answer between two failures.
    LinkError next() {
        if (script.empty())
            return LinkError::None;
        const LinkError kind = script.front();
        script.pop_front();
        return kind;
    }

    std::deque<LinkError> script;
    std::map<uint16_t, LinkError> refuse;
    std::map<uint16_t, uint16_t> bank;
    std::set<uint16_t> empty;
    std::vector<uint16_t> reads;
    std::vector<std::pair<uint16_t, uint16_t>> writes;
    std::function<void()> onTransaction;
};

}  // namespace

// Depends on the shared model tables holding no valid value: a test that fills one must clear it
// again, as the whole-table read below does.
TEST(Transfer, NothingValidNothingWritten) {
    nameModelTables();
    for (const CatalogueEntry& e : catalogue()) EXPECT_TRUE(validRowValues(e.table->VDX_code).empty());
}

TEST(Transfer, ReadAllReadsEveryParameterAndLogsEachOutcome) {
    // A row's address is its group in the high byte and its serial number in the low one, so group
    // 0xF0 with serial 12 is read at 0xF00C. Row 0 is a header; the last row has serial 0 too but
    // is a parameter.
    VDX_code table[] = {row(0xF0, 0, true), row(0xF0, 1), row(0xF0, 12), row(0x1F, 2), row(0xA5, 3), row(0xF1, 0)};
    set(table[2], 77);  // earlier value, kept when its read fails
    set(table[4], 9);   // earlier value, kept when the reply is empty
    FakeBus bus;
    // 0xF00C is left out to make that read time out. 0xF000, the header's address, is present, so
    // a read of the header would succeed and show up in the list of reads. 65535 and 0 are the
    // ends of the 16-bit range, and both must count as values.
    bus.bank = {{0xF001, 5000}, {0x1F02, 65535}, {0xF100, 0}, {0xF000, 1}};
    bus.empty = {0xA503};
    // Without --verbose only the rows that failed are logged.
    {
        LogCapture log;
        runReadAll(bus, planReadAll(table));
        EXPECT_EQ(log.take(), (QStringList{"F0.12:\t timeout", "0x8000数据长度等于0"}));
    }
    bus.reads.clear();
    LogCapture log;
    const VerboseLog verbose;
    const std::vector<ReadStep> plan = planReadAll(table);
    const auto results = runReadAll(bus, plan);
    EXPECT_EQ(bus.reads, (std::vector<uint16_t>{0xF001, 0xF00C, 0x1F02, 0xA503, 0xF100})) << "headers are not read";
    EXPECT_EQ(log.take(),
              (QStringList{"F0.1:5000", "F0.12:\t timeout", "1F.2:65535", "0x8000数据长度等于0", "F1.0:0"}));
    applyReadResults(table, plan, results);
    // Value and valid flag of each row after the run. Rows 2 and 4 failed and keep 77 and 9 with
    // their flags; row 5 was read as 0, which is valid, unlike the 0 of the header.
    const std::pair<uint16_t, bool> want[] = {{0, false},    {5000, true}, {77, true},
                                              {65535, true}, {9, true},    {0, true}};
    for (std::size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(table[i].CurrentValue, want[i].first) << i;
        EXPECT_EQ(table[i].CurrentValueValid, want[i].second) << i;
    }
}

TEST(Transfer, CancelStopsAfterTheTransactionUnderWayAndKeepsWhatWasRead) {
    VDX_code table[] = {row(0xF0, 0, true), row(0xF0, 1), row(0xF0, 2), row(0xF0, 3), row(0xF0, 4)};
    FakeBus bus;
    bus.bank = {{0xF001, 1}, {0xF002, 2}, {0xF003, 3}, {0xF004, 4}};
    std::atomic<bool> cancel{false};
    std::vector<std::pair<int, int>> progress;
    TransferControl control{&cancel, [&](int done, int total) { progress.emplace_back(done, total); }};
    bus.onTransaction = [&] {
        // The read is already counted when the hook runs, so the flag goes up inside the second
        // transaction. That reply is still kept, and the flag takes effect before the third read.
        if (bus.reads.size() == 2)
            cancel = true;  // pressed while the second read is under way
    };
    LogCapture log;
    const std::vector<ReadStep> plan = planReadAll(table);
    const auto results = runReadAll(bus, plan, control);
    EXPECT_EQ(results.size(), 2u);
    EXPECT_EQ(bus.reads.size(), 2u);
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}}));
    // Two results against a plan of four steps: they pair with the first steps of the plan, and
    // the rows beyond them stay as they were.
    applyReadResults(table, plan, results);
    EXPECT_TRUE(table[1].CurrentValueValid);
    EXPECT_TRUE(table[2].CurrentValueValid);
    EXPECT_FALSE(table[3].CurrentValueValid);

    cancel = true;
    bus.reads.clear();
    EXPECT_TRUE(runReadAll(bus, plan, control).empty()) << "cancelled before the start: nothing is sent";
    EXPECT_TRUE(bus.reads.empty());
}

TEST(Transfer, ReadAllOfAWholeTableFillsEveryParameter) {
    nameModelTables();
    // The span views the model's own table, not a copy, so the values read here outlive the test
    // unless they are cleared at its end.
    std::span<VDX_code> table = VDX_data_LX210.VDX_code;
    FakeBus bus;
    // Each parameter gets a value from its serial number, 13 for serial 4. It is at least 1, so a
    // row that was skipped and still holds 0 cannot pass for one that was read.
    for (const VDX_code& r : table)
        if (!r.FirstMenu)
            bus.bank[functionCodeAddress(r)] = static_cast<uint16_t>(r.SerialAddr * 3 + 1);
    LogCapture log;
    const VerboseLog verbose;  // a line per parameter read
    const auto plan = planReadAll(table);
    applyReadResults(table, plan, runReadAll(bus, plan));
    std::size_t parameters = 0;
    for (const VDX_code& r : table) {
        EXPECT_EQ(r.CurrentValueValid, !r.FirstMenu);
        if (!r.FirstMenu) {
            EXPECT_EQ(r.CurrentValue, r.SerialAddr * 3 + 1);
            ++parameters;
        }
    }
    EXPECT_EQ(plan.size(), parameters);
    EXPECT_EQ(log.take().size(), static_cast<qsizetype>(parameters));
    // Puts the shared table back to no valid values, which NothingValidNothingWritten counts on.
    for (VDX_code& r : table) {
        r.CurrentValue = 0;
        r.CurrentValueValid = false;
    }
}

namespace {

// Twelve parameters of group P0, all answered by the bus's bank.
struct TwelveRows {
    // Index and serial number agree: row s sits at index s behind the header, is read at 0xF000 +
    // s and gives s. Plan step k is therefore row k + 1.
    TwelveRows() {
        table.push_back(row(0xF0, 0, true));
        for (uint16_t s = 1; s <= 12; ++s) {
            table.push_back(row(0xF0, s));
            set(table.back(), s);
            bus.bank[static_cast<uint16_t>(0xF000 + s)] = s;
        }
    }
    std::vector<VDX_code> table;
    FakeBus bus;
};

std::deque<LinkError> repeat(LinkError kind, int n) {
    return std::deque<LinkError>(static_cast<std::size_t>(n), kind);
}

std::deque<LinkError> operator+(std::deque<LinkError> a, const std::deque<LinkError>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// A run stops once the drive has not answered so many requests in a row;
// any reply, a refusal too, starts the count again. Read all and write all
// stop alike.
TEST(Transfer, StopsAfterRequestsInARowWithoutAReply) {
    using L = LinkError;
    struct Case {
        const char* what;
        std::deque<LinkError> script;  // then every request answers
        int limit;
        std::size_t requests;
        TransferEnd end;
        std::size_t failed;
    };
    // In the second case four timeouts, one answer and five more timeouts make 10 requests: the
    // answer sets the count back to 0, so the stop comes at the fifth timeout after it, with 9
    // rows failed, 1 read and 2 not tried. With a limit of 12 the run ends as DriveSilent although
    // no row is left, as the count reaches the limit on the last one.
    const Case cases[] = {
        {"a silent drive", repeat(L::Timeout, 12), kStopAfterTimeouts, 5, TransferEnd::DriveSilent, 5},
        {"four, an answer, five", repeat(L::Timeout, 4) + repeat(L::None, 1) + repeat(L::Timeout, 7),
         kStopAfterTimeouts, 10, TransferEnd::DriveSilent, 9},
        {"a refusal is a reply", repeat(L::Timeout, 4) + repeat(L::Exception, 1) + repeat(L::Timeout, 4), 5, 12,
         TransferEnd::Completed, 9},
        {"wrong replies are replies", repeat(L::BadReply, 12), 5, 12, TransferEnd::Completed, 12},
        {"bad checksums are replies", repeat(L::BadCrc, 6), 5, 12, TransferEnd::Completed, 6},
        {"the port not open", repeat(L::Closed, 12), 5, 5, TransferEnd::DriveSilent, 5},
        {"the port failing", repeat(L::Io, 2) + repeat(L::Timeout, 3), 5, 5, TransferEnd::DriveSilent, 5},
        {"no stop at 0", repeat(L::Timeout, 12), 0, 12, TransferEnd::Completed, 12},
        {"a stop at 1", repeat(L::Timeout, 12), 1, 1, TransferEnd::DriveSilent, 1},
        {"silent to the last row", repeat(L::Timeout, 12), 12, 12, TransferEnd::DriveSilent, 12},
        {"one short of the limit", repeat(L::Timeout, 4), 5, 12, TransferEnd::Completed, 4},
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            TwelveRows rig;
            rig.bus.script = c.script;
            int lastFailed = 0;
            int lastDone = 0;
            TransferControl control;
            control.progress = [&](int done, int) { lastDone = done; };
            control.failures = [&](int failed) { lastFailed = failed; };
            control.stopAfterTimeouts = c.limit;
            TransferReport report;
            runReadAll(rig.bus, planReadAll(rig.table), control, report);
            EXPECT_EQ(rig.bus.reads.size(), c.requests);
            EXPECT_EQ(report.end(), c.end);
            EXPECT_EQ(report.rows(), 12u);
            EXPECT_EQ(report.failed(), c.failed);
            EXPECT_EQ(report.done(), c.requests - c.failed);
            EXPECT_EQ(report.notTried(), 12 - c.requests);
            EXPECT_EQ(lastFailed, int(c.failed));
            EXPECT_EQ(lastDone, int(c.requests));
            EXPECT_EQ(report.silentLimit(), c.end == TransferEnd::DriveSilent ? c.limit : 0);
        }
    }
    // each stop leaves one line beside the lines of the reads
    const QStringList lines = log.take();
    // One log spans all the cases. Four of them stop with a limit of 5: the silent drive, the one
    // with an answer in between, the port not open and the port failing. The stops at 1 and 12 do
    // not match this text.
    EXPECT_EQ(lines.filter(QStringLiteral("read all stopped after 5 requests in a row without a reply")).size(), 4);
}

TEST(Transfer, ReportNamesEachRowAndWhyItFailed) {
    VDX_code table[] = {row(0xF0, 0, true), row(0xF0, 1), row(0xF2, 3), row(0x1F, 4), row(0xA5, 3), row(0xF1, 0)};
    for (VDX_code& r : table) set(r, 1);
    FakeBus bus;
    bus.bank = {{0xF001, 5}, {0x1F04, 4}};
    bus.empty = {0xA503};
    // The None lets the first read take its value from the bank; the second read gets the
    // exception. Then the script is empty, and the bank and `empty` decide.
    bus.script = {LinkError::None, LinkError::Exception};  // P2.03 refused; F1.00 no reply (not in the bank)
    LogCapture log;
    TransferReport report;
    const std::vector<ReadStep> plan = planReadAll(table);
    runReadAll(bus, plan, {}, report);
    struct Want {
        // Index in the table, not in the plan: the header has no step, so step 0 is row 1.
        std::size_t row;
        const char* code;
        StepOutcome outcome;
        LinkError kind;
        const char* words;
    };
    const Want want[] = {
        {1, "P0.01", StepOutcome::Done, LinkError::None, ""},
        {2, "P2.03", StepOutcome::Failed, LinkError::Exception, "exception 3 (illegal data value)"},
        {3, "PP.04", StepOutcome::Done, LinkError::None, ""},
        {4, "A5.03", StepOutcome::Failed, LinkError::BadReply, "wrong reply"},  // an answer without registers
        {5, "P1.00", StepOutcome::Failed, LinkError::Timeout, "no reply"},
    };
    ASSERT_EQ(report.steps().size(), std::size(want));
    for (std::size_t k = 0; k < std::size(want); ++k) {
        const StepReport& s = report.steps()[k];
        EXPECT_EQ(s.row, want[k].row) << k;
        EXPECT_EQ(s.code, want[k].code) << k;
        EXPECT_EQ(s.outcome, want[k].outcome) << k;
        EXPECT_EQ(s.kind, want[k].kind) << k;
        EXPECT_EQ(s.words, want[k].words) << k;
    }
    EXPECT_EQ(report.kind(), TransferKind::Read);
    EXPECT_EQ(report.end(), TransferEnd::Completed);
}

TEST(Transfer, RowsNotTriedAfterACancelAreInTheReport) {
    TwelveRows rig;
    std::atomic<bool> cancel{false};
    rig.bus.onTransaction = [&] {
        if (rig.bus.reads.size() == 3)
            cancel = true;
    };
    TransferControl control;
    control.cancel = &cancel;
    LogCapture log;
    TransferReport report;
    runReadAll(rig.bus, planReadAll(rig.table), control, report);
    EXPECT_EQ(report.end(), TransferEnd::Cancelled);
    EXPECT_EQ(report.done(), 3u);
    EXPECT_EQ(report.notTried(), 9u);
    // The report has a step for each planned row, tried or not. Step 3 is the first one not sent,
    // and its words come from how the run ended, while a row that was read has none.
    EXPECT_EQ(report.steps()[3].code, "P0.04");
    EXPECT_EQ(report.steps()[3].outcome, StepOutcome::NotTried);
    EXPECT_EQ(report.rowWords(report.steps()[3]), "cancelled");
    EXPECT_EQ(report.rowWords(report.steps()[0]), "");
    EXPECT_FALSE(report.needsSummary()) << "nothing failed: a cancel is not a failure";
}
