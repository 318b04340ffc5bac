#pragma once
// The two diagnostic channels: log lines on standard error (local date, time,
// short source file and line, then the operands separated by spaces) through
// Qt's message handler, and plain lines on standard output.
//
// Log from anywhere with   qInfo().noquote() << "text" << value;
// Print a plain line with  vdx::printLine("ok");
// Lines only a developer reads go to a category of their own, whose debug
// lines are off unless asked for (--verbose):  qCDebug(vdx::pollLog).noquote() << …;

#include <QDateTime>
#include <QLoggingCategory>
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

// "vdx.poll": the status poller's line of every cycle (the running frequency read).
Q_DECLARE_LOGGING_CATEGORY(pollLog)
// "vdx.read": read all's line of every parameter read.
Q_DECLARE_LOGGING_CATEGORY(readLog)

// Turns the debug lines of every vdx category on (--verbose) or off again;
// warnings and the lines a user acts on are logged either way. The
// environment's QT_LOGGING_RULES still win over it.
void setVerboseLog(bool on);

}  // namespace vdx
