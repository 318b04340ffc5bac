#pragma once
// What vdx-cli prints: tables (or one JSON document with --json) on standard
// output, messages on standard error, and a progress line on standard error
// only while it is a terminal.

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace vdx::cli {

// The exit status of a run with two outcomes: the first that applies of
// interrupted, link error, usage, write failed, differences, done.
int worseExit(int a, int b);

// Columns a text takes in a terminal: East Asian wide characters take two.
int displayWidth(const QString& text);

struct TextTable {
    QStringList headers;
    std::vector<QStringList> rows;
};

// The table as text: the header line, a rule, a line per row; every column
// but the last padded to its widest cell (by displayWidth), two spaces apart.
QString formatTable(const TextTable& table);

class Output {
public:
    // `progress`: show the progress line (standard error is a terminal).
    Output(bool json, bool progress);
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    bool json() const { return json_; }

    // Human output on standard output; nothing in JSON mode.
    void print(const QString& text);
    void printLine(const QString& line) { print(line + QLatin1Char('\n')); }
    void printTable(const TextTable& table) { print(formatTable(table)); }
    // One line on standard output in either mode (monitor's CSV and JSON lines).
    void emitLine(const QString& line);
    // A message line on standard error, in either mode.
    void error(const QString& line);

    // The JSON document, printed by finish() in JSON mode when it holds anything.
    QJsonObject& document() { return document_; }
    void finish();

    // "what  done/total" on standard error, rewritten in place; nothing
    // unless standard error is a terminal.
    void progress(const QString& what, int done, int total);
    void endProgress();

private:
    void clearProgress();
    const bool json_;
    const bool showProgress_;
    bool progressShown_ = false;
    QJsonObject document_;
};

}  // namespace vdx::cli
