#include "values/trend_recorder.h"

#include <QDir>

#include <cerrno>

#include "common/captions.h"

namespace vdx {

TrendRecorder::~TrendRecorder() {
    stop();
}

QString TrendRecorder::start(const QString& path, const QString& header) {
    stop();
    lines_ = 0;
    file_.setFileName(path);
    // Unbuffered: every line goes to the system at once, and a full disk shows at that line.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        const QString why = file_.errorString();
        return captionFor("Cannot record to %1: %2", "无法记录到 %1：%2").arg(QDir::toNativeSeparators(path), why);
    }
    return writeBytes(header.toUtf8());
}

QString TrendRecorder::write(const QString& line) {
    if (!file_.isOpen())
        return captionFor("Not recording", "未在记录");
    const QString error = writeBytes(line.toUtf8());
    if (error.isEmpty())
        ++lines_;
    return error;
}

QString TrendRecorder::writeBytes(const QByteArray& bytes) {
    errno = 0;
    if (file_.write(bytes) == bytes.size())
        return {};
    // A write cut short (the disk filled up half way) leaves no error in the
    // file object: the system's reason is in errno.
    const int error = errno != 0 ? errno : EIO;
    const QString why = file_.error() != QFileDevice::NoError ? file_.errorString() : qt_error_string(error);
    const QString path = file_.fileName();
    file_.close();
    return captionFor("Recording to %1 stopped: %2", "记录到 %1 已停止：%2").arg(QDir::toNativeSeparators(path), why);
}

void TrendRecorder::stop() {
    if (file_.isOpen())
        file_.close();
}

}  // namespace vdx
