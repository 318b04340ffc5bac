// The drive's fault in words: names and the control page's line in both
// languages, the watch on the fault code (each change once, in order), its
// journal entries, and the fault record read on the fake drive with a row
// that fails, a fault type named from the list, and a drive that falls silent.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/language.h"
#include "drive_fixtures.h"
#include "link/fake_drive.h"
#include "link/transport.h"
#include "models/catalogue.h"
#include "models/rules.h"
#include "support/log_capture.h"
#include "values/drive_fault.h"

using namespace vdx;
using valuestest::DriveBus;

namespace {

// Readable failures.
std::string text(const QString& s) {
    return s.toStdString();
}

// A time of day today, in local time: the line shows it as it is.
QDateTime localAt(int h, int m, int s) {
    return QDateTime(QDate(2026, 3, 1), QTime(h, m, s), Qt::LocalTime);
}

// The language for one test, back to English after it.
class InLanguage {
public:
    explicit InLanguage(std::string_view language) { setLanguage(language); }
    ~InLanguage() { setLanguage("en"); }
};

// A ParameterBus straight on a fake drive's transport, on a fake clock.
uint16_t address(uint16_t group, uint16_t serial) {
    VDX_code row;
    row.GroupAddr = group;
    row.SerialAddr = serial;
    return functionCodeAddress(row);
}

}  // namespace

TEST(DriveFault, NamesAndTheLineOfThePage) {
    const VDX_fault_list nv45 = VDX_data_LX350.VDX_faults;
    const VDX_fault_list lx210 = VDX_data_LX210.VDX_faults;
    struct Case {
        const char* language;
        VDX_fault_list faults;
        uint16_t code;
        const char* name;
        const char* line;  // at 14:03:07
    } cases[] = {
        {"en", nv45, 12, "Input phase loss", "Input phase loss (Err12) since 14:03:07"},
        {"en", nv45, 2, "Acceleration overcurrent", "Acceleration overcurrent (Err02) since 14:03:07"},
        {"en", nv45, 57, "unknown fault 57", "unknown fault 57 since 14:03:07"},
        {"en", lx210, 20, "unknown fault 20", "unknown fault 20 since 14:03:07"},  // LX210 has no encoder
        {"en", VDX_data_LX470.VDX_faults, 46, "Brake feedback abnormal",
         "Brake feedback abnormal (Err46) since 14:03:07"},
        {"en", nv45, 0, "No fault", "No fault"},
        {"en", {}, 9, "unknown fault 9", "unknown fault 9 since 14:03:07"},
        {"cn", nv45, 12, "输入缺相", "输入缺相（Err12），14:03:07 起"},
        {"cn", lx210, 23, "电机对地短路", "电机对地短路（Err23），14:03:07 起"},
        {"cn", nv45, 57, "未知故障 57", "未知故障 57，14:03:07 起"},
        {"cn", nv45, 0, "无故障", "无故障"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.code));
        const InLanguage language(c.language);
        EXPECT_EQ(text(faultName(c.faults, c.code)), c.name);
        EXPECT_EQ(text(faultLine(c.faults, DriveFault{c.code, localAt(14, 3, 7)})), c.line);
    }
    EXPECT_EQ(text(faultCodeText(7)), "Err07");
    EXPECT_EQ(text(faultCodeText(123)), "Err123");
}

// Each change once and in order; the same code again is no change; a fault
// turned into another clears before the other appears; after forget() the
// next code is a new drive's first.
TEST(DriveFault, TheWatchSeesEachChangeOnce) {
    const QDateTime t0 = localAt(8, 0, 0);
    using K = FaultChangeKind;
    FaultWatch watch;
    EXPECT_FALSE(watch.current().has_value());
    EXPECT_TRUE(watch.take(0, t0).empty());
    EXPECT_EQ(watch.take(12, t0.addSecs(10)), (std::vector<FaultChange>{{K::Appeared, 12, t0.addSecs(10)}}));
    EXPECT_TRUE(watch.take(12, t0.addSecs(20)).empty());
    ASSERT_TRUE(watch.current().has_value());
    EXPECT_EQ(*watch.current(), (DriveFault{12, t0.addSecs(10)}));  // since it appeared
    EXPECT_EQ(watch.take(14, t0.addSecs(30)),
              (std::vector<FaultChange>{{K::Cleared, 12, t0.addSecs(30)}, {K::Appeared, 14, t0.addSecs(30)}}));
    EXPECT_EQ(watch.take(0, t0.addSecs(40)), (std::vector<FaultChange>{{K::Cleared, 14, t0.addSecs(40)}}));
    EXPECT_TRUE(watch.take(0, t0.addSecs(50)).empty());
    EXPECT_EQ(*watch.current(), (DriveFault{0, t0.addSecs(40)}));

    EXPECT_EQ(watch.take(5, t0.addSecs(60)).size(), 1u);
    watch.forget();
    EXPECT_EQ(watch.take(5, t0.addSecs(70)), (std::vector<FaultChange>{{K::Appeared, 5, t0.addSecs(70)}}));
}

