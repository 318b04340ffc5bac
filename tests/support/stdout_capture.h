#pragma once
// Captures what the program writes to standard output (file descriptor 1)
// between construction and finish(); call finish() before any check so that
// the test framework's own output is not captured.
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

class StdoutCapture {
public:
    StdoutCapture() {
        std::fflush(stdout);
        file_ = std::tmpfile();
        saved_ = dup(1);
        if (file_ != nullptr && saved_ >= 0)
            dup2(fileno(file_), 1);
    }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;
    ~StdoutCapture() { finish(); }

    // Restores standard output and returns the captured text.
    QString finish() {
        if (file_ == nullptr)
            return text_;
        std::fflush(stdout);
        if (saved_ >= 0) {
            dup2(saved_, 1);
            close(saved_);
            saved_ = -1;
        }
        std::rewind(file_);
        QByteArray bytes;
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) bytes.append(buffer, static_cast<qsizetype>(n));
        std::fclose(file_);
        file_ = nullptr;
        text_ = QString::fromUtf8(bytes);
        return text_;
    }

    // The program's captured lines, without the final empty one and without
    // the messages Qt Test itself logs to standard output ("QWARN  : ...").
    QStringList lines() {
        static const QRegularExpression testLog(QStringLiteral("^Q(WARN|DEBUG|INFO|SYSTEM|CRITICAL|FATAL) *: "));
        QStringList all = finish().split(QLatin1Char('\n'));
        if (!all.isEmpty() && all.last().isEmpty())
            all.removeLast();
        all.removeIf([](const QString& line) { return testLog.match(line).hasMatch(); });
        return all;
    }

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
    QString text_;
};
