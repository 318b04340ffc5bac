// The whole start-up as the program runs it, with the simulated drive on a
// pseudo-terminal (the one test of the real port path of the program): Gui
// builds the windows, one Enter in the port settings window connects, the
// drive's state reaches the lamps, and Yes to the close query ends the event
// loop, stops the link and lets Gui return, leaving what it remembers in the
// settings file (a file of the test's own).
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app/gui.h"
#include "app/gui_page.h"
#include "app/launch.h"
#include "link/modbus.h"
#include "link/poller.h"
#include "link/settings.h"
#include "models/catalogue.h"
#include "support/stdout_capture.h"
#include "values/app_settings.h"
#include "ui/gui_ImageButton.h"
#include "ui/gui_control.h"
#include "ui/gui_list.h"
#include "ui/gui_setValue.h"
#include "ui/gui_setform.h"

namespace {

struct Seen {
    bool portWindowShown = false;
    bool valueDialogHidden = false;
    bool mainWindowShown = false;
    bool iconLoaded = false;
    QString firstPort;
    QString firstPortDescription;
    QStringList enterLines;
    bool lampsLit = false;
    int pollersAfterConnect = -1;
    QStringList messages;  // the status bar's
    QString queryText;
};
Seen seen;

void answerYes() {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        seen.queryText = box->text();
        poll->stop();
        poll->deleteLater();
        box->button(QMessageBox::Yes)->click();
    });
    poll->start(10);
}

// Runs on the GUI thread as soon as the event loop starts.
void script() {
    seen.portWindowShown = PortSetForm != nullptr && PortSetForm->isVisible();
    seen.valueDialogHidden = ValueSetForm != nullptr && ValueSetForm->isHidden();
    seen.mainWindowShown = mainForm != nullptr && mainForm->isVisible();
    seen.iconLoaded = !QApplication::windowIcon().availableSizes().isEmpty();
    if (PortSetForm == nullptr || PortSetForm->ports().empty()) {
        QCoreApplication::exit(3);
        return;
    }
    seen.firstPort = PortSetForm->ports().front().name;
    seen.firstPortDescription = PortSetForm->ports().front().description;
    QObject::connect(mainForm->statusBar(), &QStatusBar::messageChanged, mainForm, [](const QString& text) {
        if (!text.isEmpty())
            seen.messages << text;
    });
    {
        StdoutCapture out;
        QTest::keyClick(PortSetForm->windowHandle(), Qt::Key_Return);
        seen.enterLines = out.lines();
    }
    // The drive's answers light COM and STOP (it stands still) and the parameter page's Connect.
    seen.lampsLit = QTest::qWaitFor(
        [] { return !img_COM->isHidden() && !img_STOP->isHidden() && !img_Connect->isHidden(); }, 20000);
    seen.pollersAfterConnect = vdx::StatusPoller::liveCount();
    Gui_page_SetVisitble(2);  // the poller idles between its state reads while the parameter page shows
    QTest::qWait(100);
    answerYes();
    mainForm->close();
}

}  // namespace

TEST(Startup, OneEnterConnectsAndYesEndsTheProgramCleanly) {
    vdx::nameModelTables();
    VDX_version = VDX_version_release;
    qAddPreRoutine([] { QTimer::singleShot(0, script); });
    int argc = 1;
    char program[] = "vdx";
    char* argv[] = {program, nullptr};
    vdx::LaunchOptions options;
    options.simulate = true;
    QTemporaryDir settings;
    ASSERT_TRUE(settings.isValid());
    options.settingsFile = settings.filePath(QStringLiteral("vdx.ini"));

    const int status = Gui(argc, argv, options);

    EXPECT_EQ(status, 0);
    EXPECT_TRUE(seen.portWindowShown);
    EXPECT_TRUE(seen.valueDialogHidden);
    EXPECT_TRUE(seen.mainWindowShown);
    EXPECT_TRUE(seen.iconLoaded);
    EXPECT_TRUE(seen.firstPort.startsWith("/dev/")) << seen.firstPort.toStdString();
    EXPECT_EQ(seen.firstPortDescription, "Simulated drive");
    // Key echo, settings record, the control page's refill line (slot 1 still
    // empty: 0 characters), then the parameter list's rebuild time and row count.
    ASSERT_EQ(seen.enterLines.size(), 4) << seen.enterLines.join('|').toStdString();
    EXPECT_EQ(seen.enterLines.mid(0, 3),
              (QStringList{"13 0 PortSetForm快捷键触发", "{" + seen.firstPort + " 9600 8 N 1 1}", "0"}));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^t: \\d+ ns,  \\d+ ms \\d+$")).match(seen.enterLines[3]).hasMatch())
        << seen.enterLines[3].toStdString();
    EXPECT_TRUE(seen.lampsLit);
    EXPECT_EQ(seen.pollersAfterConnect, 1);
    EXPECT_EQ(seen.messages.value(0), "Link open on " + seen.firstPort) << seen.messages.join('|').toStdString();
    EXPECT_EQ(seen.queryText, "Exit or not?");
    EXPECT_EQ(vdx::StatusPoller::liveCount(), 0);  // stopped before the windows went
    EXPECT_EQ(vdx::driveLink, nullptr);
    EXPECT_EQ(mainForm, nullptr);
    EXPECT_EQ(PortSetForm, nullptr);
    EXPECT_EQ(ValueSetForm, nullptr);

    const vdx::RememberedSettings kept = vdx::SettingsStore(options.settingsFile).load();
    EXPECT_EQ(kept.port.address, seen.firstPort);
    EXPECT_EQ(kept.port.baudRate, 9600);
    EXPECT_EQ(kept.port.model, "NV45");
    EXPECT_EQ(kept.page, 2);
    EXPECT_TRUE(kept.position.has_value());
}