TEST(DriveFault, JournalEntriesOfTheChanges) {
    const QDateTime at = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0), Qt::UTC);
    const JournalEntry appeared =
        faultJournalEntry(VDX_data_LX350.VDX_faults, FaultChange{FaultChangeKind::Appeared, 12, at});
    EXPECT_EQ(appeared.event, JournalEvent::FaultAppeared);
    EXPECT_EQ(appeared.time, at);
    EXPECT_EQ(text(appeared.code), "Err12");
    EXPECT_EQ(text(appeared.before), "");
    EXPECT_EQ(text(appeared.after), "Input phase loss");
    const JournalEntry cleared =
        faultJournalEntry(VDX_data_LX350.VDX_faults, FaultChange{FaultChangeKind::Cleared, 57, at});
    EXPECT_EQ(cleared.event, JournalEvent::FaultCleared);
    EXPECT_EQ(text(cleared.code), "Err57");
    EXPECT_EQ(text(cleared.before), "unknown fault 57");
    EXPECT_EQ(text(cleared.after), "");
}

// The NV45 record on the fake drive: every parameter in record order, values
// with their units, fault types named, and the bus voltage refused by the
// drive, told on its row while the rows after it are read.
TEST(DriveFaultRecord, ReadWithOneRowFailing) {
    LogCapture logs;  // each read's log line
    FakeClock clock;
    FakeDrive drive(clock);
    const VDX_data& table = VDX_data_LX350;
    const std::vector<FaultRecordStep> steps = planFaultRecord(table);
    ASSERT_EQ(steps.size(), table.VDX_fault_rows.size());
    for (const FaultRecordStep& s : steps) drive.set(s.read.address, 0);
    drive.set(address(0xF9, 16), 0);     // first fault: none yet
    drive.set(address(0xF9, 17), 57);    // second: a code the list lacks
    drive.set(address(0xF9, 18), 2);     // latest: acceleration overcurrent
    drive.set(address(0xF9, 19), 4210);  // 42.10 Hz
    drive.set(address(0xF9, 20), 2071);  // 20.71 A
    drive.failAddress(address(0xF9, 22), FakeFailure{LinkError::Exception, 2});
    drive.set(address(0xF9, 23), 5);
    drive.set(address(0xF9, 27), 123);  // 12.3 min

    DriveBus bus(drive);
    TransferReport report;
    const auto values = readFaultRecord(bus, steps, report);
    const std::vector<FaultRecordLine> lines = faultRecordLines(table, steps, values, report);
    std::vector<std::string> shown;
    for (const FaultRecordLine& l : lines)
        shown.push_back(text(l.code + " | " + l.name + " | " + l.value + " | " + l.failure));
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "P9.16 | First fault type | No fault | ",
                         "P9.17 | Second fault type | unknown fault 57 | ",
                         "P9.18 | Third (latest) fault type | Acceleration overcurrent (Err02) | ",
                         "P9.19 | Frequency at the latest fault | 42.10 Hz | ",
                         "P9.20 | Current at the latest fault | 20.71 A | ",
                         "P9.22 | Bus voltage at the latest fault |  | exception 2 (illegal data address)",
                         "P9.23 | Input terminal status at the latest fault | 5 | ",
                         "P9.24 | Output terminal status at the latest fault | 0 | ",
                         "P9.26 | Power-on time at the latest fault | 0 min | ",
                         "P9.27 | Running time at the latest fault | 12.3 min | ",
                     }));
    EXPECT_EQ(report.failed(), 1u);
}

// A drive that stops answering: the record stops after kStopAfterTimeouts
// reads without a reply, and every row after says the drive does not answer.
TEST(DriveFaultRecord, ASilentDriveEndsTheReadAndEachRowSaysWhy) {
    LogCapture logs;
    FakeClock clock;
    FakeDrive drive(clock);
    const std::vector<FaultRecordStep> steps = planFaultRecord(VDX_data_LX470);
    ASSERT_EQ(steps.size(), 10u);
    for (const FaultRecordStep& s : steps) drive.set(s.read.address, 1);
    drive.failAll(FakeFailure{LinkError::Timeout});
    DriveBus bus(drive);
    TransferReport report;
    const auto values = readFaultRecord(bus, steps, report);
    EXPECT_EQ(drive.requestCount(), static_cast<std::size_t>(kStopAfterTimeouts));
    const std::vector<FaultRecordLine> lines = faultRecordLines(VDX_data_LX470, steps, values, report);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(text(lines[0].failure), "no reply");
    EXPECT_EQ(text(lines[9].failure), "drive not answering");
    for (const FaultRecordLine& l : lines) EXPECT_TRUE(l.value.isEmpty());
}

TEST(DriveFaultRecord, ATableWithoutARecordPlansNoReads) {
    EXPECT_TRUE(planFaultRecord(VDX_data_LX210).empty());
    EXPECT_TRUE(planFaultRecord(VDX_data{}).empty());
}
