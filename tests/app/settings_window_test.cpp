// The remembered settings in the running windows, on a settings file of the
// test's own: the language (--lang wins), the port window filled in but the
// port opened only by OK, the page and place of the main window, the monitor
// slots and the trend's signals, the file dialogs' folders, the FILE menu with
// its recent files and shortcuts, the main window made active after OK, and
// the close query while the drive runs.
// The program runs once per language (VDX_TEST_LANGUAGE): the windows are built once.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "app/drive_view.h"
#include "app/file_menu.h"
#include "app/gui.h"
#include "app/gui_page.h"
#include "app/port_apply.h"
#include "app/remembered.h"
#include "common/captions.h"
#include "models/catalogue.h"
#include "ui/file_folders.h"
#include "ui/gui_control.h"
#include "ui/gui_list.h"
#include "ui/gui_setform.h"
#include "ui/list_view.h"
#include "ui/trend_window.h"
#include "support/languages.h"
#include "support/log_capture.h"
#include "support/stdout_capture.h"

namespace {

// Runs `handle` on the next modal widget as soon as it shows (and gives up after 10 s).
void onNextModal(std::function<void(QWidget*)> handle, bool& seen) {
    // The handler runs from inside the dialog's own event loop, so this has to be called before
    // the action that opens the dialog. The caller's flag is held by reference and must outlive
    // the timer, while the handler is kept as a copy.
    seen = false;
    auto* poll = new QTimer(qApp);
    poll->setObjectName(QStringLiteral("modalPoll"));  // cleanup() ends those a failed test leaves
    poll->setInterval(10);
    // The count is shared so that the lambda can change it although its captures are const. At one
    // tick per 10 ms, the 1001st tick without a modal widget ends the poll, with the flag still
    // false.
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, handle, &seen, tries] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            if (++*tries > 1000) {
                poll->stop();
                poll->deleteLater();
            }
            return;
        }
        // The timer stops before the handler runs, because the handler may let events through and
        // a second tick would answer another dialog. deleteLater is needed since the lambda, which
        // owns the handler, is still executing here.
        poll->stop();
        poll->deleteLater();
        seen = true;
        handle(modal);
    });
    poll->start();
}

// A failed open returns from this helper only, and the calling test goes on. The file is truncated
// and written without text translation, so the \r\n in the data stays as given, and it is closed
// when the function ends.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

// Qt Test runs the private slots in the order of their declaration, and these share one set of
// windows, one settings file and one link. Later tests build on earlier ones: the close test
// counts the edit left by the recent files test, for instance. Moving a test or running it alone
// can therefore change its result.
class SettingsWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The application is given only a raw pointer to this object, so ownership stays here and the
    // pointer is taken back in cleanupTestCase() before the object dies.
    std::unique_ptr<vdx::Remembered> remembered_;
    std::unique_ptr<vdx::GuiPollerView> view_;
    // Built on a reference to *view_, so it must go before the view does.
    std::unique_ptr<vdx::DriveLink> link_;
    // Must stay declared above language_, whose initializer reads it.
    const bool chinese_ = vdxtest::programLanguage() == "cn";
    const QString language_ = chinese_ ? QStringLiteral("cn") : QStringLiteral("en");
    QString settingsPath_;
    QString fileA_;  // a parameter file that exists
    QString fileB_;  // one listed among the recent files that no longer does

    // Creates the directory as well as naming it, so even a call inside a comparison makes the
    // folder exist. A test that needs a folder that is not there has to use dir_.filePath()
    // instead.
    QString folder(const char* name) const {
        QDir(dir_.path()).mkpath(QLatin1String(name));
        return dir_.filePath(QLatin1String(name));
    }
    // Loads the file afresh through a separate store on each call, so a check against it proves
    // that a value was written, not merely changed in memory.
    vdx::RememberedSettings onDisk() const { return vdx::SettingsStore(settingsPath_).load(); }
    QWindow* window() const { return mainForm->windowHandle(); }

    // The main window itself takes the keys (a window it owns counts as active for Qt, so wait for the focus).
    void activateMain() {
        // With the port window hidden, it cannot keep the keyboard focus. The wait is needed
        // because the window system hands the focus over some time after the request.
        PortSetForm->hide();
        mainForm->activateWindow();
        QTRY_COMPARE(QGuiApplication::focusWindow(), mainForm->windowHandle());
    }

