/*
 * Carries log lines from the logging threads to one receiver; the QueuedBatch inside does the
 * locking, the limit and the posting.
 */
#include "common/log_feed.h"

namespace vdx {

// Qt's own enum values cannot be compared for this: QtInfoMsg is numbered after QtFatalMsg.
int logSeverity(QtMsgType type) {
    switch (type) {
        case QtDebugMsg: return 0;
        case QtInfoMsg: return 1;
        case QtWarningMsg: return 2;
        case QtCriticalMsg: return 3;
        case QtFatalMsg: return 4;
    }
    // A value outside the enum ranks as info.
    return 1;
}

LogFeed::LogFeed(std::size_t limit) : lines_(limit) {}

void LogFeed::post(QtMsgType type, QString text) {
    if (isOpen())
        lines_.add(LogLine{type, std::move(text)});
}

void LogFeed::connect(const CallInbox& inbox, QueuedBatch<LogLine>::Deliver deliver) {
    lines_.connect(inbox, std::move(deliver));
}

void LogFeed::disconnect() {
    lines_.disconnect();
}

std::vector<LogLine> LogFeed::take() {
    return lines_.take();
}

uint64_t LogFeed::dropped() const {
    return lines_.pushedOut();
}

LogFeed& logFeed() {
    static LogFeed feed;
    return feed;
}

}  // namespace vdx
