// backup, restore and diff: the drive's values and parameter files.
#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>
#include <unordered_set>

#include "cli/cli_drive.h"
#include "cli/cli_output.h"
#include "cli/commands.h"
#include "common/captions.h"
#include "models/rules.h"
#include "values/param_file.h"
#include "values/review.h"
#include "values/write_operation.h"

namespace vdx::cli {

namespace {

// Backup and diff add this list only once a read has run, so an empty list means that no step
// failed, while a station whose link did not open gets no list from them at all.
QJsonArray notReadJson(const TransferReport& report) {
    QJsonArray list;
    for (const StepReport& step : report.steps())
        if (step.outcome != StepOutcome::Done)
            list.append(QJsonObject{{"code", QString::fromStdString(step.code)},
                                    {"why", QString::fromStdString(report.rowWords(step))}});
    return list;
}

// What became of a row of a write, in words for its table cell.
// One row of a comparison as diff and restore print it.
struct DiffLine {
    // Index into the model's rows. diffFiles also sorts by it, and a line without a row goes to
    // the end.
    std::optional<std::size_t> row;  // none for a key no row has
    QString code;
    QString name;
    QString left;  // the drive's (or the first file's) value text; a "not read" text, or empty when absent
    // Tells whether this side has a value at all. The text in `left` can't tell that, since it may
    // hold the reason a row was not read.
    std::optional<uint16_t> leftRaw;
    QString right;  // the file's (or the second file's)
    std::optional<uint16_t> rightRaw;
    QString unit;
    QString note;  // why the value may not be written, or where it is missing
};

DiffLine lineOf(const CompareRow& c) {
    DiffLine d;
    d.row = c.row;
    d.code = QString::fromStdString(c.code);
    d.name = QString::fromStdString(c.name).trimmed();
    d.left = QString::fromStdString(c.driveText);
    d.leftRaw = c.driveValue;
    d.right = QString::fromStdString(c.otherText);
    d.rightRaw = c.otherValue;
    d.unit = QString::fromStdString(c.unit);
    d.note = QString::fromStdString(c.whyNot);
    return d;
}

TextTable diffTable(const std::vector<DiffLine>& lines, const QString& leftTitle, const QString& rightTitle) {
    TextTable t{{captionFor("Code", "代码"), captionFor("Name", "名称"), leftTitle, rightTitle,
                 captionFor("Unit", "单位"), captionFor("Note", "备注")},
                {}};
    for (const DiffLine& d : lines) t.rows.push_back({d.code, d.name, d.left, d.right, d.unit, d.note});
    return t;
}

QJsonArray diffJson(const std::vector<DiffLine>& lines, const char* leftKey, const char* rightKey) {
    QJsonArray list;
    for (const DiffLine& d : lines) {
        QJsonObject o{{"code", d.code}, {"name", d.name}, {"unit", d.unit}};
        // The raw value decides, not the text: a row that was not read shows its reason in the
        // table but gives null here, for both "drive" and "driveRaw". With the keys "file" and
        // "file2" the raw names become "fileRaw" and "file2Raw".
        o[QLatin1String(leftKey)] = d.leftRaw ? QJsonValue(d.left) : QJsonValue();
        o[QStringLiteral("%1Raw").arg(QLatin1String(leftKey))] = d.leftRaw ? QJsonValue(*d.leftRaw) : QJsonValue();
        o[QLatin1String(rightKey)] = d.rightRaw ? QJsonValue(d.right) : QJsonValue();
        o[QStringLiteral("%1Raw").arg(QLatin1String(rightKey))] = d.rightRaw ? QJsonValue(*d.rightRaw) : QJsonValue();
        if (!d.note.isEmpty())
            o[QStringLiteral("note")] = d.note;
        list.append(o);
    }
    return list;
}

// The rows of the table whose parameter-file key the pairs name.
std::vector<std::size_t> rowsNamed(std::span<const VDX_code> table, const ParameterPairs& pairs) {
    std::vector<std::size_t> rows;
    // Walks the table and not the pairs, so the indices come out ascending and without repeats
    // whatever the order in the file. A key that no row has leaves no trace here; callers that
    // must report such keys look for them separately. Rows with FirstMenu set are passed over.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (!table[i].FirstMenu && pairs.count(parameterFileKey(table[i])) != 0)
            rows.push_back(i);
    return rows;
}

// The drive's values of the rows read, in a review state and in a copy of the table.
struct DriveValues {
    ReviewState state;
    std::vector<VDX_code> table;
};
DriveValues driveValues(std::span<const VDX_code> rows, std::span<const ReadStep> steps,
                        std::span<const std::optional<uint16_t>> results) {
    // Both parts cover every row of the table, not just those read, so one row index fits the
    // state, the table and the model's rows. They are filled from the same steps and results and
    // must stay in step, because compareValues is given both. The results are expected in the
    // order of the steps.
    DriveValues d{ReviewState(rows.size()), std::vector<VDX_code>(rows.begin(), rows.end())};
    d.state.takeReadResults(steps, results);
    applyReadResults(d.table, steps, results);
    return d;
}

// The comparison as diff prints it: rows not read show why.
std::vector<DiffLine> driveDiffLines(const std::vector<CompareRow>& compared, const TransferReport& report) {
    std::vector<DiffLine> lines;
    for (const CompareRow& c : compared) {
        DiffLine d = lineOf(c);
        // The comparison knows only that the drive's value is missing; the reason is in the
        // transfer report, so it is looked up there by row. A line for a key no row has is left as
        // lineOf made it.
        if (c.row && !c.driveValue)
            for (const StepReport& step : report.steps())
                if (step.row == *c.row)
                    d.left = notReadText(report.rowWords(step));
        lines.push_back(std::move(d));
    }
    return lines;
}

// A parameter file as vdx-cli takes it, or why it refuses it.
struct UsableFile {
    ParameterFileText file;
    QString refusal;  // empty when the file may be used
};

// Reads `path` for `model`. Refused: a file that cannot be read, is no
// parameter file, has a line the reader leaves out (cut short, not
// KEY=number, a value above 65535, past the read limit), or is of another
// model unless `anyModel` (then, with `dropForeign`, its keys of no parameter
// of the model go). `outcome` ends the refusal ("nothing sent").
UsableFile readUsableFile(const QString& path, const ModelRows& model, bool anyModel, bool dropForeign,
                          const QString& outcome) {
    UsableFile usable;
    // Joins reason and outcome into one sentence, such as "Cannot read a.txt: ...; nothing sent".
    // The record returned may already hold parsed pairs, so callers must look at `refusal` before
    // they use `file`.
    const auto refuse = [&](const QString& why) {
        usable.refusal = why + captionFor("; ", "；") + outcome;
        return usable;
    };
    const ParameterFileRead read = readParameterFile(path);
    if (!read.ok())
        return refuse(captionFor("Cannot read %1: %2", "无法读取 %1：%2").arg(path, read.error));
    usable.file = readParameterText(read.text, read.complete);
    // Tested before the line notes, so a text of another kind is refused with one sentence about
    // the whole file and not with a note on each of its lines.
    if (!usable.file.pairShaped)
        return refuse(notAParameterFileText(path));
    if (const std::vector<FileLineNote>& notes = usable.file.notes; notes.size() == 1) {
        return refuse(captionFor("%1 is refused: %2", "%1 被拒绝：%2").arg(path, fileLineNoteText(notes.front())));
    } else if (!notes.empty()) {
        // Several notes don't go through `refuse`, because the outcome needs a line of its own
        // here: three notes give the heading, three indented lines and then the outcome, five
        // lines in all.
        usable.refusal = captionFor("%1 is refused, %2 lines cannot be taken:", "%1 被拒绝，%2 行无法采用：")
                             .arg(path)
                             .arg(notes.size());
        for (const QString& line : fileLineNoteTexts(notes)) usable.refusal += QStringLiteral("\n  ") + line;
        usable.refusal += QLatin1Char('\n') + outcome;
        return usable;
    }
    const std::string active = model.model.toStdString();
    const FileModel owner = fileModel(usable.file, model.rows, active);
    if (owner.other && !anyModel)
        return refuse(otherModelText(path, owner, active) +
                      captionFor(" (--any-model takes it)", "（用 --any-model 可采用）"));
    // Restore asks for this, as a key without a row has nowhere to be written. Diff passes false
    // and keeps such keys, so that it can list them as differences.
    if (owner.other && dropForeign)
        usable.file = withoutForeignKeys(std::move(usable.file), model.rows);
    return usable;
}

}  // namespace

// --- backup ---

int runBackup(const CommandContext& ctx) {
    const CliOptions& o = ctx.options;
    const ModelRows model = loadModel(o.model);
    CliJournal journal(o, ctx.out, model.model);
    // Made once and used for every station. The results of each read are matched to the rows
    // through this plan, so the same plan has to go to readRows and to applyReadResults.
    const std::vector<ReadStep> plan = planReadAll(model.rows);
    // Collects the worst outcome over all stations through worseExit. If station 1 does not open
    // and station 2 is saved, the run still ends with kExitLink.
    int status = kExitDone;
    QJsonArray stations;
    for (const int station : o.stations) {
        if (ctx.interrupted)
            break;
        const QString prefix = stationPrefix(o, station);
        QJsonObject j{{"station", station}};
        const OpenedDrive drive = openDrive(ctx, station);
        if (!drive.ok()) {
            endStation(ctx.out, stations, j, prefix, drive.error, drive.error);
            status = worseExit(status, kExitLink);
            continue;
        }
        const RowsRead read = readRows(ctx, *drive.transport, plan, prefix + captionFor("backup", "备份"));
        drive.transport->close();
        // An interrupted read is dropped whole, so no file is written from part of a drive's
        // values. Files saved for earlier stations stay, and the loop ends here instead of going
        // on to the next station.
        if (read.report.end() == TransferEnd::Cancelled) {
            endStation(ctx.out, stations, j, prefix, captionFor("Interrupted: nothing saved", "已中断：未保存"),
                       QStringLiteral("interrupted"));
            status = worseExit(status, kExitInterrupted);
            break;
        }
        journal.record(runJournalEntry(journal.source(station), JournalEvent::ReadAll, read.report.statusText()));
        j[QStringLiteral("rows")] = static_cast<qint64>(plan.size());
        j[QStringLiteral("notRead")] = notReadJson(read.report);
        // Rows that could not be read don't stop the backup: the summary and the exit status
        // report them, and the values that did arrive are still saved below. Only a read that gave
        // nothing at all skips the file.
        if (read.report.needsSummary()) {
            ctx.out.error(prefix + read.report.summaryText());
            status = worseExit(status, kExitLink);
        }
        if (read.report.done() == 0) {
            endStation(ctx.out, stations, j, prefix,
                       captionFor("Nothing read: no file written", "未读取任何值：未写入文件"),
                       read.report.statusText());
            continue;
        }
        // What Save writes for these values: the table's rows read, the rows not read left out.
        std::vector<VDX_code> rows = model.rows;
        // Works on a fresh copy of the model's rows for each station. With one copy shared by the
        // loop, a row that station 2 failed to give would still hold station 1's value and be
        // saved as station 2's.
        applyReadResults(rows, plan, read.results);
        const std::string text = parameterFileText(model.model.toStdString(), rows);
        const QString path = stationPath(o.output, station);
        const QString error = writeParameterFile(path, text);
        // Counts the lines of the text less one that is not a value: a text with 41 line ends is
        // reported as 40 values.
        const auto values = static_cast<long long>(std::count(text.begin(), text.end(), '\n')) - 1;
        j[QStringLiteral("file")] = path;
        if (!error.isEmpty()) {
            endStation(ctx.out, stations, j, prefix,
                       captionFor("Cannot save %1: %2", "无法保存 %1：%2").arg(path, error), error);
            // A file that can't be written counts as kExitUsage, which worseExit ranks below a
            // link error, so a run that has both ends with kExitLink.
            status = worseExit(status, kExitUsage);
            continue;
        }
        j[QStringLiteral("values")] = values;
        stations.append(j);
        QString line = prefix + captionFor("%1 values saved to %2", "已将 %1 个值保存到 %2").arg(values).arg(path);
        if (const std::size_t notRead = read.report.rows() - read.report.done(); notRead > 0)
            line += captionFor("; %1 rows not read left out", "；%1 个未读取的行未保存").arg(notRead);
        ctx.out.printLine(line);
    }
    // Filled after the loop, also when an interrupt ended it early, so the stations handled until
    // then are still reported, with the merged exit status.
    ctx.out.document() =
        QJsonObject{{"command", "backup"}, {"model", model.model}, {"stations", stations}, {"exit", status}};
    return status;
}

// --- diff ---

namespace {

// Gathers the lines in three passes: the comparison against the second file, then the rows that
// only the first file names, then the first file's keys that no row has. Each pass skips what an
// earlier one has dealt with, and the sort at the end brings the lines back into table order. No
// drive is opened and nothing goes to the journal.
int diffFiles(const CommandContext& ctx, const ModelRows& model) {
    const QString leftPath = ctx.options.arguments[0];
    const QString rightPath = ctx.options.arguments[1];
    const QString nothingCompared = captionFor("nothing compared", "未比较");
    const UsableFile left = readUsableFile(leftPath, model, ctx.options.anyModel, false, nothingCompared);
    const UsableFile right = readUsableFile(rightPath, model, ctx.options.anyModel, false, nothingCompared);
    // Both files have been read by now, but only the first refusal is printed, the left file's
    // before the right one's.
    for (const UsableFile* file : {&left, &right}) {
        if (!file->refusal.isEmpty()) {
            ctx.out.error(file->refusal);
            return kExitUsage;
        }
    }
    // The first file stands where the drive stands in a comparison with a file.
    const ParameterPairs leftPairs = left.file.pairMap();
    const std::vector<std::size_t> named = rowsNamed(model.rows, leftPairs);
    const std::vector<ReadStep> steps = readStepsOf(model.rows, named);
    std::vector<std::optional<uint16_t>> values;
    // One value for each step, in the order of the steps, as driveValues expects its results. The
    // lookup with at() relies on the steps coming from rows that rowsNamed chose by these same
    // pairs; steps for other rows would make it throw.
    for (const ReadStep& s : steps) values.push_back(leftPairs.at(parameterFileKey(model.rows[s.row])));
    const DriveValues d = driveValues(model.rows, steps, values);
    const QString leftName = QFileInfo(leftPath).fileName();
    const QString rightName = QFileInfo(rightPath).fileName();
    std::vector<DiffLine> lines;
    for (const CompareRow& c : compareValues(d.table, d.state, fileValues(right.file))) {
        DiffLine line = lineOf(c);
        // For a key no row has, the state built from the first file has no place for its value, so
        // it is taken from the pairs here. With 7 in both files the line is dropped; with 7 and 9
        // it shows both numbers as they stand, unscaled and without a unit.
        if (const auto it = leftPairs.find(c.code); !c.row && it != leftPairs.end()) {
            if (it->second == c.otherValue)
                continue;  // a key no row has, the same in both
            line.left = QString::number(it->second);
            line.leftRaw = it->second;
        }
        // A row the first file does not name has no value on the left. A note already set by the
        // comparison is kept, as it says why the value may not be written.
        if (c.row && !c.driveValue && line.note.isEmpty())
            line.note = captionFor("not in %1", "%1 中没有").arg(leftName);
        lines.push_back(std::move(line));
    }
    // What only the first file holds.
    const ParameterPairs rightPairs = right.file.pairMap();
    for (const std::size_t row : named) {
        const VDX_code& r = model.rows[row];
        // A row named by both files was settled by the comparison above, whether it differs or
        // not. Listing it again would count it twice or show an equal value as a difference.
        if (rightPairs.count(parameterFileKey(r)) != 0)
            continue;
        DiffLine l{row,
                   codeText(r),
                   nameText(r),
                   valueText(r, *d.state[row].drive),
                   d.state[row].drive,
                   QString(),
                   std::nullopt,
                   unitText(r),
                   captionFor("not in %1", "%1 中没有").arg(rightName)};
        lines.push_back(std::move(l));
    }
    std::unordered_set<std::string> keys;
    for (const VDX_code& r : model.rows)
        if (!r.FirstMenu)
            keys.insert(parameterFileKey(r));
    // `keys` starts with the keys of the model's rows and then takes in each key listed here, so a
    // key that the first file repeats gives one line and not several.
    for (const FilePair& pair : left.file.pairs) {
        const std::string& key = pair.key;
        const uint16_t value = pair.value;
        if (keys.count(key) != 0 || rightPairs.count(key) != 0)
            continue;  // a row's, or listed with the second file's keys
        keys.insert(key);
        lines.push_back({std::nullopt, QString::fromStdString(key), QString(), QString::number(value), value, QString(),
                         std::nullopt, QString(), captionFor("no such parameter in this model", "本机型无此参数")});
    }
    // Lines without a row take the largest index and so end up last. The sort has to be stable for
    // those to keep the order in which they were added, since they all compare equal: rows 12,
    // none, 3, none become 3, 12 and then the two without a row.
    std::stable_sort(lines.begin(), lines.end(), [](const DiffLine& a, const DiffLine& b) {
        return a.row.value_or(SIZE_MAX) < b.row.value_or(SIZE_MAX);
    });

    const int status = lines.empty() ? kExitDone : kExitDiffers;
    if (lines.empty()) {
        ctx.out.printLine(captionFor("No differences.", "没有差异。"));
    } else {
        ctx.out.printTable(diffTable(lines, leftName, rightName));
        ctx.out.printLine(captionFor("%1 rows differ.", "%1 行不同。").arg(lines.size()));
    }
    ctx.out.document() = QJsonObject{{"command", "diff"},
                                     {"model", model.model},
                                     {"files", QJsonArray{leftPath, rightPath}},
                                     {"differences", diffJson(lines, "file", "file2")},
                                     {"exit", status}};
    return status;
}

}  // namespace

int runDiff(const CommandContext& ctx) {
    const CliOptions& o = ctx.options;
    const ModelRows model = loadModel(o.model);
    // With two files there is nothing to ask a drive, so this branch returns before the journal
    // and the station loop.
    if (o.arguments.size() == 2)
        return diffFiles(ctx, model);
    CliJournal journal(o, ctx.out, model.model);
    int status = kExitDone;
    QJsonArray stations;
    for (const int station : o.stations) {
        if (ctx.interrupted)
            break;
        const QString prefix = stationPrefix(o, station);
        const QString path = stationPath(o.arguments[0], station);
        QJsonObject j{{"station", station}, {"file", path}};
        const UsableFile file =
            readUsableFile(path, model, o.anyModel, false, captionFor("nothing compared", "未比较"));
        // The file is checked before the link is opened. A refused file costs only its own
        // station, and the loop goes on with the next one.
        if (!file.refusal.isEmpty()) {
            endStation(ctx.out, stations, j, prefix, file.refusal, file.refusal);
            status = worseExit(status, kExitUsage);
            continue;
        }
        // Only the rows the file names are read, not the whole drive, so parameters missing from
        // the file never show up as differences.
        const std::vector<ReadStep> steps = readStepsOf(model.rows, rowsNamed(model.rows, file.file.pairMap()));
        const OpenedDrive drive = openDrive(ctx, station);
        if (!drive.ok()) {
            endStation(ctx.out, stations, j, prefix, drive.error, drive.error);
            status = worseExit(status, kExitLink);
            continue;
        }
        const RowsRead read = readRows(ctx, *drive.transport, steps, prefix + captionFor("diff", "比较"));
        // The values are in memory now. Closing here frees the link before the loop opens it for
        // the next station.
        drive.transport->close();
        // Stops before any comparison, since the rows not reached would look like differences.
        // This station gets no entry in the JSON list; the merged exit status shows the interrupt.
        if (read.report.end() == TransferEnd::Cancelled) {
            ctx.out.error(prefix + captionFor("Interrupted", "已中断"));
            status = worseExit(status, kExitInterrupted);
            break;
        }
        const DriveValues d = driveValues(model.rows, steps, read.results);
        const std::vector<CompareRow> compared = compareValues(d.table, d.state, fileValues(file.file));
        const std::vector<DiffLine> lines = driveDiffLines(compared, read.report);
        const auto writable =
            std::count_if(compared.begin(), compared.end(), [](const CompareRow& r) { return r.writable; });
        // The first number counts every entry of the comparison, also keys that no row has, so it
        // can be larger than the number that may be written.
        journal.record(runJournalEntry(
            journal.source(station), JournalEvent::Compare,
            QStringLiteral("%1: %2 rows differ, %3 may be written").arg(path).arg(compared.size()).arg(writable)));
        // A partly read drive is still compared and printed. The link status set here outlasts
        // kExitDiffers below, because worseExit ranks differences lowest of the failures.
        if (read.report.needsSummary()) {
            ctx.out.error(prefix + read.report.summaryText());
            status = worseExit(status, kExitLink);
        }
        if (!lines.empty())
            status = worseExit(status, kExitDiffers);
        if (lines.empty()) {
            ctx.out.printLine(prefix + captionFor("No differences from %1.", "与 %1 没有差异。").arg(path));
        } else {
            ctx.out.printLine(prefix +
                              captionFor("%1 rows differ from %2:", "%1 行与 %2 不同：").arg(lines.size()).arg(path));
            ctx.out.printTable(diffTable(lines, captionFor("Drive", "变频器"), captionFor("File", "文件")));
        }
        j[QStringLiteral("differences")] = diffJson(lines, "drive", "file");
        j[QStringLiteral("notRead")] = notReadJson(read.report);
        stations.append(j);
    }
    ctx.out.document() =
        QJsonObject{{"command", "diff"}, {"model", model.model}, {"stations", stations}, {"exit", status}};
    return status;
}

// --- restore ---

int runRestore(const CommandContext& ctx) {
    const CliOptions& o = ctx.options;
    const ModelRows model = loadModel(o.model);
    const QString path = o.arguments[0];
    // Restore handles one station, the first in the list, and has no loop over the others.
    const int station = o.stations.front();
    QJsonObject doc{{"command", "restore"},
                    {"model", model.model},
                    {"file", path},
                    {"station", station},
                    {"target", o.eeprom ? "EEPROM" : "RAM"},
                    {"dryRun", o.dryRun}};
    // Every return below has to pass through here, directly or by way of `refuse`: this is where
    // the exit status enters the JSON and the document reaches the output. Anything added to `doc`
    // after this call would be lost, as the document is copied.
    const auto finish = [&](int status) {
        doc[QStringLiteral("exit")] = status;
        ctx.out.document() = doc;
        return status;
    };
    const auto refuse = [&](const QString& why, int status) {
        ctx.out.error(why);
        doc[QStringLiteral("error")] = why;
        return finish(status);
    };

    // The file against the model, before anything is sent.
    const UsableFile usable =
        readUsableFile(path, model, o.anyModel, true, captionFor("nothing sent", "未发送任何请求"));
    if (!usable.refusal.isEmpty())
        return refuse(usable.refusal, kExitUsage);
    const std::vector<OtherValue> other = fileValues(usable.file);
    const ParameterPairs pairs = usable.file.pairMap();
    {
        // Keys given more than once.
        QStringList twice;
        std::unordered_set<std::string> seen;
        // A key given twice leaves open which value is meant, so the whole file is refused, even
        // if both values agree. The second test names each key once: for a key given three times
        // the second and the third insert both fail, but only the second adds it to the list.
        for (const OtherValue& v : other)
            if (!seen.insert(v.key).second && !twice.contains(QString::fromStdString(v.key)))
                twice << QString::fromStdString(v.key);
        if (!twice.isEmpty())
            return refuse(
                captionFor("%1 gives keys more than once (%2); nothing sent", "%1 中有重复的键（%2）；未发送任何请求")
                    .arg(path, twice.join(QStringLiteral(", "))),
                kExitUsage);
    }

    const OpenedDrive drive = openDrive(ctx, station);
    if (!drive.ok())
        return refuse(drive.error, kExitLink);
    // The drive is read first because only rows that differ are written, and because the values
    // from before the write are shown in the tables.
    const std::vector<ReadStep> steps = readStepsOf(model.rows, rowsNamed(model.rows, pairs));
    const RowsRead read = readRows(ctx, *drive.transport, steps, captionFor("restore: reading", "恢复：读取"));
    if (read.report.end() == TransferEnd::Cancelled)
        return refuse(captionFor("Interrupted while reading: nothing written", "读取时已中断：未写入"),
                      kExitInterrupted);
    // Stricter than diff and backup, which go on with what they have. A row without a known drive
    // value can't be told equal or different, so a single missing row stops the restore before the
    // first write.
    if (read.report.done() != read.report.rows())
        return refuse(read.report.summaryText() + QLatin1Char('\n') +
                          captionFor("Not every value could be read: nothing written", "未能读取全部值：未写入"),
                      kExitLink);

    // Every value of the file that differs from the drive's, checked and
    // ordered by the write operation; a file with a value not allowed is
    // refused whole.
    const DriveValues d = driveValues(model.rows, steps, read.results);
    std::vector<RowValue> differing;
    std::size_t compared = 0;
    for (const CompareRow& c : compareValues(d.table, d.state, other)) {
        ++compared;
        // Keys without a row count in `compared` for the journal line, but they have no register
        // to go to and stay out of the write plan.
        if (c.row)
            differing.push_back({*c.row, c.otherValue});
    }
    const WritePlan plan = planWrites(d.table, differing, o.eeprom);
    QStringList refused;
    // All values not allowed are gathered before the refusal, so the user sees them in one
    // message. The check covers the whole plan before any step is sent, which keeps a bad value
    // late in the file from leaving the drive half restored.
    for (const NotAllowedValue& n : plan.notAllowed)
        refused << codeText(model.rows[n.row]) + QStringLiteral(": ") + QString::fromStdString(n.why);
    if (!refused.isEmpty())
        return refuse(captionFor("%1 holds values the parameters do not allow; nothing written:\n",
                                 "%1 中有参数不允许的值；未写入：\n")
                              .arg(path) +
                          refused.join(QLatin1Char('\n')),
                      kExitUsage);

    QStringList skipped;
    // Rows that differ but can't be written to the chosen target. They don't hold up the other
    // rows, yet they keep the run from ending with kExitDone.
    for (const std::size_t row : plan.skipped) skipped << codeText(model.rows[row]);
    QJsonArray changes;
    TextTable table{{captionFor("Code", "代码"), captionFor("Name", "名称"), captionFor("Drive", "变频器"),
                     captionFor("File", "文件"), captionFor("Unit", "单位")},
                    {}};
    for (const WriteStep& s : plan.steps) {
        const VDX_code& r = model.rows[s.row];
        const QString before = d.state[s.row].drive ? valueText(r, *d.state[s.row].drive) : QString();
        table.rows.push_back({codeText(r), nameText(r), before, valueText(r, s.value), unitText(r)});
        changes.append(QJsonObject{{"code", codeText(r)},
                                   {"name", nameText(r)},
                                   {"drive", before},
                                   {"file", valueText(r, s.value)},
                                   {"fileRaw", s.value},
                                   {"unit", unitText(r)}});
    }
    doc[QStringLiteral("changes")] = changes;
    doc[QStringLiteral("skipped")] = QJsonArray::fromStringList(skipped);
    const QString skippedText = skipped.isEmpty() ? QString()
                                                  : captionFor("Not written, no RAM address (use --eeprom): %1",
                                                               "未写入，没有 RAM 地址（请用 --eeprom）：%1")
                                                        .arg(skipped.join(QStringLiteral(", ")));
    // Opened only after the last refusal, so a restore that is refused or interrupted while
    // reading adds no entry from here.
    CliJournal journal(o, ctx.out, model.model);

    if (o.dryRun) {
        journal.record(runJournalEntry(
            journal.source(station), JournalEvent::Compare,
            QStringLiteral("%1: %2 rows differ, %3 may be written").arg(path).arg(compared).arg(plan.steps.size())));
        if (plan.steps.empty() && skipped.isEmpty()) {
            ctx.out.printLine(
                captionFor("Nothing to write: the drive holds the file's values.", "无需写入：变频器已是文件中的值。"));
            return finish(kExitDone);
        }
        if (!plan.steps.empty()) {
            ctx.out.printTable(table);
            ctx.out.printLine((o.eeprom ? captionFor("%1 rows would be written to EEPROM (nothing written).",
                                                     "将有 %1 行写入 EEPROM（未写入）。")
                                        : captionFor("%1 rows would be written to RAM (nothing written).",
                                                     "将有 %1 行写入 RAM（未写入）。"))
                                  .arg(plan.steps.size()));
        }
        if (!skippedText.isEmpty())
            ctx.out.error(skippedText);
        // Also reached when there are only skipped rows: the drive still differs from the file,
        // although this run could not write any of it.
        return finish(kExitDiffers);
    }

    if (plan.steps.empty() && skipped.isEmpty()) {
        ctx.out.printLine(
            captionFor("Nothing to write: the drive holds the file's values.", "无需写入：变频器已是文件中的值。"));
        return finish(kExitDone);
    }
    // Every differing row was skipped, so no write is attempted and the result counts as a failed
    // write, not as nothing to do.
    if (plan.steps.empty()) {  // only rows that have no register for this write
        ctx.out.error(skippedText);
        return finish(kExitWriteFailed);
    }
    const TransferReport report = writeRows(ctx, *drive.transport, d.table, plan, journal, station,
                                            JournalEvent::WriteSelected, captionFor("restore", "恢复"));
    drive.transport->close();
    std::vector<std::optional<uint16_t>> before;
    // One entry for each row of the table, in table order, so it can be indexed like the model's
    // rows. The state is not changed by the write and still holds the values read before it.
    for (const RowReview& r : d.state.rows()) before.push_back(r.drive);

    const WriteRunRows done = writeRunRows(report, model.rows, before);
    doc[QStringLiteral("writes")] = done.json;
    ctx.out.printTable(done.table);
    ctx.out.printLine(report.statusText());
    if (report.needsSummary())
        ctx.out.error(report.summaryText());
    if (!skippedText.isEmpty())
        ctx.out.error(skippedText);

    // The order of these tests matters. A run that was interrupted or whose drive fell silent will
    // as a rule also have rows not done, and the last test alone would report it as
    // kExitWriteFailed.
    if (report.end() == TransferEnd::Cancelled) {
        ctx.out.error(captionFor("Interrupted after the write under way: %1 of %2 rows written; the rest not sent.",
                                 "已在当前写入后中断：%2 行中已写入 %1 行；其余未发送。")
                          .arg(report.written())
                          .arg(report.rows()));
        return finish(kExitInterrupted);
    }
    if (report.end() == TransferEnd::DriveSilent)
        return finish(kExitLink);
    // Skipped rows count as well: if all 10 planned writes succeed but one row had no RAM address,
    // the exit status is still kExitWriteFailed, because the drive does not hold the whole file.
    if (report.done() != report.rows() || !skipped.isEmpty())
        return finish(kExitWriteFailed);
    return finish(kExitDone);
}

}  // namespace vdx::cli
