#include "values/param_transfer.h"

#include <QDebug>

#include <algorithm>
#include <deque>
#include <string>
#include <utility>

#include "common/logging.h"
#include "models/rules.h"

namespace vdx {

bool cancelRequested(const TransferControl& control) {
    return control.cancel != nullptr && control.cancel->load(std::memory_order_acquire);
}

bool FailureCount::note(const StepReport& step) {
    noteStep(step);
    return noteRequest(step.outcome == StepOutcome::Failed && isSilence(step.kind));
}

void FailureCount::noteStep(const StepReport& step) {
    if (step.outcome == StepOutcome::Failed) {
        ++failed_;
        if (control_.failures)
            control_.failures(failed_);
    }
}

bool FailureCount::noteRequest(bool silent) {
    silent_ = silent ? silent_ + 1 : 0;
    return control_.stopAfterTimeouts > 0 && silent_ >= control_.stopAfterTimeouts;
}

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

std::optional<uint16_t> writeAddress(const VDX_code& row, bool eeprom) {
    return eeprom ? functionCodeAddress(row) : ramWriteAddress(row);
}

uint16_t readBackAddress(const WriteStep& step) {
    return static_cast<uint16_t>(step.group * 256u + step.serial);
}

std::size_t eepromWriteCount(std::span<const WriteStep> steps) {
    return static_cast<std::size_t>(std::count_if(
        steps.begin(), steps.end(), [](const WriteStep& step) { return step.address == readBackAddress(step); }));
}

ReadResult ParameterBus::readRegisters(uint16_t, uint16_t) {
    ReadResult r;
    r.kind = LinkError::Exception;
    r.exceptionCode = 1;
    r.error = QStringLiteral("illegal function");
    return r;
}

std::vector<std::size_t> readBlocks(std::span<const ReadStep> steps, int readBlock) {
    const std::size_t limit = static_cast<std::size_t>(std::clamp(readBlock, 1, kMaxReadBlock));
    std::vector<std::size_t> blocks;
    std::size_t k = 0;
    while (k < steps.size()) {
        std::size_t n = 1;
        while (n < limit && k + n < steps.size() && steps[k + n].group == steps[k].group &&
               steps[k + n].address == steps[k + n - 1].address + 1u)
            ++n;
        blocks.push_back(n);
        k += n;
    }
    return blocks;
}

namespace {
// A developer's line for every row read (--verbose); a row that fails is logged either way.
void logValue(const ReadStep& step, uint16_t value) {
    qCDebug(readLog).noquote() << QString::asprintf("%02X.%d:%d", unsigned(step.group), int(step.serial), int(value));
}

// The report entry of a read that failed (and its log line).
StepReport failedRead(const ReadStep& step, const ReadResult& reply) {
    StepReport entry{step.row, stepCode(step.group, step.serial)};
    entry.outcome = StepOutcome::Failed;
    if (!reply.ok()) {
        qInfo().noquote() << QString::asprintf("%02X.%d:\t", unsigned(step.group), int(step.serial)) << reply.error;
        entry.kind = reply.kind;
        entry.exceptionCode = reply.exceptionCode;
        entry.words = failureWords(reply).toStdString();
    } else {
        qInfo().noquote() << "0x8000数据长度等于0";
        entry.kind = LinkError::BadReply;
        entry.words = failureWords(LinkError::BadReply, 0).toStdString();
    }
    return entry;
}

// How often a row whose value the link puts in doubt is read again before it
// is marked failed: a line that stays out of step gives no value to trust.
constexpr int kMaxRereads = 3;

// The words of a row whose value stayed in doubt.
std::string outOfStepWords() {
    return QStringLiteral("line out of step").toStdString();
}

// The requests of a read run that gave values, and the rows the link put in
// doubt since (ReadResult::doubted): those are read again one by one, each up
// to kMaxRereads times, or marked failed. A row read again that gives the
// value it gave before is settled: two reads agree, and a frame taken for
// another's answer would have had to bring that same value twice.
class Doubts {
public:
    explicit Doubts(std::size_t steps) : rereads_(steps, 0), queued_(steps, false) {}
    // A request that gave values for the steps first .. first + count - 1;
    // `settled`: a read again that agreed with the value before.
    void took(std::size_t first, std::size_t count, bool settled = false) {
        taken_.push_back(Taken{first, count, settled});
    }
    // The link puts the last `doubted` requests that gave values in doubt.
    void doubt(int doubted, const std::vector<std::optional<uint16_t>>& results) {
        for (; doubted > 0 && !taken_.empty(); --doubted) {
            const Taken t = taken_.back();
            taken_.pop_back();
            if (t.settled)
                continue;
            for (std::size_t k = t.first; k < t.first + t.count && k < results.size(); ++k)
                if (results[k] && !queued_[k]) {
                    queued_[k] = true;
                    again_.push_back(k);
                }
        }
    }
    bool empty() const { return again_.empty(); }
    // The next step to read again; nullopt-free: call only when not empty.
    std::size_t next() {
        const std::size_t k = again_.front();
        again_.pop_front();
        queued_[k] = false;
        return k;
    }
    // Counts one more read of step `k`; false when it has been read again often enough.
    bool mayReadAgain(std::size_t k) { return ++rereads_[k] <= kMaxRereads; }

private:
    struct Taken {
        std::size_t first;
        std::size_t count;
        bool settled;
    };
    std::vector<Taken> taken_;
    std::deque<std::size_t> again_;
    std::vector<int> rereads_;
    std::vector<bool> queued_;
};
}  // namespace

std::vector<std::optional<uint16_t>> runReadAll(ParameterBus& bus, std::span<const ReadStep> steps,
                                                const TransferControl& control, TransferReport& report) {
    report = TransferReport(TransferKind::Read);
    std::vector<std::optional<uint16_t>> results;
    results.reserve(steps.size());
    const int total = static_cast<int>(steps.size());
    FailureCount failures(control);
    Doubts doubts(steps.size());
    // A row put in doubt: marked failed, its value dropped.
    const auto markOutOfStep = [&](std::size_t k) {
        results[k].reset();
        StepReport entry{steps[k].row, stepCode(steps[k].group, steps[k].serial)};
        entry.outcome = StepOutcome::Failed;
        entry.kind = LinkError::BadReply;
        entry.words = outOfStepWords();
        failures.noteStep(entry);
        report.replace(k, std::move(entry));
    };
    TransferEnd end = TransferEnd::Completed;
    const std::vector<std::size_t> blocks = readBlocks(steps, control.readBlock);
    std::size_t nextBlock = 0;
    std::size_t alone = 0;  // the steps before this one are read one by one (a block that failed)
    std::size_t k = 0;
    bool stop = false;
    while ((k < steps.size() || !doubts.empty()) && !stop) {
        if (cancelRequested(control)) {
            end = TransferEnd::Cancelled;
            break;
        }
        if (!doubts.empty()) {
            // A value taken while the line was out of step may be another
            // register's: the row is read again before the run goes on.
            const std::size_t j = doubts.next();
            if (!results[j])
                continue;
            if (!doubts.mayReadAgain(j)) {
                markOutOfStep(j);
                continue;
            }
            qInfo().noquote() << QStringLiteral("%1 read again: the line was out of step")
                                     .arg(QString::fromStdString(stepCode(steps[j].group, steps[j].serial)));
            const ReadResult reply = bus.readRegister(steps[j].address);
            doubts.doubt(reply.doubted, results);
            if (reply.ok() && !reply.values.empty()) {
                logValue(steps[j], reply.values.front());
                const bool agrees = results[j] == reply.values.front();
                results[j] = reply.values.front();
                doubts.took(j, 1, agrees);
                StepReport entry{steps[j].row, stepCode(steps[j].group, steps[j].serial)};
                entry.outcome = StepOutcome::Done;
                report.replace(j, std::move(entry));
            } else {
                results[j].reset();
                StepReport entry = failedRead(steps[j], reply);
                failures.noteStep(entry);
                report.replace(j, std::move(entry));
            }
            stop = failures.noteRequest(!reply.ok() && isSilence(reply.kind));
            continue;
        }
        const std::size_t n = k < alone ? 1 : blocks[nextBlock++];
        if (n > 1) {
            const ReadResult reply = bus.readRegisters(steps[k].address, static_cast<uint16_t>(n));
            doubts.doubt(reply.doubted, results);
            if (reply.ok() && reply.values.size() == n) {
                doubts.took(k, n);
                for (std::size_t i = 0; i < n; ++i, ++k) {
                    logValue(steps[k], reply.values[i]);
                    results.emplace_back(reply.values[i]);
                    StepReport entry{steps[k].row, stepCode(steps[k].group, steps[k].serial)};
                    entry.outcome = StepOutcome::Done;
                    failures.note(entry);
                    report.add(std::move(entry));
                }
                if (control.progress)
                    control.progress(static_cast<int>(results.size()), total);
            } else {
                alone = k + n;
                stop = failures.noteRequest(!reply.ok() && isSilence(reply.kind));
            }
            continue;
        }
        const ReadStep& step = steps[k++];
        const ReadResult reply = bus.readRegister(step.address);
        doubts.doubt(reply.doubted, results);
        StepReport entry{step.row, stepCode(step.group, step.serial)};
        if (reply.ok() && !reply.values.empty()) {
            logValue(step, reply.values.front());
            doubts.took(results.size(), 1);
            results.emplace_back(reply.values.front());
            entry.outcome = StepOutcome::Done;
        } else {
            results.emplace_back();
            entry = failedRead(step, reply);
        }
        stop = failures.note(entry);
        report.add(std::move(entry));
        if (control.progress)
            control.progress(static_cast<int>(results.size()), total);
    }
    if (stop) {
        end = TransferEnd::DriveSilent;
        qInfo().noquote() << QStringLiteral("read all stopped after %1 requests in a row without a reply")
                                 .arg(control.stopAfterTimeouts);
    }
    // Values still in doubt when the run ends were not read again: none is kept.
    while (!doubts.empty()) {
        const std::size_t j = doubts.next();
        if (results[j])
            markOutOfStep(j);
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

std::optional<uint16_t> driveValueAfter(const StepReport& step) {
    if (step.readBack)
        return step.readBack;
    if (step.written)
        return step.value;
    return std::nullopt;
}

std::size_t applyWriteResults(std::span<VDX_code> table, const TransferReport& report) {
    std::size_t set = 0;
    for (const StepReport& step : report.steps()) {
        const std::optional<uint16_t> value = driveValueAfter(step);
        if (!value || step.row >= table.size())
            continue;
        table[step.row].CurrentValue = *value;
        table[step.row].CurrentValueValid = true;
        ++set;
    }
    return set;
}

}  // namespace vdx
