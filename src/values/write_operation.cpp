#include "values/write_operation.h"

#include <QDebug>

#include <algorithm>

#include "common/captions.h"
#include "models/rules.h"
#include "values/review.h"
#include "values/value_check.h"

namespace vdx {

std::vector<RowValue> validRowValues(std::span<const VDX_code> table) {
    std::vector<RowValue> values;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (!table[i].FirstMenu && table[i].CurrentValueValid)
            values.push_back({i, table[i].CurrentValue});
    return values;
}

std::vector<VDX_code> withDriveValues(std::span<const VDX_code> table, std::span<const std::optional<uint16_t>> drive) {
    std::vector<VDX_code> out(table.begin(), table.end());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const bool known = i < drive.size() && drive[i].has_value();
        out[i].CurrentValue = known ? *drive[i] : 0;
        out[i].CurrentValueValid = known;
    }
    return out;
}

namespace {

// Row `row` of `table` holding `value`.
VDX_code holding(std::span<const VDX_code> table, std::size_t row, uint16_t value) {
    VDX_code r = table[row];
    r.CurrentValue = value;
    r.CurrentValueValid = true;
    return r;
}

}  // namespace

WritePlan planWrites(std::span<const VDX_code> drive, std::span<const RowValue> values, bool eeprom) {
    WritePlan plan;
    plan.eeprom = eeprom;
    // The values that may be sent: each row once (its last value), rows of
    // the table that are parameters and have a register for this write.
    std::vector<RowValue> kept;
    for (std::size_t k = 0; k < values.size(); ++k) {
        const RowValue& v = values[k];
        const bool later = std::any_of(values.begin() + static_cast<std::ptrdiff_t>(k) + 1, values.end(),
                                       [&v](const RowValue& w) { return w.row == v.row; });
        if (later)
            continue;
        if (v.row >= drive.size() || drive[v.row].FirstMenu || !writeAddress(drive[v.row], eeprom)) {
            plan.skipped.push_back(v.row);
            continue;
        }
        kept.push_back(v);
    }

    // Each value against the drive as it will be once the plan is written. A
    // value its row forbids whatever the others hold (range, options) goes
    // first; only when none does, those beyond a limit another value sets:
    // so a limit is never blamed on a value that is itself left out.
    for (;;) {
        std::vector<VDX_code> after(drive.begin(), drive.end());
        for (const RowValue& v : kept) after[v.row] = holding(drive, v.row, v.value);
        std::vector<NotAllowedValue> own;
        std::vector<NotAllowedValue> limited;
        for (const RowValue& v : kept) {
            const std::string doubt = valueDoubt(after[v.row], after);
            if (doubt.empty())
                continue;
            const VDX_code alone = after[v.row];
            const std::string ownDoubt = valueDoubt(alone, std::span<const VDX_code>(&alone, 1));
            (ownDoubt.empty() ? limited : own).push_back({v.row, v.value, ownDoubt.empty() ? doubt : ownDoubt});
        }
        const std::vector<NotAllowedValue>& out = own.empty() ? limited : own;
        if (out.empty())
            break;
        for (const NotAllowedValue& n : out) {
            plan.notAllowed.push_back(n);
            std::erase_if(kept, [&n](const RowValue& v) { return v.row == n.row; });
        }
    }

    for (const RowValue& v : limitOrder(drive, kept)) {
        const VDX_code& row = drive[v.row];
        plan.steps.push_back({v.row, *writeAddress(row, eeprom), v.value, row.GroupAddr, row.SerialAddr});
    }
    return plan;
}

