#pragma once
// The hand-over of log lines to a window (the log pane): every line the log
// handler writes to standard error is also posted here, from whatever thread
// logged it, and reaches the window's thread in batches (a QueuedBatch: the
// first line after a batch was taken queues one call there). Lines beyond the
// limit that nobody took push the oldest out. Standard error is not changed
// by it.

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/queued_batch.h"

namespace vdx {

// One log line as standard error shows it (the prefix included), with its level.
struct LogLine {
    QtMsgType type = QtInfoMsg;
    QString text;
};

// Rank of a level, lowest first: debug 0, info 1, warning 2, critical 3, fatal 4.
int logSeverity(QtMsgType type);

class LogFeed {
public:
    // As many lines as the log pane lists: a pane hidden for a while takes
    // what waited and misses none it would have listed.
    static constexpr std::size_t kDefaultLimit = 10000;

    explicit LogFeed(std::size_t limit = kDefaultLimit);

    // Lines are kept only while open (nobody takes them otherwise).
    void setOpen(bool open) { open_.store(open, std::memory_order_relaxed); }
    bool isOpen() const { return open_.load(std::memory_order_relaxed); }

    // Any thread: keeps `text` (moved in, never shared) while open.
    void post(QtMsgType type, QString text);

    // The window's thread: the lines come to `deliver` through `inbox`, in
    // batches, oldest first; those waiting now come at once. Replaces the
    // window before.
    void connect(const CallInbox& inbox, QueuedBatch<LogLine>::Deliver deliver);
    // No window from now on: lines wait (up to the limit) for the next.
    void disconnect();

    // Any thread: every line waiting, oldest first (they go to no window then).
    std::vector<LogLine> take();
    // Lines pushed out before anyone took them, in all.
    uint64_t dropped() const;

private:
    std::atomic<bool> open_{false};
    QueuedBatch<LogLine> lines_;
};

// The feed the log handler (installLogHandler) posts every line to; closed
// until the program opens it for its log pane.
LogFeed& logFeed();

}  // namespace vdx
