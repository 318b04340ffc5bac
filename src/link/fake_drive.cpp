/*
 * Plays a drive and its serial adapter in memory. A transport passes each transaction to the drive
 * while it is open, and rebuilds the RTU frames from the result. In the drive a transaction stamps
 * its request, runs the gate unlocked, settles and logs the outcome under mutex_, then lets the
 * clock pass, unlocked again. The test thread sets registers and failures, and waits on the log,
 * through the same mutex. open() comes first: it hands the transport the plug count that later
 * calls are checked against.
 */
#include "link/fake_drive.h"

#include <utility>

namespace vdx {

class FakeTransport final : public RegisterTransport {
public:
    explicit FakeTransport(FakeDrive& drive) : drive_(drive) {}
    ~FakeTransport() override { close(); }
    QString open() override {
        QString error = drive_.open(plug_);
        open_ = error.isEmpty();
        return error;
    }
    void close() override {
        // The drive counts a close just when a port was open: close() by hand and then the
        // destructor count one, a failed open none.
        if (open_)
            drive_.close();
        open_ = false;
    }
    bool isOpen() const override { return open_; }
    ReadResult readHoldingRegisters(uint16_t address, uint16_t quantity) override {
        frames_.clear();
        // A closed transport answers by itself: the drive logs nothing, no queued failure is used
        // up and the clock stands still.
        if (!open_) {
            ReadResult r;
            r.kind = LinkError::Closed;
            r.error = QStringLiteral("Serial port not open");
            return r;
        }
        ReadResult r = drive_.read(address, quantity, plug_);
        keepFrames(3, address, quantity, r.kind, r.exceptionCode, r.values);
        return r;
    }
    WriteResult writeSingleRegister(uint16_t address, uint16_t value) override {
        frames_.clear();
        if (!open_) {
            WriteResult w;
            w.kind = LinkError::Closed;
            w.error = QStringLiteral("Serial port not open");
            return w;
        }
        WriteResult w = drive_.write(address, value, plug_);
        keepFrames(6, address, value, w.kind, w.exceptionCode, {});
        return w;
    }
    bool portLost() const override { return open_ && drive_.lostSince(plug_); }
    std::optional<QString> portBack() const override { return drive_.lookFor(); }
    void copyLastFrames(RawFrames& into) const override { frames_.copyTo(into); }

private:
    // The RTU frames a drive at station 1 would have exchanged: the request,
    // and the reply when it answered (values, an echo or an exception).
    void keepFrames(uint8_t function, uint16_t address, uint16_t word, LinkError kind, int exceptionCode,
                    const std::vector<uint16_t>& values) {
        // One layout serves both functions: word is the quantity for 3 and the value for 6. Words
        // go high byte first, so 0x0102 becomes 01 02.
        const uint8_t request[6] = {1,
                                    function,
                                    static_cast<uint8_t>(address >> 8),
                                    static_cast<uint8_t>(address & 0xFF),
                                    static_cast<uint8_t>(word >> 8),
                                    static_cast<uint8_t>(word & 0xFF)};
        frames_.setRtuRequest(request, 6);
        std::vector<uint8_t> reply;
        if (kind == LinkError::Exception) {
            // The top bit marks an exception: function 3 comes back as 0x83, 6 as 0x86.
            reply = {1, static_cast<uint8_t>(function | 0x80), static_cast<uint8_t>(exceptionCode)};
        } else if (kind == LinkError::None && function == 6) {
            reply.assign(request, request + 6);
        } else if (kind == LinkError::None) {
            reply = {1, function, static_cast<uint8_t>(2 * values.size())};
            for (const uint16_t v : values) {
                reply.push_back(static_cast<uint8_t>(v >> 8));
                reply.push_back(static_cast<uint8_t>(v & 0xFF));
            }
        } else {
            return;
        }
        const uint16_t crc = rtuCrc(reply);
        // The CRC goes low byte first, unlike the words before it: 0x1234 is sent as 34 12.
        reply.push_back(static_cast<uint8_t>(crc & 0xFF));
        reply.push_back(static_cast<uint8_t>(crc >> 8));
        frames_.setReply(reply);
    }

