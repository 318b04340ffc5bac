/*
 * Passes work from the GUI thread and transfer threads to one link thread through two queues, gui_
 * and transfers_, both guarded by mutex_. run() takes one item at a time and releases mutex_ while
 * the line is busy, so callers can queue more meanwhile. Calls into view_ are made under
 * viewMutex_, which is not held together with mutex_ here. Raising generation_ is how the GUI
 * thread silences a poller at once, while the link thread frees it later. A lost port moves the
 * transport from transport_ to lost_, and a successful look puts a new one in its place.
 */
#include "link/modbus.h"

#include <QDebug>

#include <utility>

#include "link/modbus_client.h"
#include "link/modbus_tcp_client.h"
#include "link/retrying_transport.h"

namespace vdx {

DriveLink* driveLink = nullptr;

TransportFactory modbusTransports() {
    return [](const Modbusinis& settings, const LinkTiming& timing) -> std::unique_ptr<RegisterTransport> {
        if (isTcpAddress(settings.Address))
            return std::make_unique<ModbusTcpClient>(settings, timing);
        return std::make_unique<ModbusClient>(settings, timing);
    };
}

// The poller's view: every call passes the generation check under viewMutex_.
class DriveLink::GatedView final : public PollerView {
public:
    // The generation is fixed for the life of this view, so once the link's own number has moved
    // on, a poller still in its step talks to nobody.
    GatedView(DriveLink& link, uint64_t generation) : link_(link), generation_(generation) {}
    void showLamp(Lamp lamp, bool shown) override {
        link_.forPoller(generation_, [&](PollerView& v) { v.showLamp(lamp, shown); });
    }
    void canvas_Hz(double hz) override {
        link_.forPoller(generation_, [&](PollerView& v) { v.canvas_Hz(hz); });
    }
    void canvas_Speed(double raw) override {
        link_.forPoller(generation_, [&](PollerView& v) { v.canvas_Speed(raw); });
    }
    void showMonitorValue(int slot, const QString& text) override {
        link_.forPoller(generation_, [&](PollerView& v) { v.showMonitorValue(slot, text); });
    }
    void showStale(bool stale) override {
        link_.forPoller(generation_, [&](PollerView& v) { v.showStale(stale); });
    }
    void showFault(uint16_t code) override {
        link_.forPoller(generation_, [&](PollerView& v) { v.showFault(code); });
    }
    void trendSample(const TrendSample& sample) override {
        link_.forPoller(generation_, [&](PollerView& v) { v.trendSample(sample); });
    }

private:
    DriveLink& link_;
    const uint64_t generation_;
};

// The transport as the poller sees it: the link's own, with the doubt a poll
// read reports kept for the next transfer read (a poll reads again anyway).
class DriveLink::PollSide final : public RegisterTransport {
public:
    PollSide(RegisterTransport& inner, int& doubt) : inner_(inner), doubt_(doubt) {}
    QString open() override { return inner_.open(); }
    void close() override { inner_.close(); }
    bool isOpen() const override { return inner_.isOpen(); }
    ReadResult readHoldingRegisters(uint16_t address, uint16_t quantity) override {
        ReadResult r = inner_.readHoldingRegisters(address, quantity);
        // Takes the count out of the result, so the poller sees 0, and sums it over polls: reads
        // that report 1 and then 2 leave 3 for the next transfer read.
        doubt_ += std::exchange(r.doubted, 0);
        return r;
    }
    WriteResult writeSingleRegister(uint16_t address, uint16_t value) override {
        return inner_.writeSingleRegister(address, value);
    }

private:
    RegisterTransport& inner_;
    int& doubt_;
};

template <class F>
void DriveLink::forPoller(uint64_t generation, F&& call) {
    // Held during the call itself, so when cutOffPoller returns, no call of the old poller is
    // still running. The mutex is not recursive: a view that called stopPoller from inside such a
    // call would deadlock.
    std::lock_guard lock(viewMutex_);
    if (generation == generation_)
        call(static_cast<PollerView&>(view_));
}

DriveLink::DriveLink(LinkView& view, const PageState& page, LinkTiming timing, Clock& clock, TransportFactory factory)
    : view_(view), page_(page), timing_(timing), clock_(clock), factory_(std::move(factory)) {
    // Started in the body, when the other members are built, because run() uses them at once.
    thread_ = std::thread([this] { run(); });
}

DriveLink::~DriveLink() {
    cutOffPoller();
    {
        std::lock_guard lock(mutex_);
        // Set under mutex_ so that run() cannot miss it between testing its condition and going to
        // sleep. Requests still queued are not run; a queued close has its promise destroyed
        // unset, which also makes its future ready.
        quit_ = true;
    }
    cv_.notify_all();
    transferDone_.notify_all();
    thread_.join();
    // Callers of read and write leave before the members they wait on go.
    std::unique_lock lock(mutex_);
    transferDone_.wait(lock, [&] { return callers_ == 0; });
}

void DriveLink::modbusRun(const Modbusinis& settings, const PollerTable& table) {
    GuiRequest r;
    r.type = GuiRequest::Type::Run;
    r.settings = settings;
    r.table = table;
    cutOffPoller();  // what the old poller showed goes stale now, as a stop leaves it
    {
        std::lock_guard lock(viewMutex_);
        // The number travels with the request. If a stop comes before the link thread gets to it,
        // say 1 is sent and generation_ becomes 2, the poller may still start, but its calls are
        // dropped.
        r.generation = ++generation_;
    }
    hasClient_ = true;
    pollerAsked_ = true;
    {
        std::lock_guard lock(mutex_);
        gui_.push_back(std::move(r));
    }
    cv_.notify_all();
}

void DriveLink::cutOffPoller() {
    if (!pollerAsked_)
        return;
    pollerAsked_ = false;
    std::lock_guard lock(viewMutex_);
    // Raised under the same lock as the darkening, so the old poller cannot light a lamp again
    // after it.
    ++generation_;
    darkenLocked();
}

void DriveLink::darkenLocked() {
    view_.showStale(true);
    view_.showLamp(Lamp::COM, false);
    view_.showLamp(Lamp::Connect, false);
}

void DriveLink::stopPoller() {
    if (!pollerAsked_)
        return;
    // The view is dark from here on; the request below merely frees the poller. As gui_ keeps its
    // order, it cannot stop the poller of a later modbusRun.
    cutOffPoller();
    GuiRequest r;
    r.type = GuiRequest::Type::StopPoller;
    {
        std::lock_guard lock(mutex_);
        gui_.push_back(std::move(r));
    }
    cv_.notify_all();
}

std::shared_future<void> DriveLink::closeLink() {
    cutOffPoller();
    hasClient_ = false;
    GuiRequest r;
    r.type = GuiRequest::Type::Close;
    // Shared because a promise cannot be copied and GuiRequest must be (sendWrite queues a copy).
    // The future is taken before the push, after which the request belongs to the link thread.
    r.closed = std::make_shared<std::promise<void>>();
    std::shared_future<void> closed = r.closed->get_future().share();
    {
        std::lock_guard lock(mutex_);
        gui_.push_back(std::move(r));
    }
    cv_.notify_all();
    return closed;
}

uint64_t DriveLink::sendWrite(CommandKind kind, uint16_t address, uint16_t value) {
    GuiRequest r;
    r.type = GuiRequest::Type::Write;
    // Ids start at 1, so a caller can use 0 for no command. The write keeps its place in gui_:
    // sent after a modbusRun, it goes to the new link.
    r.id = ++nextCommandId_;
    r.kind = kind;
    r.address = address;
    r.value = value;
    {
        std::lock_guard lock(mutex_);
        gui_.push_back(r);
    }
    cv_.notify_all();
    return r.id;
}

// Counts a thread inside read or write (constructed and destroyed with mutex_ held).
class DriveLink::Caller {
public:
    explicit Caller(DriveLink& link) : link_(link) { ++link_.callers_; }
    ~Caller() {
        if (--link_.callers_ == 0)
            link_.transferDone_.notify_all();
    }

private:
    DriveLink& link_;
};

void DriveLink::waitForStep(TransferRequest& t) {
    std::unique_lock lock(mutex_);
    // Declared after the lock and so destroyed before it, which keeps the count under mutex_.
    const Caller caller(*this);
    transfers_.push_back(&t);
    cv_.notify_all();
    // The queue holds a bare pointer to the caller's stack, so a step under way must be waited for
    // even when the link quits. With one step running and two queued at that moment, the two leave
    // as Closed and the first leaves with its own result.
    transferDone_.wait(lock, [&] { return t.done || (quit_ && current_ != &t); });
    if (!t.done) {  // the link ends before the step was taken
        std::erase(transfers_, &t);
        t.read.kind = t.write.kind = LinkError::Closed;
        t.read.error = t.write.error = QStringLiteral("Serial port not open");
    }
}

ReadResult DriveLink::read(uint16_t address, uint16_t quantity) {
    TransferRequest t;
    t.isRead = true;
    t.address = address;
    t.quantityOrValue = quantity;
    waitForStep(t);
    return std::move(t.read);
}

WriteResult DriveLink::write(uint16_t address, uint16_t value) {
    TransferRequest t;
    t.isRead = false;
    t.address = address;
    t.quantityOrValue = value;
    waitForStep(t);
    return std::move(t.write);
}

// Reads a copy kept under mutex_, since poller_ itself belongs to the link thread.
bool DriveLink::pollerActive() const {
    std::lock_guard lock(mutex_);
    return pollerActive_;
}

bool DriveLink::watchingPort() const {
    std::lock_guard lock(mutex_);
    return watching_;
}

bool DriveLink::waitUntilIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // Poll steps do not set busy_, so a link that is polling counts as idle. The result is false
    // when the limit passes first.
    return idle_.wait_for(lock, limit, [&] { return gui_.empty() && transfers_.empty() && !busy_; });
}

