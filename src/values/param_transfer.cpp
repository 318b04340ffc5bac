#include "values/param_transfer.h"

#include <QDebug>

#include "models/rules.h"

namespace vdx {

namespace {
bool cancelled(const TransferControl& control) {
    return control.cancel != nullptr && control.cancel->load(std::memory_order_acquire);
}

// Counts the failed transactions (telling control.failures of each) and the
// requests in a row without a reply.
class FailureCount {
public:
    explicit FailureCount(const TransferControl& control) : control_(control) {}

    // Takes one transaction's outcome; true when the run must stop now.
    bool note(const StepReport& step) {
        if (step.outcome == StepOutcome::Failed) {
            ++failed_;
            if (control_.failures)
                control_.failures(failed_);
        }
        silent_ = step.outcome == StepOutcome::Failed && isSilence(step.kind) ? silent_ + 1 : 0;
        return control_.stopAfterTimeouts > 0 && silent_ >= control_.stopAfterTimeouts;
    }

private:
    const TransferControl& control_;
    int failed_ = 0;
    int silent_ = 0;
};
}  // namespace

std::vector<ReadStep> planReadAll(std::span<const VDX_code> table) {
    std::vector<ReadStep> steps;
    steps.reserve(table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const VDX_code& row = table[i];
        if (row.FirstMenu)
            continue;
        steps.push_back({i, functionCodeAddress(row), row.GroupAddr, row.SerialAddr});
    }
    return steps;
}

std::vector<WriteStep> planWriteAll(std::span<const VDX_code> table, bool eeprom) {
    std::vector<WriteStep> steps;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const VDX_code& row = table[i];
        if (!row.CurrentValueValid)
            continue;
        const std::optional<uint16_t> address = eeprom ? functionCodeAddress(row) : ramWriteAddress(row);
        if (!address)
            continue;
        steps.push_back({i, *address, row.CurrentValue, row.GroupAddr, row.SerialAddr});
    }
    return steps;
}

std::vector<std::optional<uint16_t>> runReadAll(ParameterBus& bus, std::span<const ReadStep> steps,
                                                const TransferControl& control, TransferReport& report) {
    report = TransferReport(TransferKind::Read);
    std::vector<std::optional<uint16_t>> results;
    results.reserve(steps.size());
    const int total = static_cast<int>(steps.size());
    FailureCount failures(control);
    TransferEnd end = TransferEnd::Completed;
    std::size_t k = 0;
    while (k < steps.size()) {
        if (cancelled(control)) {
            end = TransferEnd::Cancelled;
            break;
        }
        const ReadStep& step = steps[k++];
        StepReport entry{step.row, stepCode(step.group, step.serial)};
        const ReadResult reply = bus.readRegister(step.address);
        if (!reply.ok()) {
            qInfo().noquote() << QString::asprintf("%02X.%d:\t", unsigned(step.group), int(step.serial)) << reply.error;
            results.emplace_back();
            entry.outcome = StepOutcome::Failed;
            entry.kind = reply.kind;
            entry.exceptionCode = reply.exceptionCode;
            entry.words = failureWords(reply).toStdString();
        } else if (reply.values.empty()) {
            qInfo().noquote() << "0x8000数据长度等于0";
            results.emplace_back();
            entry.outcome = StepOutcome::Failed;
            entry.kind = LinkError::BadReply;
            entry.words = failureWords(LinkError::BadReply, 0).toStdString();
        } else {
            qInfo().noquote() << QString::asprintf("%02X.%d:%d", unsigned(step.group), int(step.serial),
                                                   int(reply.values.front()));
            results.emplace_back(reply.values.front());
            entry.outcome = StepOutcome::Done;
        }
        const bool stop = failures.note(entry);
        report.add(std::move(entry));
        if (control.progress)
            control.progress(static_cast<int>(results.size()), total);
        if (stop) {
            end = TransferEnd::DriveSilent;
            qInfo().noquote() << QStringLiteral("read all stopped after %1 requests in a row without a reply")
                                     .arg(control.stopAfterTimeouts);
            break;
        }
    }
    for (; k < steps.size(); ++k) report.add(StepReport{steps[k].row, stepCode(steps[k].group, steps[k].serial)});
    report.finish(end, control.stopAfterTimeouts);
    return results;
}

std::vector<std::optional<uint16_t>> runReadAll(ParameterBus& bus, std::span<const ReadStep> steps,
                                                const TransferControl& control) {
    TransferReport report;
    return runReadAll(bus, steps, control, report);
}

std::size_t runWriteAll(ParameterBus& bus, std::span<const WriteStep> steps, const TransferControl& control,
                        TransferReport& report) {
    report = TransferReport(TransferKind::Write);
    std::size_t done = 0;
    const int total = static_cast<int>(steps.size());
    FailureCount failures(control);
    TransferEnd end = TransferEnd::Completed;
    std::size_t k = 0;
    while (k < steps.size()) {
        if (cancelled(control)) {
            end = TransferEnd::Cancelled;
            break;
        }
        const WriteStep& step = steps[k++];
        StepReport entry{step.row, stepCode(step.group, step.serial)};
        const WriteResult reply = bus.writeRegister(step.address, step.value);
        ++done;
        if (reply.ok()) {
            entry.outcome = StepOutcome::Done;
        } else {
            entry.outcome = StepOutcome::Failed;
            entry.kind = reply.kind;
            entry.exceptionCode = reply.exceptionCode;
            entry.words = failureWords(reply).toStdString();
        }
        const bool stop = failures.note(entry);
        report.add(std::move(entry));
        if (control.progress)
            control.progress(static_cast<int>(done), total);
        if (stop) {
            end = TransferEnd::DriveSilent;
            qInfo().noquote() << QStringLiteral("write all stopped after %1 requests in a row without a reply")
                                     .arg(control.stopAfterTimeouts);
            break;
        }
    }
    for (; k < steps.size(); ++k) report.add(StepReport{steps[k].row, stepCode(steps[k].group, steps[k].serial)});
    report.finish(end, control.stopAfterTimeouts);
    return done;
}

std::size_t runWriteAll(ParameterBus& bus, std::span<const WriteStep> steps, const TransferControl& control) {
    TransferReport report;
    return runWriteAll(bus, steps, control, report);
}

void applyReadResults(std::span<VDX_code> table, std::span<const ReadStep> steps,
                      std::span<const std::optional<uint16_t>> results) {
    const std::size_t n = std::min(steps.size(), results.size());
    for (std::size_t k = 0; k < n; ++k) {
        if (!results[k] || steps[k].row >= table.size())
            continue;
        VDX_code& row = table[steps[k].row];
        row.CurrentValue = *results[k];
        row.CurrentValueValid = true;
    }
}

}  // namespace vdx
