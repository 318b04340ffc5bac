#include "common/log_feed.h"

#include <algorithm>

namespace vdx {

int logSeverity(QtMsgType type) {
    switch (type) {
        case QtDebugMsg: return 0;
        case QtInfoMsg: return 1;
        case QtWarningMsg: return 2;
        case QtCriticalMsg: return 3;
        case QtFatalMsg: return 4;
    }
    return 1;
}

LogFeed::LogFeed(std::size_t limit) : limit_(std::max<std::size_t>(limit, 1)) {}

void LogFeed::post(QtMsgType type, QString text) {
    if (!isOpen())
        return;
    std::lock_guard lock(mutex_);
    if (lines_.size() >= limit_) {
        lines_.pop_front();
        ++dropped_;
    }
    lines_.push_back(LogLine{type, std::move(text)});
}

std::vector<LogLine> LogFeed::take() {
    std::deque<LogLine> taken;
    {
        std::lock_guard lock(mutex_);
        taken.swap(lines_);
    }
    return {std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end())};
}

uint64_t LogFeed::dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

LogFeed& logFeed() {
    static LogFeed feed;
    return feed;
}

}  // namespace vdx
