#include "values/whole_file.h"

#include <QDir>
#include <QSaveFile>

#include "common/captions.h"

namespace vdx {

WholeFileWrite replaceFileWhole(const QString& path, QByteArrayView bytes) {
    WholeFileWrite result;
    // Unbuffered, so that a short write shows at once: with Qt's write buffer
    // the failure comes at the close inside commit(), which then renames the
    // cut file over the old one all the same.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        result.error = file.errorString();
        return result;
    }
    result.opened = true;
    // A short write is followed by another, which fails with the system's reason (a full disk).
    while (result.written < bytes.size()) {
        const qint64 n = file.write(bytes.data() + result.written, bytes.size() - result.written);
        if (n <= 0)
            break;
        result.written += n;
    }
    if (result.written != bytes.size()) {
        result.error = file.errorString();
        file.cancelWriting();  // the temporary file goes with `file`
        return result;
    }
    if (!file.commit())
        result.error = file.errorString();
    return result;
}

QString writeFileWhole(const QString& path, QByteArrayView bytes) {
    const WholeFileWrite write = replaceFileWhole(path, bytes);
    if (write.ok())
        return {};
    return captionFor("Cannot write %1: %2", "无法写入 %1：%2").arg(QDir::toNativeSeparators(path), write.error);
}

}  // namespace vdx
