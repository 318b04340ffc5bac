#include "app/gui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QMenuBar>
#include <QPointer>
#include <QMessageBox>
#include <QPushButton>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

#include "app/drive_faults.h"
#include "app/drive_view.h"
#include "app/file_menu.h"
#include "app/gui_page.h"
#include "app/link_panes.h"
#include "common/log_feed.h"
#include "common/logging.h"
#include "app/port_apply.h"
#include "app/port_scan.h"
#include "app/remembered.h"
#include "sim/simulated_drive.h"
#include "link/modbus.h"
#include "link/ports.h"
#include "common/captions.h"
#include "common/language.h"
#include "models/catalogue.h"
#include "ui/colors.h"
#include "ui/gui_ImageButton.h"
#include "ui/qt_translations.h"
#include "ui/gui_control.h"
#include "ui/gui_list.h"
#include "ui/gui_setform.h"
#include "ui/pictures.h"
#include "ui/gui_setValue.h"
#include "ui/journal_window.h"
#include "ui/trend_window.h"
#include "link/register_map.h"
#include "values/journal.h"
#include "values/review.h"
#include "values/speed_setpoint.h"

vdx::MainWindow* mainForm = nullptr;
QIcon icon;
QTextEdit* RichEdit2_t = nullptr;

namespace vdx {

namespace {
constexpr int kClientWidth = 1280;
constexpr int kClientHeight = 700;
constexpr uint32_t kTitleBackground = 15790320;  // 0xF0F0F0
constexpr int kDoneMessageMs = 4000;
constexpr int kFailureMessageMs = 15000;

enum class ExitAnswer { Stay, Exit, StopAndExit };

// Asks "Exit or not?". With edits not written it says how many, while the
// drive runs it says it keeps running and offers to stop it first; No is the
// default of both.
ExitAnswer askExit(QWidget* parent, bool driveRunning, std::size_t edits) {
    if (!driveRunning && edits == 0) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), QStringLiteral("Exit or not?"),
                        QMessageBox::Yes | QMessageBox::No, parent);
        return box.exec() == QMessageBox::Yes ? ExitAnswer::Exit : ExitAnswer::Stay;
    }
    QMessageBox box(QMessageBox::Warning, QString(), QString(), QMessageBox::Yes | QMessageBox::No, parent);
    box.setInformativeText(captionFor("Exit all the same?", "仍然退出吗？"));
    QPushButton* stop = nullptr;
    if (driveRunning) {
        box.setObjectName(QStringLiteral("exitWhileRunning"));
        box.setWindowTitle(captionFor("The drive is running", "变频器正在运行"));
        QString text = captionFor("The drive is running. It keeps running after the program ends.",
                                  "变频器正在运行。程序退出后它仍将继续运行。");
        if (edits > 0)
            text += QLatin1Char('\n') + unwrittenEditsText(edits);
        box.setText(text);
        stop = box.addButton(captionFor("Stop the drive and exit", "停止变频器并退出"), QMessageBox::AcceptRole);
        stop->setObjectName(QStringLiteral("stopAndExit"));
    } else {
        box.setObjectName(QStringLiteral("exitWithEdits"));
        box.setWindowTitle(captionFor("Edits not written", "修改未写入"));
        box.setText(unwrittenEditsText(edits));
    }
    box.setDefaultButton(QMessageBox::No);
    box.exec();
    if (stop != nullptr && box.clickedButton() == stop)
        return ExitAnswer::StopAndExit;
    return box.clickedButton() == box.button(QMessageBox::Yes) ? ExitAnswer::Exit : ExitAnswer::Stay;
}
}  // namespace

MainMenuCaptions mainMenuCaptions(std::string_view language) {
    return MainMenuCaptions{
        captionFor(language, "PORT SET(&p)", "端口设置(&p)"),
        QStringLiteral("|"),
        captionFor(language, "FUNCTION INTERFACE(&f)", "接口功能(&f)"),
        captionFor(language, "&CONTROL PANEL", "控制面板"),
        captionFor(language, "&PARAMETERS", "参数"),
        captionFor(language, "&JOURNAL", "修改记录"),
        captionFor(language, "&TREND", "趋势"),
        captionFor(language, "T&RAFFIC", "通讯记录"),
        captionFor(language, "&LOG", "日志"),
    };
}

QString mainFormCaption() {
    return QString::fromStdString(VDX_version) + QStringLiteral("     测试版");
}

QString makerUrl() {
    return QStringLiteral(VDX_MAKER_URL);
}

