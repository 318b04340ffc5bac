/*
 * Builds the FILE menu and keeps its recent files up to date. One file-wide set of actions holds
 * the menu last built; the recent files are filled in from the remembered settings, once at
 * building and again whenever the submenu is about to open. An action on parameters first switches
 * to the parameter page and then calls the operation itself. A recent file is first checked to
 * exist, and a missing one is taken out of the settings and the list.
 */
#include "app/file_menu.h"

#include <QAction>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>

#include "app/gui_page.h"
#include "app/remembered.h"
#include "common/captions.h"
#include "common/language.h"
#include "ui/gui_list.h"

namespace vdx {

namespace {
FileMenuActions actions;
// Turns null by itself when the window is destroyed, which Quit checks before closing.
QPointer<QMainWindow> owner;  // the window whose menu bar holds the menu

// `run` is a plain function pointer, so the lambdas given here cannot capture. The connection
// hangs on the menu and ends with it.
QAction* newAction(QMenu* menu, const QString& text, const char* shortcut, void (*run)()) {
    QAction* action = menu->addAction(text);
    action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    QObject::connect(action, &QAction::triggered, menu, [run] { run(); });
    return action;
}

// The parameter operations act on the parameter page: it is shown first.
void showParameters() {
    Gui_page_SetVisitble(2);
}
}  // namespace

FileMenuCaptions fileMenuCaptions(std::string_view language) {
    // Filled by position: the order must be that of the fields in FileMenuCaptions, as a swapped
    // pair of texts would still compile.
    return FileMenuCaptions{
        // Alt+F is FUNCTION INTERFACE's already.
        captionFor(language, "FILE(&i)", "文件(&i)"),
        captionFor(language, "&Open parameter file...", "打开参数文件(&O)..."),
        captionFor(language, "&Save parameter file...", "保存参数文件(&S)..."),
        captionFor(language, "&Recent files", "最近的文件(&R)"),
        captionFor(language, "(none)", "(无)"),
        captionFor(language, "Read &all from the drive (DownLoad)", "从变频器读取全部参数(&A)"),
        captionFor(language, "&Find in the parameter list", "在参数列表中查找(&F)"),
        captionFor(language, "&Quit", "退出(&Q)"),
    };
}

FileMenuActions buildFileMenu(QMainWindow* window) {
    const FileMenuCaptions captions = fileMenuCaptions(VDX_language);
    QMenuBar* bar = window->menuBar();
    auto* menu = new QMenu(captions.file, bar);
    const QList<QAction*> existing = bar->actions();
    // Goes before the first entry; an empty bar gives null, and the menu is then appended.
    bar->insertMenu(existing.isEmpty() ? nullptr : existing.first(), menu);
    actions = FileMenuActions{};
    owner = window;
    actions.menu = menu;
    actions.open = newAction(menu, captions.open, "Ctrl+O", [] {
        showParameters();
        openParameters();
    });
    actions.save = newAction(menu, captions.save, "Ctrl+S", [] {
        showParameters();
        saveParameters();
    });
    actions.recent = menu->addMenu(captions.recent);
    QObject::connect(actions.recent, &QMenu::aboutToShow, actions.recent, [] { refreshRecentFiles(); });
    menu->addSeparator();
    actions.readAll = newAction(menu, captions.readAll, "F5", [] {
        showParameters();
        readAllParameters();
    });
    actions.find = newAction(menu, captions.find, "Ctrl+F", [] {
        showParameters();
        focusListFilter();
    });
    menu->addSeparator();
    actions.quit = newAction(menu, captions.quit, "Ctrl+Q", [] {
        if (owner != nullptr)
            owner->close();  // the close query decides
    });
    refreshRecentFiles();
    return actions;
}

const FileMenuActions& fileMenuActions() {
    return actions;
}

void refreshRecentFiles() {
    QMenu* menu = actions.recent;
    if (menu == nullptr)
        return;
    // Clearing also deletes the old entries, and their connections go with them.
    menu->clear();
    const QStringList paths = remembered() != nullptr ? remembered()->values().recent.paths() : QStringList();
    if (paths.isEmpty()) {
        menu->addAction(fileMenuCaptions(VDX_language).noRecent)->setEnabled(false);
        return;
    }
    for (int i = 0; i < paths.size(); ++i) {
        // "&1 drive.txt", the whole path as its tip; an ampersand in a name is shown as one.
        QString name = QFileInfo(paths[i]).fileName();
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The name goes in last, so a "%1" inside a file name is not taken for a place to fill.
        QAction* action = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(name));
        action->setToolTip(QDir::toNativeSeparators(paths[i]));
        action->setStatusTip(QDir::toNativeSeparators(paths[i]));
        action->setData(paths[i]);
        // Copied for the lambda, as `paths` ends with this function.
        const QString path = paths[i];
        QObject::connect(action, &QAction::triggered, menu, [path] { openRecentFile(path); });
    }
    menu->setToolTipsVisible(true);
}

void openRecentFile(const QString& path) {
    // A folder at that path counts as missing too.
    if (!QFileInfo(path).isFile()) {
        // The settings are saved only when the removal reports success.
        if (remembered() != nullptr && remembered()->values().recent.remove(path))
            remembered()->save();
        refreshRecentFiles();
        const QString text =
            captionFor("%1 no longer exists; it is taken off the recent files.", "%1 已不存在，已从最近的文件中移除。")
                .arg(QDir::toNativeSeparators(path));
        qInfo().noquote() << text;
        QMessageBox box(QMessageBox::Warning, captionFor("Recent files", "最近的文件"), text, QMessageBox::Ok, owner);
        box.setObjectName(QStringLiteral("recentFileMissing"));
        box.exec();
        return;
    }
    showParameters();
    openParametersFromFile(path);
}

}  // namespace vdx
