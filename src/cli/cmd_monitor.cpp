// monitor: the model's monitor items as CSV (or JSON lines) with time stamps.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include <chrono>
#include <thread>

#include "cli/cli_drive.h"
#include "cli/cli_output.h"
#include "cli/commands.h"
#include "common/captions.h"
#include "link/poller.h"
#include "values/csv.h"

namespace vdx::cli {

namespace {

// Now, as ISO 8601 local time with milliseconds and the offset from UTC.
QString timeStamp() {
    const QDateTime now = QDateTime::currentDateTime();
    // Qt writes the offset only for a time with a fixed offset from UTC; a plain local time would
    // come out without the ending such as +02:00.
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QString csvText(const QStringList& fields) {
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        appendCsvField(line, fields[i]);
    }
    return line;
}

// Waits until `until`, or less when interrupted.
void waitUntil(std::chrono::steady_clock::time_point until, const std::atomic<bool>& interrupted) {
    // The longest single sleep, so an interrupt is noticed within about 20 ms even when the
    // sampling interval is minutes long.
    constexpr auto kSlice = std::chrono::milliseconds(20);
    while (!interrupted) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until)
            return;
        // The last sleep is cut to what is left: 7 ms before the deadline it sleeps 7, not 20. The
        // type is spelled out because std::min needs both arguments alike, and the clock's
        // duration need not be milliseconds.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(until - now, kSlice));
    }
}

}  // namespace

int runMonitor(const CommandContext& ctx) {
    const CliOptions& o = ctx.options;
    const ModelRows model = loadModel(o.model);
    // Points into model.monitor, so model must stay unchanged and outlive this list.
    std::vector<const VDX_display*> items;
    QStringList refused;
    // All arguments are looked up before the link is opened, so one run reports every unknown item
    // and a mistyped name costs no traffic.
    for (const QString& argument : o.arguments) {
        QString why;
        if (const std::optional<std::size_t> i = findMonitorItem(model.monitor, argument, &why))
            items.push_back(&model.monitor[*i]);
        else
            refused << why;
    }
    if (!refused.isEmpty()) {
        ctx.out.error(refused.join(QLatin1Char('\n')));
        return kExitUsage;
    }
    const OpenedDrive drive = openDrive(ctx, o.stations.front());
    if (!drive.ok()) {
        ctx.out.error(drive.error);
        return kExitLink;
    }
    QStringList names;
    // names[k] belongs to items[k]; header, rows and messages rely on this order. The length is
    // passed along so that the conversion does not depend on a terminating zero.
    for (const VDX_display* item : items)
        names << QString::fromUtf8(item->Name.data(), static_cast<qsizetype>(item->Name.size())).trimmed();
    if (!o.json)
        ctx.out.emitLine(csvText(QStringList{QStringLiteral("time")} + names));

    int status = kExitDone;
    // One text per item; empty means its last read succeeded or it has not failed yet.
    std::vector<QString> lastFailure(items.size());
    auto due = std::chrono::steady_clock::now();
    for (long long n = 0; (o.count == 0 || n < o.count) && !ctx.interrupted; ++n) {
        if (n > 0) {
            // Counted from the previous due time, not from now, so reading does not stretch the
            // period: with a 1000 ms interval and 300 ms of reading, the wait is about 700 ms.
            due += o.interval;
            // Behind (a slow or silent drive): the next sample at once, not a burst to catch up.
            if (const auto now = std::chrono::steady_clock::now(); due < now)
                due = now;
            waitUntil(due, ctx.interrupted);
            if (ctx.interrupted)
                break;
        }
        const QString time = timeStamp();
        QStringList fields{time};
        QJsonArray values;
        // The interrupt is not looked at between items, so a sample once begun is written out
        // complete.
        for (std::size_t k = 0; k < items.size(); ++k) {
            const ReadResult r = drive.transport->readHoldingRegisters(items[k]->Addr, 1);
            QJsonObject v{{"item", names[static_cast<qsizetype>(k)]}};
            if (r.ok() && !r.values.empty()) {
                const QString text = monitorText(r.values.front(), items[k]->style);
                fields << text;
                v[QStringLiteral("value")] = text;
                v[QStringLiteral("raw")] = r.values.front();
                // Forgotten on success, so the same failure is reported again if it comes back
                // later.
                lastFailure[k].clear();
            } else {
                const QString words = failureWords(r);
                // An empty field keeps the later values under their own headers.
                fields << QString();
                v[QStringLiteral("error")] = words;
                // Not reset by later good reads: one failed read in the whole run decides the exit
                // code.
                status = kExitLink;
                if (words != lastFailure[k])  // a failure once, not at every sample
                    ctx.out.error(QStringLiteral("%1: %2").arg(names[static_cast<qsizetype>(k)], words));
                lastFailure[k] = words;
            }
            values.append(v);
        }
        if (o.json)
            ctx.out.emitLine(QString::fromUtf8(
                QJsonDocument(QJsonObject{{"time", time}, {"items", values}}).toJson(QJsonDocument::Compact)));
        else
            ctx.out.emitLine(csvText(fields));
    }
    drive.transport->close();
    return status;
}

}  // namespace vdx::cli