void setTitleText(QTextEdit* edit, const QString& text) {
    setWholeText(edit, text, 14, std::nullopt, Caret::Start);
}

void showCommandOutcome(const CommandOutcome& outcome) {
    const QString text = commandOutcomeText(outcome);
    if (!outcome.result.ok())
        qInfo().noquote() << text;
    if (mainForm != nullptr) {
        mainForm->statusBar()->showMessage(text, outcome.result.ok() ? kDoneMessageMs : kFailureMessageMs);
        mainForm->takeCommandOutcome(outcome);
    }
}

void showLinkStatus(const LinkStatus& status) {
    QString text;
    switch (status.phase) {
        case LinkPhase::Waiting:
            text = QStringLiteral("Closing the old link; opening %1 in a moment…").arg(status.port);
            break;
        case LinkPhase::Opened: text = QStringLiteral("Link open on %1").arg(status.port); break;
        case LinkPhase::OpenFailed:
            text = QStringLiteral("Cannot open %1: %2")
                       .arg(status.port, status.advice.isEmpty() ? status.error : status.advice);
            break;
        case LinkPhase::Lost:
            text = captionFor("Port %1 lost: is the adapter unplugged? The link reopens it when it is back.",
                              "端口 %1 已断开：适配器是否已拔出？重新插上后连接会自动恢复。")
                       .arg(status.port);
            break;
        case LinkPhase::Restored: text = captionFor("Port %1 restored", "端口 %1 已恢复").arg(status.port); break;
    }
    // Waiting and a lost port last until the link says more.
    const bool lasting = status.phase == LinkPhase::Waiting || status.phase == LinkPhase::Lost;
    if (mainForm != nullptr)
        mainForm->statusBar()->showMessage(text, lasting ? 0 : kDoneMessageMs);
    // What to do about a port that would not open is said in a box too; one box, not modal.
    static QPointer<QMessageBox> box;
    if (status.phase != LinkPhase::OpenFailed || status.advice.isEmpty() || mainForm == nullptr)
        return;
    if (box == nullptr) {
        box = new QMessageBox(QMessageBox::Warning, captionFor("Cannot open the port", "无法打开端口"), QString(),
                              QMessageBox::Ok, mainForm);
        box->setObjectName(QStringLiteral("openAdvice"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
    }
    box->setText(status.advice);
    box->setInformativeText(status.error);
    box->show();
}

QString unwrittenEditsText(std::size_t edits) {
    if (edits == 1)
        return captionFor("1 edited value is not written to the drive.", "有 1 个已修改的值尚未写入变频器。");
    return captionFor("%1 edited values are not written to the drive.", "有 %1 个已修改的值尚未写入变频器。")
        .arg(edits);
}

MainWindow::MainWindow()
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (exitConfirmed_) {  // the drive confirmed the stop asked before the exit
        event->accept();
        quit();
        return;
    }
    event->ignore();
    if (exitStop_) {  // still waiting for the drive to confirm that stop
        statusBar()->showMessage(
            captionFor("Stopping the drive before the program ends…", "正在停止变频器，随后退出…"));
        return;
    }
    Gui_control_releaseJog();  // a jog held ends before anything is asked
    const ExitAnswer answer = askExit(this, driveRunning_, unwrittenEdits_ ? unwrittenEdits_() : 0);
    printLine(QStringLiteral("OnCloseQuery"));
    switch (answer) {
        case ExitAnswer::Stay: break;
        case ExitAnswer::Exit:
            event->accept();
            quit();
            break;
        case ExitAnswer::StopAndExit: stopThenExit(); break;
    }
}

void MainWindow::quit() {
    if (quit_)
        quit_();
    else
        QCoreApplication::quit();
}

void MainWindow::stopThenExit() {
    if (driveLink == nullptr || !driveLink->hasClient()) {
        tellNotStopped(captionFor("there is no link to the drive", "与变频器没有连接"));
        return;
    }
    exitStop_ = driveLink->sendWrite(CommandKind::Control, kControlWordRegister,
                                     static_cast<uint16_t>(DriveCommand::DecelerateStop));
    statusBar()->showMessage(captionFor("Stopping the drive before the program ends…", "正在停止变频器，随后退出…"));
}

void MainWindow::takeCommandOutcome(const CommandOutcome& outcome) {
    if (!exitStop_ || outcome.id != *exitStop_)
        return;
    exitStop_.reset();
    if (!outcome.result.ok()) {
        tellNotStopped(commandOutcomeText(outcome));
        return;
    }
    exitConfirmed_ = true;
    close();
}

void MainWindow::tellNotStopped(const QString& why) {
    // Not modal from here: the outcome comes while the link's changes are carried out.
    auto* box = new QMessageBox(QMessageBox::Warning, captionFor("The drive was not stopped", "变频器未停止"),
                                captionFor("The drive did not confirm the stop (%1). The program stays open.",
                                           "变频器未确认停止（%1）。程序保持打开。")
                                    .arg(why),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("stopNotConfirmed"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    statusBar()->showMessage(box->text(), kFailureMessageMs);
}

}  // namespace vdx

void loadMainIconFromStream(QIcon& outIcon) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    for (const QImage& image : vdx::decodeIcon(mainIconBytes)) outIcon.addPixmap(QPixmap::fromImage(image));
}

void GUi_mainform() {
    using namespace vdx;
    mainForm = new MainWindow();
    mainForm->setUnwrittenEdits([] { return reviewState().edits().size(); });
    mainForm->setWindowTitle(mainFormCaption());
    mainForm->setWindowIcon(icon);

    // The client area below the menu is 1280 x 700, and the window is held at
    // that size: it cannot be resized or maximised.
    auto* client = new QWidget(mainForm);
    client->setFixedSize(kClientWidth, kClientHeight);
    mainForm->setCentralWidget(client);

    auto* content = new QWidget(client);
    content->setGeometry(0, 0, 1280, 680);

    Gui_page2(content);

    auto* logo = new ImageView(content);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setGeometry(10, 10, 1000, 40);
    logo->setProportional(true);
    logo->loadPicture(TARVO_logoBytes);
    // Any mouse button; a failure to open the address is not reported.
    logo->setOnMouseDown([](Qt::MouseButton) { QDesktopServices::openUrl(QUrl(makerUrl())); });

    RichEdit2_t = new QTextEdit(content);
    RichEdit2_t->setGeometry(900, 20, 350, 30);
    RichEdit2_t->setFrameShape(QFrame::NoFrame);
    RichEdit2_t->setLineWrapMode(QTextEdit::NoWrap);
    RichEdit2_t->setReadOnly(true);
    RichEdit2_t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit2_t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette titlePalette = RichEdit2_t->palette();
    titlePalette.setColor(QPalette::Base, colorFromBgr(kTitleBackground));
    RichEdit2_t->setPalette(titlePalette);
    setTitleText(RichEdit2_t, QString::fromLatin1(kTitleSuffix));

    const MainMenuCaptions captions = mainMenuCaptions(VDX_language);
    QMenuBar* menu = mainForm->menuBar();
    QAction* portSet = menu->addAction(captions.portSet);
    portSet->setShortcut(QKeySequence(QStringLiteral("Ctrl+3")));
    QObject::connect(portSet, &QAction::triggered, mainForm, [] {
        if (PortSetForm != nullptr) {
            PortSetForm->show();
            PortSetForm->raise();
            PortSetForm->activateWindow();
        }
    });
    QAction* divider = menu->addAction(captions.divider);
    divider->setEnabled(false);
    QMenu* functions = menu->addMenu(captions.functions);
    QAction* controlPanel = functions->addAction(captions.controlPanel);
    controlPanel->setShortcut(QKeySequence(QStringLiteral("Ctrl+1")));
    QObject::connect(controlPanel, &QAction::triggered, mainForm, [] { Gui_page_SetVisitble(1); });
    QAction* parameters = functions->addAction(captions.parameters);
    parameters->setShortcut(QKeySequence(QStringLiteral("Ctrl+2")));
    QObject::connect(parameters, &QAction::triggered, mainForm, [] { Gui_page_SetVisitble(2); });
    QAction* journal = functions->addAction(captions.journal);
    journal->setShortcut(QKeySequence(QStringLiteral("Ctrl+4")));
    QObject::connect(journal, &QAction::triggered, mainForm, [] { showJournalWindow(); });
    QAction* trend = functions->addAction(captions.trend);
    trend->setShortcut(QKeySequence(QStringLiteral("Ctrl+5")));
    QObject::connect(trend, &QAction::triggered, mainForm, [] { showTrendWindow(); });
    // TRAFFIC and LOG, and the line-health indicator at the status bar's right.
    buildLinkPanes(mainForm, functions, captions);
    buildFileMenu(mainForm);  // first in the bar

    // The status bar below the client area tells how commands and the link fare,
    // and what the parameter page's transfers and files did.
    mainForm->statusBar()->setSizeGripEnabled(false);
    setPageStatusOutput([](const QString& text, bool problem) {
        if (mainForm != nullptr)
            mainForm->statusBar()->showMessage(text, problem ? kFailureMessageMs : kDoneMessageMs);
    });
    // Write all warns when the last state read (the RUN lamp) said the drive runs.
    setDriveRunningQuery([] { return mainForm != nullptr && mainForm->driveRunning(); });

    mainForm->layout()->setSizeConstraint(QLayout::SetFixedSize);
    mainForm->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        mainForm->move(area.center() - mainForm->rect().center());
    }
}

