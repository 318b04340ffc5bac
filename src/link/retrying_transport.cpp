#include "link/retrying_transport.h"

#include <algorithm>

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

RetryingTransport::RetryingTransport(std::unique_ptr<RegisterTransport> inner, int retries, TrafficCounters& counters,
                                     Clock& clock, std::function<bool()> giveUp)
    : inner_(std::move(inner)),
      retries_(std::clamp(retries, 0, kMaxRetries)),
      counters_(counters),
      clock_(clock),
      giveUp_(std::move(giveUp)) {}

template <class Result, class Call>
Result RetryingTransport::transact(Call&& call) {
    Result r;
    int attempt = 0;
    for (;; ++attempt) {
        const Clock::time_point start = clock_.now();
        r = call();
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(clock_.now() - start);
        counters_.record(r.kind, r.turnaround > std::chrono::microseconds(0) ? r.turnaround : took, attempt > 0);
        if (!retryable(r.kind) || attempt >= retries_ || (giveUp_ && giveUp_()))
            break;
    }
    r.retries = attempt;
    return r;
}

ReadResult RetryingTransport::readHoldingRegisters(uint16_t address, uint16_t quantity) {
    return transact<ReadResult>([&] { return inner_->readHoldingRegisters(address, quantity); });
}

WriteResult RetryingTransport::writeSingleRegister(uint16_t address, uint16_t value) {
    return transact<WriteResult>([&] { return inner_->writeSingleRegister(address, value); });
}

}  // namespace vdx
