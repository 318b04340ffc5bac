#pragma once
// The main window's FILE menu, first in the menu bar: open and save a
// parameter file (Ctrl+O, Ctrl+S), the recent parameter files, read all from
// the drive (F5, as DownLoad), find in the parameter list (Ctrl+F) and quit
// (Ctrl+Q, through the close query). Each shortcut is one action of the main
// window; the parameter operations show the parameter page first.
#include <QString>

#include <string_view>

class QAction;
class QMainWindow;
class QMenu;

namespace vdx {

// Captions of the FILE menu in the given language.
struct FileMenuCaptions {
    QString file;
    QString open;
    QString save;
    QString recent;
    QString noRecent;
    QString readAll;
    QString find;
    QString quit;
};
FileMenuCaptions fileMenuCaptions(std::string_view language);

// The menu's actions, made by buildFileMenu.
struct FileMenuActions {
    QMenu* menu = nullptr;
    QMenu* recent = nullptr;
    QAction* open = nullptr;
    QAction* save = nullptr;
    QAction* readAll = nullptr;
    QAction* find = nullptr;
    QAction* quit = nullptr;
};

// Puts the FILE menu first in `window`'s menu bar. Call once.
FileMenuActions buildFileMenu(QMainWindow* window);
// The actions of the menu built last.
const FileMenuActions& fileMenuActions();

// Lists the remembered recent files in the menu (it does so itself before it opens).
void refreshRecentFiles();
// A recent file chosen: opened as Open does, or, when it no longer exists,
// taken off the list with a message.
void openRecentFile(const QString& path);

}  // namespace vdx
