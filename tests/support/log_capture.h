#pragma once
// Collects the messages of the log channel (qInfo and friends), without the
// line prefix, from construction until destruction; safe from any thread.
// The debug lines of the vdx categories come only under a VerboseLog.
//
// The lines stay readable after the capture ends, until the next capture
// starts, and every member is static, so a lambda without captures may ask too:
//   { LogCapture log; doIt(); }  EXPECT_EQ(LogCapture::lines(), QStringList{"done"});
//
// Every read hands out a deep copy: sharing the list with the logging thread
// would hide the hand-over inside Qt's (uninstrumented) reference counting
// from ThreadSanitizer.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

#include "common/logging.h"

// The debug lines of the vdx categories (the poll cycle's, every parameter
// read's) logged while it lives, as --verbose does; off again after it.
class VerboseLog {
public:
    VerboseLog() { vdx::setVerboseLog(true); }
    ~VerboseLog() { vdx::setVerboseLog(false); }
    VerboseLog(const VerboseLog&) = delete;
    VerboseLog& operator=(const VerboseLog&) = delete;
};

class LogCapture {
public:
    LogCapture() {
        std::lock_guard lock(mutex());
        stored().clear();
        previous_ = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every line so far.
    static QStringList lines() {
        std::lock_guard lock(mutex());
        return deepCopy(stored());
    }
    // Every line so far; the capture starts afresh.
    static QStringList take() {
        std::lock_guard lock(mutex());
        QStringList out = deepCopy(stored());
        stored().clear();
        return out;
    }
    static int count(const QString& line) {
        std::lock_guard lock(mutex());
        return static_cast<int>(stored().count(line));
    }
    static bool contains(const QString& line) { return count(line) > 0; }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message) {
        std::lock_guard lock(mutex());
        stored().append(QString(message.constData(), message.size()));
    }
    static QStringList deepCopy(const QStringList& from) {
        QStringList copy;
        copy.reserve(from.size());
        for (const QString& s : from) copy.append(QString(s.constData(), s.size()));
        return copy;
    }
    // A standard mutex, so that ThreadSanitizer sees it (Qt's own are futexes
    // inside the uninstrumented Qt library).
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static QStringList& stored() {
        static QStringList l;
        return l;
    }
    QtMessageHandler previous_ = nullptr;
};
