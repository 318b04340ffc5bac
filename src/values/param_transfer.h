#pragma once
// Read all and write all as loops over a register bus: the plan is made from
// the table on the GUI thread, the transactions may run on any thread (with
// cancel and progress), and the values read are put into the table on the
// GUI thread afterwards.

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "common/outcome.h"
#include "models/vdx_types.h"
#include "values/transfer_report.h"

namespace vdx {

// The drive as read all and write all see it: one register per transaction.
class ParameterBus {
public:
    virtual ~ParameterBus() = default;
    // Read holding registers (function 3), quantity 1.
    virtual ReadResult readRegister(uint16_t address) = 0;
    // Write single register (function 6).
    virtual WriteResult writeRegister(uint16_t address, uint16_t value) = 0;
};

// One read of read all: a parameter row and its function-code address.
struct ReadStep {
    std::size_t row = 0;
    uint16_t address = 0;
    uint16_t group = 0;
    uint16_t serial = 0;
};

// One write of write all.
struct WriteStep {
    std::size_t row = 0;
    uint16_t address = 0;
    uint16_t value = 0;
    uint16_t group = 0;  // of the row, for its code in the report
    uint16_t serial = 0;
};

// Every parameter row in table order (header rows are never read).
std::vector<ReadStep> planReadAll(std::span<const VDX_code> table);

// Every valid row in table order (a header row too, when a file gave it a
// value): to its function-code address with `eeprom`, else to its RAM write
// address. A row whose group has no RAM write address is skipped without
// `eeprom`: it is never written to a register that is not its own.
std::vector<WriteStep> planWriteAll(std::span<const VDX_code> table, bool eeprom);

// Cancel and progress of a running transfer. `cancel` is looked at before
// each transaction, so a cancel ends the run after the transaction under way.
struct TransferControl {
    const std::atomic<bool>* cancel = nullptr;
    std::function<void(int done, int total)> progress;  // after each transaction
    std::function<void(int failed)> failures = {};      // after each failed transaction: the failures so far
    // The run stops once this many requests in a row got no reply (a
    // time-out, the port not open or failing); 0 never stops.
    int stopAfterTimeouts = kStopAfterTimeouts;
};

// Runs the reads in order and logs each outcome ("%02X.%d:%d", or
// "%02X.%d:\t" and the error, or "0x8000数据长度等于0"). Returns one entry per
// read made: the first register, or nothing when the read gave no value.
// Stops after control.stopAfterTimeouts reads in a row without a reply and
// logs that it did. `report` gets one entry per step, the reads not made
// included.
std::vector<std::optional<uint16_t>> runReadAll(ParameterBus& bus, std::span<const ReadStep> steps,
                                                const TransferControl& control, TransferReport& report);
std::vector<std::optional<uint16_t>> runReadAll(ParameterBus& bus, std::span<const ReadStep> steps,
                                                const TransferControl& control = {});

// Runs the writes in order; returns how many were made. A write counts as
// done only when the drive confirmed it; the stop is that of read all.
std::size_t runWriteAll(ParameterBus& bus, std::span<const WriteStep> steps, const TransferControl& control,
                        TransferReport& report);
std::size_t runWriteAll(ParameterBus& bus, std::span<const WriteStep> steps, const TransferControl& control = {});

// Stores every value read as its row's value and makes it valid; rows without
// a value keep theirs.
void applyReadResults(std::span<VDX_code> table, std::span<const ReadStep> steps,
                      std::span<const std::optional<uint16_t>> results);

}  // namespace vdx