// Takes mutex_, so it must not be called with that held; the transport's retries ask it while
// run() has the lock released.
bool DriveLink::quitAsked() {
    std::lock_guard lock(mutex_);
    return quit_;
}

void DriveLink::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // A poller and a lost port do not exist together, so one deadline is enough. With neither,
        // the thread sleeps until it is notified.
        const Clock::time_point deadline = poller_ ? pollDue_ : lost_ ? nextLook_ : Clock::time_point::max();
        clock_.waitUntil(lock, cv_, deadline, [&] { return quit_ || !gui_.empty() || !transfers_.empty(); });
        if (quit_)
            break;
        if (!gui_.empty()) {
            GuiRequest request = std::move(gui_.front());
            gui_.pop_front();
            // Set before the lock is released: the queue may be empty now, and waitUntilIdle must
            // not take that for idle.
            busy_ = true;
            lock.unlock();
            handle(request);
            lock.lock();
            busy_ = false;
            pollerActive_ = poller_ != nullptr;
            watching_ = lost_ != nullptr;
            idle_.notify_all();
            continue;
        }
        const bool pollReady = poller_ && clock_.now() >= pollDue_;
        // With both ready, the kind that did not run last goes first: after a poll the transfer,
        // after the transfer the poll. A transfer alone need not wait for a poll to come due.
        if (!transfers_.empty() && (!pollReady || lastWasPoll_)) {
            TransferRequest* t = transfers_.front();
            transfers_.pop_front();
            current_ = t;
            busy_ = true;
            lock.unlock();
            runTransfer(*t);
            lock.lock();
            // Once this is set and mutex_ is released, the caller may return and *t is gone with
            // its stack, so it must not be touched after that.
            t->done = true;
            current_ = nullptr;
            busy_ = false;
            lastWasPoll_ = false;
            transferDone_.notify_all();
            idle_.notify_all();
            continue;
        }
        if (pollReady) {
            lock.unlock();
            PollSide pollSide(*transport_, pollDoubt_);
            const Clock::duration wait = poller_->step(pollSide);
            // Comes after the step has returned, because it may destroy the poller. A loss moves
            // the transport to lost_ without destroying it, so pollSide's reference stays valid.
            checkPortLost();
            lock.lock();
            // Counted from the end of the step, so slow polls do not pile up: a step that ends at
            // 30 ms and asks for 100 ms is next due at 130 ms.
            pollDue_ = clock_.now() + wait;
            lastWasPoll_ = true;
            pollerActive_ = poller_ != nullptr;
            continue;
        }
        if (lost_ && clock_.now() >= nextLook_) {
            lock.unlock();
            lookForPort();
            lock.lock();
            pollerActive_ = poller_ != nullptr;
            watching_ = lost_ != nullptr;
        }
    }
    lock.unlock();
    lost_.reset();
    poller_.reset();
    if (transport_)
        transport_->close();
    transport_.reset();
}

