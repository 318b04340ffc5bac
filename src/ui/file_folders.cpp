/*
 * Chooses where a file dialog starts by asking two callbacks kept in one variable shared by these
 * functions; until they are set, callers get their own fallback back and nothing is remembered.
 */
#include "ui/file_folders.h"

#include <QDir>
#include <QFileInfo>

namespace vdx {

namespace {
DialogFolderMemory memory;
}  // namespace

void setDialogFolderMemory(DialogFolderMemory m) {
    memory = std::move(m);
}

QString dialogFolder(FileFolder kind, const QString& fallback) {
    if (!memory.folder)
        return fallback;
    const QString folder = memory.folder(kind);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : fallback;
}

QString dialogStartPath(FileFolder kind, const QString& suggested) {
    const QString folder = dialogFolder(kind);
    if (folder.isEmpty())
        return suggested;
    // Only the file name of `suggested` is kept: "/a/x.txt" with folder "/b" gives "/b/x.txt".
    return QDir(folder).filePath(QFileInfo(suggested).fileName());
}

void rememberDialogFolder(FileFolder kind, const QString& chosenFile) {
    if (memory.remember && !chosenFile.isEmpty())
        memory.remember(kind, chosenFile);
}

}  // namespace vdx
