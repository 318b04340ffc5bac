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

// The drive as read all and write all see it: one register per transaction,
// and for the fast read of read all, a run of registers in one.
class ParameterBus {
public:
    virtual ~ParameterBus() = default;
    // Read holding registers (function 3), quantity 1.
    virtual ReadResult readRegister(uint16_t address) = 0;
    // Read holding registers (function 3), `count` registers from `address`;
    // ok() gives exactly `count` values. This default sends nothing and fails
    // as an illegal function (exception 1): read all then reads those rows one
    // by one.
    virtual ReadResult readRegisters(uint16_t address, uint16_t count);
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

// The register write all writes a row to: its function-code address with
// `eeprom`, else its RAM write address; none for a row whose group has no RAM
// write address (PP) without `eeprom`.
std::optional<uint16_t> writeAddress(const VDX_code& row, bool eeprom);

// A value chosen for a row (by its index in the table).
struct RowValue {
    std::size_t row = 0;
    uint16_t value = 0;
    friend bool operator==(const RowValue&, const RowValue&) = default;
};

// The writes of write selected, and the chosen rows that cannot be written.
struct WritePlan {
    std::vector<WriteStep> steps;      // in the order given
    std::vector<std::size_t> skipped;  // rows with no register for this write, or not in the table
    bool eeprom = false;
};

// One write per chosen value, to the register write all would use
// (writeAddress); a row the table does not have or without a register for
// this write is skipped.
WritePlan planWriteSelected(std::span<const VDX_code> table, std::span<const RowValue> values, bool eeprom);

// How many of the writes go to EEPROM (to a function-code address), for the
// dialog to say before the run.
std::size_t eepromWriteCount(std::span<const WriteStep> steps);

// Where a write is read back from to verify it: the function-code address of
// its row, the register read all reads.
uint16_t readBackAddress(const WriteStep& step);

// Cancel and progress of a running transfer. `cancel` is looked at before
// each transaction, so a cancel ends the run after the transaction under way.
struct TransferControl {
    const std::atomic<bool>* cancel = nullptr;
    std::function<void(int done, int total)> progress;  // after each transaction
    std::function<void(int failed)> failures = {};      // after each failed transaction: the failures so far
    // The run stops once this many requests in a row got no reply (a
    // time-out, the port not open or failing); 0 never stops.
    int stopAfterTimeouts = kStopAfterTimeouts;
    // Read all only, the fast read: the most rows one request reads. 0 or 1
    // reads one register per request (the default). Above 1, each run of rows
    // at consecutive addresses of one group is read with requests of up to
    // this many registers (at most kMaxReadBlock).
    int readBlock = 0;
};

// The block the port window offers for the fast read (Modbusinis::ReadBlock):
// what the drives of the family answer.
inline constexpr int kFastReadBlock = 16;
// The most registers one function-3 reply holds.
inline constexpr int kMaxReadBlock = 125;

// The reads of read all, grouped as the fast read sends them: each entry is
// the number of consecutive steps one request reads (1 for a row read alone).
// Steps go together when they are of the same group at consecutive addresses;
// no entry exceeds `readBlock` (0 or 1: every entry is 1).
std::vector<std::size_t> readBlocks(std::span<const ReadStep> steps, int readBlock);

// Runs the reads in order and logs each outcome ("%02X.%d:%d", or
// "%02X.%d:\t" and the error, or "0x8000数据长度等于0"). Returns one entry per
// read made: the first register, or nothing when the read gave no value.
// Stops after control.stopAfterTimeouts reads in a row without a reply and
// logs that it did. `report` gets one entry per step, the reads not made
// included.
//
// With control.readBlock above 1 each block of readBlocks is one request
// (readRegisters). A block that fails in any way (no reply, an exception, a
// wrong reply) is read again one row at a time, so values, report and log
// lines are those of reads one by one; a block without a reply counts toward
// the stop like any request. Progress counts rows.
std::vector<std::optional<uint16_t>> runReadAll(ParameterBus& bus, std::span<const ReadStep> steps,
                                                const TransferControl& control, TransferReport& report);
std::vector<std::optional<uint16_t>> runReadAll(ParameterBus& bus, std::span<const ReadStep> steps,
                                                const TransferControl& control = {});

// Runs the writes in order; returns how many were made. A write counts as
// done only when the drive confirmed it; the stop is that of read all.
std::size_t runWriteAll(ParameterBus& bus, std::span<const WriteStep> steps, const TransferControl& control,
                        TransferReport& report);
std::size_t runWriteAll(ParameterBus& bus, std::span<const WriteStep> steps, const TransferControl& control = {});
// The same; with `verify`, each write is read back as write selected does,
// and the report verifies (what is written is the same).
std::size_t runWriteAll(ParameterBus& bus, std::span<const WriteStep> steps, const TransferControl& control,
                        TransferReport& report, bool verify);

// Write selected: runs the writes in order. With `verify`, each write whose
// request got a reply (confirmed or refused) is followed by a read of
// readBackAddress: a confirmed write is verified when the drive reads back
// the value sent, else it fails ("read back 7, written 5", or the read-back's
// failure); a refused write keeps its failure and the read-back tells the
// value the drive kept (StepReport::readBack). A write without a reply is not
// read back. Without `verify` nothing is read. Requests in a row without a
// reply (writes and read-backs alike) stop the run as in write all; a cancel
// ends it after the row under way. Returns the writes made; `report` (of kind
// WriteSelected) has one entry per step.
std::size_t runWriteSelected(ParameterBus& bus, std::span<const WriteStep> steps, const TransferControl& control,
                             TransferReport& report, bool verify = true);

// Stores every value read as its row's value and makes it valid; rows without
// a value keep theirs.
void applyReadResults(std::span<VDX_code> table, std::span<const ReadStep> steps,
                      std::span<const std::optional<uint16_t>> results);

// The value a row of the drive holds after a write step, as far as the run
// knows: the value read back, else the value sent when the drive confirmed
// it; nothing when unknown.
std::optional<uint16_t> driveValueAfter(const StepReport& step);

// Stores driveValueAfter of every step as its row's value and makes it
// valid: a refused write shows the value the drive kept. Returns the rows set.
std::size_t applyWriteResults(std::span<VDX_code> table, const TransferReport& report);

}  // namespace vdx
