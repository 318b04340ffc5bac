#pragma once
// Finding a drive whose station or line the user does not know.
//   - The station scan asks each station of a list for its state register,
//     at one line setting (or over Modbus TCP, each unit id).
//   - The line scan asks one station at every rate of the port window with
//     no, even and odd parity (8 data bits, 1 stop bit; 2 stop bits with no
//     parity if asked).
// Both are a plan of probes, made on the GUI thread, and one blocking run of
// it (runScan) on any thread but the GUI thread, with cancel and progress;
// ScanRunner makes that run on a worker thread of its own, so that the GUI
// thread only starts, looks and cancels. The command line calls runScan.
//
// Timing: a silent station costs one time-out (its own, short, default
// 100 ms, counted from the end of the request on the wire) and 3.5
// characters of silence, never the late-reply wait of normal reads: on one
// line the scan keeps the port open and moves the client from station to
// station (RegisterTransport::setStation), which forgets the replies the
// station before still owes.

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "common/outcome.h"
#include "common/queued_call.h"
#include "common/timing.h"
#include "link/modbus.h"
#include "link/settings.h"

namespace vdx {

inline constexpr std::chrono::milliseconds kScanTimeoutDefault{100};
inline constexpr std::chrono::milliseconds kScanTimeoutMin{10};
inline constexpr std::chrono::milliseconds kScanTimeoutMax{5000};

// The stations of a text such as "1-247" or "3, 17, 20-30" (commas, spaces or
// semicolons between; a range from low to high), in the order given, each
// once. Stations are 1 to 247, over TCP (`tcp`) also the unit id 255. Nothing,
// and why in `error`, for an empty list, a station outside, a reversed range
// or anything else.
std::optional<std::vector<uint8_t>> parseStationList(const QString& text, bool tcp, QString* error = nullptr);

// A time-out the scan accepts: kScanTimeoutMin to kScanTimeoutMax. Empty, or why not.
QString checkScanTimeout(std::chrono::milliseconds timeout);

struct ScanPlan {
    enum class Kind { Stations, Line };
    Kind kind = Kind::Stations;
    // One probe per question, in the order asked: the line (Address, rate,
    // framing) and the station (InverterAddress) of each.
    std::vector<Modbusinis> probes;
    std::chrono::milliseconds timeout = kScanTimeoutDefault;
};

// A station scan of `line` (Address and line settings; its station is not
// used) over `stations` (parseStationList). Nothing, and why in `error`, for
// bad input: no port, a bad TCP address, bad line settings, a bad station
// list or time-out. Nothing is opened.
std::optional<ScanPlan> planStationScan(const Modbusinis& line, const QString& stations,
                                        std::chrono::milliseconds timeout, QString* error = nullptr);

// A line scan of `port` (its Address and station; the line settings are not
// used): every rate of baudData2 with parity N, E and O, 8 data bits and 1
// stop bit, and with `twoStopBits` also N with 2 stop bits. A TCP address has
// no line to scan: nothing, and why in `error`, as for bad input.
std::optional<ScanPlan> planLineScan(const Modbusinis& port, std::chrono::milliseconds timeout,
                                     bool twoStopBits = false, QString* error = nullptr);

// Whether a scan of `scanAddress` needs the port a link on `linkAddress`
// holds: both name one serial device (by its name, its path, or a link to it
// such as /dev/serial/by-id). A TCP address never does: a drive or gateway
// takes a second connection.
bool sharesSerialPort(const QString& linkAddress, const QString& scanAddress);

// The timing of a scan's transactions on `line`: the reply's first byte is
// waited for `timeout` after the request has gone over the wire (the
// request's wire time is added); a gap inside a reply and a late reply are
// waited for no longer than `timeout` either.
LinkTiming scanTiming(const Modbusinis& line, std::chrono::milliseconds timeout);

// One probe that heard something: the settings asked with and the read of
// the state register.
struct ScanHit {
    Modbusinis settings;
    ReadResult read;
    // A station is there: it gave its state, or an exception reply (other
    // than a gateway's "no path" or "target did not respond", 10 and 11).
    bool present() const;
};

// What a hit answered, in words: "state 3 (stopped)", "exception 2 (illegal
// data address): a station is there", or its failure ("bad checksum").
QString scanAnswerText(const ScanHit& hit);
// The line in short: "9600 8N1"; "TCP" for a TCP address.
QString scanLineText(const Modbusinis& settings);

struct ScanProgress {
    int done = 0;       // probes made
    int total = 0;      // probes planned
    Modbusinis asking;  // the probe about to be asked (after the last: empty)
};

struct ScanOutcome {
    // Every probe that heard anything but silence, in the order asked (a
    // probe whose line the port could not be set to is one, with kind
    // Closed and the reason); present() tells which found a station.
    std::vector<ScanHit> hits;
    int asked = 0;  // probes made
    int total = 0;  // probes planned
    bool cancelled = false;
    // Why the scan ended early: the port would not open, or failed (device
    // gone, connection lost). Empty when it ran through or was cancelled.
    QString error;
    QString advice;     // what to do about an open that failed (openAdvice), may be empty
    int found() const;  // hits that are present()
};

struct ScanControl {
    // Looked at before each probe: a cancel ends the scan after the transaction under way.
    const std::atomic<bool>* cancel = nullptr;
    std::function<void(const ScanProgress&)> progress;  // before each probe, and once at the end
    std::function<void(const ScanHit&)> hit;            // each hit, as it comes
};

// Runs `plan`, blocking, on the calling thread (never the GUI thread).
// Transports come from `factory` with scanTiming: one per line, moved from
// station to station; a new one per station when it cannot be moved. A
// reply from another station (a late one of the station before) is asked
// again once. The first open that fails ends the scan (the port is not
// usable); a later one (a rate the port cannot be set to) is recorded and
// the scan goes on. A port or connection that fails ends it.
ScanOutcome runScan(const ScanPlan& plan, const TransportFactory& factory, const ScanControl& control = {});

// What a scan run by a ScanRunner tells as it goes, each as a call queued
// through `to` (on the GUI thread's CallInbox), in the order it happens:
// progress before each probe and once at the end, each hit as it comes, and
// the outcome last. None comes once the inbox is gone.
struct ScanReports {
    CallPoster to;
    std::function<void(const ScanProgress&)> progress;
    std::function<void(const ScanHit&)> hit;
    std::function<void(const ScanOutcome&)> finished;
};

// Runs one scan at a time on a worker thread of its own. The GUI thread
// starts it and cancels it, and is told how it goes (ScanReports); none of
// these waits on the scan. The destructor cancels and joins: it waits at most
// for the transaction under way.
class ScanRunner {
public:
    explicit ScanRunner(TransportFactory factory = modbusTransports());
    ~ScanRunner();
    ScanRunner(const ScanRunner&) = delete;
    ScanRunner& operator=(const ScanRunner&) = delete;

    // Starts `plan`; the worker first waits for `portFree` when it is valid
    // (a link closing the port the scan takes; a cancel ends that wait and
    // the scan asks nothing). How it goes is told to `reports`. False while a
    // scan runs.
    bool start(ScanPlan plan, std::shared_future<void> portFree = {}, ScanReports reports = {});
    // The scan ends after the transaction under way.
    void cancel();

    struct State {
        bool running = false;   // started and not yet finished
        bool finished = false;  // the last scan started has ended: outcome holds
        ScanProgress progress;
        std::vector<ScanHit> hits;  // so far
        ScanOutcome outcome;        // once finished
    };
    // Any thread: the scan as it is now (tests; the GUI is told by ScanReports).
    State state() const;

    // Test hook (any thread): waits (real time, at most `limit`) until the scan has finished.
    bool waitFinished(std::chrono::milliseconds limit = std::chrono::seconds(60)) const;

private:
    const TransportFactory factory_;
    std::atomic<bool> cancel_{false};
    // Protects state_; changed_ tells waitFinished.
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    State state_;
    std::thread worker_;  // started and joined on the owner's thread
};

}  // namespace vdx
