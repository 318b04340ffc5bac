#pragma once
// The hand-over of log lines to a window (the log pane): every line the log
// handler writes to standard error is also posted here, from whatever thread
// logged it, and the GUI thread takes what came in batches on a timer.
// Posting only appends under a lock held for that; lines beyond the limit
// that nobody took push the oldest out. Standard error is not changed by it.

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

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
    static constexpr std::size_t kDefaultLimit = 5000;

    explicit LogFeed(std::size_t limit = kDefaultLimit);

    // Lines are kept only while open (nobody takes them otherwise).
    void setOpen(bool open) { open_.store(open, std::memory_order_relaxed); }
    bool isOpen() const { return open_.load(std::memory_order_relaxed); }

    // Any thread: keeps `text` (moved in, never shared) while open.
    void post(QtMsgType type, QString text);
    // Any thread (the GUI's timer): every line posted since the last take, oldest first.
    std::vector<LogLine> take();
    // Lines pushed out before anyone took them, in all.
    uint64_t dropped() const;

private:
    const std::size_t limit_;
    std::atomic<bool> open_{false};
    // Protects lines_ and dropped_; held only to append or to swap them out.
    mutable std::mutex mutex_;
    std::deque<LogLine> lines_;
    uint64_t dropped_ = 0;
};

// The feed the log handler (installLogHandler) posts every line to; closed
// until the program opens it for its log pane.
LogFeed& logFeed();

}  // namespace vdx
