#pragma once
// What read all or write all did, row by row: which rows went through, which
// failed and why, which were never tried (after a cancel, or once the drive
// stopped answering), and the texts the user reads about it: the progress
// suffix, the status line and the summary that can be copied.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/outcome.h"

namespace vdx {

// Requests in a row without a reply after which read all and write all stop:
// the drive does not answer.
inline constexpr int kStopAfterTimeouts = 5;

// Whether a failure means that nothing came back from the drive (a time-out,
// the port not open, the port failing), as opposed to a reply that refused or
// was wrong. Only these count towards the stop.
bool isSilence(LinkError kind);

enum class TransferKind { Read, Write };

enum class StepOutcome {
    Done,      // read, or written and confirmed by the echo
    Failed,    // tried, and the drive refused, did not answer or answered wrong
    NotTried,  // never sent: the run was cancelled or stopped before
};

// How a run ended.
enum class TransferEnd {
    Completed,    // every row was tried
    Cancelled,    // the user cancelled
    DriveSilent,  // stopped after kStopAfterTimeouts (or the run's own limit) requests in a row without a reply
};

// One row of a run.
struct StepReport {
    std::size_t row = 0;  // index in the table
    std::string code;     // "P2.03"
    StepOutcome outcome = StepOutcome::NotTried;
    LinkError kind = LinkError::None;
    int exceptionCode = 0;
    std::string words = {};  // failureWords of the failure (UTF-8); empty unless Failed
};

// The parameter code of a group and serial as the list shows it: "P2.03", "PP.01", "A5.03".
std::string stepCode(uint16_t group, uint16_t serial);

// Built by the run on its own thread, read on the GUI thread once the run has
// ended. Holds plain strings only, so it may cross threads freely.
class TransferReport {
public:
    explicit TransferReport(TransferKind kind = TransferKind::Read) : kind_(kind) {}

    // --- the run ---
    void add(StepReport step);
    // Ends the run: `how`, with `silentLimit` the requests in a row without
    // reply it was stopped after (DriveSilent only).
    void finish(TransferEnd how, int silentLimit = 0);

    // --- the outcome ---
    TransferKind kind() const { return kind_; }
    TransferEnd end() const { return end_; }
    int silentLimit() const { return silentLimit_; }
    const std::vector<StepReport>& steps() const { return steps_; }
    std::size_t rows() const { return steps_.size(); }
    std::size_t done() const { return count(StepOutcome::Done); }
    std::size_t failed() const { return count(StepOutcome::Failed); }
    std::size_t notTried() const { return count(StepOutcome::NotTried); }

    // Whether the user must be told more than the status line: a row failed
    // or the drive stopped answering.
    bool needsSummary() const { return failed() > 0 || end_ == TransferEnd::DriveSilent; }

    // The words a row not read or not written is marked with in the list:
    // the failure, "cancelled" or "drive not answering".
    std::string rowWords(const StepReport& step) const;

    // The summary in the language in use: a line on how the run ended when it
    // did not complete, "526 rows: 512 read, 14 failed:" and one line per
    // failed row ("P2.03 no reply").
    QString summaryText() const;
    // One line for the status bar: "Read all: 512 of 526 rows read, 14 failed".
    QString statusText() const;
    // Title of the summary window.
    QString summaryTitle() const;

private:
    std::size_t count(StepOutcome outcome) const;

    TransferKind kind_;
    TransferEnd end_ = TransferEnd::Completed;
    int silentLimit_ = 0;
    std::vector<StepReport> steps_;
};

// The progress dialog's addition while rows fail: " — 3 failed" (empty for none).
QString failedSuffix(int failed);

}  // namespace vdx
