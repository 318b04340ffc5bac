#pragma once
// Files replaced whole or not at all: the bytes go into a temporary file
// beside the file (QSaveFile), which is synced and renamed over it only when
// every byte went in. A full disk, a file too large or a rename that fails
// leave the old file as it was and no temporary file behind.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace vdx {

// What replacing a file did.
struct WholeFileWrite {
    bool opened = false;  // the temporary file could be made
    qint64 written = 0;   // bytes that went into it
    QString error;        // the system's words; empty when the file was replaced
    bool ok() const { return error.isEmpty(); }
};

// Replaces `path` with `bytes` as above.
WholeFileWrite replaceFileWhole(const QString& path, QByteArrayView bytes);

// The same, the error in words naming the file ("Cannot write <path>: <why>",
// in the language in use); empty on success.
QString writeFileWhole(const QString& path, QByteArrayView bytes);

}  // namespace vdx