    FakeDrive& drive_;
    bool open_ = false;
    // The drive's plugs_ at the last successful open. Opened at 0, the transport is lost once
    // unplug() makes it 1, until it is opened again.
    int plug_ = 0;
    RawFrames frames_;
};

namespace {
QString errorText(const FakeFailure& f) {
    switch (f.kind) {
        case LinkError::Timeout: return QStringLiteral("Connection timed out");
        case LinkError::BadCrc: return QStringLiteral("Invalid CRC");
        case LinkError::ForeignStation: return QStringLiteral("Reply from another station, or noise on the line");
        case LinkError::BadReply: return QStringLiteral("Invalid data");
        case LinkError::Exception: return QStringLiteral("Exception %1").arg(f.exceptionCode);
        case LinkError::Io: return QStringLiteral("Input/output error");
        case LinkError::Closed: return QStringLiteral("Serial port not open");
        case LinkError::None: return {};
    }
    return {};
}
}  // namespace

FakeDrive::FakeDrive(Clock& clock, LinkTiming timing, Clock::duration transactionTime)
    : clock_(clock), timing_(timing), transactionTime_(transactionTime) {}

std::unique_ptr<RegisterTransport> FakeDrive::connect() {
    return std::make_unique<FakeTransport>(*this);
}

void FakeDrive::set(uint16_t address, uint16_t value) {
    std::lock_guard lock(mutex_);
    registers_[address] = value;
}

std::optional<uint16_t> FakeDrive::get(uint16_t address) const {
    std::lock_guard lock(mutex_);
    const auto it = registers_.find(address);
    if (it == registers_.end())
        return std::nullopt;
    return it->second;
}

void FakeDrive::failAddress(uint16_t address, FakeFailure failure) {
    std::lock_guard lock(mutex_);
    failingAddresses_[address] = failure;
}

void FakeDrive::clearAddress(uint16_t address) {
    std::lock_guard lock(mutex_);
    failingAddresses_.erase(address);
}

void FakeDrive::failNext(std::vector<FakeFailure> failures) {
    std::lock_guard lock(mutex_);
    // Replaces what is left of an earlier list instead of adding to it.
    nextFailures_.assign(failures.begin(), failures.end());
}

void FakeDrive::failAll(std::optional<FakeFailure> failure) {
    std::lock_guard lock(mutex_);
    allFail_ = failure;
}

void FakeDrive::setOpenError(const QString& error) {
    std::lock_guard lock(mutex_);
    openError_ = error;
}

void FakeDrive::answerOutOfStep(int reads) {
    std::lock_guard lock(mutex_);
    outOfStep_ = reads;
}

void FakeDrive::alias(uint16_t from, uint16_t to) {
    std::lock_guard lock(mutex_);
    aliases_[from] = to;
}

void FakeDrive::setGate(std::function<void(const Request&)> gate) {
    std::lock_guard lock(mutex_);
    gate_ = std::move(gate);
}

std::vector<FakeDrive::Request> FakeDrive::requests() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::size_t FakeDrive::requestCount() const {
    std::lock_guard lock(mutex_);
    return log_.size();
}

void FakeDrive::clearRequests() {
    std::lock_guard lock(mutex_);
    log_.clear();
    looks_.clear();
    lookCount_ = 0;
}

int FakeDrive::opens() const {
    std::lock_guard lock(mutex_);
    return opens_;
}

int FakeDrive::closes() const {
    std::lock_guard lock(mutex_);
    return closes_;
}

bool FakeDrive::waitFor(const std::function<bool(const std::vector<Request>&)>& done,
                        std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    // The predicate runs with mutex_ held, so it must not call back into this drive: the mutex is
    // not recursive. It is checked again when record() or lookFor() notifies.
    return changed_.wait_for(lock, limit, [&] { return done(log_); });
}

void FakeDrive::unplug() {
    std::lock_guard lock(mutex_);
    unplugged_ = true;
    // Counted here and not in plugIn(), so a transport opened before stays lost after the adapter
    // is back.
    ++plugs_;
}

void FakeDrive::plugIn(const QString& address) {
    std::lock_guard lock(mutex_);
    unplugged_ = false;
    pluggedAt_ = address;
}

std::size_t FakeDrive::lookCount() const {
    std::lock_guard lock(mutex_);
    return lookCount_;
}

bool FakeDrive::waitForLooks(std::size_t n, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return lookCount_ >= n; });
}

std::vector<Clock::time_point> FakeDrive::looks() const {
    std::lock_guard lock(mutex_);
    return looks_;
}

bool FakeDrive::lostSince(int plug) const {
    std::lock_guard lock(mutex_);
    return plug != plugs_;
}

std::optional<QString> FakeDrive::lookFor() {
    std::lock_guard lock(mutex_);
    // Caps the stored times, not the count: look 1001 still raises lookCount_, so a long search
    // does not grow the list without end.
    if (looks_.size() < kMaxLookTimes)
        looks_.push_back(clock_.now());
    ++lookCount_;
    changed_.notify_all();
    if (unplugged_)
        return std::nullopt;
    return pluggedAt_;
}

QString FakeDrive::open(int& plug) {
    std::lock_guard lock(mutex_);
    if (!openError_.isEmpty())
        return openError_;
    if (unplugged_)
        return QStringLiteral("No such file or directory");
    ++opens_;
    plug = plugs_;
    return {};
}

