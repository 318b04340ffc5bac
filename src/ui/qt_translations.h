#pragma once
// Qt's own texts (the buttons of message boxes, file dialogs, the context menus
// of edits) in the language of the user interface.

#include <QString>

class QCoreApplication;

namespace vdx {

// For the Chinese interface, loads Qt's Chinese translation (qtbase_zh_CN.qm
// from `folder`, Qt's translations folder unless given) into `app`; true when
// it is installed. When the file cannot be loaded, one log line says so and
// Qt's texts stay English. The English interface needs nothing: false, and
// nothing is loaded. Start-up calls it once, after the application object is made.
bool installQtTranslations(QCoreApplication& app, const QString& folder = {});

}  // namespace vdx
