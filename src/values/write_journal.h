#pragma once
// The journal entries of the pages' runs, made once for both faces: the
// parameter page and the command line record the same entries for the same
// run. A write is recorded before it is sent and completed with its outcome
// before the next request goes out, so that a run cut anywhere (a crash, kill
// -9, a closed session) leaves an entry for every write that may have reached
// the drive.

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "models/vdx_types.h"
#include "values/journal.h"
#include "values/param_transfer.h"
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
// table has no such row or the row's type has no text.
QString journalValueText(std::span<const VDX_code> table, std::size_t row, uint16_t value);

// The outcome a write is recorded with before it is sent.
QString aboutToWriteOutcome();

// The entry of a write about to be sent at `time`: the drive's value before
// (row `step.row` of `drive`, when valid), the value to be written as its
// value after, RAM or EEPROM, and the outcome "about to write".
JournalEntry aboutToWriteEntry(const JournalSource& source, JournalEvent event, bool eeprom,
                               std::span<const VDX_code> drive, const WriteStep& step, const QDateTime& time);

// What a write's entry is completed with once its outcome is known: the
// value the drive holds as far as the run knows (driveValueAfter; empty when
// unknown), and the outcome: "verified", "ok", "read-back differs", or the
// failure in words ("exception 4 (server device failure); the drive holds
// 40.00").
struct WriteOutcomeText {
    QString after;
    QString outcome;
};
WriteOutcomeText writeOutcomeEntry(std::span<const VDX_code> drive, const StepReport& step);

// Where a write run records each write as it goes. Both calls are made on
// the run's thread, before the run's next request.
class WriteJournal {
public:
    virtual ~WriteJournal() = default;
    // Records `entry` before its write is sent; a handle to complete it, or
    // nothing when it was not recorded.
    virtual std::optional<qint64> aboutToWrite(const JournalEntry& entry) = 0;
    // Completes the entry `id` with the outcome of its write.
    virtual void completeWrite(qint64 id, const WriteOutcomeText& outcome) = 0;
};

// A WriteJournal on a Journal opened on the run's thread (Qt SQL connections
// belong to the thread that made them). One that fails records nothing more;
// message() says why.
class JournalWrites : public WriteJournal {
public:
    explicit JournalWrites(Journal& journal) : journal_(journal) {}
    std::optional<qint64> aboutToWrite(const JournalEntry& entry) override;
    void completeWrite(qint64 id, const WriteOutcomeText& outcome) override;
    // Why an entry was not recorded; empty while all went well.
    QString message() const { return message_; }

private:
    Journal& journal_;
    QString message_;
};

}  // namespace vdx
