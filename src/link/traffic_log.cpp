#include "link/traffic_log.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace vdx {

static_assert(std::is_trivially_copyable_v<TrafficRecord>, "a record is copied as a block of words");
static_assert(std::is_standard_layout_v<TrafficRecord> && offsetof(TrafficRecord, seq) == 0);

namespace {
// The words a record's meaningful bytes take: everything up to the end of its reply bytes.
std::size_t wordsInUse(const TrafficRecord& r) {
    const std::size_t end = offsetof(TrafficRecord, frames) + offsetof(RawFrames, reply) + r.frames.replyLength;
    return (std::min(end, sizeof(TrafficRecord)) + 7) / 8;
}
}  // namespace

TrafficLog::TrafficLog(std::size_t capacity)
    : capacity_(std::max<std::size_t>(capacity, 1)), slots_(new Slot[capacity_]) {
    for (std::size_t i = 0; i < capacity_; ++i)
        for (auto& w : slots_[i].words) w.store(0, std::memory_order_relaxed);
}

TrafficLog::~TrafficLog() = default;

uint64_t TrafficLog::append(const TrafficRecord& record) {
    const uint64_t seq = last_.load(std::memory_order_relaxed) + 1;
    uint64_t words[kWords];
    words[kWords - 1] = 0;  // the bytes past the record, if any
    std::memcpy(words, &record, sizeof record);
    const std::size_t used = wordsInUse(record);
    std::memcpy(words, &seq, sizeof seq);  // seq is the record's first member

    Slot& slot = slots_[seq % capacity_];
    // The sequence lock: 0 while the words change, then the new record's seq.
    // Each word is a release store (a plain store on x86): a reader that sees
    // any new word also sees the 0 stored before it, and so leaves the copy
    // out. (No standalone fences: ThreadSanitizer cannot follow those.)
    slot.seq.store(0, std::memory_order_relaxed);
    for (std::size_t i = 0; i < used; ++i) slot.words[i].store(words[i], std::memory_order_release);
    slot.seq.store(seq, std::memory_order_release);
    last_.store(seq, std::memory_order_release);
    return seq;
}

std::vector<TrafficRecord> TrafficLog::takeSince(uint64_t seq, std::size_t limit) const {
    std::vector<TrafficRecord> out;
    const uint64_t last = lastSeq();
    if (last <= seq || limit == 0)
        return out;
    const uint64_t oldestKept = last >= capacity_ ? last - capacity_ + 1 : 1;
    const uint64_t first = std::max(seq + 1, oldestKept);
    const uint64_t end = std::min(last, first + limit - 1);
    out.reserve(static_cast<std::size_t>(end - first + 1));
    uint64_t words[kWords];
    for (uint64_t s = first; s <= end; ++s) {
        const Slot& slot = slots_[s % capacity_];
        if (slot.seq.load(std::memory_order_acquire) != s)
            continue;  // overwritten by a newer record already
        for (std::size_t i = 0; i < kWords; ++i) words[i] = slot.words[i].load(std::memory_order_acquire);
        if (slot.seq.load(std::memory_order_acquire) != s)
            continue;  // overwritten while it was copied
        TrafficRecord& r = out.emplace_back();
        std::memcpy(&r, words, sizeof r);
        // The words past the reply bytes were not written for this record.
        const std::size_t replyLength = std::min<std::size_t>(r.frames.replyLength, RawFrames::kMaxReply);
        std::fill(r.frames.reply.begin() + static_cast<std::ptrdiff_t>(replyLength), r.frames.reply.end(), 0);
        r.frames.replyLength = static_cast<uint16_t>(replyLength);
        r.frames.requestLength = std::min<uint8_t>(r.frames.requestLength, RawFrames::kMaxRequest);
    }
    return out;
}

}  // namespace vdx
