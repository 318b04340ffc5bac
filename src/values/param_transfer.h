#pragma once
// Read all as a loop over a register bus, and what the writes share with it
// (values/write_operation.h runs them): the plan is made from the table on
// the GUI thread, the transactions may run on any thread (with cancel and
// progress), and the values read or written are put into the table on the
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

// One write: a parameter row, the register it goes to, and the value.
struct WriteStep {
    std::size_t row = 0;
    uint16_t address = 0;
    uint16_t value = 0;
    uint16_t group = 0;  // of the row, for its code in the report
    uint16_t serial = 0;
};

// Every parameter row in table order (header rows are never read).
std::vector<ReadStep> planReadAll(std::span<const VDX_code> table);

// The register a row is written to: its function-code address with
// `eeprom`, else its RAM write address; none for a row whose group has no RAM
// write address (PP) without `eeprom`: a row is never written to a register
// that is not its own.
std::optional<uint16_t> writeAddress(const VDX_code& row, bool eeprom);

// A value chosen for a row (by its index in the table).
struct RowValue {
    std::size_t row = 0;
    uint16_t value = 0;
    friend bool operator==(const RowValue&, const RowValue&) = default;
};

// How many of the writes go to EEPROM (to a function-code address), for the
// dialog to say before the run.
std::size_t eepromWriteCount(std::span<const WriteStep> steps);

// Where a write is read back from: the function-code address of its row, the
// register read all reads.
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

// Whether the run was asked to end (TransferControl::cancel).
bool cancelRequested(const TransferControl& control);

// The failures of a run as they come (control.failures is told of each), and
// the requests in a row without a reply, which stop it.
class FailureCount {
public:
    explicit FailureCount(const TransferControl& control) : control_(control) {}
    // Takes one transaction's outcome; true when the run must stop now.
    bool note(const StepReport& step);
    // Takes one step's outcome (a step of a write may be two requests).
    void noteStep(const StepReport& step);
    // Takes one request: whether it got no reply. True when the run must stop now.
    bool noteRequest(bool silent);

private:
    const TransferControl& control_;
    int failed_ = 0;
    int silent_ = 0;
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
