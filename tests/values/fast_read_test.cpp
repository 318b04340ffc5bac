// The fast read of read all on the fake drive: the same values, report and
// log lines as reads one by one on every model table, the requests it sends,
// a block refused or answered wrongly read again row by row, and blocks
// without a reply counted toward the stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>

#include "drive_fixtures.h"
#include "link/fake_drive.h"
#include "link/transport.h"
#include "models/catalogue.h"
#include "models/rules.h"
#include "support/log_capture.h"
#include "values/param_transfer.h"

using namespace vdx;

namespace {

// A ParameterBus straight on a fake drive's transport, on a fake clock. While
// `shortBlocks` is above 0, each reply to a read of several registers loses
// its last value (a wrong reply the link did not catch).
// A bus that reads blocks as asked, and can drop the last word of the next
// `shortBlocks` block replies.
class BlockDriveBus : public valuestest::DriveBus {
public:
    using valuestest::DriveBus::DriveBus;
    ReadResult readRegisters(uint16_t address, uint16_t count) override {
        ReadResult r = transport().readHoldingRegisters(address, count);
        if (shortBlocks > 0 && r.ok()) {
            --shortBlocks;
            r.values.pop_back();
        }
        return r;
    }
    int shortBlocks = 0;
};

// A bus that reads one register at a time only (the default readRegisters).
class SingleBus : public ParameterBus {
public:
    explicit SingleBus(ParameterBus& inner) : inner_(inner) {}
    ReadResult readRegister(uint16_t address) override { return inner_.readRegister(address); }
    WriteResult writeRegister(uint16_t address, uint16_t value) override {
        return inner_.writeRegister(address, value);
    }

private:
    ParameterBus& inner_;
};

using Reads = std::vector<std::pair<uint16_t, uint16_t>>;  // address, quantity

Reads readsOf(const FakeDrive& drive) {
    Reads out;
    for (const FakeDrive::Request& r : drive.requests())
        if (r.function == 3)
            out.emplace_back(r.address, r.value);
    return out;
}

// A report as text, one line per row: everything a row of it says.
std::vector<std::string> rowsOf(const TransferReport& report) {
    std::vector<std::string> out;
    for (const StepReport& s : report.steps())
        out.push_back(std::to_string(s.row) + " " + s.code + " " + std::to_string(int(s.outcome)) + " " +
                      std::to_string(int(s.kind)) + " " + std::to_string(s.exceptionCode) + " " + s.words);
    return out;
}

struct ReadRun {
    std::vector<std::optional<uint16_t>> results;
    TransferReport report;
    QStringList log;
    Reads reads;
};

ReadRun readAll(FakeDrive& drive, ParameterBus& bus, std::span<const ReadStep> plan, TransferControl control) {
    drive.clearRequests();
    ReadRun run;
    LogCapture log;
    const VerboseLog verbose;  // every row's line, to compare with the slow read's
    run.results = runReadAll(bus, plan, control, run.report);
    run.log = log.take();
    run.reads = readsOf(drive);
    return run;
}

TransferControl blocksOf(int n) {
    TransferControl control;
    control.readBlock = n;
    return control;
}

VDX_code param(uint16_t group, uint16_t serial) {
    VDX_code r;
    r.GroupAddr = group;
    r.SerialAddr = serial;
    return r;
}

}  // namespace