namespace {
// The journal of changes while the program runs, and its window once shown.
vdx::Journal* appJournal = nullptr;
QPointer<vdx::JournalWindow> journalWindow;
}  // namespace

void showJournalWindow() {
    if (appJournal == nullptr)
        return;
    if (journalWindow == nullptr) {
        journalWindow = new vdx::JournalWindow(*appJournal);
        journalWindow->setAttribute(Qt::WA_DeleteOnClose);
    } else {
        journalWindow->refresh();
    }
    journalWindow->show();
    journalWindow->raise();
    journalWindow->activateWindow();
}

void refreshJournalWindow() {
    if (journalWindow != nullptr && journalWindow->isVisible())
        journalWindow->refresh();
}

namespace {
// The trend window once shown; hidden, not destroyed, when closed, so that its history stays.
QPointer<vdx::TrendWindow> trendWindow;

void setTrendTable(vdx::TrendWindow& window) {
    std::array<int, vdx::PageState::kSlots> slotItems{};
    for (int i = 0; i < vdx::PageState::kSlots; ++i)
        slotItems[static_cast<std::size_t>(i)] = pageState.selectedIndex(i);
    const std::string_view model = VDX_data_main.VDX_model_name;
    window.setTable(VDX_data_main, slotItems, QString::fromUtf8(model.data(), static_cast<qsizetype>(model.size())),
                    Modbusini.InverterAddress);
    vdx::applyRememberedTrendSignals(window);
}
}  // namespace

