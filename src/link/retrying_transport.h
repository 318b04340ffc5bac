#pragma once
// The link's retries and traffic counters, around the transport that talks to
// the drive (serial, TCP, or the fake drive of the tests). DriveLink puts one
// around every transport it opens, so the poller, the transfers and the user
// commands all retry and count alike.
//
// A request is sent again when it got no usable reply: no reply in time, a
// bad checksum, a reply from another station or noise, a wrong reply. It is
// never sent again after an exception reply (the drive answered it), a port
// that failed or a link that is closed. Writes (function 6) are sent again
// too: writing the same value twice leaves the drive as writing it once. The
// result says how often it was sent again (ReadResult::retries,
// WriteResult::retries); each try is counted on its own.
//
// A late reply of the first try never answers another request. A retry is an
// ordinary request to the transport underneath, made with everything that
// transport does against late replies:
//   - serial (ModbusClient): after a time-out the first try's reply is owed.
//     Before the retry of a read the client waits for it (for at most the
//     late-reply limit of silence when the drive was answering) or passes it
//     over in its turn, so the retry's value is the retry's own reply. A
//     write takes its own echo from among the frames that come; the late echo
//     of the first try repeats the same address and value, so when it is the
//     one taken, it still says that this very value was written to this very
//     register (the retry's own echo then comes unasked and is drained as
//     such). The value a read gives back is therefore always the register's
//     own, and a write is never confirmed by the echo of another write.
//   - TCP (ModbusTcpClient): each try has a transaction id of its own, and a
//     reply with another id is thrown away; a time-out also ends the
//     connection, so a late reply can never reach the retry.
// Retries with the default 0 change nothing on the wire.

#include <functional>
#include <memory>
#include <optional>

#include "common/timing.h"
#include "link/link_traffic.h"
#include "link/traffic_log.h"
#include "link/transport.h"

namespace vdx {

// Whether a request that failed so is sent again: the reply was lost or spoilt on the line.
bool retryable(LinkError kind);

class RetryingTransport final : public RegisterTransport {
public:
    // Sends each request up to `retries` more times while it fails retryably
    // (`retries` is kept to 0 .. kMaxRetries), and counts every try in
    // `counters`. The turnaround of a reply is the transport's own
    // measurement, else the time the call took on `clock`. `giveUp` is asked
    // before each retry: true (the link is ending) gives the last outcome at
    // once. `counters` and `clock` must outlive the transport.
    RetryingTransport(std::unique_ptr<RegisterTransport> inner, int retries, TrafficCounters& counters, Clock& clock,
                      std::function<bool()> giveUp = {});

    QString open() override { return inner_->open(); }
    void close() override { inner_->close(); }
    bool isOpen() const override { return inner_->isOpen(); }
    QString openAdvice() const override { return inner_->openAdvice(); }
    bool portLost() const override { return inner_->portLost(); }
    std::optional<QString> portBack() const override { return inner_->portBack(); }
    // The inner transport's; the records name the station addressed from then on.
    bool setStation(uint8_t station) override;
    ReadResult readHoldingRegisters(uint16_t address, uint16_t quantity) override;
    WriteResult writeSingleRegister(uint16_t address, uint16_t value) override;

    // Every try from now on is also a record in `log` (which must outlive
    // the transport), for the drive at `station`: its time on the clock and
    // the wall clock, what it asked, how it ended and the inner transport's
    // bytes. Call before the first transaction; null records nothing.
    void recordInto(TrafficLog* log, uint8_t station);

    int retries() const { return retries_; }
    RegisterTransport& inner() { return *inner_; }

private:
    template <class Result, class Call>
    Result transact(uint8_t function, uint16_t address, uint16_t countOrValue, Call&& call);

    const std::unique_ptr<RegisterTransport> inner_;
    const int retries_;
    TrafficCounters& counters_;
    Clock& clock_;
    const std::function<bool()> giveUp_;
    TrafficLog* log_ = nullptr;
    uint8_t station_ = 0;
};

}  // namespace vdx
