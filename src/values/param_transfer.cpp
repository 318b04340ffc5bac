#include "values/param_transfer.h"

#include <QDebug>

#include "models/rules.h"

namespace vdx {

namespace {
bool cancelled(const TransferControl& control) {
    return control.cancel != nullptr && control.cancel->load(std::memory_order_acquire);
}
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
        steps.push_back({i, *address, row.CurrentValue});
    }
    return steps;
}

std::vector<std::optional<uint16_t>> runReadAll(ParameterBus& bus, std::span<const ReadStep> steps,
                                                const TransferControl& control) {
    std::vector<std::optional<uint16_t>> results;
    results.reserve(steps.size());
    const int total = static_cast<int>(steps.size());
    for (const ReadStep& step : steps) {
        if (cancelled(control))
            break;
        const ReadResult reply = bus.readRegister(step.address);
        if (!reply.ok()) {
            qInfo().noquote() << QString::asprintf("%02X.%d:\t", unsigned(step.group), int(step.serial)) << reply.error;
            results.emplace_back();
        } else if (reply.values.empty()) {
            qInfo().noquote() << "0x8000数据长度等于0";
            results.emplace_back();
        } else {
            qInfo().noquote() << QString::asprintf("%02X.%d:%d", unsigned(step.group), int(step.serial),
                                                   int(reply.values.front()));
            results.emplace_back(reply.values.front());
        }
        if (control.progress)
            control.progress(static_cast<int>(results.size()), total);
    }
    return results;
}

std::size_t runWriteAll(ParameterBus& bus, std::span<const WriteStep> steps, const TransferControl& control) {
    std::size_t done = 0;
    const int total = static_cast<int>(steps.size());
    for (const WriteStep& step : steps) {
        if (cancelled(control))
            break;
        (void)bus.writeRegister(step.address, step.value);  // write all does not look at the outcome yet
        ++done;
        if (control.progress)
            control.progress(static_cast<int>(done), total);
    }
    return done;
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