namespace {

QString heldText(std::span<const VDX_code> drive, std::size_t row, uint16_t value) {
    return journalValueText(drive, row, value);
}

// Reads a confirmed write back and puts what it gave into `entry`. Returns
// whether the read-back got no reply.
bool verifyWrite(ParameterBus& bus, const WriteStep& step, StepReport& entry) {
    const ReadResult back = bus.readRegister(readBackAddress(step));
    if (back.ok() && !back.values.empty()) {
        entry.readBack = back.values.front();
        if (*entry.readBack != step.value) {
            entry.outcome = StepOutcome::Failed;
            entry.kind = LinkError::BadReply;
            entry.words = readBackWords(*entry.readBack, step.value);
        }
        return false;
    }
    entry.outcome = StepOutcome::Failed;
    entry.kind = back.ok() ? LinkError::BadReply : back.kind;
    entry.exceptionCode = back.exceptionCode;
    entry.words = notVerifiedWords(back.ok() ? failureWords(LinkError::BadReply, 0) : failureWords(back));
    return !back.ok() && isSilence(back.kind);
}

// Reads back a write the drive did not confirm: a gateway or a drive may
// refuse or drop the reply and still take the value. The entry keeps the
// write's failure and tells what the drive holds. Returns whether the
// read-back got no reply.
bool readBackFailedWrite(ParameterBus& bus, std::span<const VDX_code> drive, const WriteStep& step, StepReport& entry) {
    const QString failure = QString::fromStdString(entry.words);
    const ReadResult back = bus.readRegister(readBackAddress(step));
    if (back.ok() && !back.values.empty()) {
        entry.readBack = back.values.front();
        entry.words = heldWords(failure, heldText(drive, step.row, *entry.readBack), *entry.readBack == step.value);
        return false;
    }
    entry.words = heldUnknownWords(failure, back.ok() ? failureWords(LinkError::BadReply, 0) : failureWords(back));
    return !back.ok() && isSilence(back.kind);
}

QDateTime timeOf(const WriteRun& run) {
    return run.now ? run.now() : QDateTime::currentDateTimeUtc();
}

}  // namespace

TransferReport runWrites(ParameterBus& bus, std::span<const VDX_code> drive, const WritePlan& plan, const WriteRun& run,
                         const TransferControl& control) {
    TransferReport report(run.kind, run.verify);
    const std::span<const WriteStep> steps = plan.steps;
    const int total = static_cast<int>(steps.size());
    int made = 0;
    FailureCount failures(control);
    TransferEnd end = TransferEnd::Completed;
    std::size_t k = 0;
    while (k < steps.size()) {
        if (cancelRequested(control)) {
            end = TransferEnd::Cancelled;
            break;
        }
        const WriteStep& step = steps[k++];
        StepReport entry{step.row, stepCode(step.group, step.serial)};
        entry.value = step.value;
        // On record before the request leaves: a run cut during the write
        // still shows that the value may have reached the drive.
        std::optional<qint64> recorded;
        if (run.journal != nullptr)
            recorded = run.journal->aboutToWrite(
                aboutToWriteEntry(run.source, run.event, plan.eeprom, drive, step, timeOf(run)));
        const WriteResult reply = bus.writeRegister(step.address, step.value);
        ++made;
        bool stop = false;
        if (reply.ok()) {
            entry.outcome = StepOutcome::Done;
            entry.written = true;
            stop = failures.noteRequest(false);
            if (run.verify)
                stop = failures.noteRequest(verifyWrite(bus, step, entry));
        } else {
            entry.outcome = StepOutcome::Failed;
            entry.kind = reply.kind;
            entry.exceptionCode = reply.exceptionCode;
            entry.words = failureWords(reply).toStdString();
            stop = failures.noteRequest(isSilence(reply.kind));
            if (!stop)
                stop = failures.noteRequest(readBackFailedWrite(bus, drive, step, entry));
        }
        failures.noteStep(entry);
        if (recorded)
            run.journal->completeWrite(*recorded, writeOutcomeEntry(drive, entry));
        report.add(std::move(entry));
        if (control.progress)
            control.progress(made, total);
        if (stop) {
            end = TransferEnd::DriveSilent;
            qInfo().noquote() << (run.kind == TransferKind::Write
                                      ? QStringLiteral("write all stopped after %1 requests in a row without a reply")
                                      : QStringLiteral("write selected stopped after %1 requests in a row without a "
                                                       "reply"))
                                     .arg(control.stopAfterTimeouts);
            break;
        }
    }
    for (; k < steps.size(); ++k) {
        StepReport entry{steps[k].row, stepCode(steps[k].group, steps[k].serial)};
        entry.value = steps[k].value;
        report.add(std::move(entry));
    }
    for (const NotAllowedValue& n : plan.notAllowed) {
        const VDX_code& row = drive[n.row];
        StepReport entry{n.row, stepCode(row.GroupAddr, row.SerialAddr), StepOutcome::NotAllowed};
        entry.value = n.value;
        entry.words = notAllowedWords(n.why);
        report.add(std::move(entry));
    }
    report.finish(end, control.stopAfterTimeouts);
    return report;
}

}  // namespace vdx
