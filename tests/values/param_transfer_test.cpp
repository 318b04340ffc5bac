// Read all and write all over a fake register bus: addresses, skipped rows,
// log lines, partial answers, cancel and progress.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "models/catalogue.h"
#include "models/rules.h"
#include "support/log_capture.h"
#include "values/param_transfer.h"

using namespace vdx;

namespace {

VDX_code row(uint16_t group, uint16_t serial, bool header = false) {
    VDX_code r;
    r.FirstMenu = header;
    r.GroupAddr = group;
    r.SerialAddr = serial;
    return r;
}

void set(VDX_code& r, uint16_t value) {
    r.CurrentValue = value;
    r.CurrentValueValid = true;
}

// A register bank; addresses missing from it fail with "timeout", addresses
// in `empty` answer without registers.
class FakeBus : public ParameterBus {
public:
    ReadResult readRegister(uint16_t address) override {
        reads.push_back(address);
        if (onTransaction)
            onTransaction();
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
    WriteResult writeRegister(uint16_t address, uint16_t value) override {
        writes.emplace_back(address, value);
        if (onTransaction)
            onTransaction();
        return {};
    }

    std::map<uint16_t, uint16_t> bank;
    std::set<uint16_t> empty;
    std::vector<uint16_t> reads;
    std::vector<std::pair<uint16_t, uint16_t>> writes;
    std::function<void()> onTransaction;
};

}  // namespace

TEST(Transfer, WriteAllAddressesWithAndWithoutEeprom) {
    VDX_code table[] = {row(0xF0, 0, true), row(0xF0, 2), row(0xF0, 3),       row(0xA5, 3), row(0xB1, 10),
                        row(0xC1, 3),       row(0x1F, 1), row(0xF1, 0, true), row(0xF1, 0), row(0xF1, 10)};
    set(table[1], 2);
    set(table[3], 503);
    set(table[4], 110);
    set(table[5], 13);
    set(table[6], 1);
    set(table[7], 44);  // a header given a value by a file: written like parameter 0 of its group
    set(table[8], 44);
    // table[2] and table[9] are not valid and never written
    FakeBus bus;
    runWriteAll(bus, planWriteAll(table, true));
    EXPECT_EQ(bus.writes,
              (std::vector<std::pair<uint16_t, uint16_t>>{
                  {0xF002, 2}, {0xA503, 503}, {0xB10A, 110}, {0xC103, 13}, {0x1F01, 1}, {0xF100, 44}, {0xF100, 44}}));
    bus.writes.clear();
    runWriteAll(bus, planWriteAll(table, false));
    EXPECT_EQ(bus.writes, (std::vector<std::pair<uint16_t, uint16_t>>{
                              {0x0002, 2}, {0x4503, 503}, {0x510A, 110}, {0x6103, 13}, {0x0100, 44}, {0x0100, 44}}))
        << "the PP row has no RAM address and is skipped";
    EXPECT_TRUE(bus.reads.empty());
}

TEST(Transfer, NothingValidNothingWritten) {
    nameModelTables();
    FakeBus bus;
    for (const CatalogueEntry& e : catalogue()) {
        EXPECT_TRUE(planWriteAll(e.table->VDX_code, true).empty());
        EXPECT_TRUE(planWriteAll(e.table->VDX_code, false).empty());
    }
}

TEST(Transfer, ReadAllReadsEveryParameterAndLogsEachOutcome) {
    VDX_code table[] = {row(0xF0, 0, true), row(0xF0, 1), row(0xF0, 12), row(0x1F, 2), row(0xA5, 3), row(0xF1, 0)};
    set(table[2], 77);  // earlier value, kept when its read fails
    set(table[4], 9);   // earlier value, kept when the reply is empty
    FakeBus bus;
    bus.bank = {{0xF001, 5000}, {0x1F02, 65535}, {0xF100, 0}, {0xF000, 1}};
    bus.empty = {0xA503};
    LogCapture log;
    const std::vector<ReadStep> plan = planReadAll(table);
    const auto results = runReadAll(bus, plan);
    EXPECT_EQ(bus.reads, (std::vector<uint16_t>{0xF001, 0xF00C, 0x1F02, 0xA503, 0xF100})) << "headers are not read";
    EXPECT_EQ(log.take(),
              (QStringList{"F0.1:5000", "F0.12:\t timeout", "1F.2:65535", "0x8000数据长度等于0", "F1.0:0"}));
    applyReadResults(table, plan, results);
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
        if (bus.reads.size() == 2)
            cancel = true;  // pressed while the second read is under way
    };
    LogCapture log;
    const std::vector<ReadStep> plan = planReadAll(table);
    const auto results = runReadAll(bus, plan, control);
    EXPECT_EQ(results.size(), 2u);
    EXPECT_EQ(bus.reads.size(), 2u);
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}}));
    applyReadResults(table, plan, results);
    EXPECT_TRUE(table[1].CurrentValueValid);
    EXPECT_TRUE(table[2].CurrentValueValid);
    EXPECT_FALSE(table[3].CurrentValueValid);

    for (VDX_code& r : table) set(r, 9);
    cancel = false;
    progress.clear();
    bus.onTransaction = [&] {
        if (bus.writes.size() == 3)
            cancel = true;
    };
    EXPECT_EQ(runWriteAll(bus, planWriteAll(table, true), control), 3u);
    EXPECT_EQ(bus.writes.size(), 3u);
    EXPECT_EQ(progress.back(), (std::pair<int, int>{3, 5}));

    cancel = true;
    bus.reads.clear();
    EXPECT_TRUE(runReadAll(bus, plan, control).empty()) << "cancelled before the start: nothing is sent";
    EXPECT_TRUE(bus.reads.empty());
}

TEST(Transfer, ReadAllOfAWholeTableFillsEveryParameter) {
    nameModelTables();
    std::span<VDX_code> table = VDX_data_LX210.VDX_code;
    FakeBus bus;
    for (const VDX_code& r : table)
        if (!r.FirstMenu)
            bus.bank[functionCodeAddress(r)] = static_cast<uint16_t>(r.SerialAddr * 3 + 1);
    LogCapture log;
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
    for (VDX_code& r : table) {
        r.CurrentValue = 0;
        r.CurrentValueValid = false;
    }
}
