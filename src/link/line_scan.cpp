/*
 * Turns user input into a list of probes and reads the drive's state register once for each. The
 * plan functions check their input, then copy the caller's settings into each probe, so runScan
 * can walk the list with one transport that it keeps, moves to another station or replaces.
 * ScanRunner runs that same loop on a worker thread: its hooks store progress and hits in state_
 * under the mutex, then post them to the reports' thread. Cancelling only sets an atomic flag,
 * which the loop reads between transactions.
 */
#include "link/line_scan.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

#include "link/line_choices.h"
#include "link/modbus_client.h"
#include "link/ports.h"
#include "link/register_map.h"

namespace vdx {

namespace {

constexpr int kRequestBytes = 8;  // a function-3 request of one register on the line
constexpr int kGatewayPathUnavailable = 10;
constexpr int kGatewayNoResponse = 11;

void setError(QString* error, const QString& why) {
    if (error != nullptr)
        *error = why;
}

// Whether two probes use one line: the same port and framing.
bool sameLine(const Modbusinis& a, const Modbusinis& b) {
    // The station is left out on purpose: probes that differ only there can keep the port open and
    // go through setStation.
    return a.Address == b.Address && a.BaudRate == b.BaudRate && a.DataBits == b.DataBits && a.Parity == b.Parity &&
           a.StopBits == b.StopBits;
}

// Gives the first problem found, or an empty string. Parity is compared with its case, so "n" is
// refused; the speed only has to be positive and need not be in baudData2.
QString checkSerialLine(const Modbusinis& line) {
    const bool parityOk =
        line.Parity == QLatin1String("N") || line.Parity == QLatin1String("E") || line.Parity == QLatin1String("O");
    if (line.BaudRate <= 0)
        return QStringLiteral("No line speed chosen");
    if (line.DataBits < 5 || line.DataBits > 8)
        return QStringLiteral("%1 data bits: not 5 to 8").arg(line.DataBits);
    if (!parityOk)
        return QStringLiteral("Parity \"%1\" is not N, E or O").arg(line.Parity);
    if (line.StopBits != 1 && line.StopBits != 2)
        return QStringLiteral("%1 stop bits: not 1 or 2").arg(line.StopBits);
    return {};
}

// Why `address` cannot be scanned, empty when it can.
QString checkAddress(const QString& address) {
    if (address.trimmed().isEmpty())
        return QStringLiteral("No port chosen");
    QString why;
    if (isTcpAddress(address) && !parseTcpAddress(address, &why))
        return why;
    return {};
}

// Switches on the raw number, so a value without a name here still gives a text: 7 becomes "state
// 7".
QString stateWords(uint16_t value) {
    switch (value) {
        case static_cast<uint16_t>(DriveState::RunningForward): return QStringLiteral("state 1 (running forward)");
        case static_cast<uint16_t>(DriveState::RunningReverse): return QStringLiteral("state 2 (running reverse)");
        case static_cast<uint16_t>(DriveState::Stopped): return QStringLiteral("state 3 (stopped)");
        default: return QStringLiteral("state %1").arg(value);
    }
}

// Gateways send these two codes on their own behalf, so unlike other exceptions they do not show
// that the unit exists.
bool gatewayNoTarget(const ReadResult& r) {
    return r.kind == LinkError::Exception &&
           (r.exceptionCode == kGatewayPathUnavailable || r.exceptionCode == kGatewayNoResponse);
}

// Whether a read heard anything from the line but silence (a gateway that
// says the unit did not answer it counts as silence).
bool heard(const ReadResult& r) {
    // Io and Closed would pass this test too; runScan leaves its loop on both before it asks.
    return r.kind != LinkError::Timeout && !gatewayNoTarget(r);
}

}  // namespace

// Splits the text into single stations and ranges and adds them in the order written: "3,1-4"
// gives 3, 1, 2, 4. The first bad part ends the parse without a partial list.
std::optional<std::vector<uint8_t>> parseStationList(const QString& text, bool tcp, QString* error) {
    const auto bad = [&](const QString& why) -> std::optional<std::vector<uint8_t>> {
        setError(error, why);
        return std::nullopt;
    };
    const QString allowed = tcp ? QStringLiteral("1 to 247 or 255") : QStringLiteral("1 to 247");
    const auto station = [&](const QString& part, int& out) {
        bool ok = false;
        out = part.toInt(&ok);
        return ok && ((out >= 1 && out <= kStationCount) || (tcp && out == kUnitIdIgnored));
    };
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return bad(QStringLiteral("No station to scan: give stations %1, e.g. 1-247 or 3,17").arg(allowed));
    std::vector<uint8_t> out;
    // Indexed by the station number itself, so it needs 256 entries for 255 to fit.
    std::vector<bool> seen(256, false);
    const auto add = [&](int s) {
        if (!seen[static_cast<std::size_t>(s)])
            out.push_back(static_cast<uint8_t>(s));
        seen[static_cast<std::size_t>(s)] = true;
    };
    for (const QString& part : parts) {
        // The search starts at the second character so that a leading minus stays with its number:
        // "-5" is refused as station "-5", not as a range with an empty start.
        const qsizetype dash = part.indexOf(QLatin1Char('-'), 1);
        if (dash < 0) {
            int s = 0;
            if (!station(part, s))
                return bad(QStringLiteral("Station \"%1\" is not %2").arg(part, allowed));
            add(s);
            continue;
        }
        int low = 0;
        int high = 0;
        const QString from = part.left(dash);
        const QString to = part.mid(dash + 1);
        if (!station(from, low))
            return bad(QStringLiteral("Station \"%1\" is not %2").arg(from, allowed));
        // Whatever follows the first dash must be one number, so "1-" and "1-5-9" both fail here.
        if (!station(to, high))
            return bad(QStringLiteral("Station \"%1\" is not %2").arg(to, allowed));
        if (low > high)
            return bad(QStringLiteral("The range %1 runs backwards: write it from low to high").arg(part));
        for (int s = low; s <= high; ++s) add(s);
    }
    if (error != nullptr)
        error->clear();
    return out;
}

QString checkScanTimeout(std::chrono::milliseconds timeout) {
    if (timeout < kScanTimeoutMin || timeout > kScanTimeoutMax)
        return QStringLiteral("A time-out of %1 ms is not %2 to %3 ms")
            .arg(timeout.count())
            .arg(kScanTimeoutMin.count())
            .arg(kScanTimeoutMax.count());
    return {};
}

// Each check runs only while `why` is still empty, so the user is told the first problem. The list
// is parsed last and stays unset after any earlier failure, which lets the one test of `list`
// cover them all.
std::optional<ScanPlan> planStationScan(const Modbusinis& line, const QString& stations,
                                        std::chrono::milliseconds timeout, QString* error) {
    const bool tcp = isTcpAddress(line.Address);
    QString why = checkAddress(line.Address);
    if (why.isEmpty() && !tcp)
        why = checkSerialLine(line);
    if (why.isEmpty())
        why = checkScanTimeout(timeout);
    std::optional<std::vector<uint8_t>> list;
    if (why.isEmpty())
        list = parseStationList(stations, tcp, &why);
    if (!list) {
        setError(error, why);
        return std::nullopt;
    }
    ScanPlan plan;
    plan.kind = ScanPlan::Kind::Stations;
    plan.timeout = timeout;
    // The probes differ only in their station, so runScan can serve them all over one open
    // transport if setStation accepts each move.
    for (const uint8_t station : *list) {
        Modbusinis probe = line;
        probe.InverterAddress = station;
        plan.probes.push_back(probe);
    }
    if (error != nullptr)
        error->clear();
    return plan;
}

// Eight rates with three parities make 24 probes, or 32 with `twoStopBits`. Each differs from the
// one before in rate or framing, so runScan opens the port anew for each.
std::optional<ScanPlan> planLineScan(const Modbusinis& port, std::chrono::milliseconds timeout, bool twoStopBits,
                                     QString* error) {
    QString why = checkAddress(port.Address);
    if (why.isEmpty() && isTcpAddress(port.Address))
        why = QStringLiteral("A Modbus TCP connection has no line speed or parity: scan its unit ids instead");
    // TCP addresses were turned away above, so the unit id 255 has no place here.
    if (why.isEmpty() && (port.InverterAddress < 1 || port.InverterAddress > kStationCount))
        why = QStringLiteral("Station %1 is not 1 to 247").arg(port.InverterAddress);
    if (why.isEmpty())
        why = checkScanTimeout(timeout);
    if (!why.isEmpty()) {
        setError(error, why);
        return std::nullopt;
    }
    ScanPlan plan;
    plan.kind = ScanPlan::Kind::Line;
    plan.timeout = timeout;
    const auto add = [&](int32_t baud, const char* parity, int32_t stopBits) {
        Modbusinis probe = port;
        probe.BaudRate = baud;
        probe.DataBits = 8;
        probe.Parity = QString::fromLatin1(parity);
        probe.StopBits = stopBits;
        plan.probes.push_back(probe);
    };
    for (const int32_t baud : baudData2) {
        add(baud, "N", 1);
        add(baud, "E", 1);
        add(baud, "O", 1);
        if (twoStopBits)
            add(baud, "N", 2);
    }
    if (error != nullptr)
        error->clear();
    return plan;
}

bool sharesSerialPort(const QString& linkAddress, const QString& scanAddress) {
    if (linkAddress.trimmed().isEmpty() || isTcpAddress(linkAddress) || isTcpAddress(scanAddress))
        return false;
    const QString a = devicePath(linkAddress.trimmed());
    const QString b = devicePath(scanAddress.trimmed());
    if (a == b)
        return true;
    // Resolves symbolic links, so two paths to one device compare equal. canonicalFilePath is
    // empty for a path that does not exist; without the isEmpty test two different missing devices
    // would count as the same port.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

LinkTiming scanTiming(const Modbusinis& line, std::chrono::milliseconds timeout) {
    using namespace std::chrono;
    LinkTiming t;
    // Rounded up so that the wait is not cut short: 8 characters of 10 bits at 9600 baud take 8.33
    // ms, which becomes 9, and a 100 ms time-out then waits 109 ms. TCP has no line speed to allow
    // for.
    const milliseconds request =
        isTcpAddress(line.Address) ? milliseconds(0) : ceil<milliseconds>(frameTime(line, kRequestBytes));
    t.responseTimeout = timeout + request;
    t.byteTimeout = timeout;
    t.lateReplyLimit = timeout;
    return t;
}

// Narrower than heard(): a reply with a bad checksum is kept as a hit, since something is on the
// line, but does not count as a station found.
bool ScanHit::present() const {
    return read.ok() || (read.kind == LinkError::Exception && !gatewayNoTarget(read));
}

QString scanAnswerText(const ScanHit& hit) {
    const ReadResult& r = hit.read;
    if (r.ok())
        return r.values.empty() ? QStringLiteral("answered") : stateWords(r.values.front());
    if (hit.present())
        return failureWords(r) + QStringLiteral(": a station is there");
    // runScan records this kind when the port opened earlier but would not open with this probe's
    // settings.
    if (r.kind == LinkError::Closed)
        return QStringLiteral("not asked: ") + (r.error.isEmpty() ? failureWords(r) : r.error);
    return failureWords(r);
}

QString scanLineText(const Modbusinis& s) {
    if (isTcpAddress(s.Address))
        return QStringLiteral("TCP");
    return QStringLiteral("%1 %2%3%4").arg(s.BaudRate).arg(s.DataBits).arg(s.Parity).arg(s.StopBits);
}

int ScanOutcome::found() const {
    return static_cast<int>(std::count_if(hits.begin(), hits.end(), [](const ScanHit& h) { return h.present(); }));
}

// Every way out of the loop, whether done, cancelled or failed, leads to the same close and last
// progress call, so a caller always gets that closing report.
ScanOutcome runScan(const ScanPlan& plan, const TransportFactory& factory, const ScanControl& control) {
    ScanOutcome out;
    out.total = static_cast<int>(plan.probes.size());
    std::unique_ptr<RegisterTransport> transport;
    // Means something only while `transport` is set; a failed open resets the transport, so stale
    // settings are not reused.
    Modbusinis current;  // what `transport` is set to
    bool openedOnce = false;
    const auto cancelled = [&] { return control.cancel != nullptr && control.cancel->load(); };
    const auto progress = [&](const Modbusinis& asking) {
        if (control.progress)
            control.progress(ScanProgress{out.asked, out.total, asking});
    };
    // The hook runs first because the hit is moved into the list afterwards.
    const auto record = [&](ScanHit hit) {
        if (control.hit)
            control.hit(hit);
        out.hits.push_back(std::move(hit));
    };
    for (const Modbusinis& probe : plan.probes) {
        if (cancelled()) {
            out.cancelled = true;
            break;
        }
        progress(probe);
        // The order of the tests matters: setStation is called only on an open transport with the
        // same line and another station. If it returns false, a new transport is made for this
        // probe.
        const bool reuse =
            transport != nullptr && sameLine(current, probe) &&
            (current.InverterAddress == probe.InverterAddress || transport->setStation(probe.InverterAddress));
        if (!reuse) {
            // Closed before the next one opens, because both may need the same port.
            if (transport)
                transport->close();
            transport = factory(probe, scanTiming(probe, plan.timeout));
            const QString why = transport->open();
            if (!why.isEmpty()) {
                if (!openedOnce) {
                    out.error = why;
                    out.advice = transport->openAdvice();
                    transport.reset();
                    break;
                }
                // The port opened before: this line is one it cannot be set to.
                ++out.asked;
                // Counted as asked so that progress can still reach the total, although nothing
                // was sent.
                ScanHit hit{probe, {}};
                hit.read.kind = LinkError::Closed;
                hit.read.error = why;
                record(std::move(hit));
                transport.reset();
                continue;
            }
            openedOnce = true;
        }
        current = probe;
        ReadResult r = transport->readHoldingRegisters(kStateRegister, 1);
        // The second answer stands whatever it is: another foreign reply is recorded as a hit.
        // Both reads count as one probe.
        if (r.kind == LinkError::ForeignStation && !cancelled())
            r = transport->readHoldingRegisters(kStateRegister, 1);  // a late reply of the station before, once
        ++out.asked;
        // The probe is counted but leaves no hit; the reason goes to `error`, and the remaining
        // probes are not tried.
        if (r.kind == LinkError::Io || r.kind == LinkError::Closed) {
            out.error = r.error.isEmpty() ? failureWords(r) : r.error;
            break;
        }
        if (heard(r))
            record(ScanHit{probe, std::move(r)});
    }
    if (transport)
        transport->close();
    progress(Modbusinis{});
    return out;
}

ScanRunner::ScanRunner(TransportFactory factory) : factory_(std::move(factory)) {}

// The worker uses this object's members, so it must end before they go. Setting the flag first
// keeps the join from lasting the whole scan.
ScanRunner::~ScanRunner() {
    cancel_.store(true);
    if (worker_.joinable())
        worker_.join();
}

bool ScanRunner::start(ScanPlan plan, std::shared_future<void> portFree, ScanReports reports) {
    {
        // The running test and the fresh State share one lock, so two starts cannot both pass.
        // `finished` is false again before the thread exists, so waitFinished cannot return on the
        // previous scan's result.
        std::lock_guard lock(mutex_);
        if (state_.running)
            return false;
        state_ = State{true, false, ScanProgress{0, static_cast<int>(plan.probes.size()), {}}, {}, {}};
    }
    // The old worker clears `running` before it posts its outcome, so it may still be alive here,
    // and assigning to a joinable std::thread would end the program.
    if (worker_.joinable())
        worker_.join();  // the scan before has finished: its thread is ending
    // A flag left over from an earlier cancel would stop the new scan before its first probe.
    cancel_.store(false);
    // Made here, only called on the reports' thread: the worker hands it on.
    auto told = std::make_shared<const ScanReports>(std::move(reports));
    // `told` is shared with each posted call, so the callbacks live until the last of those has
    // run, even after this thread has ended.
    worker_ = std::thread([this, plan = std::move(plan), portFree = std::move(portFree), told] {
        // The link closes the port after its transaction under way; a cancel meanwhile ends the wait.
        while (portFree.valid() && !cancel_.load() &&
               portFree.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        }
        // A cancel during the wait still comes through here: runScan sees the flag before the
        // first probe, and the outcome is reported as cancelled with nothing asked.
        ScanControl control;
        control.cancel = &cancel_;
        // The state is updated before the report is posted, so a callback that reads state() finds
        // it at least as recent as its own argument. The lock is released before posting.
        control.progress = [this, told](const ScanProgress& p) {
            {
                std::lock_guard lock(mutex_);
                state_.progress = p;
            }
            if (told->progress)
                told->to.post([told, p] { told->progress(p); });
        };
        control.hit = [this, told](const ScanHit& hit) {
            {
                std::lock_guard lock(mutex_);
                state_.hits.push_back(hit);
            }
            if (told->hit)
                told->to.post([told, hit] { told->hit(hit); });
        };
        const ScanOutcome outcome = runScan(plan, factory_, control);
        {
            // Set under one lock so that nobody sees `finished` without its outcome.
            std::lock_guard lock(mutex_);
            state_.outcome = outcome;
            state_.running = false;
            state_.finished = true;
        }
        changed_.notify_all();
        // Told last, once the runner takes the next scan.
        if (told->finished)
            told->to.post([told, outcome] { told->finished(outcome); });
    });
    return true;
}

// Does not wait: a worker still waiting for the port looks at the flag about every 20 ms, a
// running scan before its next probe.
void ScanRunner::cancel() {
    cancel_.store(true);
}

ScanRunner::State ScanRunner::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

bool ScanRunner::waitFinished(std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    // The predicate is tested first, so a scan that has already ended returns at once. If none was
    // ever started, this waits out the limit and returns false.
    return changed_.wait_for(lock, limit, [&] { return state_.finished; });
}

}  // namespace vdx
