#pragma once
// A simulated drive on a pseudo-terminal: a Modbus RTU slave (functions 3 and
// 6) around a DriveModel, with the line's real frame times if asked (at the
// rate the client sets on the port), and line faults as rules that can change
// while it runs. Open devicePath() like any serial port; a client killed while
// it held the port exclusively does not keep the next one out.
//
// With SimOptions::tcpPort set, the same drive (model, faults, request log)
// also answers Modbus TCP on tcpHost:tcpPort(): each request's MBAP header
// comes back with its transaction id, protocol 0, the reply's length and the
// unit id. It answers unit ids equal to its station and 255. The faults that
// apply to TCP: no-reply, silent-after, late, exception, bad-reply,
// echo-mismatch, repeat (the reply sent again, with its transaction id) and
// foreign (another unit id); bad-crc, garbage and truncate are line faults and
// leave a TCP reply as it is. Line timing does not apply.
//
// A repeated reply on the line goes out again the rule's delay after the
// reply ended, whatever the drive does meanwhile: it may come before or after
// the reply to the next request, as a repeater's copy would.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "sim/drive_model.h"
#include "sim/fault_rules.h"

namespace vdx::sim {

// The compiled table of a model name (NV45, LX210, …; English variants) or of a
// table name (VDX_data_LX350_cn); nullptr when none matches.
const VDX_data* tableForModel(std::string_view name);

struct SimOptions {
    const VDX_data* table = nullptr;  // nullptr: the NV45 table
    uint8_t station = 1;
    // Further stations on the same line (and unit ids over TCP): the drive
    // answers each of them as it answers `station`, from its one register
    // bank. A request to a station not listed gets no reply, as on an RS-485 line.
    std::vector<uint8_t> moreStations;
    // Answer only requests sent while the client's port is set to the drive's
    // own rate, parity and stop bits (baudRate, parity, stopBits below); on
    // another setting a real drive hears garbage, so these get no reply and
    // are counted (lineMismatches), not logged. A pseudo-terminal carries the
    // rate and the stop bits; it drops the parity bit, and the parity is read
    // from the flags a client sets with it (input parity check, odd parity;
    // libmodbus sets both). The data bits cannot be told: they are not compared.
    bool matchLine = false;
    // The line until a client sets its own: the drive times its frames at the
    // rate and stop bits the client gives the port. A pseudo-terminal keeps no
    // parity or data bits, so those two stay as given here.
    int baudRate = 9600;
    int dataBits = 8;
    char parity = 'N';
    int stopBits = 1;
    bool lineTiming = true;                   // frames take their wire time on the line, with 3.5 characters of silence
    std::chrono::microseconds replyDelay{0};  // the drive's own time to answer
    std::vector<FaultRule> faults;            // active from the start
    // One fault the old way, added to `faults`: `fault` on every `faultEvery`-th
    // request, late by `slowDelay`, or answering `exceptionCode`.
    LineFault fault = LineFault::None;
    int faultEvery = 1;
    std::chrono::milliseconds slowDelay{800};
    uint8_t exceptionCode = kDeviceFailure;
    int silentAfter = -1;                 // answers nothing after this many requests; -1 never
    std::size_t requestLogLimit = 10000;  // requests kept for requests(); 0 keeps none
    // Modbus TCP beside the pseudo-terminal: the port to listen on (0: any
    // free one, see tcpPort()), nothing for none; and the address to listen on.
    std::optional<uint16_t> tcpPort;
    std::string tcpHost = "127.0.0.1";
    DriveBehaviour behaviour;  // behaviour.maxReadQuantity: the most registers one read may ask for (16)
};

// The line as the drive times it.
struct SimLine {
    int baudRate = 9600;
    int dataBits = 8;
    char parity = 'N';
    int stopBits = 1;
    bool operator==(const SimLine&) const = default;
};

// One request the drive received for its station (or broadcast).
struct SimRequest {
    uint8_t station = 0;
    uint8_t function = 0;
    uint16_t address = 0;
    uint16_t value = 0;  // quantity for function 3, the value for function 6
    bool answered = false;
    Clock::time_point at;
    int baudRate = 0;     // the line's rate when it came
    uint32_t faults = 0;  // the fault kinds that hit it, bit (1 << LineFault)
    bool tcp = false;     // came over TCP (station is then the unit id)
    bool hit(LineFault kind) const { return (faults >> static_cast<unsigned>(kind) & 1U) != 0; }
};

// What happened to the drive's port.
struct PortEvent {
    std::string path;    // the port to open from now on
    bool moved = false;  // a new pseudo-terminal at another path replaced the old one
};

class SimulatedDrive {
public:
    explicit SimulatedDrive(SimOptions options = {});
    ~SimulatedDrive();
    SimulatedDrive(const SimulatedDrive&) = delete;
    SimulatedDrive& operator=(const SimulatedDrive&) = delete;

