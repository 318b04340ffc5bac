/*
 * Gives the command-line commands their shared steps: turning typed text into table rows and raw
 * words, talking to one station, keeping the journal and shaping results for the table and the
 * JSON. A command works on its own copy of the model's rows, from which a code or monitor item is
 * picked. openDrive then gives the transport that the read and write runs go through, both with
 * the same cancel flag and progress output. Failures come back as empty optionals or error texts
 * for the command to report.
 */
#include "cli/cli_drive.h"

#include <QJsonObject>

#include <atomic>

#include "cli/cli_output.h"
#include "cli/commands.h"
#include "common/captions.h"
#include "link/modbus.h"
#include "link/retrying_transport.h"
#include "models/catalogue.h"
#include "models/rules.h"
#include "values/param_bus.h"
#include "values/value_check.h"
#include "values/value_edit.h"
#include "values/value_text.h"

namespace vdx::cli {

namespace {

QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Reads a raw 16-bit word, decimal or with 0x in front: " 42 " gives 42 and "0x1F" gives 31. "-1",
// "65536" and a bare "0x" give nothing.
std::optional<long long> rawNumber(const QString& text) {
    bool ok = false;
    const QString t = text.trimmed();
    const long long v =
        t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? t.mid(2).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
    if (!ok || v < 0 || v > 0xFFFF)
        return std::nullopt;
    return v;
}

// A transfer's control for a command: Ctrl+C cancels it, its progress line says `what`.
TransferControl controlOf(const CommandContext& context, const QString& what) {
    // The control points at the context's interrupt flag and output, so the context must outlive
    // the transfer. `what` is copied into the progress function.
    TransferControl control;
    control.cancel = &context.interrupted;
    control.progress = [&out = context.out, what](int done, int total) { out.progress(what, done, total); };
    return control;
}

}  // namespace

ModelRows loadModel(const QString& model) {
    ModelRows out;
    out.model = model;
    // An unknown model returns with the name set but the rows and monitor items empty.
    if (!lookupModel(model.toStdString()))
        return out;
    // Done before the copy below, so that the copied rows carry the names.
    fillNames();
    out.rows.assign(VDX_data_main.VDX_code.begin(), VDX_data_main.VDX_code.end());
    // A value standing in the shared table was not read from the drive for this command. Marking
    // the copies invalid keeps it from being taken for one.
    for (VDX_code& row : out.rows) {
        row.CurrentValue = 0;
        row.CurrentValueValid = false;
    }
    out.monitor = VDX_data_main.VDX_display;
    return out;
}

std::optional<std::size_t> findCode(std::span<const VDX_code> rows, const QString& code) {
    const QString text = code.trimmed();
    // Splits at the last dot or dash, so the group itself may contain either: "A-B.07" becomes
    // group "A-B" and number 7. Leading zeros do not matter, as the number is compared as an
    // integer.
    const qsizetype cut = std::max(text.lastIndexOf(QLatin1Char('.')), text.lastIndexOf(QLatin1Char('-')));
    // Covers a text without a separator (-1), one without a group (0) and one that ends at the
    // separator.
    if (cut <= 0 || cut + 1 >= text.size())
        return std::nullopt;
    const QString group = text.left(cut);
    const QString number = text.mid(cut + 1);
    // Digits only: a sign or a space after the separator, as in "A. 7", makes the text no code,
    // whatever toUInt would accept.
    for (const QChar c : number)
        if (!c.isDigit())
            return std::nullopt;
    bool ok = false;
    const uint serial = number.toUInt(&ok);
    if (!ok || serial > 0xFFFF)
        return std::nullopt;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const VDX_code& row = rows[i];
        // A row with FirstMenu set is passed over even when its group and number agree.
        if (!row.FirstMenu && row.SerialAddr == serial &&
            QString::fromStdString(groupPrefix(row.GroupAddr)).compare(group, Qt::CaseInsensitive) == 0)
            return i;
    }
    return std::nullopt;
}

