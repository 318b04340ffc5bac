// get and set: single parameters by their code.
#include <QJsonArray>

#include <algorithm>
#include <map>

#include "cli/cli_drive.h"
#include "cli/cli_output.h"
#include "cli/commands.h"
#include "common/captions.h"
#include "models/rules.h"
#include "values/review.h"
#include "values/value_check.h"
#include "values/write_operation.h"

namespace vdx::cli {

namespace {

// Both texts go in with one arg call, which fills the places in a single pass: a typed code that
// itself contains %2 is shown as typed.
QString unknownCode(const QString& code, const QString& model) {
    return captionFor("%1: no such parameter in model %2 (codes as the list shows them: P0.14)",
                      "%1：%2 机型没有此参数（代码按列表的写法：P0.14）")
        .arg(code, model);
}

// The row a limit of `row` refers to, when it refers to one of the table.
std::vector<std::size_t> referencedRows(std::span<const VDX_code> table, const VDX_code& row) {
    // Stays empty when neither limit refers to an address. A row can appear twice, when both
    // limits refer to it.
    std::vector<std::size_t> out;
    for (const std::optional<uint16_t> address : {minReference(row.MinValue), maxReference(row.MaxValue)}) {
        if (!address)
            continue;
        // Rows with FirstMenu set are passed over even if their address would match.
        for (std::size_t i = 0; i < table.size(); ++i)
            if (!table[i].FirstMenu && functionCodeAddress(table[i]) == *address)
                out.push_back(i);
    }
    return out;
}

}  // namespace

// --- get ---

int runGet(const CommandContext& ctx) {
    const CliOptions& o = ctx.options;
    const ModelRows model = loadModel(o.model);
    std::vector<std::size_t> wanted;
    QStringList unknown;
    // All codes are looked up before a drive is opened, so every unknown one is named in one run
    // and nothing is read for a list that is partly wrong.
    for (const QString& code : o.arguments) {
        if (const std::optional<std::size_t> row = findCode(model.rows, code))
            wanted.push_back(*row);
        else
            unknown << unknownCode(code, model.model);
    }
    if (!unknown.isEmpty()) {
        ctx.out.error(unknown.join(QLatin1Char('\n')));
        return kExitUsage;
    }
    const std::vector<ReadStep> steps = readStepsOf(model.rows, wanted);
    int status = kExitDone;
    QJsonArray stations;
    TextTable table{
        {captionFor("Code", "代码"), captionFor("Name", "名称"), captionFor("Value", "值"), captionFor("Unit", "单位")},
        {}};
    // Has to agree with the station cell put in front of each row below, or the columns shift by
    // one.
    if (o.stationList)
        table.headers.prepend(captionFor("Station", "站"));
    for (const int station : o.stations) {
        if (ctx.interrupted)
            break;
        QJsonObject j{{"station", station}};
        const OpenedDrive drive = openDrive(ctx, station);
        // A station that can't be opened is recorded with its error and the next one is tried; the
        // exit code keeps the failure through worseExit.
        if (!drive.ok()) {
            endStation(ctx.out, stations, j, stationPrefix(o, station), drive.error, drive.error);
            status = worseExit(status, kExitLink);
            continue;
        }
        const RowsRead read = readRows(ctx, *drive.transport, steps, captionFor("get", "读取"));
        drive.transport->close();
        // The interrupted station is dropped whole, including values already read, because j is
        // not yet in the list. Stations finished earlier are still printed.
        if (read.report.end() == TransferEnd::Cancelled) {
            status = worseExit(status, kExitInterrupted);
            break;
        }
        if (read.report.needsSummary())
            ctx.out.error(stationPrefix(o, station) + read.report.summaryText());
        // Results are indexed by step, while the output follows the order in which the codes were
        // given; this map leads from a row back to its step. If the second step reads row 40,
        // stepOf[40] is 1.
        std::map<std::size_t, std::size_t> stepOf;
        for (std::size_t k = 0; k < steps.size(); ++k) stepOf[steps[k].row] = k;
        QJsonArray parameters;
        for (const std::size_t row : wanted) {
            const VDX_code& r = model.rows[row];
            // Relies on readStepsOf having made a step for each wanted row; at() throws if one has
            // none.
            const std::size_t k = stepOf.at(row);
            QJsonObject p{{"code", codeText(r)}, {"name", nameText(r)}, {"unit", unitText(r)}};
            QString cell;
            // The results may be shorter than the steps, and an entry may be empty; both count as
            // not read.
            if (k < read.results.size() && read.results[k]) {
                cell = valueText(r, *read.results[k]);
                p[QStringLiteral("value")] = cell;
                p[QStringLiteral("raw")] = *read.results[k];
            } else {
                // The report's steps are taken to be in the same order as the steps passed in, so
                // k serves for both.
                const std::string why = read.report.rowWords(read.report.steps()[k]);
                cell = notReadText(why);
                p[QStringLiteral("error")] = QString::fromStdString(why);
                status = worseExit(status, kExitLink);
            }
            QStringList line{codeText(r), nameText(r), cell, unitText(r)};
            if (o.stationList)
                line.prepend(QString::number(station));
            table.rows.push_back(line);
            parameters.append(p);
        }
        j[QStringLiteral("parameters")] = parameters;
        stations.append(j);
    }
    if (!table.rows.empty())
        ctx.out.printTable(table);
    // Replaces the whole document, so anything put into it before this point is lost. The exit
    // field is the value returned below.
    ctx.out.document() =
        QJsonObject{{"command", "get"}, {"model", model.model}, {"stations", stations}, {"exit", status}};
    return status;
}

// --- set ---

int runSet(const CommandContext& ctx) {
    const CliOptions& o = ctx.options;
    const ModelRows model = loadModel(o.model);
    // A set goes to one station, the first of the list, which must therefore not be empty.
    const int station = o.stations.front();
    QJsonObject doc{
        {"command", "set"}, {"model", model.model}, {"station", station}, {"target", o.eeprom ? "EEPROM" : "RAM"}};
    // Every return from here on passes through this, directly or by way of refuse, so the document
    // carries the same exit code as the process gets.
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

    // Every value is checked before anything is sent.
    std::vector<RowValue> values;
    // Collects all complaints so they can be shown together. It is used again for the limits after
    // reading, and is empty by then because a non-empty list has ended the run.
    QStringList refused;
    for (const QString& argument : o.arguments) {
        const qsizetype eq = argument.indexOf(QLatin1Char('='));
        // Covers both a missing sign (-1) and an empty code (0), as in "=5". For "P0.14=5" the
        // sign is at 5: the code is the first 5 characters and the value starts at 6. Only the
        // first sign splits, so later ones belong to the value.
        if (eq <= 0) {
            refused << captionFor("%1: give CODE=VALUE", "%1：请写成 代码=值").arg(argument);
            continue;
        }
        const QString code = argument.left(eq);
        const std::optional<std::size_t> row = findCode(model.rows, code);
        if (!row) {
            refused << unknownCode(code, model.model);
            continue;
        }
        const VDX_code& r = model.rows[*row];
        QString why;
        const std::optional<uint16_t> value = parseValue(r, argument.mid(eq + 1), &why);
        if (!value) {
            refused << QStringLiteral("%1=%2: %3").arg(codeText(r), argument.mid(eq + 1), why);
            continue;
        }
        // Compared by row, not by the text typed. Two values for one parameter are refused rather
        // than letting the last one win.
        if (std::any_of(values.begin(), values.end(), [&](const RowValue& v) { return v.row == *row; })) {
            refused << captionFor("%1 is given twice", "%1 出现两次").arg(codeText(r));
            continue;
        }
        // There is no continue: the row is still added, so a second mention of it is reported too.
        // The entry in refused ends the run before anything is sent.
        if (!o.eeprom && !writeAddress(r, false))
            refused << captionFor("%1 has no RAM address: write it with --eeprom",
                                  "%1 没有 RAM 地址：请用 --eeprom 写入")
                           .arg(codeText(r));
        values.push_back({*row, *value});
    }
    if (!refused.isEmpty())
        return refuse(
            refused.join(QLatin1Char('\n')) + QLatin1Char('\n') + captionFor("Nothing sent.", "未发送任何请求。"),
            kExitUsage);

    const OpenedDrive drive = openDrive(ctx, station);
    if (!drive.ok())
        return refuse(drive.error, kExitLink);
    // The values before (for the journal), and those the limits refer to.
    std::vector<std::size_t> rows;
    // A limit may depend on another parameter, so those rows are read along with the ones to be
    // written. A row can be listed twice, for instance when a parameter and the one that limits it
    // are both set.
    for (const RowValue& v : values) {
        rows.push_back(v.row);
        for (const std::size_t ref : referencedRows(model.rows, model.rows[v.row])) rows.push_back(ref);
    }
    const std::vector<ReadStep> steps = readStepsOf(model.rows, rows);
    const RowsRead read = readRows(ctx, *drive.transport, steps, captionFor("set: reading", "设置：读取"));
    if (read.report.end() == TransferEnd::Cancelled)
        return refuse(captionFor("Interrupted while reading: nothing written", "读取时已中断：未写入"),
                      kExitInterrupted);
    // One missing value is enough to stop: without it a limit could not be checked or an old value
    // would be absent from the journal. With 4 of 5 rows read, nothing is written.
    if (read.report.done() != read.report.rows())
        return refuse(read.report.summaryText() + QLatin1Char('\n') + captionFor("Nothing written.", "未写入。"),
                      kExitLink);
    // A copy that takes in the values just read; model.rows keeps the table as loaded and serves
    // for the texts below.
    std::vector<VDX_code> now = model.rows;
    applyReadResults(now, steps, read.results);
    // The limits other parameters set, as the drive will hold them: a value not allowed refuses the whole set.
    const WritePlan plan = planWrites(now, values, o.eeprom);
    for (const NotAllowedValue& n : plan.notAllowed)
        refused << QStringLiteral("%1=%2: %3")
                       .arg(codeText(model.rows[n.row]), valueText(model.rows[n.row], n.value),
                            QString::fromStdString(n.why));
    // Still before the first write, so a value outside its limits leaves the drive as it was, even
    // if the other values are allowed.
    if (!refused.isEmpty())
        return refuse(refused.join(QLatin1Char('\n')) + QLatin1Char('\n') + captionFor("Nothing written.", "未写入。"),
                      kExitUsage);

    CliJournal journal(o, ctx.out, model.model);
    const TransferReport report =
        writeRows(ctx, *drive.transport, now, plan, journal, station, JournalEvent::Write, captionFor("set", "设置"));
    drive.transport->close();
    // Indexed like model.rows, over the whole table. Rows without a valid value stay empty, so an
    // unread parameter is not mistaken for one that holds 0.
    std::vector<std::optional<uint16_t>> before(model.rows.size());
    for (std::size_t i = 0; i < now.size(); ++i)
        if (now[i].CurrentValueValid)
            before[i] = now[i].CurrentValue;

    const WriteRunRows done = writeRunRows(report, model.rows, before);
    doc[QStringLiteral("writes")] = done.json;
    // Printed before the way the run ended is looked at, so an interrupted or failed set still
    // shows what became of its rows.
    ctx.out.printTable(done.table);
    if (report.needsSummary())
        ctx.out.error(report.summaryText());
    // The places are numbered because the two languages name them in opposite order: with 2 of 5
    // written, %1 is 2 and %2 is 5 in both.
    if (report.end() == TransferEnd::Cancelled) {
        ctx.out.error(captionFor("Interrupted after the write under way: %1 of %2 written; the rest not sent.",
                                 "已在当前写入后中断：%2 个中已写入 %1 个；其余未发送。")
                          .arg(report.written())
                          .arg(report.rows()));
        return finish(kExitInterrupted);
    }
    // Told apart from a refused write: no answer from the drive gives kExitLink, while a drive
    // that answered but left rows undone, say 3 of 4, gives kExitWriteFailed below.
    if (report.end() == TransferEnd::DriveSilent)
        return finish(kExitLink);
    return finish(report.done() == report.rows() ? kExitDone : kExitWriteFailed);
}

}  // namespace vdx::cli
