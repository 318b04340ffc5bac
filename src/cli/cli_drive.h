#pragma once
// What the commands of vdx-cli share: the model's rows, parameter codes and
// typed values, the link to one station (a transport of its own on the
// program's one thread: the command line has no GUI thread to keep free and
// no poller), the reads with progress and Ctrl+C, and the journal.

#include <QJsonArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "cli/cli_options.h"
#include "cli/cli_output.h"
#include "common/timing.h"
#include "link/link_traffic.h"
#include "link/settings.h"
#include "link/transport.h"
#include "models/vdx_types.h"
#include "values/journal.h"
#include "values/param_transfer.h"
#include "values/transfer_report.h"
#include "values/write_journal.h"
#include "values/write_operation.h"

namespace vdx::cli {

struct CommandContext;
class Output;

// A model's table as the commands use it.
struct ModelRows {
    QString model;               // "LX470"
    std::vector<VDX_code> rows;  // the table's rows, names in the language in use, every value cleared
    std::span<const VDX_display> monitor;
};

// Makes `model` the active table (as the port window's OK does: the Chinese
// twin in Chinese, names filled) and gives a copy of its rows without values.
ModelRows loadModel(const QString& model);

// The row of a parameter code as the list shows it ("P0.14"): the group
// prefix in any case, "." or "-", the number with or without a leading zero.
// Nothing for an unknown code or a group header.
std::optional<std::size_t> findCode(std::span<const VDX_code> rows, const QString& code);

// The raw word of a typed value for `row`: a number in the displayed units
// with at most the row's decimals, within the row's 16-bit word and its
// stored range; for an option type the option's value (decimal, or 0x
// hexadecimal), checked against the options. Limits that refer to another
// parameter are checked later, against the drive (valueDoubt). Nothing, and
// why in `error`, when the text is refused.
std::optional<uint16_t> parseValue(const VDX_code& row, const QString& text, QString* error);

// Texts of a row as the list shows them.
QString codeText(const VDX_code& row);
QString nameText(const VDX_code& row);
QString unitText(const VDX_code& row);
// The text of `value` as the row shows it (PrintValue); the number for a type without text.
QString valueText(const VDX_code& row, uint16_t value);

// A write step's outcome in words: "verified", "written", or why not.
QString writeOutcomeText(const TransferReport& report, const StepReport& step);

// What a write run did, a row per step tried: code, name, the value before
// (from `before`, by table row), the value written, unit and outcome; as a
// table and as the JSON rows of --json.
struct WriteRunRows {
    TextTable table;
    QJsonArray json;
};
WriteRunRows writeRunRows(const TransferReport& report, std::span<const VDX_code> rows,
                          std::span<const std::optional<uint16_t>> before);

// The link settings and time-outs of one station.
Modbusinis stationSettings(const CliOptions& options, int station);
LinkTiming linkTiming(const CliOptions& options);

// The transport of one station, opened; or why it would not open (the
// link's own text, and what to do about it when the link says). It sends a
// request that got no usable reply again as --retries says (the link's
// RetryingTransport, as the window's link does), not after Ctrl+C.
struct OpenedDrive {
    std::unique_ptr<TrafficCounters> counters;  // the retries' count; outlives the transport
    std::unique_ptr<RegisterTransport> transport;
    QString error;
    bool ok() const { return transport != nullptr; }
};
OpenedDrive openDrive(const CommandContext& context, int station);

// The reads of read all for the rows `rows` names (by index, table order kept).
std::vector<ReadStep> readStepsOf(std::span<const VDX_code> table, std::span<const std::size_t> rows);

// Reads `steps` as read all does (the fast read with --fast-read, the stop
// after a silent drive), showing progress as `what`; Ctrl+C ends it after the
// request under way (report end Cancelled).
struct RowsRead {
    std::vector<std::optional<uint16_t>> results;
    TransferReport report{TransferKind::Read};
};
RowsRead readRows(const CommandContext& context, RegisterTransport& drive, std::span<const ReadStep> steps,
                  const QString& what);

class CliJournal;

// Runs the write operation of `plan` (planWrites from `driveTable`, the rows
// holding the values read) on station `station`, each write read back to
// verify it and journalled in `journal` as it goes (event `event`); Ctrl+C,
// SIGTERM or SIGHUP ends it after the row under way.
TransferReport writeRows(const CommandContext& context, RegisterTransport& drive, std::span<const VDX_code> driveTable,
                         const WritePlan& plan, CliJournal& journal, int station, JournalEvent event,
                         const QString& what);

// The journal of changes the desktop program keeps (the same file), opened at
// the first entry. One that cannot be opened or written is named once on
// standard error and records nothing more; it never stops the work. As the
// journal of a write run, it records each write before it is sent.
class CliJournal : public WriteJournal {
public:
    CliJournal(const CliOptions& options, Output& out, const QString& model);
    JournalSource source(int station) const;
    void record(const JournalEntry& entry);
    std::optional<qint64> aboutToWrite(const JournalEntry& entry) override;
    void completeWrite(qint64 id, const WriteOutcomeText& outcome) override;

private:
    void failed();
    bool ready();
    const CliOptions& options_;
    Output& out_;
    QString model_;
    bool tried_ = false;
    bool failed_ = false;
    std::unique_ptr<Journal> journal_;
};

// The monitor item `item` names in the model's list: its number in the list
// (as the control page's choices count them, 0 being the empty choice), or
// its name without regard to case and surrounding blanks, else the one name
// that holds it. Nothing, and why, for none, several, or the empty choice.
std::optional<std::size_t> findMonitorItem(std::span<const VDX_display> items, const QString& item,
                                           QString* error = nullptr);

// `pattern` with every "{station}" replaced by `station`.
QString stationPath(const QString& pattern, int station);

// "Station 3: " before each line about a station when the run names its
// stations (--stations); empty otherwise.
QString stationPrefix(const CliOptions& options, int station);

// A station whose part of a run ends early: `line` on standard error after
// `prefix`, and `error` in its JSON entry `entry`, which joins `stations`.
void endStation(Output& out, QJsonArray& stations, QJsonObject entry, const QString& prefix, const QString& line,
                const QString& error);

// The words of a row not read, for a table cell: "(not read: no reply)".
QString notReadText(const std::string& words);

}  // namespace vdx::cli
