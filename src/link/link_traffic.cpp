/*
 * Counts how each request on the link ended and puts the counts into words. record, snapshot and
 * reset share one mutex; the two text functions work on a copy taken by snapshot, so they need no
 * lock and all figures in one text belong to the same moment.
 */
#include "link/link_traffic.h"

#include <algorithm>

#include "common/captions.h"

namespace vdx {

void TrafficCounters::record(LinkError kind, std::chrono::microseconds turnaround, bool retry, int strays) {
    // Left before anything is counted, so `requests` stays the sum of the outcomes.
    if (kind == LinkError::Closed)
        return;
    std::lock_guard lock(mutex_);
    LinkTraffic& t = traffic_;
    ++t.requests;
    // A negative count would wrap to a huge number when converted to unsigned.
    t.strays += static_cast<uint64_t>(std::max(strays, 0));
    if (retry)
        ++t.retries;
    switch (kind) {
        case LinkError::None:
        case LinkError::Exception:
            // An exception is still an answer, so it counts as a reply, adds to the turnaround and
            // is not among the failures.
            ++t.replies;
            if (kind == LinkError::Exception)
                ++t.exceptions;
            turnaround = std::max(turnaround, std::chrono::microseconds(0));
            t.turnaroundTotal += turnaround;
            t.worstTurnaround = std::max(t.worstTurnaround, turnaround);
            break;
        case LinkError::Timeout: ++t.timeouts; break;
        case LinkError::BadCrc: ++t.crcErrors; break;
        case LinkError::ForeignStation: ++t.foreignStation; break;
        case LinkError::BadReply: ++t.badReplies; break;
        case LinkError::Io: ++t.ioErrors; break;
        case LinkError::Closed: break;
    }
}

LinkTraffic TrafficCounters::snapshot() const {
    std::lock_guard lock(mutex_);
    return traffic_;
}

void TrafficCounters::reset() {
    std::lock_guard lock(mutex_);
    traffic_ = {};
}

namespace {
// Whole milliseconds, but a fast line's turnaround is not shown as 0.
QString ms(std::chrono::microseconds us) {
    // Rounds to the nearest: 12499 us gives 12, 12500 gives 13, 400 gives "<1", and an exact 0
    // stays 0.
    return us.count() > 0 && us.count() < 1000 ? QStringLiteral("<1") : QString::number((us.count() + 500) / 1000);
}
}  // namespace

QString trafficLine(const LinkTraffic& t) {
    if (t.requests == 0)
        return {};
    QString line = captionFor("Link: %1 requests, %2 failed, %3 retried", "通讯：%1 次请求，%2 次失败，%3 次重试")
                       .arg(t.requests)
                       .arg(t.failures())
                       .arg(t.retries);
    // Without replies the mean would read 0 ms, so the part is left out.
    if (t.replies > 0)
        line += captionFor(", reply %1 ms (worst %2 ms)", "，应答 %1 ms（最长 %2 ms）")
                    .arg(ms(t.meanTurnaround()), ms(t.worstTurnaround));
    return line;
}

QString trafficDetails(const LinkTraffic& t) {
    // Each arg call fills the lowest marker left, so the calls must keep the order of the numbers
    // in both languages.
    QString text = captionFor(
                       "Requests %1 (%2 retried): %3 replies (%4 exceptions), %5 time-outs, %6 bad checksums, "
                       "%7 from another station, %8 wrong replies, %9 port errors.",
                       "请求 %1 次（重试 %2 次）：应答 %3 次（异常 %4 次），超时 %5 次，校验错误 %6 次，"
                       "其他站应答 %7 次，错误应答 %8 次，端口错误 %9 次。")
                       .arg(t.requests)
                       .arg(t.retries)
                       .arg(t.replies)
                       .arg(t.exceptions)
                       .arg(t.timeouts)
                       .arg(t.crcErrors)
                       .arg(t.foreignStation)
                       .arg(t.badReplies)
                       .arg(t.ioErrors);
    if (t.replies > 0)
        text += captionFor(" Reply after %1 ms on average, %2 ms at worst.", "平均 %1 ms 应答，最长 %2 ms。")
                    .arg(ms(t.meanTurnaround()), ms(t.worstTurnaround));
    // Strays belong to no request and are not part of the sum above.
    if (t.strays > 0)
        text += captionFor(" %1 stray replies thrown away.", "丢弃多余应答 %1 次。").arg(t.strays);
    return text;
}

}  // namespace vdx
