#pragma once
// The one write operation of both faces: write all, write edited rows, write
// selected, the writes of a comparison (with a file or the defaults), and the
// command line's restore and set all go through it.
//
//   plan (rows, values, RAM or EEPROM)
//   -> check each value against its row's range and options and the limits
//      other parameters set: a value not allowed is left out, never sent
//   -> order the rest so that the drive's limits take each write
//   -> per row: journal "about to write", write, read back, journal the outcome
//   -> the report the summary is made from.
//
// The plan is made where the table lives (the GUI thread); the run may go on
// any thread, with progress and cancel as parameters.

#include <QDateTime>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "models/vdx_types.h"
#include "values/journal.h"
#include "values/param_transfer.h"
#include "values/transfer_report.h"
#include "values/write_journal.h"

namespace vdx {

// A value left out of a plan, and why its row does not allow it.
struct NotAllowedValue {
    std::size_t row = 0;
    uint16_t value = 0;
    std::string why;  // valueDoubt's words, in the language in use
    friend bool operator==(const NotAllowedValue&, const NotAllowedValue&) = default;
};

// What a run will write, and what it leaves out.
struct WritePlan {
    std::vector<WriteStep> steps;             // in the order they are sent
    std::vector<NotAllowedValue> notAllowed;  // never sent
    // Rows given that have no register for this write (PP without EEPROM),
    // header rows, and rows the table does not have: never sent.
    std::vector<std::size_t> skipped;
    bool eeprom = false;
};

// What write all writes: the value of every parameter row that has a valid
// one, in table order (header rows never).
std::vector<RowValue> validRowValues(std::span<const VDX_code> table);

// `table` holding the drive's values: row i valid with drive[i] where that is
// known (drive may be shorter), not valid elsewhere.
std::vector<VDX_code> withDriveValues(std::span<const VDX_code> table, std::span<const std::optional<uint16_t>> drive);

// Plans the writes of `values` (a row given twice: the last value) to RAM or
// EEPROM. `drive` is the table holding what the drive holds where that is
// known (valid rows); the limits that refer to another parameter are checked
// against the values the drive will hold once the plan is written: the
// drive's, with every value of the plan in place. A value its row does not
// allow that way (out of range, no such option, beyond a limit another
// parameter sets) is left out, and the check runs again without it, until
// every value left is allowed. The rest are ordered by limitOrder from the
// drive's values.
WritePlan planWrites(std::span<const VDX_code> drive, std::span<const RowValue> values, bool eeprom);

// How a run goes and what it records.
struct WriteRun {
    TransferKind kind = TransferKind::WriteSelected;  // Write for write all
    // Every write is read back; without it, only a write that failed is.
    bool verify = true;
    // The journal's entries: one per write, recorded before the write is sent
    // and completed with its outcome before the next request. None: nothing
    // recorded.
    WriteJournal* journal = nullptr;
    JournalSource source;
    JournalEvent event = JournalEvent::WriteSelected;
    // The time each write is recorded with; the system clock's when empty.
    std::function<QDateTime()> now = {};
};

// Runs `plan` on `bus`, `drive` being the table it was planned from (for the
// values' texts and the journal's values before). Each write that got no
// confirmation (an exception, no reply, a wrong reply) is read back at its
// function-code address: the row tells what the drive holds ("exception 4
// (server device failure); the drive holds 40.00"), and a drive that took the
// value all the same is told so (WriteCheck::Applied), never as a plain
// success. With run.verify every confirmed write is read back too. The run
// stops after control.stopAfterTimeouts requests in a row without a reply
// (writes and read-backs alike); a cancel ends it after the row under way.
// The report has one entry per step in the order sent (those not sent
// included), then one per value not allowed.
TransferReport runWrites(ParameterBus& bus, std::span<const VDX_code> drive, const WritePlan& plan, const WriteRun& run,
                         const TransferControl& control = {});

}  // namespace vdx
