/*
 * Numbers transaction records and hands them to the record store, which the remaining methods
 * forward to.
 */
#include "link/traffic_log.h"

namespace vdx {

TrafficLog::TrafficLog(std::size_t capacity) : records_(capacity) {}

uint64_t TrafficLog::append(const TrafficRecord& record) {
    const uint64_t seq = last_.load(std::memory_order_relaxed) + 1;
    TrafficRecord copy = record;
    copy.seq = seq;
    records_.add(copy);
    // Stored with release order after the add, so a thread that sees this number through lastSeq
    // also sees the add done.
    last_.store(seq, std::memory_order_release);
    return seq;
}

void TrafficLog::connect(const CallInbox& inbox, Deliver deliver) {
    records_.connect(inbox, std::move(deliver));
}

void TrafficLog::disconnect() {
    records_.disconnect();
}

std::vector<TrafficRecord> TrafficLog::take() {
    return records_.take();
}

uint64_t TrafficLog::pushedOut() const {
    return records_.pushedOut();
}

}  // namespace vdx
