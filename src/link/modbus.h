#pragma once
// The drive link: one thread that owns the register transport and is the only
// one that talks to the drive. Everything else hands it requests:
//   - the GUI thread: the reconnect sequence (modbusRun), stopping the poller,
//     and user commands (control word, setpoint, a value write), each
//     answered later by a CommandOutcome through the LinkView;
//   - a worker thread or the command line: the blocking reads and writes of a
//     bulk transfer.
// The link thread takes, in this order: the next GUI request; then a transfer
// step or a poll step (the two take turns when both are ready). So a user
// command waits at most for the one transaction under way (with its retries,
// when the settings ask for any).
// When the port's device goes (a USB adapter unplugged), the link closes it,
// says so once (LinkPhase::Lost), and looks for the same adapter every
// LinkTiming::portLookInterval until it is back, a stop or a new modbusRun
// comes; then it reopens the port and starts the poller anew by itself.

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "common/outcome.h"
#include "common/timing.h"
#include "link/link_traffic.h"
#include "link/poller.h"
#include "link/settings.h"
#include "link/traffic_log.h"
#include "link/transport.h"

namespace vdx {

// What a user command was; it comes back with its outcome.
enum class CommandKind {
    Control,   // a code to the control word register
    Setpoint,  // the speed setpoint register
    Value,     // a parameter value
};

struct CommandOutcome {
    uint64_t id = 0;  // as sendWrite returned it
    CommandKind kind = CommandKind::Control;
    uint16_t address = 0;
    uint16_t value = 0;
    WriteResult result;
};

enum class LinkPhase {
    Waiting,     // the old link is closed; the new one opens after the replace wait
    Opened,      // the port is open and the poller starts
    OpenFailed,  // the port could not be opened (error says why)
    Lost,        // the open port's device went (adapter unplugged): closed; the link looks for it to come back
    Restored,    // the lost port is back and open again (port: the address it opened by); the poller starts anew
};

struct LinkStatus {
    LinkPhase phase = LinkPhase::Waiting;
    QString port;
    QString error;
    QString advice = {};  // OpenFailed: what the user can do about it (transport's openAdvice); may be empty
};

// Everything the link thread reports. Calls come from the link thread (or the
// GUI thread for a stop); an implementation queues them for the GUI thread,
// in call order, and returns at once.
class LinkView : public PollerView {
public:
    virtual void commandDone(const CommandOutcome& outcome) = 0;
    virtual void linkStatus(const LinkStatus& status) = 0;
};

// Makes the transport for a link's settings; the default makes a
// ModbusTcpClient for a "tcp://" address, a ModbusClient for any other.
using TransportFactory = std::function<std::unique_ptr<RegisterTransport>(const Modbusinis&, const LinkTiming&)>;
TransportFactory modbusTransports();

class DriveLink {
public:
    // Starts the link thread (idle until the first modbusRun). `view`, `page`
    // and `clock` must outlive the link.
    DriveLink(LinkView& view, const PageState& page, LinkTiming timing = {}, Clock& clock = steadyClock(),
              TransportFactory factory = modbusTransports());
    // Stops the poller as stopPoller does, then the link thread after the
    // transaction under way; closes the port and joins. A blocked transfer
    // call then returns LinkError::Closed.
    ~DriveLink();
    DriveLink(const DriveLink&) = delete;
    DriveLink& operator=(const DriveLink&) = delete;

    // --- GUI thread; each returns at once ---

    // The reconnect sequence, run by the link thread: if a link exists, stop
    // its poller, close it and wait the replace wait; then open a transport
    // for `settings`; on failure log the error text and the port name,
    // otherwise start a status poller on `table`. The transport gets the
    // settings' response time-out and sends failed requests again as their
    // retry count says (RetryingTransport); the traffic counters start anew.
    // It ends a watch for a lost port at once (that port is closed already:
    // no replace wait).
    void modbusRun(const Modbusinis& settings, const PollerTable& table);

    // Stops the status poller: from this call on, nothing of the old poller
    // reaches the view; the view is told that what it shows is stale, then COM
    // and Connect go dark (in the view's order, right now); the lamps, gauges
    // and read-outs keep their last values. The link thread ends it after the
    // transaction under way. Without a poller (none asked for since the last
    // stop) nothing happens. It ends a
    // watch for a lost port: the port stays closed until the next modbusRun.
    void stopPoller();

    // Closes the link so that another user (a scan) may open its port: stops
    // the poller as stopPoller does; the link thread then, after the
    // transaction under way, closes the port. The future is ready once it is
    // closed (or the link has ended). Until the next modbusRun, commands and
    // transfer steps fail as "Serial port not open" and hasClient() is false;
    // that modbusRun opens without the replace wait.
    std::shared_future<void> closeLink();

    // Whether a link has been asked for (modbusRun has run, and no closeLink since).
    bool hasClient() const { return hasClient_; }

    // A user command: write `value` to `address` ahead of polls and transfer
    // steps. Returns its id; the outcome comes through LinkView::commandDone.
    uint64_t sendWrite(CommandKind kind, uint16_t address, uint16_t value);