// Turns typed text into the word to store, or gives nothing and sets the reason in `error`, which
// may be null. A numeric row takes the value as displayed and scales it by the row's decimals;
// other rows take the raw word. Both then go through the same check of limits and options on a
// copy, so `row` itself is not changed.
std::optional<uint16_t> parseValue(const VDX_code& row, const QString& text, QString* error) {
    const auto fail = [&](const QString& why) -> std::optional<uint16_t> {
        if (error != nullptr)
            *error = why;
        return std::nullopt;
    };
    const TypeKind kind = typeKind(row.Types);
    VDX_code candidate = row;
    if (kind == TypeKind::Numeric) {
        const int decimals = decimalsOf(row.Types);
        const std::string typed = text.trimmed().toStdString();
        const std::optional<ScaledNumber> scaled = scaleDecimalText(typed, decimals);
        if (!scaled)
            return fail(captionFor("\"%1\" is not a number", "“%1”不是数字").arg(text));
        // With two decimals "12.34" becomes 1234, while "12.345" leaves a fraction and is refused.
        // Cutting it off would write a value the user did not type.
        if (scaled->fraction)
            return fail(decimals == 0 ? captionFor("takes no decimals", "不能有小数")
                                      : captionFor("takes at most %1 decimals", "最多 %1 位小数").arg(decimals));
        // Must come before the cast to 16 bits, which would turn 65537 into 1 without notice. For
        // a signed row a negative number passes and is stored in two's complement: -1 becomes
        // 65535.
        if (!fitsWord(scaled->truncated(), row.Signed))
            return fail(captionFor("%1 does not fit the parameter's 16-bit word", "%1 超出参数的 16 位范围")
                            .arg(QString::fromStdString(scaled->text)));
        // Whole, within the word: the range is told in valueDoubt's words below.
        candidate.CurrentValue = static_cast<uint16_t>(scaled->truncated());
        candidate.CurrentValueValid = true;
    } else {
        // No scaling here: the number typed is the word itself, in decimal or hexadecimal.
        const std::optional<long long> raw = rawNumber(text);
        if (!raw)
            return fail(kind == TypeKind::Unknown
                            ? captionFor("\"%1\" is not a value from 0 to 65535", "“%1”不是 0 到 65535 的值").arg(text)
                            : captionFor("\"%1\" is not an option value (a number, 0x for hexadecimal)",
                                         "“%1”不是选项值（数字，十六进制以 0x 开头）")
                                  .arg(text));
        candidate.CurrentValue = static_cast<uint16_t>(*raw);
        candidate.CurrentValueValid = true;
    }
    // The limits as stored and the options; a limit that refers to another
    // parameter has no value in this one-row table and waits for the drive's.
    const std::string doubt = valueDoubt(candidate, std::span<const VDX_code>(&candidate, 1));
    if (!doubt.empty())
        return fail(QString::fromStdString(doubt));
    // Cleared on success, so a caller can use one string for several values without seeing an old
    // reason.
    if (error != nullptr)
        error->clear();
    return candidate.CurrentValue;
}

QString codeText(const VDX_code& row) {
    return QString::fromStdString(parameterCode(row));
}

QString nameText(const VDX_code& row) {
    return fromView(row.Name).trimmed();
}

QString unitText(const VDX_code& row) {
    return fromView(row.Unit);
}

// PrintValue formats the row's own current value, so the value is put into a copy marked valid.
// When that gives no text, the plain number is shown.
QString valueText(const VDX_code& row, uint16_t value) {
    VDX_code copy = row;
    copy.CurrentValue = value;
    copy.CurrentValueValid = true;
    const std::string text = PrintValue(copy);
    return text.empty() ? QString::number(value) : QString::fromStdString(text);
}

// The command's link settings with only the station replaced. The station is stored in eight bits,
// so callers must keep it within 0 to 255.
Modbusinis stationSettings(const CliOptions& options, int station) {
    Modbusinis s = options.link;
    s.InverterAddress = static_cast<uint8_t>(station);
    return s;
}

LinkTiming linkTiming(const CliOptions& options) {
    LinkTiming t;
    t.responseTimeout = options.timeout;
    // The wait between bytes is never longer than the wait for the whole response: a time-out
    // shorter than the default byte time-out lowers it too.
    t.byteTimeout = std::min(options.timeout, t.byteTimeout);
    return t;
}

OpenedDrive openDrive(const CommandContext& context, int station) {
    const CliOptions& options = context.options;
    OpenedDrive out;
    const Modbusinis settings = stationSettings(options, station);
    // On the heap because the transport below is given a reference to the counters: their address
    // stays the same when the OpenedDrive is moved.
    out.counters = std::make_unique<TrafficCounters>();
    const std::atomic<bool>& interrupted = context.interrupted;
    // The retrying layer wraps the real transport and can ask whether Ctrl+C was pressed, so that
    // an interrupt need not wait for the remaining retries. It refers to the context's flag, which
    // must outlive the transport.
    std::unique_ptr<RegisterTransport> transport = std::make_unique<RetryingTransport>(
        modbusTransports()(settings, linkTiming(options)), settings.Retries, *out.counters, steadyClock(),
        [&interrupted] { return interrupted.load(); });
    const QString error = transport->open();
    // On failure out.transport stays null and out.error holds the reason, followed by the
    // transport's advice in brackets when it has some. The transport is destroyed on return.
    if (!error.isEmpty()) {
        out.error = error;
        if (const QString advice = transport->openAdvice(); !advice.isEmpty())
            out.error += QStringLiteral(" (") + advice + QLatin1Char(')');
        return out;
    }
    out.transport = std::move(transport);
    return out;
}

