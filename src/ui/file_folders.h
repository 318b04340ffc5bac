#pragma once
// The folder each file dialog starts in: the one the user last chose a file
// in with that dialog, when the program remembers it (values/app_settings.h)
// and it still exists; else the dialog's own start.

#include <QString>

#include <functional>

#include "values/app_settings.h"

namespace vdx {

// Where the folders are kept: the program sets both (none: nothing remembered).
struct DialogFolderMemory {
    std::function<QString(FileFolder)> folder;
    std::function<void(FileFolder, const QString& chosenFile)> remember;
};
void setDialogFolderMemory(DialogFolderMemory memory);

// The folder a dialog of `kind` starts in: the remembered one while it exists, else `fallback`.
QString dialogFolder(FileFolder kind, const QString& fallback = QString());
// `fallback` (a suggested file name, or a path) moved into the remembered folder of `kind`, if any.
QString dialogStartPath(FileFolder kind, const QString& suggested);
// Remembers the folder of `chosenFile` (nothing for an empty path: a cancelled dialog).
void rememberDialogFolder(FileFolder kind, const QString& chosenFile);

}  // namespace vdx
