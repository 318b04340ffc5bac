// scan: the stations that answer on a line (or behind a gateway), and with
// --bauds the line speeds and parities at which they answer.
#include <QJsonArray>

#include "cli/cli_output.h"
#include "cli/commands.h"
#include "link/line_scan.h"

namespace vdx::cli {

namespace {

// Turns 1, 2 and 5 into "1,2,5", the text form in which planStationScan takes its stations.
QString stationListText(const std::vector<int>& stations) {
    QStringList parts;
    for (const int s : stations) parts << QString::number(s);
    return parts.join(QLatin1Char(','));
}

// Every line of a line scan, each asked at every station: line by line, so
// that the port is set to each line once.
std::optional<ScanPlan> planBaudScan(const Modbusinis& port, const std::vector<int>& stations,
                                     std::chrono::milliseconds timeout, QString* error) {
    std::optional<ScanPlan> lines = planLineScan(port, timeout, false, error);
    if (!lines)
        return std::nullopt;
    // Copied from the line plan so that its other settings carry over; only the probes are
    // replaced.
    ScanPlan plan = *lines;
    plan.probes.clear();
    // The line is the outer loop: 3 lines and 2 stations give 6 probes, the first two on the first
    // line. Swapping the loops would ask the same questions but change the line settings at nearly
    // every one.
    for (const Modbusinis& line : lines->probes) {
        for (const int station : stations) {
            Modbusinis probe = line;
            // The address field is given 8 bits here, so the numbers must lie within 0 to 255.
            probe.InverterAddress = static_cast<uint8_t>(station);
            plan.probes.push_back(probe);
        }
    }
    return plan;
}

}  // namespace

int runScan(const CommandContext& ctx) {
    const CliOptions& o = ctx.options;
    // Stations 1 to 247 unless the command line names some.
    const QString stations = o.stationList || o.stationGiven ? stationListText(o.stations) : QStringLiteral("1-247");
    QString why;
    std::optional<ScanPlan> plan;
    if (o.bauds) {
        std::vector<int> list = o.stations;
        // planBaudScan takes numbers, not a range as text, so the default range is written out.
        // Whatever o.stations holds is dropped when the command line named no station.
        if (!o.stationList && !o.stationGiven) {
            list.clear();
            for (int s = 1; s <= 247; ++s) list.push_back(s);
        }
        plan = planBaudScan(o.link, list, o.timeout, &why);
    } else {
        plan = planStationScan(o.link, stations, o.timeout, &why);
    }
    if (!plan) {
        ctx.out.error(why);
        return kExitUsage;
    }

    TextTable table{{QStringLiteral("station"), QStringLiteral("line"), QStringLiteral("answer")}, {}};
    QJsonArray found;
    ScanControl control;
    // The scan watches the same flag as the rest of the command, through a pointer, so ctx must
    // outlive the call below.
    control.cancel = &ctx.interrupted;
    control.progress = [&ctx](const ScanProgress& p) {
        ctx.out.progress(
            QStringLiteral("Asking station %1 at %2").arg(p.asking.InverterAddress).arg(scanLineText(p.asking)), p.done,
            p.total);
    };
    // This is the overload that carries out a plan, not a call of this function to itself. It
    // returns hits along with any error, which is why the results are reported first and the error
    // afterwards.
    const ScanOutcome outcome = runScan(*plan, modbusTransports(), control);
    // The progress display is ended before the first message or table is put out.
    ctx.out.endProgress();
    for (const ScanHit& hit : outcome.hits) {
        if (!hit.present())
            continue;
        table.rows.push_back(
            {QString::number(hit.settings.InverterAddress), scanLineText(hit.settings), scanAnswerText(hit)});
        QJsonObject entry{{"station", hit.settings.InverterAddress},
                          {"line", scanLineText(hit.settings)},
                          {"answer", scanAnswerText(hit)}};
        // An exception reply counts as present too: a station that refuses the question is still
        // there. Such an entry carries the exception code instead of a state.
        if (hit.read.ok() && !hit.read.values.empty())
            entry[QStringLiteral("state")] = hit.read.values.front();
        else
            entry[QStringLiteral("exception")] = hit.read.exceptionCode;
        found.append(entry);
    }
    // The replies that were heard but spoilt (bad checksum, wrong reply): a
    // station may be there, at another line setting.
    for (const ScanHit& hit : outcome.hits) {
        // Reads that ended as Closed are left out, so they give no message of their own for the
        // station.
        if (!hit.present() && hit.read.kind != LinkError::Closed)
            ctx.out.error(QStringLiteral("station %1 at %2: %3")
                              .arg(hit.settings.InverterAddress)
                              .arg(scanLineText(hit.settings), scanAnswerText(hit)));
    }
    // JSON gets its three fields even when nothing was found, with an empty list; the text table
    // is left out when it would have no rows.
    if (ctx.out.json()) {
        ctx.out.document()[QStringLiteral("found")] = found;
        ctx.out.document()[QStringLiteral("asked")] = outcome.asked;
        ctx.out.document()[QStringLiteral("total")] = outcome.total;
    } else if (!table.rows.empty()) {
        ctx.out.printTable(table);
    }
    // Tested before the interrupt: a scan that both failed and was stopped ends with kExitLink.
    // Stations found up to then have already been added to the output above.
    if (!outcome.error.isEmpty()) {
        ctx.out.error(outcome.advice.isEmpty() ? outcome.error : outcome.error + QStringLiteral(": ") + outcome.advice);
        return kExitLink;
    }
    // The flag is tested as well as the outcome, so an interrupt that came too late to cancel the
    // scan still gives kExitInterrupted.
    if (outcome.cancelled || ctx.interrupted) {
        ctx.out.error(QStringLiteral("Stopped after %1 of %2 questions: %3 found")
                          .arg(outcome.asked)
                          .arg(outcome.total)
                          .arg(outcome.found()));
        return kExitInterrupted;
    }
    ctx.out.error(QStringLiteral("%1 found in %2 questions").arg(outcome.found()).arg(outcome.asked));
    // A scan that ran to its end without finding a station counts as a link failure, so a script
    // can tell from the exit code alone.
    return outcome.found() > 0 ? kExitDone : kExitLink;
}

}  // namespace vdx::cli
