// The journal entries of a write, as the parameter page and the command line
// record them: the entry before the write is sent, and what completes it; the
// values as the list shows them.
#include <gtest/gtest.h>

#include <array>

#include "support/languages.h"
#include "value_fixtures.h"
#include "values/write_journal.h"

using namespace vdx;

TEST(WriteJournal, AnEntryBeforeEachWriteCompletedWithItsOutcome) {
    vdxtest::LanguageScope english{"en"};
    // Row 0 is P0.14 holding 4000, shown as 40.00; row 1 is P0.03.
    std::array<VDX_code, 2> drive = {fixtures::numeric("0.01", false, 0, 60000, 4000, true),
                                     fixtures::option("Hex", fixtures::kP0_04, 0, false)};  // its value not known
    const JournalSource source{QStringLiteral("tcp://10.0.0.7:502"), 3, QStringLiteral("NV45")};
    const QDateTime sent = QDateTime::fromString(QStringLiteral("2024-05-01T08:00:00.125Z"), Qt::ISODateWithMs);

    // The text before comes from the table's current value, 4000, and the text after from the
    // step's value, 5000. The flag true selects EEPROM as the target.
    const JournalEntry first =
        aboutToWriteEntry(source, JournalEvent::WriteSelected, true, drive, WriteStep{0, 0xF00E, 5000, 0xF0, 14}, sent);
    EXPECT_EQ(first.port, source.port);
    EXPECT_EQ(first.station, 3);
    EXPECT_EQ(first.model, "NV45");
    EXPECT_EQ(first.code, "P0.14");
    EXPECT_EQ(first.before, "40.00");
    EXPECT_EQ(first.after, "50.00") << "the value about to be written";
    EXPECT_EQ(first.target, "EEPROM");
    EXPECT_EQ(first.event, JournalEvent::WriteSelected);
    EXPECT_EQ(first.outcome, "about to write");
    EXPECT_EQ(first.time, sent);
    // Row 1 holds 0, which is a listed option, but its valid flag is cleared, so the entry must
    // not show that option as the value before.
    EXPECT_EQ(aboutToWriteEntry(source, JournalEvent::Write, false, drive, WriteStep{1, 3, 2, 0xF0, 3}, sent).before,
              "")
        << "a value before not known";

    const struct {
        const char* what;
        StepReport step;
        const char* after;
        const char* outcome;
    } cases[] = {
        {"verified",
         [] {
             StepReport s{0, "P0.14", StepOutcome::Done};
             s.value = 5000;
             s.written = true;
             s.readBack = 5000;
             return s;
         }(),
         "50.00", "verified"},
        {"confirmed, not read back",
         [] {
             // Without a read-back the confirmed write itself supplies the value after, and the
             // outcome is ok instead of verified.
             StepReport s{0, "P0.14", StepOutcome::Done};
             s.value = 5000;
             s.written = true;
             return s;
         }(),
         "50.00", "ok"},
        {"read back different",
         [] {
             // The read-back wins over the value sent, so the entry shows 40.00. The outcome is
             // the journal's own short wording, not the step's words.
             StepReport s{0, "P0.14", StepOutcome::Failed, LinkError::BadReply, 0, "read back 4000, written 5000"};
             s.value = 5000;
             s.written = true;
             s.readBack = 4000;
             return s;
         }(),
         "40.00", "read-back differs"},
        {"refused: the value the drive kept",
         [] {
             // Here the step's words do become the outcome. The value after is the read-back 1,
             // shown as option text although row 1 is marked invalid in the table.
             StepReport s{1,
                          "P0.03",
                          StepOutcome::Failed,
                          LinkError::Exception,
                          3,
                          "exception 3 (illegal data value); the drive holds 1"};
             s.value = 2;
             s.readBack = 1;
             return s;
         }(),
         "1:Terminal command channel (LED on)。", "exception 3 (illegal data value); the drive holds 1"},
        {"no reply, nothing known",
         [] {
             // Neither written nor readBack is set, so the value after stays empty; showing 50.00
             // would claim a write nobody confirmed.
             StepReport s{0, "P0.14", StepOutcome::Failed, LinkError::Timeout, 0, "no reply; read-back: no reply"};
             s.value = 5000;
             return s;
         }(),
         "", "no reply; read-back: no reply"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The table keeps its old values throughout the loop, so the value after has to come from
        // the step; the table supplies the row's type and options.
        const WriteOutcomeText done = writeOutcomeEntry(drive, c.step);
        EXPECT_EQ(done.after, QString::fromUtf8(c.after));
        EXPECT_EQ(done.outcome, QString::fromUtf8(c.outcome));
    }

    // An entry for a whole run belongs to no single parameter, so its code is empty and the
    // summary passed in becomes the outcome unchanged.
    const JournalEntry run =
        runJournalEntry(source, JournalEvent::ReadAll, QStringLiteral("Read all: 5 of 5 rows read"));
    EXPECT_EQ(run.code, "");
    EXPECT_EQ(run.event, JournalEvent::ReadAll);
    EXPECT_EQ(run.outcome, "Read all: 5 of 5 rows read");
    EXPECT_EQ(journalValueText(drive, 7, 12), "12") << "a row the table does not have: the number";
}
