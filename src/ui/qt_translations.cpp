/*
 * Loads Qt's Chinese texts into the application when the interface is Chinese, and otherwise
 * leaves Qt as it is.
 */
#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QTranslator>

#include "common/language.h"

namespace vdx {

bool installQtTranslations(QCoreApplication& app, const QString& translations) {
    if (!chineseCaptions())
        return false;
    const QString folder = translations.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : translations;
    // The application owns the translator, which has to outlive this call because
    // installTranslator takes no ownership; a failed load deletes it at once.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
        delete translator;
        qInfo().noquote() << "Qt's Chinese texts (qtbase_zh_CN.qm) not found in" << folder
                          << "- standard dialogs stay English (Debian package qt6-translations-l10n)";
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

}  // namespace vdx