// Writes into t without mutex_; the waiting caller looks at the results only after done is set
// under it.
void DriveLink::runTransfer(TransferRequest& t) {
    if (!transport_) {
        t.read.kind = t.write.kind = LinkError::Closed;
        t.read.error = t.write.error = QStringLiteral("Serial port not open");
        return;
    }
    if (t.isRead) {
        t.read = transport_->readHoldingRegisters(t.address, t.quantityOrValue);
        // The doubt of earlier polls is added to this read's own, 2 and 1 giving 3, and handed
        // over once, even if the read failed.
        t.read.doubted += std::exchange(pollDoubt_, 0);
    } else
        t.write = transport_->writeSingleRegister(t.address, t.quantityOrValue);
    checkPortLost();
}

void DriveLink::handle(const GuiRequest& request) {
    // A write leaves the watch running: while the port is lost there is no transport, and the
    // write is answered as Closed.
    if (request.type != GuiRequest::Type::Write)
        lost_.reset();  // a stop or a new link ends the watch for a lost port
    switch (request.type) {
        case GuiRequest::Type::Write: {
            CommandOutcome outcome;
            outcome.id = request.id;
            outcome.kind = request.kind;
            outcome.address = request.address;
            outcome.value = request.value;
            if (transport_) {
                outcome.result = transport_->writeSingleRegister(request.address, request.value);
            } else {
                outcome.result.kind = LinkError::Closed;
                outcome.result.error = QStringLiteral("Serial port not open");
            }
            {
                // No generation check here: the outcome reaches the view even after a stop. It is
                // told before checkPortLost, so a failed command is reported ahead of the loss.
                std::lock_guard lock(viewMutex_);
                view_.commandDone(outcome);
            }
            checkPortLost();
            return;
        }
        case GuiRequest::Type::StopPoller:
            // The poller was built on *pollerView_, so it goes first. The transport stays open for
            // commands and transfers.
            poller_.reset();
            pollerView_.reset();
            return;
        case GuiRequest::Type::Run: runRequest(request); return;
        case GuiRequest::Type::Close:
            poller_.reset();
            pollerView_.reset();
            if (transport_)
                transport_->close();
            transport_.reset();
            // Set last, so that whoever waits finds the port released.
            request.closed->set_value();
            return;
    }
}

