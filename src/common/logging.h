#pragma once
// The two diagnostic channels: log lines on standard error (local date, time,
// short source file and line, then the operands separated by spaces) through
// Qt's message handler, and plain lines on standard output.
//
// Log from anywhere with   qInfo().noquote() << "text" << value;
// Print a plain line with  vdx::printLine("ok");

#include <QDateTime>
#include <QString>

namespace vdx {

// "2026/12/15 11:50:35 gui.cpp:42: " for a message logged at gui.cpp line 42.
QString logLinePrefix(const QDateTime& local, const char* file, int line);

// Routes every qDebug/qInfo/qWarning/qCritical line to standard error in the
// log format, and the same line to logFeed() while that is open (the log
// pane); safe to call from any thread once.
void installLogHandler();

// One plain line on standard output, flushed at once (thread-safe).
void printLine(const QString& line);

}  // namespace vdx
