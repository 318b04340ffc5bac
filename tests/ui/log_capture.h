/*
 * Swaps in a process-wide Qt message handler and puts the previous one back on destruction. The
 * handler is a plain function without an object, so buffer and mutex are static and shared: a
 * second instance clears the first one's lines, and nested instances must end in reverse order.
 */
#pragma once
// Collects the messages of the log channel (qInfo and friends) while alive,
// without the line prefix; safe from any thread.
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class LogCapture {
public:
    LogCapture() {
        QMutexLocker lock(&mutex());
        lines() = {};
        previous_ = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Empties the buffer, so the next call returns only newer messages.
    QStringList take() {
        QMutexLocker lock(&mutex());
        QStringList out = lines();
        lines().clear();
        return out;
    }
    int count(const QString& line) {
        QMutexLocker lock(&mutex());
        return static_cast<int>(lines().count(line));
    }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message) {
        QMutexLocker lock(&mutex());
        lines().append(message);
    }
    static QMutex& mutex() {
        static QMutex m;
        return m;
    }
    static QStringList& lines() {
        static QStringList l;
        return l;
    }
    QtMessageHandler previous_ = nullptr;
};