void DriveLink::runRequest(const GuiRequest& request) {
    const QString port = request.settings.Address;
    poller_.reset();
    pollerView_.reset();
    // Empty at the first run, after a close and after a loss, which is why those open without the
    // wait.
    if (transport_) {
        transport_->close();
        {
            std::lock_guard lock(viewMutex_);
            view_.linkStatus(LinkStatus{LinkPhase::Waiting, port, {}});
        }
        // The replaced link's port may need a moment before it opens again;
        // the wait ends early when the link is destroyed.
        std::unique_lock lock(mutex_);
        // New requests wake cv_ but do not shorten this wait, as its condition is quit_ alone;
        // they stay queued until the new link has been tried.
        const Clock::time_point until = clock_.now() + timing_.replaceWait;
        while (!quit_ && clock_.now() < until) clock_.waitUntil(lock, cv_, until, [&] { return quit_; });
        if (quit_)
            return;
    }
    traffic_.reset();
    transport_ = makeTransport(request.settings);
    const QString error = transport_->open();
    // The transport that failed stays in transport_, so the next modbusRun replaces it like an
    // open one, with the wait.
    if (!error.isEmpty()) {
        qInfo().noquote() << error << port;
        std::lock_guard lock(viewMutex_);
        view_.linkStatus(LinkStatus{LinkPhase::OpenFailed, port, error, transport_->openAdvice()});
        return;
    }
    {
        std::lock_guard lock(viewMutex_);
        view_.linkStatus(LinkStatus{LinkPhase::Opened, port, {}});
    }
    // Recorded after a successful open, for lookForPort to reopen the same link with the same
    // table and generation.
    linkSettings_ = request.settings;
    linkTable_ = request.table;
    linkGeneration_ = request.generation;
    startPoller(request.table, request.generation);
}

