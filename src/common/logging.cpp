#include "common/logging.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>
#include <cstring>

#include "common/log_feed.h"

namespace vdx {

namespace {
// Serialises whole lines on both streams so that lines of the poller and the
// GUI thread never mix.
QMutex& streamMutex() {
    static QMutex m;
    return m;
}

const char* shortFile(const char* file) {
    if (file == nullptr)
        return "?";
    const char* slash = std::strrchr(file, '/');
    const char* backslash = std::strrchr(file, '\\');
    const char* cut = slash > backslash ? slash : backslash;
    return cut ? cut + 1 : file;
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    QString text = logLinePrefix(QDateTime::currentDateTime(), context.file, context.line) + message;
    const QByteArray line = text.toUtf8();
    {
        QMutexLocker lock(&streamMutex());
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
        // The log pane's copy: the same line, in the same order, handed over
        // whole (this thread keeps no share of it).
        LogFeed& feed = logFeed();
        if (feed.isOpen())
            feed.post(type, std::move(text));
    }
    if (type == QtFatalMsg)
        std::abort();
}
}  // namespace

QString logLinePrefix(const QDateTime& local, const char* file, int line) {
    return local.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss ")) + QString::fromUtf8(shortFile(file)) +
           QLatin1Char(':') + QString::number(line) + QStringLiteral(": ");
}

void installLogHandler() {
    qInstallMessageHandler(handler);
}

// Their debug lines are off until setVerboseLog turns them on.
Q_LOGGING_CATEGORY(pollLog, "vdx.poll", QtInfoMsg)
Q_LOGGING_CATEGORY(readLog, "vdx.read", QtInfoMsg)

void setVerboseLog(bool on) {
    QLoggingCategory::setFilterRules(on ? QStringLiteral("vdx.*.debug=true") : QString());
}

void printLine(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    QMutexLocker lock(&streamMutex());
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace vdx
