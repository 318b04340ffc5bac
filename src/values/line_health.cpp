/*
 * Grades a link and words its counters for display. The window keeps snapshots of running totals,
 * and the difference between its oldest and newest has the same type as a snapshot, so the grading
 * and the text line accept either totals or a difference.
 */
#include "values/line_health.h"

#include "common/captions.h"

namespace vdx {

LineHealth lineHealth(const LinkTraffic& recent) {
    // Also keeps the division below from having a zero divisor.
    if (recent.requests == 0)
        return LineHealth::Idle;
    const uint64_t failed = recent.failures();
    if (failed == 0)
        return LineHealth::Good;
    // The threshold itself counts as Bad: 2 failures in 10 requests give 0.2 and Bad, 1 in 10
    // gives Doubtful.
    const double share = static_cast<double>(failed) / static_cast<double>(recent.requests);
    return share >= kBadFailureShare ? LineHealth::Bad : LineHealth::Doubtful;
}

LinkTraffic trafficBetween(const LinkTraffic& older, const LinkTraffic& newer) {
    LinkTraffic d;
    d.requests = newer.requests - older.requests;
    d.replies = newer.replies - older.replies;
    d.exceptions = newer.exceptions - older.exceptions;
    d.timeouts = newer.timeouts - older.timeouts;
    d.crcErrors = newer.crcErrors - older.crcErrors;
    d.foreignStation = newer.foreignStation - older.foreignStation;
    d.badReplies = newer.badReplies - older.badReplies;
    d.ioErrors = newer.ioErrors - older.ioErrors;
    d.retries = newer.retries - older.retries;
    d.turnaroundTotal = newer.turnaroundTotal - older.turnaroundTotal;
    // A maximum cannot be subtracted like a count, so this one may date from before `older`.
    d.worstTurnaround = newer.worstTurnaround;
    return d;
}

void TrafficWindow::add(const LinkTraffic& snapshot) {
    if (!copies_.empty() && snapshot.requests < copies_.back().requests)
        copies_.clear();  // a new link: its counters began at zero
    copies_.push_back(snapshot);
    // The oldest kept is the window's start: ticks_ intervals need ticks_ + 1 copies.
    while (copies_.size() > ticks_ + 1) copies_.pop_front();
}

LinkTraffic TrafficWindow::recent() const {
    if (copies_.empty())
        return {};
    if (copies_.size() == 1)
        return copies_.front();  // a link younger than a tick: all it did is recent
    // Until the window has filled, this spans only the time since the first copy kept.
    return trafficBetween(copies_.front(), copies_.back());
}

namespace {
// Rounds to the nearest millisecond: 1499 µs gives "1", 1500 µs gives "2". Times from 1 to 999 µs
// show as "<1", so that a measured time does not look like none; zero stays "0".
QString ms(std::chrono::microseconds us) {
    return us.count() > 0 && us.count() < 1000 ? QStringLiteral("<1") : QString::number((us.count() + 500) / 1000);
}
}  // namespace

QString healthLine(const LinkTraffic& t) {
    if (t.requests == 0)
        return {};
    const QString dot = QStringLiteral(" · ");
    QString line = captionFor("req %1", "请求 %1").arg(t.requests) + dot +
                   captionFor("t/o %1", "超时 %1").arg(t.timeouts) + dot +
                   captionFor("crc %1", "校验 %1").arg(t.crcErrors);
    // The rarer failures share one figure, left out while it is zero to keep the line short.
    const uint64_t other = t.foreignStation + t.badReplies + t.ioErrors;
    if (other > 0)
        line += dot + captionFor("other %1", "其他 %1").arg(other);
    line += dot + captionFor("exc %1", "异常 %1").arg(t.exceptions);
    // Without a reply there is no turnaround to average, so the times are left out.
    if (t.replies > 0)
        line += dot + captionFor("avg %1 ms / max %2 ms", "平均 %1 ms / 最长 %2 ms")
                          .arg(ms(t.meanTurnaround()), ms(t.worstTurnaround));
    return line;
}

}  // namespace vdx
