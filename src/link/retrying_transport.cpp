/*
 * Wraps another transport so that a register read or write may be tried several times, with every
 * try counted and, when a log is set, recorded. Both operations go through transact, which repeats
 * the inner call until it succeeds, fails in a way retryable rejects, runs out of retries or is
 * told to give up. The caller gets the last try's result, carrying the number of retries and,
 * where the result type has them, the doubts summed over all tries.
 */
#include "link/retrying_transport.h"

#include <algorithm>

#include "link/register_map.h"
#include "link/settings.h"

namespace vdx {

bool retryable(LinkError kind) {
    switch (kind) {
        case LinkError::Timeout:
        case LinkError::BadCrc:
        case LinkError::ForeignStation:
        case LinkError::BadReply: return true;
        case LinkError::None:
        case LinkError::Exception:  // the drive answered: asking again gets the same answer
        case LinkError::Io:         // the port failed: nothing goes out until it is opened again
        case LinkError::Closed: return false;
    }
    return false;
}

// The lower clamp turns a negative retry setting into 0, which still makes the one ordinary try.
RetryingTransport::RetryingTransport(std::unique_ptr<RegisterTransport> inner, int retries, TrafficCounters& counters,
                                     Clock& clock, std::function<bool()> giveUp)
    : inner_(std::move(inner)),
      retries_(std::clamp(retries, 0, kMaxRetries)),
      counters_(counters),
      clock_(clock),
      giveUp_(std::move(giveUp)) {}

bool RetryingTransport::setStation(uint8_t station) {
    // A refused station leaves station_ as it was, so log records keep naming the earlier one.
    if (!inner_->setStation(station))
        return false;
    station_ = station;
    return true;
}

void RetryingTransport::recordInto(TrafficLog* log, uint8_t station) {
    log_ = log;
    station_ = station;
}

template <class Result, class Call>
Result RetryingTransport::transact(uint8_t function, uint16_t address, uint16_t countOrValue, Call&& call) {
    Result r;
    int attempt = 0;
    int doubted = 0;  // reads put in doubt by any try: a failed try's report holds for the final outcome too
    // attempt counts retries, not calls: with retries_ at 2 the tries are 0, 1 and 2, and the
    // result reports at most 2.
    for (;; ++attempt) {
        const Clock::time_point start = clock_.now();
        const auto wall = log_ != nullptr ? std::chrono::system_clock::now() : std::chrono::system_clock::time_point{};
        r = call();
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(clock_.now() - start);
        // Without a positive measurement from the transport, the time of the whole call stands in.
        const auto turnaround = r.turnaround > std::chrono::microseconds(0) ? r.turnaround : took;
        counters_.record(r.kind, turnaround, attempt > 0, r.strays);
        if constexpr (requires { r.doubted; })
            doubted += r.doubted;
        if (log_ != nullptr) {
            // Only copies: the bytes and the numbers; the view formats them.
            TrafficRecord record;
            record.at = start;
            record.wall = wall;
            record.turnaround = turnaround;
            record.address = address;
            record.countOrValue = countOrValue;
            record.station = station_;
            record.function = function;
            record.kind = r.kind;
            record.exceptionCode = static_cast<uint8_t>(r.exceptionCode);
            record.attempt = static_cast<uint8_t>(attempt);
            record.strays = static_cast<uint8_t>(std::clamp(r.strays, 0, 255));
            inner_->copyLastFrames(record.frames);
            log_->append(record);
        }
        // giveUp_ is tested last, so it is asked only when another try would follow; this try is
        // already counted and logged by then.
        if (!retryable(r.kind) || attempt >= retries_ || (giveUp_ && giveUp_()))
            break;
    }
    r.retries = attempt;
    // r holds only the last try: doubts of 1 and then 0 must come out as 1, not 0.
    if constexpr (requires { r.doubted; })
        r.doubted = doubted;
    return r;
}

ReadResult RetryingTransport::readHoldingRegisters(uint16_t address, uint16_t quantity) {
    return transact<ReadResult>(kReadHoldingRegisters, address, quantity,
                                [&] { return inner_->readHoldingRegisters(address, quantity); });
}

WriteResult RetryingTransport::writeSingleRegister(uint16_t address, uint16_t value) {
    return transact<WriteResult>(kWriteSingleRegister, address, value,
                                 [&] { return inner_->writeSingleRegister(address, value); });
}

}  // namespace vdx
