#pragma once
// An in-memory drive behind the transport interface, for tests: a register
// bank, failures injected by address or by call, a log of every request, and
// a clock that each transaction moves on (a FakeClock in tests), so that link
// behaviour is tested without a port and without waiting on real time. Its
// transports give the RTU frames a drive at station 1 would exchange
// (copyLastFrames): the request, and the reply when it answered.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "common/outcome.h"
#include "common/timing.h"
#include "link/transport.h"

namespace vdx {

// An injected failure: the kind and, for LinkError::Exception, the code.
struct FakeFailure {
    LinkError kind = LinkError::Timeout;
    int exceptionCode = 0;
};

class FakeDrive {
public:
    struct Request {
        uint8_t function = 0;  // 3 or 6
        uint16_t address = 0;
        uint16_t value = 0;  // the value written, or the quantity read
        Clock::time_point at{};
        LinkError outcome = LinkError::None;
        friend bool operator==(const Request&, const Request&) = default;
    };

    // `clock` is moved on by every transaction: `transactionTime` for an
    // answered one, the response time-out of `timing` for one without reply.
    explicit FakeDrive(Clock& clock, LinkTiming timing = {},
                       Clock::duration transactionTime = std::chrono::milliseconds(5));

    // A transport on this drive (the drive must outlive it). Give it to the
    // link thread through a transport factory.
    std::unique_ptr<RegisterTransport> connect();

    // Register bank. A read of an address never set gives exception 2.
    void set(uint16_t address, uint16_t value);
    std::optional<uint16_t> get(uint16_t address) const;

    // Every request to `address` fails so until cleared.
    void failAddress(uint16_t address, FakeFailure failure);
    void clearAddress(uint16_t address);
    // The next requests, whatever their address, fail in this order.
    void failNext(std::vector<FakeFailure> failures);
    // All requests fail so (nullopt: answer again).
    void failAll(std::optional<FakeFailure> failure);
    // What open() says; empty opens.
    void setOpenError(const QString& error);
    // The adapter is unplugged: every transport opened before fails each
    // transaction (the one under way too) with LinkError::Io and reports its
    // port lost, for good; opening fails while it stays unplugged.
    void unplug();
    // Plugged in again; a lost transport's portBack finds it at `address`
    // (empty: where it was).
    void plugIn(const QString& address = {});
    // How many times lost transports looked for the drive, and when (the
    // first kMaxLookTimes looks since clearRequests).
    std::size_t lookCount() const;
    std::vector<Clock::time_point> looks() const;
    static constexpr std::size_t kMaxLookTimes = 1000;
    // Waits (real time) until there have been `n` looks; false after `limit`.
    bool waitForLooks(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
    // The line goes out of step for the next `reads` reads: each is answered
    // with the values the read before it got, as when a reply sent twice is
    // taken for the next request's answer, and the read after them finds the
    // stray frame and reports them in doubt (ReadResult::doubted, strays).
    void answerOutOfStep(int reads);
    // Writes to `from` are stored at `to` as well (a RAM address and its
    // function-code address name one parameter).
    void alias(uint16_t from, uint16_t to);

    // Called on the link thread at the start of every transaction, before the
    // drive answers: a test may block here to hold a transaction "under way".
    void setGate(std::function<void(const Request&)> gate);

    std::vector<Request> requests() const;
    std::size_t requestCount() const;
    void clearRequests();
    int opens() const;
    int closes() const;

    // Waits (real time, for the link thread to get there) until `done` holds
    // for the request log; false after `limit`.
    bool waitFor(const std::function<bool(const std::vector<Request>&)>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

private:
    friend class FakeTransport;
    // `plug` is the plug-in count when the transport opened (see unplug).
    ReadResult read(uint16_t address, uint16_t quantity, int plug);
    WriteResult write(uint16_t address, uint16_t value, int plug);
    QString open(int& plug);
    void close();
    bool lostSince(int plug) const;
    std::optional<QString> lookFor();
    std::optional<FakeFailure> failureFor(uint16_t address, int plug);  // with mutex_ held
    void record(Request r);                                             // with mutex_ held

    Clock& clock_;
    const LinkTiming timing_;
    const Clock::duration transactionTime_;

    // Protects everything below; the gate runs without it.
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<uint16_t, uint16_t> registers_;
    std::map<uint16_t, FakeFailure> failingAddresses_;
    std::map<uint16_t, uint16_t> aliases_;
    std::deque<FakeFailure> nextFailures_;
    std::optional<FakeFailure> allFail_;
    int outOfStep_ = 0;               // reads still to answer with the read before's values
    int doubtToReport_ = 0;           // reads answered so, to report with the next read
    std::vector<uint16_t> lastRead_;  // the values the last read should have got
    QString openError_;
    std::function<void(const Request&)> gate_;
    std::vector<Request> log_;
    int opens_ = 0;
    int closes_ = 0;
    bool unplugged_ = false;
    int plugs_ = 0;  // how many times it was unplugged: a transport opened before an unplug is lost
    QString pluggedAt_;
    std::vector<Clock::time_point> looks_;
    std::size_t lookCount_ = 0;
};

}  // namespace vdx
