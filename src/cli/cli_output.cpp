/*
 * Writes UTF-8 text to standard output and standard error, flushing after each write, and lays
 * tables out by terminal columns instead of characters. Output's print, emitLine, error and finish
 * first call clearProgress, so a progress line left on the terminal is erased before other text
 * follows; progressShown_ carries that state between calls. In JSON mode print stays silent while
 * the caller fills the document, and finish, called last, prints it.
 */
#include "cli/cli_output.h"

#include <QJsonDocument>

#include <algorithm>
#include <cstdio>

#include "cli/cli_options.h"

namespace vdx::cli {

namespace {

void write(std::FILE* file, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), file);
    std::fflush(file);
}

// Severity is kept apart from the numeric codes because their order differs: worseExit(kExitLink,
// kExitWriteFailed) compares 4 with 2 and keeps exit code 2, though 4 is the larger code. A code
// not listed ranks with kExitDone.
int rank(int status) {
    switch (status) {
        case kExitInterrupted: return 5;
        case kExitLink: return 4;
        case kExitUsage: return 3;
        case kExitWriteFailed: return 2;
        case kExitDiffers: return 1;
        default: return 0;
    }
}

bool wide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

int worseExit(int a, int b) {
    return rank(b) > rank(a) ? b : a;
}

int displayWidth(const QString& text) {
    int width = 0;
    for (const char32_t c : text.toUcs4()) width += wide(c) ? 2 : 1;
    return width;
}

QString formatTable(const TextTable& table) {
    const auto columns = static_cast<std::size_t>(table.headers.size());
    std::vector<int> widths(columns, 0);
    const auto measure = [&](const QStringList& cells) {
        for (std::size_t c = 0; c < columns && c < static_cast<std::size_t>(cells.size()); ++c)
            widths[c] = std::max(widths[c], displayWidth(cells[static_cast<qsizetype>(c)]));
    };
    measure(table.headers);
    for (const QStringList& row : table.rows) measure(row);
    const auto line = [&](const QStringList& cells) {
        QString out;
        for (std::size_t c = 0; c < columns; ++c) {
            const QString cell =
                c < static_cast<std::size_t>(cells.size()) ? cells[static_cast<qsizetype>(c)] : QString();
            out += cell;
            // Padding is counted in terminal columns: "代码" takes 4, so in a column 6 wide it gets
            // 6 - 4 + 2 = 4 spaces. QString's own length, 2, would push the next column out of
            // line.
            if (c + 1 < columns)
                out += QString(widths[c] - displayWidth(cell) + 2, QLatin1Char(' '));
        }
        while (out.endsWith(QLatin1Char(' '))) out.chop(1);
        return out + QLatin1Char('\n');
    };
    QString out = line(table.headers);
    int total = 0;
    for (std::size_t c = 0; c < columns; ++c) total += widths[c] + (c + 1 < columns ? 2 : 0);
    out += QString(total, QLatin1Char('-')) + QLatin1Char('\n');
    for (const QStringList& row : table.rows) out += line(row);
    return out;
}

Output::Output(bool json, bool progress) : json_(json), showProgress_(progress) {}

void Output::print(const QString& text) {
    if (json_)
        return;
    clearProgress();
    write(stdout, text);
}

void Output::emitLine(const QString& line) {
    clearProgress();
    write(stdout, line + QLatin1Char('\n'));
}

void Output::error(const QString& line) {
    clearProgress();
    write(stderr, line + QLatin1Char('\n'));
}

void Output::finish() {
    clearProgress();
    if (json_ && !document_.isEmpty())
        write(stdout, QString::fromUtf8(QJsonDocument(document_).toJson(QJsonDocument::Indented)));
}

void Output::progress(const QString& what, int done, int total) {
    if (!showProgress_)
        return;
    write(stderr, QStringLiteral("\r\033[K%1  %2/%3").arg(what).arg(done).arg(total));
    progressShown_ = true;
}

void Output::endProgress() {
    clearProgress();
}

void Output::clearProgress() {
    if (!progressShown_)
        return;
    // Returns to the first column and erases to the end of the line, leaving the cursor where the
    // next text starts.
    write(stderr, QStringLiteral("\r\033[K"));
    progressShown_ = false;
}

}  // namespace vdx::cli