void showTrendWindow() {
    if (trendWindow == nullptr) {
        trendWindow = new vdx::TrendWindow(&pageState, mainForm);
        setTrendTable(*trendWindow);
    }
    trendWindow->show();
    trendWindow->raise();
    trendWindow->activateWindow();
}

void updateTrendWindow() {
    if (trendWindow != nullptr)
        setTrendTable(*trendWindow);
}

void addTrendSample(const vdx::TrendSample& sample) {
    if (trendWindow != nullptr)
        trendWindow->addSample(sample);
}

namespace {
// --quit-after-shown: prints "shown" when the watched window is first exposed
// on the screen and ends the event loop, so that a benchmark can time the
// start-up from outside as a user sees it.
class QuitWhenExposed : public QObject {
public:
    explicit QuitWhenExposed(QWindow* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
        if (window->isExposed())  // exposed already while it was shown
            done();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed())
            done();
        return false;
    }

private:
    void done() {
        if (done_)
            return;
        done_ = true;
        vdx::printLine(QStringLiteral("shown"));
        // Queued: the loop may not run yet, and exit() outside it does nothing.
        // exit(), not quit(): quit() asks the windows to close, and the main
        // window asks the user first (the program then waits on the question).
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }
    QWindow* window_;
    bool done_ = false;
};

// Starts the simulated drive for --simulate; nothing when it is not asked for
// or cannot start (one log line then).
std::unique_ptr<vdx::sim::SimulatedDrive> startSimulatedDrive(const vdx::LaunchOptions& options) {
    if (!options.simulate)
        return nullptr;
    // The drive answers on a pseudo-terminal and, on a free local port, over Modbus TCP.
    vdx::sim::SimOptions simOptions;
    simOptions.tcpPort = 0;
    auto drive = std::make_unique<vdx::sim::SimulatedDrive>(simOptions);
    if (!drive->error().empty()) {
        qInfo().noquote() << "Simulated drive not started:" << QString::fromStdString(drive->error());
        return nullptr;
    }
    return drive;
}
}  // namespace