    // --- any thread but the GUI thread: one blocking transfer step ---
    ReadResult read(uint16_t address, uint16_t quantity);
    WriteResult write(uint16_t address, uint16_t value);

    const LinkTiming& timing() const { return timing_; }

    // Any thread, without waiting on the line: what went over the line since
    // the last link was opened (every transaction, retries included).
    LinkTraffic traffic() const { return traffic_.snapshot(); }

    // Any thread, without waiting on the line: one record per try of every
    // request of every link this DriveLink opened, the newest kept (the
    // traffic view takes them in batches).
    const TrafficLog& trafficLog() const { return trafficLog_; }

    // Test hooks (any thread): whether the link thread holds a poller now,
    // and waits (real time, at most `limit`) until `done` holds after a step.
    bool pollerActive() const;
    // Test hook (any thread): whether the link thread looks for a lost port now.
    bool watchingPort() const;
    bool waitUntilIdle(std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    class GatedView;
    class Caller;
    class PollSide;
    struct GuiRequest {
        enum class Type { Write, StopPoller, Run, Close } type = Type::Write;
        uint64_t id = 0;
        CommandKind kind = CommandKind::Control;
        uint16_t address = 0;
        uint16_t value = 0;
        Modbusinis settings;
        PollerTable table;
        uint64_t generation = 0;
        std::shared_ptr<std::promise<void>> closed;  // Close: set once the port is closed
    };
    struct TransferRequest {
        bool isRead = true;
        uint16_t address = 0;
        uint16_t quantityOrValue = 0;
        bool done = false;
        ReadResult read;
        WriteResult write;
    };

    void run();
    void cutOffPoller();
    void handle(const GuiRequest& request);
    void runRequest(const GuiRequest& request);
    // The transport for `settings`: the factory's, with the settings' time-out,
    // inside the retries and traffic counters.
    std::unique_ptr<RegisterTransport> makeTransport(const Modbusinis& settings);
    void startPoller(const PollerTable& table, uint64_t generation);
    // After every transaction: a port whose device has gone is closed, the
    // poller cut off, the loss told, and the watch for the port begins.
    void checkPortLost();
    // One look for the lost port; when it is back it is reopened and the poller restarted.
    void lookForPort();
    // With viewMutex_ held: stale, COM and Connect dark.
    void darkenLocked();
    void runTransfer(TransferRequest& request);
    // Queues a transfer step and waits until the link thread has taken it (or ends).
    void waitForStep(TransferRequest& request);
    bool quitAsked();
    // Forwards a poller's call to the view unless a stop or a new link came since.
    template <class F>
    void forPoller(uint64_t generation, F&& call);

    LinkView& view_;
    const PageState& page_;
    const LinkTiming timing_;
    Clock& clock_;
    const TransportFactory factory_;

    // GUI thread only.
    bool hasClient_ = false;
    bool pollerAsked_ = false;  // a modbusRun since the last stop: a poller runs or will
    uint64_t nextCommandId_ = 0;

    TrafficCounters traffic_;  // counted on the link thread, read by any
    TrafficLog trafficLog_;    // appended on the link thread, read by any

    // Link thread only.
    std::unique_ptr<RegisterTransport> transport_;
    std::unique_ptr<GatedView> pollerView_;
    std::unique_ptr<StatusPoller> poller_;
    MonitorSlotMemory slots_;
    Clock::time_point pollDue_{};
    bool lastWasPoll_ = false;
    // Reads the link put in doubt on a poll step's read (ReadResult::doubted):
    // handed on with the next transfer read, whose caller reads them again.
    int pollDoubt_ = 0;
    // The link as the last open made it, and the watch for its port after a
    // loss: lost_ holds the closed transport while the link looks for its port.
    Modbusinis linkSettings_;
    PollerTable linkTable_;
    uint64_t linkGeneration_ = 0;
    std::unique_ptr<RegisterTransport> lost_;
    bool pollerWhenLost_ = false;
    Clock::time_point nextLook_{};
    QString lookError_;  // the last reopen that failed while looking, logged once

    // Protects generation_ and every call into view_ made for a poller, so
    // that a stop cuts the old poller off between two of its calls.
    std::mutex viewMutex_;
    uint64_t generation_ = 0;

    // Protects the queues, quit_, busy_, pollerActive_ and watching_; cv_ wakes the link
    // thread, transferDone_ the threads waiting on a transfer step.
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::condition_variable transferDone_;
    std::condition_variable idle_;
    std::deque<GuiRequest> gui_;
    std::deque<TransferRequest*> transfers_;
    TransferRequest* current_ = nullptr;  // the transfer step under way
    int callers_ = 0;                     // threads inside read or write
    bool quit_ = false;
    bool busy_ = false;
    bool pollerActive_ = false;
    bool watching_ = false;

    std::thread thread_;
};

// The program's link, set by the composition root (null until then): the
// pages send their commands and transfers through it.
extern DriveLink* driveLink;

}  // namespace vdx
