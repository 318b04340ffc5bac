#pragma once
// The drive's fault in words: its name from the model's fault list, the line
// the control page shows beside the ERR lamp, the changes a watch on the
// fault code register sees (a fault appears, a fault clears) and their
// journal entries; and the drive's fault record (the parameters that keep
// what the drive held at its last faults) read through a register bus and
// told row by row. Widget-free; the texts are in the language in use.

#include <QDateTime>
#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "models/vdx_types.h"
#include "values/journal.h"
#include "values/param_transfer.h"
#include "values/transfer_report.h"

namespace vdx {

// A fault code as the drive's keypad shows it: "Err12", "Err02".
QString faultCodeText(uint16_t code);

// The name of fault `code` from `faults`: "Input phase loss" (Chinese in the
// Chinese interface); "No fault" for 0; "unknown fault 57" for a code the
// list lacks.
QString faultName(VDX_fault_list faults, uint16_t code);

// A fault code with its name: "Input phase loss (Err12)"; "No fault" for 0;
// "unknown fault 57" for a code the list lacks (its number is in the name).
QString faultNameAndCode(VDX_fault_list faults, uint16_t code);

// The drive's fault code as last read, and since when.
struct DriveFault {
    uint16_t code = 0;
    QDateTime since;  // when the code was first read (UTC or local)
    bool operator==(const DriveFault&) const = default;
};

// The control page's line for `fault`, with the time in local time:
// "Input phase loss (Err12) since 14:03:07"; "unknown fault 57 since
// 14:03:07"; "No fault" for code 0.
QString faultLine(VDX_fault_list faults, const DriveFault& fault);

enum class FaultChangeKind { Appeared, Cleared };

struct FaultChange {
    FaultChangeKind kind = FaultChangeKind::Appeared;
    uint16_t code = 0;  // the fault that appeared or cleared
    QDateTime at;
    bool operator==(const FaultChange&) const = default;
};

// Follows the fault code register of one drive: each code read is compared
// with the one before it.
class FaultWatch {
public:
    // Takes the code read at `now` and returns what changed: nothing for the
    // code taken last; a fault appearing; a fault clearing (code 0); for one
    // fault turned into another, the first clearing, then the other
    // appearing. The first code after the start or forget() is compared with
    // no fault.
    std::vector<FaultChange> take(uint16_t code, const QDateTime& now);

    // The code taken last and since when it stands; none before the first.
    const std::optional<DriveFault>& current() const { return current_; }

    // Forgets the code taken (another drive): the next code is its first.
    void forget() { current_.reset(); }

private:
    std::optional<DriveFault> current_;
};

// The journal entry of `change` (port, station and model are the caller's):
// event FaultAppeared or FaultCleared, code "Err12", the fault's name (from
// `faults`, in the language in use) as the value after for a fault that
// appeared, as the value before for one that cleared; the time of the change.
JournalEntry faultJournalEntry(VDX_fault_list faults, const FaultChange& change);

// ---- the fault record -----------------------------------------------------

// One parameter of the fault record and where the table has it.
struct FaultRecordStep {
    ReadStep read;              // the row of the table and its function-code address
    VDX_fault_record_row item;  // what it holds
};

// The fault record of `table` (VDX_fault_rows) as reads, in record order; a
// record row the table lacks is left out. Empty for a table without one.
std::vector<FaultRecordStep> planFaultRecord(const VDX_data& table);

// One parameter of the fault record as read.
struct FaultRecordLine {
    QString code;     // "P9.18"
    QString name;     // the parameter's name in the table
    QString value;    // as read: "50.00 Hz"; a fault type named, "Input phase loss (Err12)"; empty when not read
    QString failure;  // why it was not read: "no reply", "exception 2 (illegal data address)"; empty when read
};

// Reads the record's parameters one by one through `bus` (a worker thread's):
// a read that fails is told on its line and the others go on, until
// kStopAfterTimeouts reads in a row get no reply or `cancel` is set. Returns
// the values read (one per step read) and fills `report`.
std::vector<std::optional<uint16_t>> readFaultRecord(ParameterBus& bus, std::span<const FaultRecordStep> steps,
                                                     TransferReport& report, const std::atomic<bool>* cancel = nullptr);

// The lines of a read of the record of `table` (GUI thread: option texts
// come from PrintValue): each parameter's value as the parameter list shows
// it with its unit, a fault type with the fault's name from the table's fault
// list, and for each parameter not read, why.
std::vector<FaultRecordLine> faultRecordLines(const VDX_data& table, std::span<const FaultRecordStep> steps,
                                              std::span<const std::optional<uint16_t>> values,
                                              const TransferReport& report);

}  // namespace vdx