// Plans the whole table and keeps the steps of the wanted rows, so the steps follow the plan's
// order and not that of `rows`. Duplicates and indexes outside the table drop out: {5, 2, 5, 9999}
// on a table of 100 rows marks rows 2 and 5. A row the plan has no step for gets none.
std::vector<ReadStep> readStepsOf(std::span<const VDX_code> table, std::span<const std::size_t> rows) {
    std::vector<bool> wanted(table.size(), false);
    for (const std::size_t r : rows)
        if (r < table.size())
            wanted[r] = true;
    std::vector<ReadStep> steps;
    for (const ReadStep& s : planReadAll(table))
        if (wanted[s.row])
            steps.push_back(s);
    return steps;
}

RowsRead readRows(const CommandContext& context, RegisterTransport& drive, std::span<const ReadStep> steps,
                  const QString& what) {
    TransportBus bus(drive);
    TransferControl control = controlOf(context, what);
    // Block reading is asked for only by the fast-read option; otherwise the block size is 0.
    control.readBlock = context.options.fastRead ? kFastReadBlock : 0;
    RowsRead out;
    out.results = runReadAll(bus, steps, control, out.report);
    // Ends the progress output before the caller prints its results, also after a cancelled run.
    context.out.endProgress();
    return out;
}

// Runs the plan with verification on, so that a row's outcome can tell a value confirmed from one
// merely written. The journal entries carry the station, port and model from journal.source and
// the event the command passes in.
TransferReport writeRows(const CommandContext& context, RegisterTransport& drive, std::span<const VDX_code> driveTable,
                         const WritePlan& plan, CliJournal& journal, int station, JournalEvent event,
                         const QString& what) {
    TransportBus bus(drive);
    const TransferControl control = controlOf(context, what);
    WriteRun run;
    run.kind = TransferKind::WriteSelected;
    run.verify = true;
    run.journal = &journal;
    run.source = journal.source(station);
    run.event = event;
    TransferReport report = runWrites(bus, driveTable, plan, run, control);
    context.out.endProgress();
    return report;
}

CliJournal::CliJournal(const CliOptions& options, Output& out, const QString& model)
    : options_(options), out_(out), model_(model) {}

JournalSource CliJournal::source(int station) const {
    return {options_.link.Address, station, model_};
}

// Opens the journal at its first use, so a command that records nothing never touches the file. A
// failure is final for this object: failed_ makes later calls return false, and the message is
// printed once while the command itself goes on.
bool CliJournal::ready() {
    if (options_.noJournal || failed_)
        return false;
    if (!tried_) {
        tried_ = true;
        journal_ = std::make_unique<Journal>();
        journal_->open(Journal::defaultPath());
        if (!journal_->isWritable()) {
            failed_ = true;
            // The journal's own message says why; without one, at least the path is shown.
            out_.error(captionFor("Journal not kept: %1", "未记录日志：%1")
                           .arg(journal_->message().isEmpty() ? journal_->path() : journal_->message()));
            return false;
        }
    }
    return true;
}

void CliJournal::failed() {
    failed_ = true;
    out_.error(captionFor("Journal not kept: %1", "未记录日志：%1").arg(journal_->message()));
}

void CliJournal::record(const JournalEntry& entry) {
    // ready() has to come first: journal_ is null until it has opened the file.
    if (ready() && !journal_->record(entry))
        failed();
}

// Records the entry before the write and returns its id, under which completeWrite later fills in
// the outcome. Nothing is returned when no entry was made, so there is none to complete.
std::optional<qint64> CliJournal::aboutToWrite(const JournalEntry& entry) {
    qint64 id = 0;
    if (!ready())
        return std::nullopt;
    if (!journal_->record(entry, &id)) {
        failed();
        return std::nullopt;
    }
    return id;
}

void CliJournal::completeWrite(qint64 id, const WriteOutcomeText& outcome) {
    if (ready() && !journal_->setOutcome(id, outcome.after, outcome.outcome))
        failed();
}

