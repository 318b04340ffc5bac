#pragma once
// Comma-separated text as spreadsheets read it (RFC 4180): a field with a
// comma, a quote or a line break is quoted and its quotes doubled; lines end
// in CRLF; files are UTF-8 and replaced whole or not at all.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "values/whole_file.h"

namespace vdx {

// Appends `field` to `line`, quoted when it needs to be.
void appendCsvField(QString& line, const QString& field);

// One line of `fields`, with its CRLF.
QString csvLine(const QStringList& fields);

// Writes `text` to `path` in UTF-8 whole or not at all (writeFileWhole): a
// failed write leaves the old file as it was. Returns the error in words,
// empty on success.
QString writeCsvFile(const QString& path, const QString& text);

}  // namespace vdx
