// The journal entries of a write run, as the parameter page and the command
// line record them: one per row tried, the values as the list shows them.
#include <gtest/gtest.h>

#include <array>

#include "support/languages.h"
#include "value_fixtures.h"
#include "values/write_journal.h"

using namespace vdx;

TEST(WriteJournal, OneEntryPerRowTried) {
    vdxtest::LanguageScope english{"en"};
    std::array<VDX_code, 2> table = {fixtures::numeric("0.01", false, 0, 60000),
                                     fixtures::option("Hex", fixtures::kP0_04)};
    TransferReport report(TransferKind::WriteSelected, true);
    StepReport verified{0, "P0.14", StepOutcome::Done};
    verified.value = 5000;
    verified.written = true;
    verified.readBack = 5000;
    report.add(verified);
    StepReport refused{1, "P0.03", StepOutcome::Failed, LinkError::Exception, 3, "exception 3 (illegal data value)"};
    refused.value = 2;
    refused.readBack = 1;
    report.add(refused);
    StepReport notTried{0, "P0.14", StepOutcome::NotTried};
    notTried.value = 10;
    report.add(notTried);
    report.finish(TransferEnd::Cancelled);

    const JournalSource source{QStringLiteral("tcp://10.0.0.7:502"), 3, QStringLiteral("NV45")};
    const std::array<std::optional<uint16_t>, 1> before = {4000};  // the second row's is not known
    const std::vector<JournalEntry> entries =
        writeJournalEntries(source, report, JournalEvent::WriteSelected, true, table, before);
    ASSERT_EQ(entries.size(), 2u) << "a row never sent gets no entry";
    EXPECT_EQ(entries[0].port, source.port);
    EXPECT_EQ(entries[0].station, 3);
    EXPECT_EQ(entries[0].model, "NV45");
    EXPECT_EQ(entries[0].code, "P0.14");
    EXPECT_EQ(entries[0].before, "40.00");
    EXPECT_EQ(entries[0].after, "50.00");
    EXPECT_EQ(entries[0].target, "EEPROM");
    EXPECT_EQ(entries[0].event, JournalEvent::WriteSelected);
    EXPECT_EQ(entries[0].outcome, "verified");
    EXPECT_EQ(entries[1].before, "");
    EXPECT_EQ(entries[1].after, "1:Terminal command channel (LED on)。") << "the value the drive kept";
    EXPECT_EQ(entries[1].outcome, "exception 3 (illegal data value)");

    const JournalEntry run =
        runJournalEntry(source, JournalEvent::ReadAll, QStringLiteral("Read all: 5 of 5 rows read"));
    EXPECT_EQ(run.code, "");
    EXPECT_EQ(run.event, JournalEvent::ReadAll);
    EXPECT_EQ(run.outcome, "Read all: 5 of 5 rows read");
    EXPECT_EQ(journalValueText(table, 7, 12), "12") << "a row the table does not have: the number";
}