std::unique_ptr<RegisterTransport> DriveLink::makeTransport(const Modbusinis& settings) {
    auto transport =
        std::make_unique<RetryingTransport>(factory_(settings, linkTimingFor(settings, timing_)), settings.Retries,
                                            traffic_, clock_, [this] { return quitAsked(); });
    // The log belongs to the link and runs on from one transport to the next. The traffic counters
    // restart in runRequest, but not when a lost port is restored.
    transport->recordInto(&trafficLog_, settings.InverterAddress);
    return transport;
}

void DriveLink::startPoller(const PollerTable& table, uint64_t generation) {
    pollerView_ = std::make_unique<GatedView>(*this, generation);
    poller_ = std::make_unique<StatusPoller>(table, *pollerView_, page_, slots_, timing_, clock_);
    // Due at once, and with lastWasPoll_ false the first poll goes ahead of transfers already
    // waiting.
    pollDue_ = clock_.now();
    lastWasPoll_ = false;
}

void DriveLink::checkPortLost() {
    if (!transport_ || !transport_->portLost())
        return;
    const QString port = linkSettings_.Address;
    transport_->close();
    // Kept, not destroyed, because lookForPort asks this closed transport whether its port is
    // back.
    lost_ = std::move(transport_);
    pollerWhenLost_ = poller_ != nullptr;
    poller_.reset();
    pollerView_.reset();
    nextLook_ = clock_.now() + timing_.portLookInterval;
    lookError_.clear();
    qInfo().noquote() << "Port lost:" << port;
    {
        // Set here because run() does not refresh these two after a transfer step, which can be
        // what found the loss.
        std::lock_guard lock(mutex_);
        pollerActive_ = false;
        watching_ = true;
    }
    std::lock_guard lock(viewMutex_);
    // As a stop leaves the pages, unless a stop or a new link has cut the poller off already.
    if (pollerWhenLost_ && linkGeneration_ == generation_)
        darkenLocked();
    view_.linkStatus(LinkStatus{LinkPhase::Lost, port, {}});
}

void DriveLink::lookForPort() {
    // Set before the early returns, so a look that finds nothing or fails to open is repeated
    // after the interval too.
    nextLook_ = clock_.now() + timing_.portLookInterval;
    const std::optional<QString> where = lost_->portBack();
    if (!where)
        return;
    Modbusinis settings = linkSettings_;
    // An empty answer means the port is back under the address in use. Otherwise just the address
    // changes, say from ttyUSB0 to ttyUSB1, and the other settings stay.
    if (!where->isEmpty())
        settings.Address = *where;
    // Held locally until it opens: on failure it is dropped and lost_ stays, so the watch goes on.
    std::unique_ptr<RegisterTransport> transport = makeTransport(settings);
    const QString error = transport->open();
    if (!error.isEmpty()) {
        // Not ready yet (its permissions may still be being set, another
        // program may be probing it): the next look tries again.
        if (error != lookError_)
            qInfo().noquote() << error << settings.Address;
        lookError_ = error;
        return;
    }
    lost_.reset();
    transport_ = std::move(transport);
    // The new address is kept so that a second loss reports and reopens the port by it.
    linkSettings_ = settings;
    qInfo().noquote() << "Port restored:" << settings.Address;
    {
        std::lock_guard lock(viewMutex_);
        view_.linkStatus(LinkStatus{LinkPhase::Restored, settings.Address, {}});
    }
    // Uses the old generation on purpose: if a stop came since and its request is still queued,
    // this poller's calls are dropped. Without a poller at the loss, the link comes back without
    // one.
    if (pollerWhenLost_)
        startPoller(linkTable_, linkGeneration_);  // its start writes first, as after an OK
}

}  // namespace vdx
