#include "values/write_journal.h"

#include <string>

#include "values/param_transfer.h"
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
    return QString::fromStdString(PrintValue(copy));
}

std::vector<JournalEntry> writeJournalEntries(const JournalSource& source, const TransferReport& report,
                                              JournalEvent event, bool eeprom, std::span<const VDX_code> table,
                                              std::span<const std::optional<uint16_t>> before) {
    std::vector<JournalEntry> entries;
    for (const StepReport& step : report.steps()) {
        if (step.outcome == StepOutcome::NotTried || !step.value)
            continue;
        JournalEntry e = runJournalEntry(source, event, {});
        e.code = QString::fromStdString(step.code);
        if (step.row < before.size() && before[step.row])
            e.before = journalValueText(table, step.row, *before[step.row]);
        if (const std::optional<uint16_t> after = driveValueAfter(step))
            e.after = journalValueText(table, step.row, *after);
        e.target = eeprom ? QStringLiteral("EEPROM") : QStringLiteral("RAM");
        switch (writeCheck(step)) {
            case WriteCheck::Verified: e.outcome = QStringLiteral("verified"); break;
            case WriteCheck::Written: e.outcome = QStringLiteral("ok"); break;
            case WriteCheck::ReadBackDiffers: e.outcome = QStringLiteral("read-back differs"); break;
            default:
                e.outcome = step.words.empty() ? QStringLiteral("failed") : QString::fromStdString(step.words);
                break;
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

}  // namespace vdx
