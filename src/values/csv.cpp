/*
 * Builds CSV text in memory, field by field and line by line, and hands the finished text as UTF-8
 * bytes to writeFileWhole, whose result goes back unchanged.
 */
#include "values/csv.h"

namespace vdx {

void appendCsvField(QString& line, const QString& field) {
    const bool quote = field.contains(u',') || field.contains(u'"') || field.contains(u'\r') || field.contains(u'\n');
    if (!quote) {
        line += field;
        return;
    }
    line += u'"';
    // Works on a copy since the field is const: a"b ends up as "a""b".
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

}  // namespace vdx