    // Empty when the pseudo-terminal is up, else why not.
    std::string error() const;
    // The slave side, e.g. /dev/pts/3. It changes only when the port had to be
    // replaced (see setPortHook).
    std::string devicePath() const;

    // Line faults, changeable while the drive runs (any thread). A rule that
    // checkFaultRule refuses changes nothing: the answer is the reason, else empty.
    std::string addFault(const FaultRule& rule);
    std::string setFaults(const std::vector<FaultRule>& rules);
    void clearFaults();
    std::vector<FaultRule> faults() const;
    // The old single fault: replaces every rule but silent-after with `fault`
    // on every `every`-th request (LineFault::None: no such rule).
    void setFault(LineFault fault, int every = 1);
    // Answers nothing after `count` more requests (-1: answer again).
    void setSilentAfter(int count);

    void setReplyDelay(std::chrono::microseconds delay);
    void injectDriveFault(uint16_t code);
    bool setRegister(uint16_t address, uint16_t value);
    std::optional<uint16_t> registerValue(uint16_t address);
    uint16_t stateValue();
    uint16_t runningFrequency();

    // The last SimOptions::requestLogLimit requests, oldest first.
    std::vector<SimRequest> requests() const;
    // Every request since the start or the last clearRequests(), also those
    // the log no longer holds.
    std::size_t requestCount() const;
    void clearRequests();
    // Waits until `done(requests())` holds or `timeout` passes; returns whether it held.
    bool waitFor(const std::function<bool(const std::vector<SimRequest>&)>& done, std::chrono::milliseconds timeout);

    // Requests that began less than 3.5 characters after the drive's last reply (line timing only).
    int silenceViolations() const;
    // Frames not answered because the client's port was set to another line (SimOptions::matchLine).
    int lineMismatches() const;
    // Whether the drive answers `station` (0, broadcast, is not counted).
    bool answersStation(uint8_t station) const;

    // Called for every request, after it was handled: on the drive's thread, or
    // on the TCP front end's for a request over TCP.
    void setRequestHook(std::function<void(const SimRequest&)> hook);
    // Called on the drive's thread when the port was replaced by a new one
    // because a client killed while it held the port exclusively left it
    // locked and the drive may not unlock it (only a privileged process may).
    void setPortHook(std::function<void(const PortEvent&)> hook);

    // The device vanishes: the pseudo-terminal is closed, its path goes away
    // (and the TCP front end stops listening).
    void disappear();

    // The TCP port listened on; 0 without a TCP front end.
    uint16_t tcpPort() const;
    // Closes every TCP connection open now, as a drive that restarts would;
    // returns once they are closed. The listening socket stays.
    void dropTcpClients();

