#pragma once
// The link's transaction records: one per try of a request (a retry is a
// record of its own), with its time, what was asked, how it ended and the
// bytes on the line, handed to a receiver (the traffic view) in batches.
//
// The link thread appends under a lock held only to add the record; the
// first record after a batch was taken queues one call on the receiver's
// thread (common/queued_batch.h), which takes every record that came until
// then. Records nobody took wait, the newest `capacity` of them; older ones
// are pushed out and counted.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/outcome.h"
#include "common/queued_batch.h"
#include "common/timing.h"
#include "link/transport.h"

namespace vdx {

// One try of a request. Plain bytes, so that it is copied as a block.
struct TrafficRecord {
    uint64_t seq = 0;                              // 1, 2, 3… in the order recorded, never reused
    Clock::time_point at{};                        // when the try began, on the link's clock
    std::chrono::system_clock::time_point wall{};  // the same moment on the wall clock, for display
    // From sending the request to the end of its reply; for a try without a
    // reply (time-out, port error), how long the try took.
    std::chrono::microseconds turnaround{0};
    uint16_t address = 0;
    uint16_t countOrValue = 0;  // registers read (function 3) or the value written (function 6)
    uint8_t station = 0;
    uint8_t function = 0;  // 3 or 6
    LinkError kind = LinkError::None;
    uint8_t exceptionCode = 0;  // when kind is Exception
    uint8_t attempt = 0;        // 0 for the first try, n for the n-th retry
    uint8_t strays = 0;         // frames thrown away during the try: replies to no request under way (at most 255)
    RawFrames frames;           // the bytes, where the transport keeps them

    bool ok() const { return kind == LinkError::None; }
};

class TrafficLog {
public:
    static constexpr std::size_t kDefaultCapacity = 10000;
    using Deliver = QueuedBatch<TrafficRecord>::Deliver;

    // Keeps the newest `capacity` records nobody took (at least 1).
    explicit TrafficLog(std::size_t capacity = kDefaultCapacity);
    TrafficLog(const TrafficLog&) = delete;
    TrafficLog& operator=(const TrafficLog&) = delete;

    // One writing thread at a time (the link thread): stores a copy of
    // `record` under the next sequence number, pushing out the oldest record
    // nobody took when `capacity` wait, and returns that number. Never waits
    // on the line or on the receiver.
    uint64_t append(const TrafficRecord& record);

    // Any thread: the sequence number of the newest record, 0 before the first.
    uint64_t lastSeq() const { return last_.load(std::memory_order_acquire); }

    // The receiver's thread: the records come to `deliver` through `inbox`,
    // in batches, oldest first, with how many were pushed out before they
    // were taken; those waiting now come at once. Replaces the receiver before.
    void connect(const CallInbox& inbox, Deliver deliver);
    // No receiver from now on: records wait (the newest `capacity`) for the next.
    void disconnect();

    // Any thread: every record waiting, oldest first (they go to no receiver then).
    std::vector<TrafficRecord> take();
    // Records pushed out before anyone took them, in all.
    uint64_t pushedOut() const;

    std::size_t capacity() const { return records_.limit(); }

private:
    QueuedBatch<TrafficRecord> records_;
    std::atomic<uint64_t> last_{0};
};

}  // namespace vdx
