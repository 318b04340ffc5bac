#include "values/csv.h"

#include <QDir>
#include <QSaveFile>

#include "common/captions.h"

namespace vdx {

void appendCsvField(QString& line, const QString& field) {
    const bool quote = field.contains(u',') || field.contains(u'"') || field.contains(u'\r') || field.contains(u'\n');
    if (!quote) {
        line += field;
        return;
    }
    line += u'"';
    line += QString(field).replace(u'"', QStringLiteral("\"\""));
    line += u'"';
}

QString csvLine(const QStringList& fields) {
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += u',';
        appendCsvField(line, fields[i]);
    }
    return line + QStringLiteral("\r\n");
}

QString writeCsvFile(const QString& path, const QString& text) {
    return writeFileWhole(path, text.toUtf8());
}

QString writeFileWhole(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes beside the file and renames over it on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return captionFor("Cannot write %1: %2", "无法写入 %1：%2").arg(QDir::toNativeSeparators(path), why);
    }
    return {};
}

}  // namespace vdx
