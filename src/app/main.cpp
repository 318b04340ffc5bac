// The program entry: names the model tables, reads the command line, sets the
// language and the version label, prints "ok" and hands over to the start-up
// of the user interface.
#include <QStringList>

#include <cstdio>

#include "app/gui.h"
#include "app/launch.h"
#include "common/logging.h"
#include "models/catalogue.h"

int main(int argc, char** argv) {
    vdx::nameModelTables();

    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const vdx::LaunchParse launch = vdx::parseLaunchArguments(arguments);
    if (launch.stop) {
        const QByteArray text = launch.message.toLocal8Bit();
        std::fputs(text.constData(), launch.exitStatus == 0 ? stdout : stderr);
        return launch.exitStatus;
    }

    vdx::applyLanguage(launch.options);  // before any window or caption is made
    vdx::applyLogOptions(launch.options);
    VDX_version = VDX_version_release;
    vdx::printLine(QStringLiteral("ok"));
    return Gui(argc, argv, launch.options);
}