int Gui(int& argc, char** argv, const vdx::LaunchOptions& options) {
    vdx::installLogHandler();
    vdx::logFeed().setOpen(true);  // the log pane's copy of every line, from the start
    // The application object comes before the icon: no picture exists without it.
    QApplication app(argc, argv);
    // Names the data folder (~/.local/share/vdx: journal, defaults) and the settings' (~/.config/vdx).
    QCoreApplication::setApplicationName(QStringLiteral("vdx"));
    // The installed desktop entry's name: a Wayland desktop matches the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.vdx"));
    // What the last run left: read before any window is made (the language among it).
    vdx::Remembered remembered(options.settingsFile.isEmpty() ? vdx::SettingsStore::defaultPath()
                                                              : options.settingsFile);
    vdx::setRemembered(&remembered);
    vdx::applyRememberedLanguage(options);
    vdx::installFontSubstitutes();
    vdx::installQtTranslations(app);  // Qt's own buttons and dialogs in Chinese for --lang cn
    loadMainIconFromStream(icon);
    QApplication::setWindowIcon(icon);
    // The loop ends when the main window closes after Yes, whatever other
    // window is still shown.
    QApplication::setQuitOnLastWindowClosed(false);

    GUi_mainform();
    vdx::applyRememberedWindow(*mainForm);
    mainForm->show();

    int status = 0;
    {
        // Destroyed in reverse order: the link (its poller stops) before the
        // drive it talks to and the view it posts to.
        vdx::GuiPollerView view;
        vdx::PageOutputs outputs = vdx::pageOutputs();
        outputs.commandDone = vdx::showCommandOutcome;
        outputs.linkStatus = vdx::showLinkStatus;
        outputs.trendSample = addTrendSample;
        // Both go to the journal too; a journal window shown lists them.
        vdx::journalLinkEvents(
            outputs, [] { return appJournal; }, refreshJournalWindow);
        view.setOutputs(std::move(outputs));
        const std::unique_ptr<vdx::sim::SimulatedDrive> simulated = startSimulatedDrive(options);
        vdx::DriveLink link(view, pageState);
        vdx::driveLink = &link;
        vdx::showTrafficOf(&link);
        // Writes, read all and compares are recorded; a journal that cannot be
        // kept says why once, and the program goes on without it.
        vdx::Journal journal;
        journal.open(vdx::Journal::defaultPath());
        appJournal = &journal;
        vdx::setJournal(&journal);
        if (!journal.message().isEmpty()) {
            qInfo().noquote() << journal.message();
            mainForm->statusBar()->showMessage(journal.message(), vdx::kFailureMessageMs);
        }

        // The drive's faults: in words on the control page, their changes in the journal.
        vdx::FaultReport faults;
        faults.setJournal(&journal);
        faults.setRecorded(refreshJournalWindow);
        view.outputs().showFault = [&faults](uint16_t code) { faults.take(code); };
        Gui_control_setFaultRecordAction(vdx::showFaultRecordWindow);

        // Each model's factory defaults, once the user has given them, are kept beside the journal.
        vdx::setFactoryDefaultsFolder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));

        const QString simulatedPort = simulated ? QString::fromStdString(simulated->devicePath()) : QString();
        const QString simulatedTcp = simulated && simulated->tcpPort() != 0
                                         ? QStringLiteral("tcp://127.0.0.1:%1").arg(simulated->tcpPort())
                                         : QString();
        Gui_setform(vdx::comlist2(vdx::launchPorts(options, simulatedPort, simulatedTcp)), mainForm,
                    [&link] { vdx::confirmPortSettings(*PortSetForm, link); });
        vdx::applyRememberedPort(*PortSetForm, simulated != nullptr || !options.ports.isEmpty());
        if (options.quitAfterShown && PortSetForm->windowHandle() != nullptr)
            new QuitWhenExposed(PortSetForm->windowHandle());
        vdx::wireRememberedSlots();
        // Before the link and the simulated drive go, a scan under way ends.
        const std::unique_ptr<vdx::ScanDialog> scan = vdx::wirePortScan(*PortSetForm, link);
        Gui_setValue();
        // Both windows hide on Esc: there it does not stop the drive.
        PortSetForm->setProperty(kOwnEscapeProperty, true);
        ValueSetForm->setProperty(kOwnEscapeProperty, true);

        status = QApplication::exec();
        vdx::rememberAtClose(*mainForm);
        vdx::closeFaultRecordWindow();  // its read ends before the link goes
        Gui_control_setFaultRecordAction(nullptr);
        view.outputs().showFault = nullptr;
        vdx::showTrafficOf(nullptr);
        delete journalWindow;
        delete trendWindow;  // its recording ends with it
        vdx::setJournal(nullptr);
        appJournal = nullptr;
        vdx::driveLink = nullptr;
    }

    vdx::setRemembered(nullptr);
    delete ValueSetForm;
    ValueSetForm = nullptr;
    delete mainForm;  // its children: pages, title line, PortSetForm
    mainForm = nullptr;
    PortSetForm = nullptr;
    RichEdit2_t = nullptr;
    pnlControl = nullptr;
    pnlList = nullptr;
    icon = QIcon();
    return status;
}
