#pragma once
// The link's traffic counters: what went over the line since the link was
// opened, by outcome, with the turnaround of the replies. The link thread
// counts each request as it ends; any thread (the GUI's status bar, a traffic
// view) takes a copy at any time without waiting on the line.

#include <QString>

#include <chrono>
#include <cstdint>
#include <mutex>

#include "common/outcome.h"

namespace vdx {

// A copy of the counters. Every request sent is one request, a retry too;
// each request ends in exactly one of the outcomes below, so
// requests == replies + timeouts + crcErrors + foreignStation + badReplies + ioErrors.
struct LinkTraffic {
    uint64_t requests = 0;                         // sent, retries included
    uint64_t replies = 0;                          // answered by the drive: values, an echo or an exception
    uint64_t exceptions = 0;                       // of the replies, exception replies
    uint64_t timeouts = 0;                         // no (complete) reply in time
    uint64_t crcErrors = 0;                        // a reply with a wrong checksum
    uint64_t foreignStation = 0;                   // a reply from another station, or noise
    uint64_t badReplies = 0;                       // a wrong function, length or echo, or a line out of step
    uint64_t ioErrors = 0;                         // the port failed
    uint64_t retries = 0;                          // of the requests, those sent again after a failure
    uint64_t strays = 0;                           // replies to no request under way, thrown away
    std::chrono::microseconds turnaroundTotal{0};  // summed over the replies
    std::chrono::microseconds worstTurnaround{0};  // the longest of one reply

    // Requests that got no usable reply (everything but replies).
    uint64_t failures() const { return requests - replies; }
    // Mean turnaround of the replies; 0 before the first.
    std::chrono::microseconds meanTurnaround() const {
        return replies == 0 ? std::chrono::microseconds(0)
                            : turnaroundTotal / static_cast<std::chrono::microseconds::rep>(replies);
    }
    friend bool operator==(const LinkTraffic&, const LinkTraffic&) = default;
};

class TrafficCounters {
public:
    // Link thread: one request ended with `kind` after `turnaround` (used for
    // replies only); `retry` when it was a request sent again; `strays` frames
    // were thrown away while it waited. A request that never reached the line
    // (LinkError::Closed) is not counted.
    void record(LinkError kind, std::chrono::microseconds turnaround, bool retry, int strays = 0);
    // Any thread; never waits on a transaction.
    LinkTraffic snapshot() const;
    // Back to zero (a new link).
    void reset();

private:
    // Protects traffic_; held only to count or to copy, never across a transaction.
    mutable std::mutex mutex_;
    LinkTraffic traffic_;
};

// The counters in one short line for the status bar:
// "Link: 120 requests, 2 failed, 1 retried, reply 12 ms (worst 40 ms)";
// empty before the first request.
QString trafficLine(const LinkTraffic& traffic);
// Every counter in words, one outcome after the other (the line's tooltip):
// "Requests 120 (1 retried): 118 replies (1 exceptions), 2 time-outs, 0 bad
// checksums, 0 from another station, 0 wrong replies, 0 port errors.
// Reply after 12 ms on average, 40 ms at worst.", and when frames were thrown
// away " 3 stray replies thrown away."
QString trafficDetails(const LinkTraffic& traffic);

}  // namespace vdx