// Finds an item by its index or its name. A full name, ignoring case, wins over a part of one, and
// a part counts only when a single item holds it. With "Speed set" and "Speed", "speed" picks the
// second and "set" the first, while "spe" fits both and is refused with the candidates listed.
std::optional<std::size_t> findMonitorItem(std::span<const VDX_display> items, const QString& item, QString* error) {
    const auto fail = [&](const QString& why) -> std::optional<std::size_t> {
        if (error != nullptr)
            *error = why;
        return std::nullopt;
    };
    const QString wanted = item.trimmed();
    // An Addr of 0 marks the empty choice. It is tested at the end, so that an item found by
    // number and one found by name pass the same check.
    const auto usable = [&](std::size_t i) { return items[i].Addr != 0; };
    bool isNumber = false;
    const uint index = wanted.toUInt(&isNumber);
    std::optional<std::size_t> found;
    if (isNumber) {
        // Index 0 passes this test; when item 0 is the empty choice, the last check refuses it.
        if (index >= items.size())
            return fail(captionFor("%1: the model has monitor items 1 to %2", "%1：本机型的监视项为 1 到 %2")
                            .arg(wanted)
                            .arg(items.size() - 1));
        found = index;
    } else {
        std::vector<std::size_t> holding;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const QString name = fromView(items[i].Name).trimmed();
            // The search stops at a full match, and partial matches gathered before it are then
            // ignored.
            if (name.compare(wanted, Qt::CaseInsensitive) == 0) {
                found = i;
                break;
            }
            if (name.contains(wanted, Qt::CaseInsensitive))
                holding.push_back(i);
        }
        if (!found && holding.size() == 1)
            found = holding.front();
        if (!found && holding.size() > 1) {
            QStringList names;
            for (const std::size_t i : holding)
                names << QStringLiteral("%1 %2").arg(i).arg(fromView(items[i].Name).trimmed());
            return fail(captionFor("%1 names several monitor items: %2", "%1 对应多个监视项：%2")
                            .arg(wanted, names.join(QStringLiteral(", "))));
        }
    }
    if (!found)
        return fail(captionFor("%1: no such monitor item", "%1：没有此监视项").arg(wanted));
    if (!usable(*found))
        return fail(captionFor("%1: item %2 is the empty choice", "%1：第 %2 项是空选项").arg(wanted).arg(*found));
    if (error != nullptr)
        error->clear();
    return found;
}

// "out_{station}.csv" with station 3 gives "out_3.csv". A pattern without the placeholder comes
// back unchanged, so several stations would then share one path.
QString stationPath(const QString& pattern, int station) {
    QString path = pattern;
    return path.replace(QLatin1String("{station}"), QString::number(station));
}

QString stationPrefix(const CliOptions& options, int station) {
    // The prefix appears only when a list of stations was asked for.
    return options.stationList ? captionFor("Station %1: ", "站 %1：").arg(station) : QString();
}

// Closes a failed station in both outputs: `line` goes to the error output behind the prefix,
// `error` into the station's JSON entry. `entry` is a copy, so what the caller had gathered in it
// is kept beside the error.
void endStation(Output& out, QJsonArray& stations, QJsonObject entry, const QString& prefix, const QString& line,
                const QString& error) {
    out.error(prefix + line);
    entry[QStringLiteral("error")] = error;
    stations.append(entry);
}

QString notReadText(const std::string& words) {
    return captionFor("(not read: %1)", "（未读取：%1）").arg(QString::fromStdString(words));
}

QString writeOutcomeText(const TransferReport& report, const StepReport& step) {
    switch (writeCheck(step)) {
        case WriteCheck::Verified: return captionFor("verified", "已校验");
        case WriteCheck::Written: return captionFor("written", "已写入");
        // A row that was not tried has its reason in the run as a whole, so the report supplies
        // the words; other failures use the step's own.
        case WriteCheck::NotTried: return QString::fromStdString(report.rowWords(step));
        default: return QString::fromStdString(step.words);
    }
}

// Builds the printed table and the JSON from the same texts, one row a step, so that the two
// agree. Each step's row must be an index into `rows`. `before` may be shorter or have gaps: the
// old value is then left empty.
WriteRunRows writeRunRows(const TransferReport& report, std::span<const VDX_code> rows,
                          std::span<const std::optional<uint16_t>> before) {
    WriteRunRows out{{{captionFor("Code", "代码"), captionFor("Name", "名称"), captionFor("Before", "原值"),
                       captionFor("Written", "写入值"), captionFor("Unit", "单位"), captionFor("Outcome", "结果")},
                      {}},
                     {}};
    for (const StepReport& step : report.steps()) {
        const VDX_code& r = rows[step.row];
        const QString beforeText =
            step.row < before.size() && before[step.row] ? valueText(r, *before[step.row]) : QString();
        const QString written = step.value ? valueText(r, *step.value) : QString();
        const QString outcome = writeOutcomeText(report, step);
        out.table.rows.push_back({codeText(r), nameText(r), beforeText, written, unitText(r), outcome});
        QJsonObject j{{"code", codeText(r)},
                      {"before", beforeText},
                      {"written", written},
                      {"outcome", outcome},
                      {"verified", writeCheck(step) == WriteCheck::Verified}};
        // Added only when the drive's value after the step is known, so a missing key differs from
        // a value of 0.
        if (const std::optional<uint16_t> now = driveValueAfter(step))
            j[QStringLiteral("driveRaw")] = *now;
        out.json.append(j);
    }
    return out;
}

}  // namespace vdx::cli