// On every model table, with every parameter answering and with some missing
// (refused with exception 2, so their blocks are read again row by row): the
// fast read gives what reads one by one give, and sends fewer requests, each
// within one run of consecutive addresses of a group. Blocks of 0 and 1 send
// one read of one register per row, as read all always did.
TEST(FastRead, SameAsReadsOneByOneOnEveryModelTable) {
    nameModelTables();
    for (const CatalogueEntry& e : catalogue()) {
        for (const int gapEvery : {0, 7}) {
            SCOPED_TRACE(std::string(e.tableName) + (gapEvery ? " with gaps" : ""));
            FakeClock clock;
            FakeDrive drive(clock);
            BlockDriveBus bus(drive);
            const std::vector<ReadStep> plan = planReadAll(e.table->VDX_code);
            for (std::size_t k = 0; k < plan.size(); ++k)
                if (gapEvery == 0 || k % gapEvery != 3)
                    drive.set(plan[k].address, static_cast<uint16_t>(plan[k].address * 7u + k));

            const ReadRun slow = readAll(drive, bus, plan, {});
            Reads oneByOne;
            for (const ReadStep& s : plan) oneByOne.emplace_back(s.address, 1);
            EXPECT_EQ(slow.reads, oneByOne);
            EXPECT_EQ(readAll(drive, bus, plan, blocksOf(1)).reads, oneByOne);

            const ReadRun fast = readAll(drive, bus, plan, blocksOf(kFastReadBlock));
            EXPECT_EQ(fast.results, slow.results);
            EXPECT_EQ(rowsOf(fast.report), rowsOf(slow.report));
            EXPECT_EQ(fast.report.end(), TransferEnd::Completed);
            EXPECT_EQ(fast.log, slow.log);
            if (gapEvery == 0) {
                EXPECT_LT(fast.reads.size() * 2, slow.reads.size());
            }
            // every read of several registers covers one run of the plan
            std::size_t k = 0;
            for (const auto& [address, quantity] : fast.reads) {
                ASSERT_LE(quantity, kFastReadBlock);
                while (k < plan.size() && plan[k].address != address) ++k;
                ASSERT_LE(k + quantity, plan.size()) << std::hex << address;
                for (uint16_t i = 1; i < quantity; ++i) {
                    EXPECT_EQ(plan[k + i].address, address + i);
                    EXPECT_EQ(plan[k + i].group, plan[k].group);
                }
            }
        }
    }
}

