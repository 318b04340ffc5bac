/*
 * Puts fault codes into words, turns successive codes into changes and journal entries, and reads
 * the fault record. The record takes three calls in order: planFaultRecord picks table rows,
 * readFaultRecord reads them over the bus, and faultRecordLines words the outcome. They are tied
 * together by position, so the last call needs the steps, values and report of the same read.
 * FaultWatch stands apart and holds just the last code and the time it was first taken.
 */
#include "values/drive_fault.h"

#include "common/captions.h"
#include "common/utf8.h"
#include "common/language.h"
#include "models/catalogue.h"
#include "models/rules.h"
#include "values/value_text.h"

namespace vdx {

namespace {

// A row's name: as filled for the active table, else from its language rows.
QString rowName(const VDX_data& table, std::size_t row) {
    // A name filled in on the row itself wins over the language rows; a row beyond both lists gets
    // an empty name.
    if (row < table.VDX_code.size() && !table.VDX_code[row].Name.empty())
        return fromUtf8(table.VDX_code[row].Name);
    if (row >= table.VDX_language.size())
        return {};
    const LanguageRow& names = table.VDX_language[row];
    // The condition covers both tests, so a row with an empty names[0] shows names[1] even in the
    // Chinese interface.
    return fromUtf8(chineseCaptions() && !names[0].empty() ? names[0] : names[1]);
}

}  // namespace

QString faultCodeText(uint16_t code) {
    // Two is the least width, not a limit: 2 gives "Err02" and 123 gives "Err123".
    return QStringLiteral("Err%1").arg(code, 2, 10, QLatin1Char('0'));
}

QString faultName(VDX_fault_list faults, uint16_t code) {
    if (code == 0)
        return captionFor("No fault", "无故障");
    if (const VDX_fault* f = findFault(faults, code))
        return fromUtf8(chineseCaptions() ? f->Cn : f->En);
    return captionFor("unknown fault %1", "未知故障 %1").arg(code);
}

QString faultNameAndCode(VDX_fault_list faults, uint16_t code) {
    // An unknown code already has its number in the name; going on would give "unknown fault 57
    // (Err57)".
    if (code == 0 || findFault(faults, code) == nullptr)
        return faultName(faults, code);
    // Both texts go into a single arg() call, which replaces the markers in one pass, so a percent
    // sign and digit inside a fault name is not taken for a marker.
    return captionFor("%1 (%2)", "%1（%2）").arg(faultName(faults, code), faultCodeText(code));
}

QString faultLine(VDX_fault_list faults, const DriveFault& fault) {
    if (fault.code == 0)
        return faultName(faults, 0);
    return captionFor("%1 since %2", "%1，%2 起")
        .arg(faultNameAndCode(faults, fault.code), fault.since.toLocalTime().toString(QStringLiteral("HH:mm:ss")));
}

std::vector<FaultChange> FaultWatch::take(uint16_t code, const QDateTime& now) {
    const uint16_t before = current_ ? current_->code : 0;
    std::vector<FaultChange> changes;
    // A repeated code returns here and keeps its first time. The test of current_ lets a very
    // first code of 0 through: it yields no change but is still stored.
    if (current_ && code == before)
        return changes;
    // The old fault is cleared before the new one appears: 12 followed directly by 5 gives Cleared
    // 12, then Appeared 5, both with the same time.
    if (before != 0)
        changes.push_back({FaultChangeKind::Cleared, before, now});
    if (code != 0)
        changes.push_back({FaultChangeKind::Appeared, code, now});
    current_ = DriveFault{code, now};
    return changes;
}

JournalEntry faultJournalEntry(VDX_fault_list faults, const FaultChange& change) {
    JournalEntry e;
    e.time = change.at;
    e.code = faultCodeText(change.code);
    if (change.kind == FaultChangeKind::Appeared) {
        e.event = JournalEvent::FaultAppeared;
        e.after = faultName(faults, change.code);
    } else {
        e.event = JournalEvent::FaultCleared;
        e.before = faultName(faults, change.code);
    }
    return e;
}

std::vector<FaultRecordStep> planFaultRecord(const VDX_data& table) {
    std::vector<FaultRecordStep> steps;
    for (const VDX_fault_record_row& item : table.VDX_fault_rows) {
        // The outer loop runs over the record so that its order is kept; the first table row with
        // the same group and serial that is not a FirstMenu row is taken, and the search stops
        // there.
        for (std::size_t i = 0; i < table.VDX_code.size(); ++i) {
            const VDX_code& row = table.VDX_code[i];
            if (row.FirstMenu || row.GroupAddr != item.GroupAddr || row.SerialAddr != item.SerialAddr)
                continue;
            steps.push_back({ReadStep{i, functionCodeAddress(row), row.GroupAddr, row.SerialAddr}, item});
            break;
        }
    }
    return steps;
}

std::vector<std::optional<uint16_t>> readFaultRecord(ParameterBus& bus, std::span<const FaultRecordStep> steps,
                                                     TransferReport& report, const std::atomic<bool>* cancel) {
    std::vector<ReadStep> reads;
    reads.reserve(steps.size());
    // Copied in step order, so that the values and the report can be matched to the steps by
    // index.
    for (const FaultRecordStep& s : steps) reads.push_back(s.read);
    TransferControl control;
    control.cancel = cancel;
    return runReadAll(bus, reads, control, report);
}

std::vector<FaultRecordLine> faultRecordLines(const VDX_data& table, std::span<const FaultRecordStep> steps,
                                              std::span<const std::optional<uint16_t>> values,
                                              const TransferReport& report) {
    std::vector<FaultRecordLine> lines;
    lines.reserve(steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const FaultRecordStep& step = steps[i];
        FaultRecordLine line;
        line.code = QString::fromStdString(stepCode(step.read.group, step.read.serial));
        line.name = rowName(table, step.read.row);
        // An index past the end of the values counts as not read, so a shorter list is allowed.
        const std::optional<uint16_t> value = i < values.size() ? values[i] : std::nullopt;
        if (value && step.item.Item == FaultRecordItem::FaultType) {
            line.value = faultNameAndCode(table.VDX_faults, *value);
        } else if (value && step.read.row < table.VDX_code.size()) {
            // PrintValue takes the value from the row, so the value read is put into a copy and
            // the table's own CurrentValue stays untouched.
            VDX_code copy = table.VDX_code[step.read.row];
            copy.CurrentValue = *value;
            copy.CurrentValueValid = true;
            line.value = fromUtf8(PrintValue(copy));
            if (!copy.Unit.empty())
                line.value += QLatin1Char(' ') + fromUtf8(copy.Unit);
        } else {
            const std::vector<StepReport>& reported = report.steps();
            // A step without a report entry, or whose entry has no words, is told as "not read",
            // so the failure text is never empty here.
            const std::string words = i < reported.size() ? report.rowWords(reported[i]) : std::string();
            line.failure = words.empty() ? captionFor("not read", "未读取") : QString::fromStdString(words);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace vdx