    // The line as the client last set it (rate and stop bits; parity and data
    // bits from SimOptions), and the wire time of a frame and the inter-frame
    // silence on it.
    SimLine line() const;
    std::chrono::microseconds frameTime(std::size_t bytes) const;
    std::chrono::microseconds silence() const;
    static std::chrono::microseconds frameTime(const SimLine& line, std::size_t bytes);
    static std::chrono::microseconds silence(const SimLine& line);

private:
    struct ActiveFault {
        FaultRule rule;
        long long matched = 0;
        std::mt19937 random;
    };
    // What the active rules do to one reply.
    struct Shaping {
        bool noReply = false;
        bool badCrc = false;
        bool foreign = false;
        bool badReply = false;
        std::optional<uint8_t> exception;
        std::optional<EchoField> echo;
        std::chrono::milliseconds late{0};
        std::optional<std::chrono::milliseconds> repeat;  // the reply goes out again this long after it ended
        int keep = -1;                                    // bytes of the frame sent; -1 all
        std::vector<uint8_t> garbage;
    };

    // A request's reply PDU (function code on), after the drive handled and
    // logged it and the active rules shaped it; nothing when it goes unanswered.
    struct Answer {
        std::vector<uint8_t> pdu;
        Shaping shape;
        std::chrono::microseconds delay{0};
    };
    std::optional<Answer> answer(uint8_t station, std::span<const uint8_t> pdu, Clock::time_point arrival, int baudRate,
                                 bool tcp);

    std::string openPort();   // a new pseudo-terminal as master_ and path_; empty or why not
    std::string listenTcp();  // the listening socket as listen_ and tcpPort_; empty or why not
    void runTcp();
    // One MBAP frame (header and PDU) from the connection `fd`.
    void handleTcpFrame(int fd, const std::vector<uint8_t>& frame);
    void run();
    void handleFrame(const std::vector<uint8_t>& frame, Clock::time_point arrival, const SimLine& line);
    Shaping shapeLocked(SimRequest& rq, uint16_t quantity);
    // The line as the client set it (rate, stop bits into `line`; the parity it asked for into clientParity_).
    void readLine(SimLine& line);
    bool releasePort();                    // nobody holds the slave side; false: look again soon
    bool sleepUntil(Clock::time_point t);  // false when stopping
    // The drive's thread: sleeps until `t`, sending the copies of repeated
    // replies that fall due meanwhile; false when stopping.
    bool sleepSendingCopies(Clock::time_point t);
    void sendDueCopies();  // the copies due by now
    void writeReply(const std::vector<uint8_t>& out);
    void shutdown();
    static ActiveFault activate(const FaultRule& rule);
    FaultRule legacyRule(LineFault fault, int every) const;

    const SimOptions options_;
    int master_ = -1;  // set before the drive's thread starts, then the drive's thread's alone
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    int listen_ = -1;       // the TCP front end's socket; then the TCP thread's alone
    int tcpWakeRead_ = -1;  // wakes the TCP thread for dropTcpClients
    int tcpWakeWrite_ = -1;
    std::atomic<bool> stop_{false};

    // Guards everything below up to the thread.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string error_;
    std::string path_;
    SimLine line_;
    DriveModel model_;
    std::vector<ActiveFault> faults_;
    std::chrono::microseconds replyDelay_;
    std::deque<SimRequest> log_;
    std::size_t total_ = 0;         // requests since the start or clearRequests()
    unsigned long logVersion_ = 0;  // changes with every change of the log
    int violations_ = 0;
    int mismatches_ = 0;
    std::function<void(const SimRequest&)> hook_;
    std::function<void(const PortEvent&)> portHook_;
    uint16_t tcpPort_ = 0;
    unsigned long dropsAsked_ = 0;  // dropTcpClients calls; the TCP thread catches up
    unsigned long dropsDone_ = 0;

    Clock::time_point lineQuietSince_{};  // owned by the drive's thread
    struct Copy {
        Clock::time_point due;
        std::vector<uint8_t> frame;
    };
    std::vector<Copy> copies_;  // repeated replies still to go out; owned by the drive's thread
    char clientParity_ = 'N';   // owned by the drive's thread
    std::thread thread_;
    std::thread tcpThread_;
};

}  // namespace vdx::sim
