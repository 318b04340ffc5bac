#pragma once
// The link's transaction records: one per try of a request (a retry is a
// record of its own), with its time, what was asked, how it ended and the
// bytes on the line, kept in a ring of the newest ones.
//
// The link thread appends and never waits: each slot of the ring is guarded
// by its own sequence number (a sequence lock), so a reader copying a slot
// never holds up the writer, and a copy the writer overwrote meanwhile is
// recognised and left out. Readers (the traffic view on the GUI thread, on a
// timer) take what is new in batches by sequence number.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/outcome.h"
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

    // Keeps the newest `capacity` records (at least 1).
    explicit TrafficLog(std::size_t capacity = kDefaultCapacity);
    ~TrafficLog();
    TrafficLog(const TrafficLog&) = delete;
    TrafficLog& operator=(const TrafficLog&) = delete;

    // One writing thread at a time (the link thread): stores a copy of
    // `record` under the next sequence number, overwriting the oldest when
    // full, and returns that number. Never waits and never allocates.
    uint64_t append(const TrafficRecord& record);

    // Any thread: the sequence number of the newest record, 0 before the first.
    uint64_t lastSeq() const { return last_.load(std::memory_order_acquire); }

    // Any thread: the records after `seq`, oldest first, at most `limit`.
    // Records overwritten already are gone: the first record's seq then is
    // more than seq + 1. Never holds up the writer.
    std::vector<TrafficRecord> takeSince(uint64_t seq, std::size_t limit = kDefaultCapacity) const;

    std::size_t capacity() const { return capacity_; }

private:
    static constexpr std::size_t kWords = (sizeof(TrafficRecord) + 7) / 8;
    // A record's bytes as atomic words, and the seq of the record they hold (0 while written).
    struct Slot {
        std::atomic<uint64_t> seq{0};
        std::atomic<uint64_t> words[kWords];
    };

    const std::size_t capacity_;
    const std::unique_ptr<Slot[]> slots_;
    std::atomic<uint64_t> last_{0};
};

}  // namespace vdx
