// Read all on a line that goes out of step (a reply sent twice and taken for
// the next request's): the link puts the values taken meanwhile in doubt,
// and read all reads those rows again, one by one and at most a few times,
// or marks them failed; never is a value kept that the link put in doubt.
#include <gtest/gtest.h>

#include <atomic>

#include "drive_fixtures.h"
#include "link/fake_drive.h"
#include "models/catalogue.h"
#include "support/log_capture.h"
#include "values/param_transfer.h"

using namespace vdx;

namespace {

// A bus on a fake drive that reads blocks as asked.
class BlockBus : public valuestest::DriveBus {
public:
    using valuestest::DriveBus::DriveBus;
    ReadResult readRegisters(uint16_t address, uint16_t count) override {
        return transport().readHoldingRegisters(address, count);
    }
};

// A fake NV45 drive whose every parameter holds a value of its own.
struct Drive {
    Drive() {
        for (std::size_t k = 0; k < plan.size(); ++k) drive.set(plan[k].address, static_cast<uint16_t>(100 + k));
    }
    // At the `at`-th read (counted from 0, reads of the run only), the line goes
    // out of step for `reads` reads; `again` makes it do so again at every
    // read of the register first hit.
    void outOfStepAt(std::size_t at, int reads, bool again = false) {
        drive.setGate([this, at, reads, again](const FakeDrive::Request& r) {
            const std::size_t n = seen++;
            if (n == at)
                hit = r.address;
            if (n == at || (again && n > at && r.address == hit))
                drive.answerOutOfStep(reads);
        });
    }
    std::size_t wrongValues(const std::vector<std::optional<uint16_t>>& results) const {
        std::size_t wrong = 0;
        for (std::size_t k = 0; k < results.size(); ++k)
            if (results[k] && results[k] != drive.get(plan[k].address))
                ++wrong;
        return wrong;
    }

    const std::vector<ReadStep> plan = planReadAll(VDX_data_LX350.VDX_code);
    FakeClock clock;
    FakeDrive drive{clock};
    std::atomic<std::size_t> seen{0};
    std::atomic<uint16_t> hit{0};
};

}  // namespace

// One value taken out of step, two in a row, and a whole block of the fast
// read: each row the link puts in doubt is read again, and the run ends with
// every row read and right.
TEST(ReadAllOutOfStep, RowsInDoubtAreReadAgainAndEveryValueIsRight) {
    struct Case {
        const char* name;
        std::size_t at;
        int reads;
        int readBlock;
        std::size_t readAgain;  // rows read again
    } cases[] = {
        {"one value", 40, 1, 0, 1},
        {"two in a row", 40, 2, 0, 2},
        {"a block of the fast read", 0, 1, kFastReadBlock, 0},  // set below: a block after one as long
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        Drive d;
        BlockBus bus(d.drive);
        TransferControl control;
        control.readBlock = c.readBlock;
        if (c.readBlock > 0) {
            // The drive answers a block with the block before it: one of the same length.
            const std::vector<std::size_t> blocks = readBlocks(d.plan, c.readBlock);
            for (c.at = 1; blocks[c.at] != blocks[c.at - 1] || blocks[c.at] < 2;) ++c.at;
            c.readAgain = blocks[c.at];
        }
        d.outOfStepAt(c.at, c.reads);
        TransferReport report;
        LogCapture log;
        const auto results = runReadAll(bus, d.plan, control, report);
        ASSERT_EQ(results.size(), d.plan.size());
        EXPECT_EQ(d.wrongValues(results), 0u);
        EXPECT_EQ(report.done(), d.plan.size());
        EXPECT_EQ(report.failed(), 0u);
        EXPECT_EQ(static_cast<std::size_t>(log.take().filter(QStringLiteral("read again")).size()), c.readAgain);
    }
}

// A row read again that gives the value it gave before is settled: two reads
// agree. Here every read of it is out of step, but each brings the value the
// drive holds there (its neighbours hold the same): read again once, kept.
TEST(ReadAllOutOfStep, ARowReadAgainThatAgreesIsKept) {
    Drive d;
    valuestest::DriveBus bus(d.drive);
    for (std::size_t k : {39u, 40u, 41u}) d.drive.set(d.plan[k].address, 777);
    d.outOfStepAt(40, 1, true);
    TransferReport report;
    const LogCapture log;
    const auto results = runReadAll(bus, d.plan, {}, report);
    EXPECT_EQ(d.wrongValues(results), 0u);
    EXPECT_EQ(results[40], uint16_t{777});
    EXPECT_EQ(report.failed(), 0u);
    EXPECT_EQ(LogCapture::lines().filter(QStringLiteral("read again")).size(), 1);
}

// A row that is out of step each time it is read again is marked failed after
// a few reads, with the reason; so is a row in doubt when the run is
// cancelled before it was read again.
TEST(ReadAllOutOfStep, ARowThatStaysInDoubtIsMarkedFailed) {
    {
        Drive d;
        valuestest::DriveBus bus(d.drive);
        d.outOfStepAt(40, 1, true);
        TransferReport report;
        const LogCapture log;
        const auto results = runReadAll(bus, d.plan, {}, report);
        EXPECT_EQ(d.wrongValues(results), 0u);
        EXPECT_FALSE(results[40].has_value());
        EXPECT_EQ(report.failed(), 1u);
        EXPECT_EQ(report.steps()[40].outcome, StepOutcome::Failed);
        EXPECT_EQ(report.steps()[40].words, "line out of step");
        EXPECT_EQ(LogCapture::lines().filter(QStringLiteral("read again")).size(), 3);
        EXPECT_EQ(report.done(), d.plan.size() - 1);
    }
    {
        Drive d;
        valuestest::DriveBus bus(d.drive);
        d.outOfStepAt(40, 1);
        std::atomic<bool> cancel{false};
        TransferControl control;
        control.cancel = &cancel;
        // Cancelled on the read that reports the doubt: the row is not read again.
        control.progress = [&](int done, int) { cancel.store(done == 42); };
        TransferReport report;
        const LogCapture log;
        const auto results = runReadAll(bus, d.plan, control, report);
        EXPECT_EQ(report.end(), TransferEnd::Cancelled);
        EXPECT_EQ(d.wrongValues(results), 0u);
        EXPECT_FALSE(results[40].has_value());
        EXPECT_EQ(report.steps()[40].words, "line out of step");
    }
}