void FakeDrive::close() {
    std::lock_guard lock(mutex_);
    ++closes_;
}

// The first match wins: lost port, queued failure, failure of all, failure by address. A
// transaction on a lost port leaves the queue as it was, and a queued failure goes before the one
// of failAll().
std::optional<FakeFailure> FakeDrive::failureFor(uint16_t address, int plug) {
    if (plug != plugs_)
        return FakeFailure{LinkError::Io};  // the port's device is gone
    if (!nextFailures_.empty()) {
        const FakeFailure f = nextFailures_.front();
        nextFailures_.pop_front();
        return f;
    }
    if (allFail_)
        return allFail_;
    const auto it = failingAddresses_.find(address);
    if (it != failingAddresses_.end())
        return it->second;
    return std::nullopt;
}

void FakeDrive::record(Request r) {
    log_.push_back(r);
    changed_.notify_all();
}

ReadResult FakeDrive::read(uint16_t address, uint16_t quantity, int plug) {
    Request request{3, address, quantity, clock_.now(), LinkError::None};
    std::function<void(const Request&)> gate;
    {
        std::lock_guard lock(mutex_);
        // Copied out so that the gate can block, or call set() or unplug(), without a deadlock on
        // mutex_.
        gate = gate_;
    }
    if (gate)
        gate(request);
    ReadResult r;
    std::optional<FakeFailure> failure;
    {
        std::lock_guard lock(mutex_);
        // Looked up after the gate, so that an unplug() or a failure set while the gate holds this
        // transaction still hits it.
        failure = failureFor(address, plug);
        if (!failure) {
            for (uint16_t i = 0; i < quantity; ++i) {
                const auto it = registers_.find(static_cast<uint16_t>(address + i));
                if (it == registers_.end()) {
                    // One unset register fails the whole read; the values gathered before it are
                    // cleared below.
                    failure = FakeFailure{LinkError::Exception, 2};
                    break;
                }
                r.values.push_back(it->second);
            }
        }
        if (failure) {
            r.values.clear();
            r.kind = failure->kind;
            r.exceptionCode = failure->kind == LinkError::Exception ? failure->exceptionCode : 0;
            r.error = errorText(*failure);
        }
        // Needs a read of equal length before. After answerOutOfStep(2), with A read last and B,
        // C, D the true values to come, the first read returns A and keeps B, the second returns B
        // and keeps C, and the third returns D with doubted 2 and strays 1. A failed read, or one
        // of another length, gets its own result and uses up none of the count.
        if (r.ok() && outOfStep_ > 0 && lastRead_.size() == r.values.size()) {
            // The reply to the read before, taken for this one's: its own comes later.
            --outOfStep_;
            ++doubtToReport_;
            std::swap(lastRead_, r.values);
        } else {
            // Waits until the count is used up; the exchange resets it, so the doubt is reported
            // once. A failed read can carry the report too.
            if (doubtToReport_ > 0 && outOfStep_ == 0) {
                r.doubted = std::exchange(doubtToReport_, 0);
                r.strays = 1;
            }
            lastRead_ = r.values;
        }
        request.outcome = r.kind;
        record(request);
    }
    // Runs after the log entry and without mutex_, so a waiter may see the request before the
    // clock has moved. With the default times a time-out costs 500 ms and other outcomes,
    // exceptions included, 5 ms.
    clock_.sleepFor(r.kind == LinkError::Timeout ? Clock::duration(timing_.responseTimeout) : transactionTime_);
    return r;
}

WriteResult FakeDrive::write(uint16_t address, uint16_t value, int plug) {
    Request request{6, address, value, clock_.now(), LinkError::None};
    std::function<void(const Request&)> gate;
    {
        std::lock_guard lock(mutex_);
        gate = gate_;
    }
    if (gate)
        gate(request);
    WriteResult w;
    {
        std::lock_guard lock(mutex_);
        const std::optional<FakeFailure> failure = failureFor(address, plug);
        if (failure) {
            w.kind = failure->kind;
            w.exceptionCode = failure->kind == LinkError::Exception ? failure->exceptionCode : 0;
            w.error = errorText(*failure);
        } else {
            registers_[address] = value;
            // Goes one step: with aliases 1 to 2 and 2 to 3, a write to 1 sets 1 and 2, not 3. A
            // failed write stores nothing, and set() does not follow aliases.
            const auto alias = aliases_.find(address);
            if (alias != aliases_.end())
                registers_[alias->second] = value;
        }
        request.outcome = w.kind;
        record(request);
    }
    clock_.sleepFor(w.kind == LinkError::Timeout ? Clock::duration(timing_.responseTimeout) : transactionTime_);
    return w;
}

}  // namespace vdx