private slots:
    // The order matters: the settings file is written first, then loaded and registered, then the
    // language is settled, and only then are the windows built, since they are built once. The
    // port window comes last because it needs both the main window and the link.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        vdx::nameModelTables();
        VDX_version = VDX_version_release;
        settingsPath_ = dir_.filePath(QStringLiteral("config/vdx.ini"));
        fileA_ = dir_.filePath(QStringLiteral("a.txt"));
        fileB_ = dir_.filePath(QStringLiteral("gone.txt"));
        writeFile(fileA_, "0xF00E=5000\r\n");
        // Opening a file for writing does not create its directory, so the directory has to be
        // there first.
        QDir().mkpath(dir_.filePath(QStringLiteral("config")));
        // The file names the language this run does not use: a run in cn stores en, and the other
        // way round. That lets the checks below tell the remembered language from the one given
        // with --lang.
        const QString other = chinese_ ? QStringLiteral("en") : QStringLiteral("cn");
        // Slot 1 has an address and an item, slot 3 an address only, and slot 2 is left out, which
        // covers three cases of restoring a slot. The missing file stands first among the recent
        // files, so it counts as the newest. folder("opened") creates its directory at the same
        // time, so the remembered folder really exists.
        writeFile(settingsPath_, QStringLiteral("version=1\n"
                                                "language=%1\n"
                                                "[port]\n"
                                                "address=/nonexistent/vdx-b\n"
                                                "baudRate=19200\n"
                                                "dataBits=8\n"
                                                "parity=E\n"
                                                "stopBits=1\n"
                                                "station=17\n"
                                                "model=NV45\n"
                                                "responseTimeout=1500\n"
                                                "retries=2\n"
                                                "readBlock=16\n"
                                                "[window]\n"
                                                "x=30\n"
                                                "y=40\n"
                                                "page=2\n"
                                                "[monitor]\n"
                                                "slot1=0x1003\n"
                                                "item1=4\n"
                                                "slot3=0x1005\n"
                                                "[trend]\n"
                                                "signals=0x1003 0x1002\n"
                                                "[recent]\n"
                                                "1\\path=%2\n"
                                                "2\\path=%3\n"
                                                "size=2\n"
                                                "[folders]\n"
                                                "parameterOpen=%4\n")
                                     .arg(other, fileB_, fileA_, folder("opened"))
                                     .toUtf8());
        remembered_ = std::make_unique<vdx::Remembered>(settingsPath_);
        QVERIFY(remembered_->store().problem().isEmpty());
        vdx::setRemembered(remembered_.get());

        // Without --lang the remembered language is taken; with it, --lang wins and is remembered.
        vdx::LaunchOptions options;
        // The options hold no language yet, so the one from the file has to win here.
        vdx::applyRememberedLanguage(options);
        QCOMPARE(QString::fromLatin1(VDX_language.data(), VDX_language.size()), other);
        options.language = language_;
        QVERIFY(vdx::setLanguage(vdxtest::programLanguage()));  // as main does with --lang
        vdx::applyRememberedLanguage(options);
        QCOMPARE(QString::fromLatin1(VDX_language.data(), VDX_language.size()), options.language);
        // The file started with the other language, so finding this one there shows that the
        // --lang choice was saved.
        QCOMPARE(onDisk().language, options.language);

        GUi_mainform();
        // Place and page are applied before the window is first shown.
        vdx::applyRememberedWindow(*mainForm);
        mainForm->show();
        view_ = std::make_unique<vdx::GuiPollerView>();
        vdx::PageOutputs outputs = vdx::pageOutputs();
        // No link status: the advice box of a port that does not open would take the keys.
        outputs.commandDone = vdx::showCommandOutcome;
        view_->setOutputs(std::move(outputs));
        link_ = std::make_unique<vdx::DriveLink>(*view_, pageState);
        // The remembered address is second in the list, so a preselected index of 1 cannot be
        // mistaken for the default 0. The callback looks up link_ and PortSetForm when OK is
        // pressed, so both must live as long as the window can be used.
        Gui_setform({{"/nonexistent/vdx-a", "first"}, {"/nonexistent/vdx-b", "second"}}, mainForm,
                    [this] { vdx::confirmPortSettings(*PortSetForm, *link_); });
        // False means that no port came from the command line, so the remembered address may be
        // selected.
        vdx::applyRememberedPort(*PortSetForm, false);
        vdx::wireRememberedSlots();
        QVERIFY(QTest::qWaitForWindowExposed(mainForm));
    }

    // Filled in, but nothing is opened before OK.
    void thePortWindowOpensWithTheRememberedChoices() {
        QVERIFY(PortSetForm->isVisible());
        // The stored values appear in the window's own wording: parity=E shows as Even and
        // station=17 as 17#Inverter. A stored read block of 16 also ticks the fast read box.
        QCOMPARE(PortSetForm->combo(1)->currentIndex(), 1);
        QCOMPARE(PortSetForm->combo(2)->currentText(), QString("19200"));
        QCOMPARE(PortSetForm->combo(3)->currentText(), QString("8"));
        QCOMPARE(PortSetForm->combo(4)->currentText(), QString("Even"));
        QCOMPARE(PortSetForm->combo(7)->currentText(), QString("17#Inverter"));
        QCOMPARE(PortSetForm->combo(8)->currentText(), QString("NV45"));
        QCOMPARE(PortSetForm->responseTimeoutEdit()->text(), QString("1500"));
        QCOMPARE(PortSetForm->retriesEdit()->text(), QString("2"));
        QVERIFY(PortSetForm->fastReadBox()->isChecked());
        QCOMPARE(PortSetForm->readBlockEdit()->text(), QString("16"));
        // An empty address, no client and an empty drive code together show that filling in the
        // window did not start a connection.
        QVERIFY(Modbusini.Address.isEmpty());
        QVERIFY(!link_->hasClient());
        QVERIFY(VDX_data_main.VDX_code.empty());
    }

    // A port given on the command line stays first; the rest is still filled in.
    void aCommandLinePortStaysChosen() {
        vdx::PortSetWindow form({{"/dev/pts/9", "Simulated drive"}, {"/nonexistent/vdx-b", "second"}}, mainForm);
        // The remembered address is in this list too, at index 1, so staying at 0 shows that the
        // flag holds back the port alone. The baud rate still changes to 19200.
        vdx::applyRememberedPort(form, true);
        QCOMPARE(form.combo(1)->currentIndex(), 0);
        QCOMPARE(form.combo(2)->currentText(), QString("19200"));
        // A remembered TCP address joins the list above "Modbus TCP...".
        remembered_->values().port.address = QStringLiteral("tcp://192.168.7.9:1502");
        vdx::applyRememberedPort(form, false);
        QCOMPARE(form.choice().address, QString("tcp://192.168.7.9:1502"));
        // Two listed ports, the added TCP address and the "Modbus TCP..." entry make 4.
        QCOMPARE(form.combo(1)->count(), 4);
        // Puts the shared value back, because the later tests use the same remembered settings.
        remembered_->values().port.address = QStringLiteral("/nonexistent/vdx-b");
    }

    void theMainWindowOpensAtItsPlaceAndPage() {
        QCOMPARE(mainForm->pos(), QPoint(30, 40));
        QVERIFY(pnlControl->isHidden());
        QVERIFY(!pnlList->isHidden());
        QVERIFY(!pageState.controlPageVisible());
    }

    // OK opens (tries to open) the port, remembers the choice, gives the slots
    // their items and hands the keys to the main window.
    void okRemembersTheChoiceAndActivatesTheMainWindow() {
        // The file holds stopBits=1, so reading 2 from disk afterwards can only come from this OK.
        // The other port values should come through unchanged.
        PortSetForm->combo(5)->setCurrentIndex(1);  // 2 stop bits
        PortSetForm->activateWindow();
        // The port window must really have the focus first, otherwise the later check that the
        // main window receives it would prove nothing.
        QTRY_COMPARE(QGuiApplication::focusWindow(), PortSetForm->windowHandle());
        {
            LogCapture log;
            StdoutCapture out;
            PortSetForm->okButton()->click();
            // The wait stays inside the block so that what the link prints or logs while it works
            // still falls to the two captures. The port does not exist, yet the choice is
            // remembered all the same.
            QVERIFY(link_->waitUntilIdle());
        }
        QVERIFY(PortSetForm->isHidden());
        QCOMPARE(Modbusini.Address, QString("/nonexistent/vdx-b"));
        const vdx::RememberedPort port = onDisk().port;
        QCOMPARE(port.address, QString("/nonexistent/vdx-b"));
        QCOMPARE(port.stopBits, 2);
        QCOMPARE(port.baudRate, 19200);
        QCOMPARE(port.station, 17);
        QCOMPARE(port.readBlock, 16);

        // Item 4 of slot 1 carries the address 0x1003, so index and address agree with the file.
        // Slot 2, which the file leaves out, stays at index 0.
        QCOMPARE(data_display_set1->currentIndex(), 4);
        QCOMPARE(data_display_set1->currentData().toUInt(), 0x1003u);
        QCOMPARE(data_display_set3->currentData().toUInt(), 0x1005u);
        QCOMPARE(pageState.selectedIndex(0), 4);  // the poller reads them
        QCOMPARE(data_display_set2->currentIndex(), 0);

        QTRY_COMPARE(QGuiApplication::focusWindow(), mainForm->windowHandle());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(lv1));  // the parameter page is shown

        // The second round starts from the control page and confirms with Return instead of a
        // click. The focus should then land on the setpoint field, not on the parameter list.
        Gui_page_SetVisitble(1);
        PortSetForm->show();
        PortSetForm->activateWindow();
        QTRY_COMPARE(QGuiApplication::focusWindow(), PortSetForm->windowHandle());
        {
            LogCapture log;
            StdoutCapture out;
            QTest::keyClick(PortSetForm->windowHandle(), Qt::Key_Return);
            QVERIFY(link_->waitUntilIdle());
        }
        QTRY_COMPARE(QGuiApplication::focusWindow(), mainForm->windowHandle());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editSetpoint));
        QCOMPARE(data_display_set3->currentData().toUInt(), 0x1005u);  // given once: a second OK keeps what is shown
    }

    void aSlotTheUserChoosesIsRemembered() {
        data_display_set2->setCurrentIndex(7);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so
        // the test emits it itself. The slot numbered 2 in the file is element 1 of monitorSlots.
        emit data_display_set2->activated(7);
        const auto slot = onDisk().monitorSlots[1];
        QVERIFY(slot.has_value());
        QCOMPARE(slot->index, 7);
        QCOMPARE(slot->address, static_cast<uint16_t>(data_display_set2->currentData().toUInt()));
    }

    void theTrendTakesItsRememberedSignalsAndRemembersChanges() {
        showTrendWindow();
        auto* trend = dynamic_cast<vdx::TrendWindow*>(mainForm->findChild<QWidget*>(QStringLiteral("trendWindow")));
        QVERIFY(trend != nullptr);
        // The order is part of the comparison: 0x1003 comes before 0x1002, as in the file, and the
        // signal ticked below joins at the end.
        QCOMPARE(trend->chosenAddresses(), (std::vector<uint16_t>{0x1003, 0x1002}));
        QListWidget* list = trend->choices();
        QListWidgetItem* speed = nullptr;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toUInt() == 0x100F)
                speed = list->item(i);
        QVERIFY(speed != nullptr);
        // Changing the check state notifies the window as a user's click would, and the file must
        // hold the new list at once, without the trend being closed first.
        speed->setCheckState(Qt::Checked);
        QCOMPARE(onDisk().trendSignals, (std::vector<uint16_t>{0x1003, 0x1002, 0x100F}));
        trend->close();
    }

    void eachFileDialogStartsInItsRememberedFolder() {
        QCOMPARE(vdx::dialogFolder(vdx::FileFolder::ParameterOpen), folder("opened"));
        // Nothing is remembered for Compare yet, so the fallback passed by the caller comes back
        // unchanged.
        QCOMPARE(vdx::dialogFolder(vdx::FileFolder::Compare, QStringLiteral("./")), QString("./"));
        // A file path goes in and its folder is kept, here sister without line3.txt. The start
        // path then joins that folder with the name of the suggested file only, so
        // /elsewhere/x.csv becomes x.csv in sister.
        vdx::rememberDialogFolder(vdx::FileFolder::Compare, folder("sister") + QStringLiteral("/line3.txt"));
        QCOMPARE(onDisk().folder(vdx::FileFolder::Compare), folder("sister"));
        QCOMPARE(vdx::dialogStartPath(vdx::FileFolder::Compare, QStringLiteral("/elsewhere/x.csv")),
                 folder("sister") + QStringLiteral("/x.csv"));
        // A folder that is gone is not offered.
        remembered_->values().folders[static_cast<std::size_t>(vdx::FileFolder::TrendExport)] =
            dir_.filePath(QStringLiteral("removed"));
        QCOMPARE(vdx::dialogFolder(vdx::FileFolder::TrendExport, QStringLiteral("/docs")), QString("/docs"));
    }

    void theFileMenuComesFirstWithItsShortcuts() {
        const QList<QAction*> top = mainForm->menuBar()->actions();
        QCOMPARE(top.size(), 4);
        const vdx::FileMenuCaptions c = vdx::fileMenuCaptions(chinese_ ? "cn" : "en");
        QCOMPARE(top[0]->text(), c.file);
        // The literal fixes the caption text itself; the comparison above it would still pass if
        // the caption table changed.
        QCOMPARE(top[0]->text(), chinese_ ? QString("文件(&i)") : QString("FILE(&i)"));
        const vdx::FileMenuActions& a = vdx::fileMenuActions();
        QCOMPARE(top[0]->menu(), a.menu);
        QCOMPARE(a.open->shortcut(), QKeySequence("Ctrl+O"));
        QCOMPARE(a.save->shortcut(), QKeySequence("Ctrl+S"));
        QCOMPARE(a.readAll->shortcut(), QKeySequence("F5"));
        QCOMPARE(a.find->shortcut(), QKeySequence("Ctrl+F"));
        QCOMPARE(a.quit->shortcut(), QKeySequence("Ctrl+Q"));
        // Every shortcut of the window is given once.
        QList<QKeySequence> seen;
        for (QAction* action : mainForm->findChildren<QAction*>())
            if (!action->shortcut().isEmpty()) {
                // Qt treats a shortcut shared by two enabled actions in one window as ambiguous
                // and triggers neither, so a duplicate would silently disable both keys.
                QVERIFY2(!seen.contains(action->shortcut()), qPrintable(action->shortcut().toString()));
                seen << action->shortcut();
            }
    }

    // Keys on the main window reach the actions, from either page.
    void theShortcutsReachTheirActions() {
        activateMain();
        Gui_page_SetVisitble(1);
        edit_Filter->setText(QStringLiteral("freq"));
        QTest::keyClick(window(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!pnlList->isHidden());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit_Filter));
        // The whole filter text is selected, so typing replaces it. It is cleared afterwards so
        // that the list is not left filtered for the following steps.
        QCOMPARE(edit_Filter->selectedText(), QString("freq"));
        edit_Filter->clear();

        // Ctrl+O: the open dialog, in its remembered folder.
        Gui_page_SetVisitble(1);
        activateMain();
        bool shown = false;
        QString openedIn;
        onNextModal(
            [&openedIn](QWidget* modal) {
                if (auto* dialog = qobject_cast<QFileDialog*>(modal))
                    openedIn = dialog->directory().absolutePath();
                // The dialog is rejected whatever its type, so the key press that opened it can
                // return. If it is not a QFileDialog, openedIn stays empty and the comparison
                // below fails.
                static_cast<QDialog*>(modal)->reject();
            },
            shown);
        QTest::keyClick(window(), Qt::Key_O, Qt::ControlModifier);
        QTRY_VERIFY(shown);
        QCOMPARE(openedIn, folder("opened"));
        QVERIFY(!pnlList->isHidden());

        // Ctrl+S: the save dialog.
        activateMain();
        QString saveTitle;
        onNextModal(
            [&saveTitle](QWidget* modal) {
                saveTitle = modal->windowTitle();
                static_cast<QDialog*>(modal)->reject();
            },
            shown);
        QTest::keyClick(window(), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(shown);
        QCOMPARE(saveTitle, QString("Save"));

        // F5: read all, from the control page too (no drive: the parameter page says nothing is read).
        Gui_page_SetVisitble(1);
        activateMain();
        QTest::keyClick(window(), Qt::Key_F5);
        QVERIFY(!pnlList->isHidden());

        // Ctrl+Q: the close query; No keeps the window.
        activateMain();
        QString question;
        onNextModal(
            [&question](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                question = box->text();
                box->button(QMessageBox::No)->click();
            },
            shown);
        {
            // The close query prints a line to standard output, which is caught here to keep it
            // out of the test's report.
            StdoutCapture out;
            QTest::keyClick(window(), Qt::Key_Q, Qt::ControlModifier);
        }
        QTRY_VERIFY(shown);
        QCOMPARE(question, QString("Exit or not?"));
        QVERIFY(mainForm->isVisible());
    }

    void recentFilesNewestFirstAndAMissingOneIsTakenOff() {
        vdx::refreshRecentFiles();
        QMenu* recent = vdx::fileMenuActions().recent;
        QList<QAction*> entries = recent->actions();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0]->data().toString(), fileB_);
        // The digit after the ampersand is the menu's access key, so the newest file is reached
        // with 1.
        QCOMPARE(entries[0]->text(), QString("&1 gone.txt"));
        QCOMPARE(entries[1]->data().toString(), fileA_);

        bool shown = false;
        QString message;
        onNextModal(
            [&message](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                message = box->text();
                box->button(QMessageBox::Ok)->click();
            },
            shown);
        {
            LogCapture log;
            // The message box opens inside trigger(), so the poll has answered it by the time this
            // returns. Exactly one log line may name the missing file.
            entries[0]->trigger();
            QCOMPARE(log.take().filter(QDir::toNativeSeparators(fileB_)).size(), 1);
        }
        QVERIFY(shown);
        QVERIFY2(message.contains(QDir::toNativeSeparators(fileB_)), qPrintable(message));
        QCOMPARE(onDisk().recent.paths(), QStringList{fileA_});
        // actions() returns a copy, so the list must be fetched again to see that the entry has
        // gone.
        entries = recent->actions();
        QCOMPARE(entries.size(), 1);

        // A file that exists is opened as Open does, on the parameter page.
        Gui_page_SetVisitble(1);
        mainForm->statusBar()->clearMessage();
        entries[0]->trigger();
        QVERIFY(!pnlList->isHidden());
        QVERIFY2(mainForm->statusBar()->currentMessage().startsWith(chinese_ ? QString::fromUtf8("已载入 1 个值")
                                                                             : QString("1 values loaded")),
                 qPrintable(mainForm->statusBar()->currentMessage()));

        // Files opened and saved go to the top.
        const QString saved = dir_.filePath(QStringLiteral("saved.txt"));
        vdx::saveParametersToFile(saved);
        QCOMPARE(onDisk().recent.paths(), (QStringList{saved, fileA_}));
        vdx::openParametersFromFile(fileA_);
        // Opening a listed file moves it up instead of adding it twice: saved, a becomes a, saved.
        QCOMPARE(onDisk().recent.paths(), (QStringList{fileA_, saved}));
        // A file that cannot be opened is not listed.
        vdx::openParametersFromFile(dir_.filePath(QStringLiteral("none.txt")));
        QCOMPARE(onDisk().recent.paths(), (QStringList{fileA_, saved}));
        vdx::refreshRecentFiles();
        QCOMPARE(recent->actions().size(), 2);
    }

    // The RUN lamp (the last state read) decides what closing asks.
    void closingWhileTheDriveRunsAsksExplicitly() {
        vdx::PageOutputs lamps = vdx::pageOutputs();
        // No drive is connected, so the lamp is lit by hand to make driveRunning() true.
        lamps.showLamp(vdx::Lamp::RUN, true);
        QVERIFY(mainForm->driveRunning());
        // One pass closes the window directly and one uses Ctrl+Q; both must lead to the same
        // question.
        for (const bool byKey : {false, true}) {
            activateMain();
            bool shown = false;
            QString text;
            bool noIsDefault = false;
            QString name;
            bool offersStop = false;
            onNextModal(
                [&](QWidget* modal) {
                    auto* box = qobject_cast<QMessageBox*>(modal);
                    text = box->text();
                    name = box->objectName();
                    // With No as the default button, pressing Enter by habit does not end the
                    // program.
                    noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
                    auto* stop = box->findChild<QPushButton*>(QStringLiteral("stopAndExit"));
                    offersStop = stop != nullptr &&
                                 stop->text() == vdx::captionFor("Stop the drive and exit", "停止变频器并退出");
                    box->button(QMessageBox::No)->click();
                },
                shown);
            QStringList lines;
            {
                StdoutCapture out;
                if (byKey)
                    QTest::keyClick(window(), Qt::Key_Q, Qt::ControlModifier);
                else
                    mainForm->close();
                lines = out.lines();
            }
            QTRY_VERIFY(shown);
            QCOMPARE(name, QString("exitWhileRunning"));
            // The file opened above left one edit not written.
            QCOMPARE(text, vdx::captionFor("The drive is running. It keeps running after the program ends.",
                                           "变频器正在运行。程序退出后它仍将继续运行。") +
                               "\n" + vdx::unwrittenEditsText(1));
            QVERIFY(noIsDefault);
            QVERIFY(offersStop);
            QVERIFY(mainForm->isVisible());
            // A single line means that each attempt to close asks once, also when it comes through
            // the menu action.
            QCOMPARE(lines, QStringList{"OnCloseQuery"});
        }
        lamps.showLamp(vdx::Lamp::RUN, false);
        bool shown = false;
        QString text;
        onNextModal(
            [&text](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                text = box->text();
                box->button(QMessageBox::No)->click();
            },
            shown);
        // close() returns false when the window refuses the close event. With the lamp off the
        // question is about the unwritten edit alone, without the warning about the running drive.
        QVERIFY(!mainForm->close());
        QVERIFY(shown);
        QCOMPARE(text, vdx::unwrittenEditsText(1));
    }

    void theCloseRemembersThePlaceAndThePage() {
        Gui_page_SetVisitble(2);
        mainForm->move(60, 70);
        // Called directly, because a real close would first put up the question. The position is
        // compared with pos() and not with 60, 70, since a window manager may place the window
        // slightly differently.
        vdx::rememberAtClose(*mainForm);
        const vdx::RememberedSettings kept = onDisk();
        QCOMPARE(kept.page, 2);
        QCOMPARE(kept.position, std::optional<QPoint>(mainForm->pos()));
        QCOMPARE(kept.language, language_);
        QVERIFY(kept.monitorSlots[0].has_value());
    }

    // Qt Test calls this after each test function. A poll left running would still refer to local
    // variables of the finished test and could answer a dialog that belongs to the next one.
    void cleanup() {
        for (QTimer* poll : qApp->findChildren<QTimer*>(QStringLiteral("modalPoll"), Qt::FindDirectChildrenOnly))
            delete poll;
    }

    void cleanupTestCase() {
        // The link goes before the view it refers to. PortSetForm was given the main window as its
        // parent and is deleted with it, so here its pointer is only cleared.
        link_.reset();
        view_.reset();
        vdx::setRemembered(nullptr);
        delete mainForm;
        mainForm = nullptr;
        PortSetForm = nullptr;
    }
};

QTEST_MAIN(SettingsWindowTest)
#include "settings_window_test.moc"
