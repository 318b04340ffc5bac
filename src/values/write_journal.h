#pragma once
// The journal entries of the pages' runs, made once for both faces: the
// parameter page and the command line record the same entries for the same
// run.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "models/vdx_types.h"
#include "values/journal.h"
#include "values/transfer_report.h"

namespace vdx {

// Where a run's entries come from: the drive's port and station, and the model.
struct JournalSource {
    QString port;
    int station = 0;
    QString model;
};

// An entry of a run as a whole (read all, compare) with its outcome text.
JournalEntry runJournalEntry(const JournalSource& source, JournalEvent event, const QString& outcome);

// The text of `value` as row `row` of `table` shows it; the number when the
// table has no such row.
QString journalValueText(std::span<const VDX_code> table, std::size_t row, uint16_t value);

// One entry per row a write run tried (rows never sent get none): the drive's
// value before when `before` knows it (indexed by row; may be shorter), the
// value after (driveValueAfter), RAM or EEPROM, and the outcome: "verified",
// "ok", "read-back differs", or the failure in words.
std::vector<JournalEntry> writeJournalEntries(const JournalSource& source, const TransferReport& report,
                                              JournalEvent event, bool eeprom, std::span<const VDX_code> table,
                                              std::span<const std::optional<uint16_t>> before);

}  // namespace vdx