namespace {

// Twelve parameters of P0 and three of P1, every one answering its serial.
struct FifteenRows {
    FifteenRows() : drive(clock), bus(drive) {
        for (uint16_t s = 1; s <= 12; ++s) table.push_back(param(0xF0, s));
        for (uint16_t s = 0; s < 3; ++s) table.push_back(param(0xF1, s));
        for (const VDX_code& r : table) drive.set(functionCodeAddress(r), r.SerialAddr);
        plan = planReadAll(table);
    }
    std::vector<VDX_code> table;
    FakeClock clock;
    FakeDrive drive;
    BlockDriveBus bus;
    std::vector<ReadStep> plan;
};

Reads singles(uint16_t from, uint16_t count) {
    Reads out;
    for (uint16_t i = 0; i < count; ++i) out.emplace_back(static_cast<uint16_t>(from + i), 1);
    return out;
}

Reads operator+(Reads a, const Reads& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// A block the drive refuses or answers wrongly is read again one row at a
// time, and the next block is still read whole: every row is read and
// nothing shows the block's failure.
TEST(FastRead, ABlockThatFailsIsReadAgainRowByRow) {
    const Reads blocks{{0xF001, 12}, {0xF100, 3}};
    struct Case {
        const char* what;
        std::vector<FakeFailure> next;  // the first requests fail so
        int shortBlocks;
        bool blocksRead;  // the bus reads several registers at once
        Reads reads;
    };
    const Case cases[] = {
        {"nothing fails", {}, 0, true, blocks},
        {"refused",
         {{LinkError::Exception, 4}},
         0,
         true,
         Reads{{0xF001, 12}} + singles(0xF001, 12) + Reads{{0xF100, 3}}},
        {"a bad checksum",
         {{LinkError::BadCrc}},
         0,
         true,
         Reads{{0xF001, 12}} + singles(0xF001, 12) + Reads{{0xF100, 3}}},
        {"a value short",
         {},
         2,
         true,
         Reads{{0xF001, 12}} + singles(0xF001, 12) + Reads{{0xF100, 3}} + singles(0xF100, 3)},
        {"no reply, then answers",
         {{LinkError::Timeout}},
         0,
         true,
         Reads{{0xF001, 12}} + singles(0xF001, 12) + Reads{{0xF100, 3}}},
        {"a bus without block reads", {}, 0, false, singles(0xF001, 12) + singles(0xF100, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FifteenRows rig;
        rig.drive.failNext(c.next);
        rig.bus.shortBlocks = c.shortBlocks;
        SingleBus single(rig.bus);
        std::vector<int> progress;
        int failed = 0;
        TransferControl control = blocksOf(kFastReadBlock);
        control.progress = [&](int done, int total) {
            EXPECT_EQ(total, 15);
            progress.push_back(done);
        };
        control.failures = [&](int n) { failed = n; };
        const ReadRun run =
            readAll(rig.drive, c.blocksRead ? static_cast<ParameterBus&>(rig.bus) : single, rig.plan, control);
        EXPECT_EQ(run.reads, c.reads);
        ASSERT_EQ(run.results.size(), 15u);
        for (std::size_t k = 0; k < 15; ++k) EXPECT_EQ(run.results[k], rig.table[k].SerialAddr) << k;
        EXPECT_EQ(run.report.done(), 15u);
        EXPECT_EQ(run.report.end(), TransferEnd::Completed);
        EXPECT_EQ(failed, 0);
        ASSERT_EQ(run.log.size(), 15);
        EXPECT_EQ(run.log.front(), "F0.1:1");
        EXPECT_EQ(run.log.back(), "F1.2:2");
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), 15);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    }
}

// A block without a reply is a request without a reply: with the rows then
// read one by one it makes the run stop after as many silent requests as
// reads one by one would.
TEST(FastRead, BlocksWithoutAReplyCountTowardTheStop) {
    const FakeFailure silent{LinkError::Timeout};
    struct Case {
        const char* what;
        std::vector<FakeFailure> next;
        bool allSilent;
        int limit;
        std::size_t requests;
        std::size_t failedRows;
        TransferEnd end;
    };
    const Case cases[] = {
        {"a silent drive", {}, true, 5, 5, 4, TransferEnd::DriveSilent},
        {"the block and three rows", {silent, silent, silent, silent}, false, 5, 14, 3, TransferEnd::Completed},
        {"the block and four rows", {silent, silent, silent, silent, silent}, false, 5, 5, 4, TransferEnd::DriveSilent},
        {"a stop at 1", {silent}, false, 1, 1, 0, TransferEnd::DriveSilent},
        {"no stop at 0", {}, true, 0, 17, 15, TransferEnd::Completed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FifteenRows rig;
        rig.drive.failNext(c.next);
        if (c.allSilent)
            rig.drive.failAll(silent);
        TransferControl control = blocksOf(kFastReadBlock);
        control.stopAfterTimeouts = c.limit;
        const ReadRun run = readAll(rig.drive, rig.bus, rig.plan, control);
        EXPECT_EQ(run.reads.size(), c.requests);
        EXPECT_EQ(run.report.failed(), c.failedRows);
        EXPECT_EQ(run.report.end(), c.end);
        EXPECT_EQ(run.report.rows(), 15u);
        EXPECT_EQ(run.log.contains(
                      QStringLiteral("read all stopped after %1 requests in a row without a reply").arg(c.limit)),
                  c.end == TransferEnd::DriveSilent);
    }
}

// A cancel ends the run before the next request, a block's or a row's.
TEST(FastRead, CancelIsLookedAtBeforeEachRequest) {
    FifteenRows rig;
    std::atomic<bool> cancel{false};
    rig.drive.failNext({{LinkError::Exception, 4}});
    rig.drive.setGate([&](const FakeDrive::Request&) {
        if (rig.drive.requestCount() == 2)
            cancel = true;  // pressed while the second row of the refused block is read
    });
    TransferControl control = blocksOf(kFastReadBlock);
    control.cancel = &cancel;
    const ReadRun run = readAll(rig.drive, rig.bus, rig.plan, control);
    EXPECT_EQ(run.reads, (Reads{{0xF001, 12}, {0xF001, 1}, {0xF002, 1}}));
    EXPECT_EQ(run.report.end(), TransferEnd::Cancelled);
    EXPECT_EQ(run.report.done(), 2u);
    EXPECT_EQ(run.report.notTried(), 13u);
}
