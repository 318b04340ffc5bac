#pragma once
// The line's health at a glance, from the link's traffic counters: a short
// line of the counters for the status bar, and a colour from the error rate
// of the last seconds (green, amber, red; grey while nothing goes out).

#include <QString>

#include <cstddef>
#include <deque>

#include "link/link_traffic.h"

namespace vdx {

enum class LineHealth {
    Idle,      // no request in the window: nothing to judge
    Good,      // every request got a usable reply
    Doubtful,  // some failed (time-outs, bad checksums, …)
    Bad,       // kBadFailureShare or more failed
};

// From this share of failed requests on (in the window), the line is Bad.
inline constexpr double kBadFailureShare = 0.2;

// The health of the requests counted in `recent`. Exception replies are
// answers: they do not make the line look worse.
LineHealth lineHealth(const LinkTraffic& recent);

// The counts of `newer` less those of `older` (a later and an earlier copy of
// the same counters); the worst turnaround is newer's.
LinkTraffic trafficBetween(const LinkTraffic& older, const LinkTraffic& newer);

// The counters over the last few copies: add a copy at each tick (once a
// second), and recent() is what happened between the oldest kept and the
// newest. Counters that went back (a new link) start the window afresh.
class TrafficWindow {
public:
    explicit TrafficWindow(std::size_t ticks = 10) : ticks_(ticks < 1 ? 1 : ticks) {}
    void add(const LinkTraffic& snapshot);
    LinkTraffic recent() const;
    const LinkTraffic& latest() const { return copies_.empty() ? empty_ : copies_.back(); }

private:
    std::size_t ticks_;
    std::deque<LinkTraffic> copies_;
    LinkTraffic empty_;
};

// "req 1234 · t/o 2 · crc 0 · exc 1 · avg 12 ms / max 48 ms" (other failures,
// when there are any, as "· other 3" after crc); empty before the first request.
QString healthLine(const LinkTraffic& traffic);

}  // namespace vdx
