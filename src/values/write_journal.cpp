/*
 * Builds the journal entries of a run and records them in two phases. aboutToWriteEntry describes
 * a write before it is sent, and JournalWrites::aboutToWrite stores it and returns an id; after
 * the write, writeOutcomeEntry turns the step's report into texts that completeWrite stores under
 * that id. Values become text through journalValueText, which works on a copy and so leaves the
 * table alone. The first journal error is kept in message_ and stops all later recording.
 */
#include "values/write_journal.h"

#include <string>

#include "models/rules.h"
#include "values/value_text.h"

namespace vdx {

JournalEntry runJournalEntry(const JournalSource& source, JournalEvent event, const QString& outcome) {
    JournalEntry e;
    e.port = source.port;
    e.station = source.station;
    e.model = source.model;
    e.event = event;
    e.outcome = outcome;
    return e;
}

QString journalValueText(std::span<const VDX_code> table, std::size_t row, uint16_t value) {
    if (row >= table.size())
        return QString::number(value);
    VDX_code copy = table[row];
    copy.CurrentValue = value;
    copy.CurrentValueValid = true;
    const std::string text = valueTextOf(copy);  // any thread: no repaint request
    // Empty text comes from an unknown type or from an option type where no option matches; the
    // bare number keeps the value readable in the journal.
    return text.empty() ? QString::number(value) : QString::fromStdString(text);
}

QString aboutToWriteOutcome() {
    return QStringLiteral("about to write");
}

JournalEntry aboutToWriteEntry(const JournalSource& source, JournalEvent event, bool eeprom,
                               std::span<const VDX_code> drive, const WriteStep& step, const QDateTime& time) {
    JournalEntry e = runJournalEntry(source, event, aboutToWriteOutcome());
    e.time = time;
    e.code = QString::fromStdString(stepCode(step.group, step.serial));
    // Without a valid drive value `before` is left unset, so a stale or zero CurrentValue is not
    // recorded as what the drive held.
    if (step.row < drive.size() && drive[step.row].CurrentValueValid)
        e.before = journalValueText(drive, step.row, drive[step.row].CurrentValue);
    e.after = journalValueText(drive, step.row, step.value);
    e.target = eeprom ? QStringLiteral("EEPROM") : QStringLiteral("RAM");
    return e;
}

WriteOutcomeText writeOutcomeEntry(std::span<const VDX_code> drive, const StepReport& step) {
    WriteOutcomeText out;
    if (const std::optional<uint16_t> after = driveValueAfter(step))
        out.after = journalValueText(drive, step.row, *after);
    switch (writeCheck(step)) {
        case WriteCheck::Verified: out.outcome = QStringLiteral("verified"); break;
        case WriteCheck::Written: out.outcome = QStringLiteral("ok"); break;
        case WriteCheck::ReadBackDiffers: out.outcome = QStringLiteral("read-back differs"); break;
        default:
            // Every other check result lands here; the step's own words win, and "failed" stands
            // in only when there are none.
            out.outcome = step.words.empty() ? QStringLiteral("failed") : QString::fromStdString(step.words);
            break;
    }
    return out;
}

std::optional<qint64> JournalWrites::aboutToWrite(const JournalEntry& entry) {
    // A journal that is not writable gives no handle but leaves message_ empty; only a failed
    // record or setOutcome fills it.
    if (!message_.isEmpty() || !journal_.isWritable())
        return std::nullopt;
    qint64 id = 0;
    if (!journal_.record(entry, &id)) {
        message_ = journal_.message();
        return std::nullopt;
    }
    return id;
}

void JournalWrites::completeWrite(qint64 id, const WriteOutcomeText& outcome) {
    if (message_.isEmpty() && !journal_.setOutcome(id, outcome.after, outcome.outcome))
        message_ = journal_.message();
}

}  // namespace vdx
