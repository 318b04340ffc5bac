#pragma once
// Live recording of the trend to a CSV file: a header, then one line a cycle,
// each written through to the system as it comes, so that a crash loses at
// most the line being written. A write that fails (a full disk, a file that
// went away) closes the file and says why; the lines before it stay.

#include <QFile>
#include <QString>

#include <cstdint>

namespace vdx {

class TrendRecorder {
public:
    TrendRecorder() = default;
    ~TrendRecorder();
    TrendRecorder(const TrendRecorder&) = delete;
    TrendRecorder& operator=(const TrendRecorder&) = delete;

    // Creates (or replaces) `path` and writes `header`. Returns the error in
    // words, empty when recording has begun.
    QString start(const QString& path, const QString& header);
    // Writes one line (with its line end). Returns the error in words, empty
    // on success; after an error recording has stopped.
    QString write(const QString& line);
    // Closes the file; nothing when not recording.
    void stop();

    bool recording() const { return file_.isOpen(); }
    QString path() const { return file_.fileName(); }
    // Lines written since start, the header not counted.
    int64_t lines() const { return lines_; }

private:
    QString writeBytes(const QByteArray& bytes);

    QFile file_;
    int64_t lines_ = 0;
};

}  // namespace vdx
