#pragma once
// Collects the messages of the log channel (qInfo and friends) while alive,
// without the line prefix; safe from any thread.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

class LogCapture {
public:
    LogCapture() {
        std::lock_guard lock(mutex());
        lines() = {};
        previous_ = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList take() {
        std::lock_guard lock(mutex());
        QStringList out = lines();
        lines().clear();
        return out;
    }
    int count(const QString& line) {
        std::lock_guard lock(mutex());
        return static_cast<int>(lines().count(line));
    }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message) {
        std::lock_guard lock(mutex());
        lines().append(message);
    }
    // A standard mutex, so that ThreadSanitizer sees it (Qt's own are futexes
    // inside the uninstrumented Qt library).
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static QStringList& lines() {
        static QStringList l;
        return l;
    }
    QtMessageHandler previous_ = nullptr;
};
