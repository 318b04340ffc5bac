#pragma once
// What read all or write all did, row by row: which rows went through, which
// failed and why, which were never tried (after a cancel, or once the drive
// stopped answering), and the texts the user reads about it: the progress
// suffix, the status line and the summary that can be copied.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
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

// Read all, write all, or a write of chosen rows (write selected).
enum class TransferKind { Read, Write, WriteSelected };

enum class StepOutcome {
    Done,        // read, or written and confirmed by the echo
    Failed,      // tried, and the drive refused, did not answer or answered wrong
    NotTried,    // never sent: the run was cancelled or stopped before
    NotAllowed,  // a write never sent: its row does not allow the value (words say why)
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
    std::string words = {};  // failureWords of the failure (UTF-8), or why a value is not allowed; else empty
    // Writes only: the value sent (or left out), whether the drive confirmed
    // the write (its echo), and the value read back after it: when the run
    // verifies, and after every write that failed (the value the drive kept,
    // or took in spite of the failure).
    std::optional<uint16_t> value = {};
    bool written = false;
    std::optional<uint16_t> readBack = {};
};

// What became of one row of a write, as the list and the summary tell it.
enum class WriteCheck {
    NotTried,         // never sent
    Verified,         // written, and read back the same
    Written,          // written and confirmed by the echo; not read back (verify off)
    Refused,          // the drive answered with an exception and kept its value
    NoReply,          // the write got no reply
    WrongReply,       // the write got a reply that was not its echo (bad checksum, another station, ...)
    ReadBackDiffers,  // written, but the drive reads back another value
    NotVerified,      // written, but the read-back failed
    Applied,          // refused, unanswered or answered wrong, yet the drive reads back the value sent
    NotAllowed,       // never sent: the row does not allow the value
};

// The check of a step of a write run (NotTried for a read step).
WriteCheck writeCheck(const StepReport& step);

// The parameter code of a group and serial as the list shows it: "P2.03", "PP.01", "A5.03".
std::string stepCode(uint16_t group, uint16_t serial);

// Built by the run on its own thread, read on the GUI thread once the run has
// ended. Holds plain strings only, so it may cross threads freely.
class TransferReport {
public:
    explicit TransferReport(TransferKind kind = TransferKind::Read) : kind_(kind) {}
    TransferReport(TransferKind kind, bool verify) : kind_(kind), verify_(verify) {}

    // --- the run ---
    void add(StepReport step);
    // Puts `step` in place of the entry at `index` (a row read again).
    void replace(std::size_t index, StepReport step);
    // Ends the run: `how`, with `silentLimit` the requests in a row without
    // reply it was stopped after (DriveSilent only).
    void finish(TransferEnd how, int silentLimit = 0);

    // --- the outcome ---
    TransferKind kind() const { return kind_; }
    // Whether each write was read back (a write run with verify on); a row
    // is then done only when verified.
    bool verifies() const { return verify_; }
    TransferEnd end() const { return end_; }
    int silentLimit() const { return silentLimit_; }
    const std::vector<StepReport>& steps() const { return steps_; }
    std::size_t rows() const { return steps_.size(); }
    std::size_t done() const { return count(StepOutcome::Done); }
    std::size_t failed() const { return count(StepOutcome::Failed); }
    std::size_t notTried() const { return count(StepOutcome::NotTried); }
    std::size_t notAllowed() const { return count(StepOutcome::NotAllowed); }
    // Writes the drive confirmed (echo), whether verified or not.
    std::size_t written() const;
    std::size_t count(WriteCheck check) const;

    // Whether the user must be told more than the status line: a row failed,
    // a value was not allowed, or the drive stopped answering.
    bool needsSummary() const { return failed() > 0 || notAllowed() > 0 || end_ == TransferEnd::DriveSilent; }

    // The words a row not read or not written is marked with in the list:
    // the failure, "cancelled" or "drive not answering".
    std::string rowWords(const StepReport& step) const;

    // The summary in the language in use: a line on how the run ended when it
    // did not complete, "526 rows: 512 read, 14 failed:" and one line per
    // failed row ("P2.03 no reply"). A verifying write run counts each kind
    // of failure: "526 rows: 524 written, 523 verified, 2 refused, 1 read
    // back different:", then "P0.03 exception 3 (illegal data value); the
    // drive holds 1", "P2.01 read back 7, written 5". Values left out as not
    // allowed are counted (", 2 not allowed, not written") and listed after
    // the failures ("P0.12 not allowed: above its maximum P0-10 = 50.00").
    QString summaryText() const;
    // One line for the status bar: "Read all: 512 of 526 rows read, 14 failed".
    QString statusText() const;
    // Title of the summary window.
    QString summaryTitle() const;

private:
    std::size_t count(StepOutcome outcome) const;

    TransferKind kind_;
    bool verify_ = false;
    TransferEnd end_ = TransferEnd::Completed;
    int silentLimit_ = 0;
    std::vector<StepReport> steps_;
};

// The words of a read-back that differs: "read back 7, written 5".
std::string readBackWords(uint16_t readBack, uint16_t written);
// The words of a read-back that failed after a confirmed write: "written; read-back: no reply".
std::string notVerifiedWords(const QString& failure);
// The words of a write that failed, after its read-back: what the drive holds
// ("exception 4 (server device failure); the drive holds 40.00"), that it
// took the value all the same ("no reply, yet applied: the drive holds
// 50.00"), or that the read-back failed too ("no reply; read-back: no
// reply"). `held` is the value read back as its row shows it.
std::string heldWords(const QString& failure, const QString& held, bool applied);
std::string heldUnknownWords(const QString& failure, const QString& readBackFailure);
// The words of a value left out: "not allowed: above its maximum 50.00".
std::string notAllowedWords(const std::string& why);

// The progress dialog's addition while rows fail: " — 3 failed" (empty for none).
QString failedSuffix(int failed);

}  // namespace vdx
