// The main window as start-up builds it: caption, fixed geometry, title strip,
// menu and page switching, the logo's web address, the close query, the
// status bar's words for the link and for command outcomes, and the apply
// sequence of the port settings window as far as the pages, the title and a
// port that cannot be opened, and the parameter page's word on an opened file.
// The program runs once per language (VDX_TEST_LANGUAGE): the windows are built once.
#include <QRegularExpression>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

#include <memory>

#include "app/drive_view.h"
#include "app/gui.h"
#include "app/gui_page.h"
#include "app/link_panes.h"
#include "app/port_apply.h"
#include "common/captions.h"
#include "models/catalogue.h"
#include "ui/colors.h"
#include "ui/gui_ImageButton.h"
#include "ui/gui_control.h"
#include "ui/gui_list.h"
#include "ui/gui_setform.h"
#include "ui/line_health_indicator.h"
#include "ui/log_pane.h"
#include "ui/traffic_view.h"
#include "support/languages.h"
#include "values/drive_fault.h"
#include "support/log_capture.h"
#include "support/stdout_capture.h"

namespace {

// Collects the web addresses handed to the operating system.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this slot by the name passed to setUrlHandler, so the name, the slot
    // section and the single QUrl parameter have to stay as they are.
    void open(const QUrl& url) { urls << url; }
};

// What the close query showed, and the button the test pressed.
struct QueryAnswer {
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // Stays false when no box came up; the other fields then hold their defaults, so the tests
    // check this one first.
    bool answered = false;
};

// Answers the next modal message box with `button` as soon as it shows.
void answerNextMessageBox(QMessageBox::StandardButton button, QueryAnswer& seen) {
    // A modal box runs its own event loop inside the call that opens it, so this timer has to be
    // running before that call. The lambda keeps a reference to seen, which must therefore live
    // until a box has been answered.
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, button, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Null while nothing modal is open, and also when the modal widget is no message box; the
        // next tick, 10 ms later, looks again.
        if (box == nullptr)
            return;
        // The box is read before the click, because the click ends it.
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.answered = true;
        // Stopping first keeps a second box from being answered by the same call. The timer is
        // released with deleteLater because this code runs inside its own timeout signal.
        poll->stop();
        poll->deleteLater();
        // The button must be one the box really has: button() gives null for a standard button
        // that was not added.
        box->button(button)->click();
    });
    poll->start();
}

QString titleText() {
    return RichEdit2_t->toPlainText();
}

// Every character of the title line is 14 points in 黑体.
bool titleFormatted() {
    // Walks the blocks and, in each, the fragments. A fragment is a run of characters with one
    // format, so one check covers its whole length. An empty title has no fragments and passes the
    // loop.
    for (QTextBlock block = RichEdit2_t->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.fontPointSize() != 14 || f.fontFamilies().toStringList() != QStringList{"黑体"})
                return false;
        }
    }
    // The cursor counts too: a title with the right font but with the cursor left at its end gives
    // false.
    return RichEdit2_t->textCursor().position() == 0;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, initTestCase first and
// cleanupTestCase last, and a slot ending in _data supplies the rows of its namesake. The windows,
// the active model, the page shown and the edited parameters are shared, so what one test leaves
// behind is what the next one starts from. Many tests expect NV45 active, the control page shown
// or the port window hidden; keep that in mind when moving or adding one.
class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<vdx::GuiPollerView> view_;
    // Built on a reference to *view_, so it is declared after it: members are destroyed in reverse
    // order and the link goes first.
    std::unique_ptr<vdx::DriveLink> link_;
    // A language other than "cn" counts as English in the expectations below.
    const bool chinese_ = vdxtest::programLanguage() == "cn";

private slots:
    void initTestCase() {
        vdx::nameModelTables();
        QVERIFY(vdx::setLanguage(vdxtest::programLanguage()));  // as --lang does, before the windows are built
        VDX_version = VDX_version_release;
        loadMainIconFromStream(icon);
        QApplication::setWindowIcon(icon);
        GUi_mainform();
        mainForm->show();
        view_ = std::make_unique<vdx::GuiPollerView>();
        // Starts from the pages' own outputs and replaces two of them, so that command outcomes
        // and link phases end up in the main window's status bar, where later tests read them.
        vdx::PageOutputs outputs = vdx::pageOutputs();
        outputs.commandDone = vdx::showCommandOutcome;
        outputs.linkStatus = vdx::showLinkStatus;
        view_->setOutputs(std::move(outputs));
        link_ = std::make_unique<vdx::DriveLink>(*view_, pageState);
        // The one port offered does not exist, so an OK runs the whole apply sequence and fails at
        // the open, with no device needed. The handler looks up PortSetForm and link_ when OK is
        // clicked, not now.
        Gui_setform({{"/nonexistent/vdx-test-port", "missing"}}, mainForm,
                    [this] { vdx::applyPortSettings(*PortSetForm, *link_); });
        QVERIFY(QTest::qWaitForWindowExposed(mainForm));
        // The port window is open from the start. It stays so until the first test that hides it,
        // shortcutsSwitchPagesAndShowThePortWindow.
        QVERIFY(PortSetForm->isVisible());
    }

    void captionAndFixedClientArea() {
        QCOMPARE(mainForm->windowTitle(), QString("VDX V2.25_5     测试版"));
        QCOMPARE(mainForm->centralWidget()->size(), QSize(1280, 700));
        QCOMPARE(mainForm->minimumSize(), mainForm->maximumSize());
        QVERIFY(!mainForm->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        // A size beyond the maximum is cut back to it, and as minimum and maximum are equal the
        // window cannot move from its size. The events are processed before measuring so that a
        // pending layout change would show.
        mainForm->resize(1600, 900);
        QCoreApplication::processEvents();
        QCOMPARE(mainForm->centralWidget()->size(), QSize(1280, 700));
        QCOMPARE(mainForm->size(), mainForm->minimumSize());
    }

    void titleStripAndPages() {
        QWidget* content = pnlControl->parentWidget();
        QCOMPARE(content->parentWidget(), mainForm->centralWidget());
        // The content is 680 high, but a page starts at 60 and is 700 high, so it ends at 760: its
        // lowest 80 rows lie outside the parent and are clipped.
        QCOMPARE(content->geometry(), QRect(0, 0, 1280, 680));
        for (QWidget* page : {pnlControl, pnlList}) {
            QCOMPARE(page->parentWidget(), content);
            QCOMPARE(page->geometry(), QRect(0, 60, 1280, 700));
            // 14671839 is 0xDFDFDF; with three equal bytes the order of the colour channels makes
            // no difference to this check.
            QCOMPARE(page->palette().color(QPalette::Window), vdx::colorFromBgr(14671839));
            // Without this flag a child widget does not paint its palette's Window colour, and the
            // colour checked above would have no effect on the screen.
            QVERIFY(page->autoFillBackground());
        }
        // isHidden tells the page's own state; isVisible would also depend on the windows around
        // it.
        QVERIFY(!pnlControl->isHidden());
        QVERIFY(pnlList->isHidden());

        auto* logo = content->findChild<QWidget*>("logo");
        QVERIFY(logo != nullptr);
        QCOMPARE(logo->geometry(), QRect(10, 10, 1000, 40));

        QCOMPARE(RichEdit2_t->parentWidget(), content);
        // The title starts at x 900 while the logo widget reaches to 1010, so the two overlap by
        // 110 pixels. The logo's picture is drawn just 118 pixels wide, well to the left of the
        // text.
        QCOMPARE(RichEdit2_t->geometry(), QRect(900, 20, 350, 30));
        QCOMPARE(RichEdit2_t->frameShape(), QFrame::NoFrame);
        QCOMPARE(RichEdit2_t->lineWrapMode(), QTextEdit::NoWrap);
        QVERIFY(RichEdit2_t->isReadOnly());
        QCOMPARE(RichEdit2_t->palette().color(QPalette::Base), vdx::colorFromBgr(15790320));
        // Checked as long as no model name stands in the title; okAppliesModelTitleAndNames checks
        // the format again once an OK has written one.
        if (titleText() == " SERIES RS485 SOFTWARE")  // before the first OK
            QVERIFY(titleFormatted());
    }

    void logoAndIcon() {
        auto* logo = dynamic_cast<vdx::ImageView*>(pnlControl->parentWidget()->findChild<QWidget*>("logo"));
        QVERIFY(logo != nullptr);
        QCOMPARE(logo->picture().size(), QSize(2929, 985));
        QVERIFY(logo->proportional());
        // The height decides the scale: 40/985 is smaller than 1000/2929. The width is then 2929 *
        // 40 / 985 = 118.9, cut to 118 and not rounded up.
        QCOMPARE(logo->pictureRect(), QRect(0, 0, 118, 40));  // scaled down, from the top-left corner

        const QList<QSize> sizes = icon.availableSizes();
        QVERIFY(sizes.contains(QSize(64, 64)));
        QVERIFY(sizes.contains(QSize(128, 128)));
        // QIcon has no comparison operator, so the available sizes stand in for the icon itself.
        QCOMPARE(mainForm->windowIcon().availableSizes(), sizes);
    }

    void menuCaptionsFollowTheLanguageRule_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("captions");
        // The order must match the list put together in the test function: port set, divider,
        // functions, then the entries of the functions menu without the trend.
        const QStringList chinese{"端口设置(&p)", "|",        "接口功能(&f)", "控制面板",
                                  "参数",         "修改记录", "通讯记录",     "日志"};
        // English items have accelerators; a Chinese caption keeps its text.
        const QStringList english{"PORT SET(&p)",   "|",           "FUNCTION INTERFACE(&f)",
                                  "&CONTROL PANEL", "&PARAMETERS", "&JOURNAL",
                                  "T&RAFFIC",       "&LOG"};
        QTest::newRow("cn") << "cn" << chinese;
        QTest::newRow("en") << "en" << english;
        // The match is exact: "CN" in capitals, "zh" and an empty name all get the English
        // captions.
        QTest::newRow("CN") << "CN" << english;
        QTest::newRow("zh") << "zh" << english;
        QTest::newRow("empty") << "" << english;
    }
    void menuCaptionsFollowTheLanguageRule() {
        QFETCH(QString, language);
        QFETCH(QStringList, captions);
        // Held in a variable because the string_view below points into these bytes and does not
        // own them.
        const QByteArray bytes = language.toUtf8();
        const vdx::MainMenuCaptions c = vdx::mainMenuCaptions(std::string_view(bytes.constData(), bytes.size()));
        QCOMPARE(
            (QStringList{c.portSet, c.divider, c.functions, c.controlPanel, c.parameters, c.journal, c.traffic, c.log}),
            captions);
        // The trend caption has no place in the lists above; the first caption tells which
        // language the row expects.
        QCOMPARE(c.trend, captions[0] == "端口设置(&p)" ? QString("趋势") : QString("&TREND"));
    }

    void menuOfTheLanguageInUse() {
        // FILE first (its items: app_settings_window_test), then the menus as they always were.
        QList<QAction*> top = mainForm->menuBar()->actions();
        QCOMPARE(top.size(), 4);
        QCOMPARE(top[0]->text(), chinese_ ? QString("文件(&i)") : QString("FILE(&i)"));
        // With FILE taken off, index 0 is the port entry, 1 the divider and 2 the functions menu.
        // Tests that read the menu bar directly count FILE as 0.
        top.removeFirst();
        const vdx::MainMenuCaptions c = vdx::mainMenuCaptions(chinese_ ? "cn" : "en");
        QCOMPARE(top[0]->text(), chinese_ ? QString("端口设置(&p)") : QString("PORT SET(&p)"));
        QCOMPARE(top[0]->shortcut(), QKeySequence("Ctrl+3"));
        QCOMPARE(top[1]->text(), QString("|"));
        // The "|" is an ordinary menu action that is disabled, which is why a click on it triggers
        // nothing.
        QVERIFY(!top[1]->isEnabled());
        QCOMPARE(top[2]->text(), c.functions);
        QVERIFY(top[2]->menu() != nullptr);
        const QList<QAction*> sub = top[2]->menu()->actions();
        QCOMPARE(sub.size(), 6);
        QCOMPARE(sub[0]->text(), c.controlPanel);
        // The shortcut numbers do not follow the menu's order throughout: Ctrl+3 belongs to the
        // port entry in the menu bar, so this menu goes from Ctrl+2 to Ctrl+4.
        QCOMPARE(sub[0]->shortcut(), QKeySequence("Ctrl+1"));
        QCOMPARE(sub[1]->text(), c.parameters);
        QCOMPARE(sub[1]->shortcut(), QKeySequence("Ctrl+2"));
        QCOMPARE(sub[2]->text(), c.journal);
        QCOMPARE(sub[2]->shortcut(), QKeySequence("Ctrl+4"));
        QCOMPARE(sub[3]->text(), c.trend);
        QCOMPARE(sub[3]->shortcut(), QKeySequence("Ctrl+5"));
        QCOMPARE(sub[4]->text(), c.traffic);
        QCOMPARE(sub[4]->shortcut(), QKeySequence("Ctrl+6"));
        QCOMPARE(sub[5]->text(), c.log);
        QCOMPARE(sub[5]->shortcut(), QKeySequence("Ctrl+7"));
    }

    void shortcutsSwitchPagesAndShowThePortWindow() {
        // The port window is still open from initTestCase. Shortcuts work in the active window, so
        // it is put away and the main window is waited for before a key is sent.
        PortSetForm->hide();
        mainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mainForm));
        // The keys go to the native window and not to a chosen widget, so they take the way of a
        // real key press through the shortcut handling.
        QWindow* window = mainForm->windowHandle();

        QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);  // already shown: stays so
        QVERIFY(!pnlControl->isHidden());
        QVERIFY(pnlList->isHidden());
        QVERIFY(pageState.controlPageVisible());
        QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
        QVERIFY(pnlControl->isHidden());
        QVERIFY(!pnlList->isHidden());
        QVERIFY(!pageState.controlPageVisible());  // the poller sees the page switch
        QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
        QVERIFY(pnlControl->isHidden());
        QVERIFY(!pnlList->isHidden());
        QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);
        QVERIFY(!pnlControl->isHidden());
        QVERIFY(pnlList->isHidden());
        QVERIFY(pageState.controlPageVisible());

        // Pages are numbered 1 and 2. With the control page shown, the numbers just below and
        // above that range and a negative one must leave it as it is.
        for (int other : {0, 3, -1}) {
            Gui_page_SetVisitble(other);
            QVERIFY(!pnlControl->isHidden());
            QVERIFY(pnlList->isHidden());
        }

        QVERIFY(PortSetForm->isHidden());
        QTest::keyClick(window, Qt::Key_3, Qt::ControlModifier);
        QVERIFY(PortSetForm->isVisible());
        PortSetForm->hide();
    }

    // Ctrl+5 shows the trend window; shown, it asks the poller for its
    // signals, closed it asks for nothing. A second Ctrl+5 shows the same one.
    void trendShortcutShowsTheTrendWindow() {
        PortSetForm->hide();
        mainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mainForm));
        QVERIFY(!pageState.trendOpen());
        QTest::keyClick(mainForm->windowHandle(), Qt::Key_5, Qt::ControlModifier);
        auto* trend = mainForm->findChild<QWidget*>(QStringLiteral("trendWindow"));
        QVERIFY(trend != nullptr);
        QVERIFY(trend->isVisible());
        // The trend is found among the main window's children, yet it is a window of its own: the
        // main window owns it without containing it.
        QVERIFY(trend->isWindow());
        QVERIFY(pageState.trendOpen());
        trend->close();
        // close() delivers its event before it returns, so the flag the poller goes by must
        // already be down here, without an event loop turn.
        QVERIFY(!pageState.trendOpen());
        showTrendWindow();
        // Closing hides the window and keeps the object. Had it been replaced by a new one, two
        // children of this name could be found or the earlier one would be gone.
        QCOMPARE(mainForm->findChildren<QWidget*>(QStringLiteral("trendWindow")).size(), 1);
        QVERIFY(pageState.trendOpen());
        trend->close();
    }

    void dividerDoesNothing() {
        QMenuBar* bar = mainForm->menuBar();
        // Index 2 because FILE is counted here: FILE 0, port entry 1, divider 2.
        QAction* divider = bar->actions()[2];
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(divider).center());
        // Lets anything the click may have queued take place, so that the checks below would
        // notice it.
        QCoreApplication::processEvents();
        QVERIFY(PortSetForm->isHidden());
        QVERIFY(!pnlControl->isHidden());
        QVERIFY(pnlList->isHidden());
        QVERIFY(QApplication::activePopupWidget() == nullptr);
    }

    // TRAFFIC and LOG show their docks below the client area, which keeps its
    // size; a click on the line-health indicator shows the traffic too.
    void trafficAndLogDocksAndTheHealthIndicator() {
        PortSetForm->hide();
        mainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mainForm));
        QWindow* window = mainForm->windowHandle();
        vdx::TrafficView* traffic = vdx::trafficView();
        vdx::LogPane* log = vdx::logPane();
        QVERIFY(traffic != nullptr && log != nullptr);
        QVERIFY(traffic->isHidden());
        QVERIFY(log->isHidden());

        QTest::keyClick(window, Qt::Key_6, Qt::ControlModifier);
        QVERIFY(traffic->isVisible());
        QCOMPARE(mainForm->dockWidgetArea(traffic), Qt::BottomDockWidgetArea);
        QTest::keyClick(window, Qt::Key_7, Qt::ControlModifier);
        QVERIFY(log->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(mainForm->centralWidget()->size(), QSize(1280, 700));
        // The client area keeps its 700 rows with both docks open, so the room for them has to
        // come from the window. Its minimum and maximum must then change together, or the user
        // could resize it.
        QCOMPARE(mainForm->minimumSize(), mainForm->maximumSize());

        // Both are closed first, so that the traffic view seen below can have been shown by
        // nothing but the click on the indicator.
        traffic->close();
        log->close();
        auto* health = mainForm->statusBar()->findChild<vdx::LineHealthIndicator*>("trafficLine");
        QVERIFY(health != nullptr);
        QTest::mouseClick(health, Qt::LeftButton);
        QVERIFY(traffic->isVisible());
        traffic->close();
        QCoreApplication::processEvents();
    }

    void anyMouseButtonOnTheLogoOpensTheMakersAddress() {
        UrlCatcher catcher;
        const QString scheme = QUrl(vdx::makerUrl()).scheme();
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");
        auto* logo = pnlControl->parentWidget()->findChild<QWidget*>("logo");
        QTest::mouseClick(logo, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(logo, Qt::RightButton, {}, QPoint(500, 30));  // outside the drawn picture, inside the image
        QTest::mouseClick(logo, Qt::MiddleButton);
        // Taken off before the first check: a failing QCOMPARE returns at once, and the handler
        // would go on pointing at the catcher, which is gone by then.
        QDesktopServices::unsetUrlHandler(scheme);
        QCOMPARE(catcher.urls.size(), 3);
        for (const QUrl& url : catcher.urls) QCOMPARE(url, QUrl(vdx::makerUrl()));
    }

    void statusBarTellsTheLinkAndCommandOutcomes_data() {
        QTest::addColumn<int>("what");   // -1: a command outcome, else a LinkPhase
        QTest::addColumn<int>("error");  // LinkError of the outcome
        QTest::addColumn<int>("exceptionCode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("logged");
        const int command = -1;
        // Rows that tell a link phase have no error kind; the test function does not read the
        // column for them.
        const int none = int(vdx::LinkError::None);
        QTest::newRow("waiting") << int(vdx::LinkPhase::Waiting) << none << 0 << QString()
                                 << "Closing the old link; opening /dev/ttyUSB0 in a moment…" << false;
        QTest::newRow("opened") << int(vdx::LinkPhase::Opened) << none << 0 << QString() << "Link open on /dev/ttyUSB0"
                                << false;
        QTest::newRow("open failed") << int(vdx::LinkPhase::OpenFailed) << none << 0 << "No such file or directory"
                                     << "Cannot open /dev/ttyUSB0: No such file or directory" << false;
        // The two messages of an unplugged adapter are in the language in use.
        QTest::newRow("lost") << int(vdx::LinkPhase::Lost) << none << 0 << QString()
                              << vdx::captionFor(
                                     "Port /dev/ttyUSB0 lost: is the adapter unplugged? The link reopens it when it is "
                                     "back.",
                                     "端口 /dev/ttyUSB0 已断开：适配器是否已拔出？重新插上后连接会自动恢复。")
                              << false;
        QTest::newRow("restored") << int(vdx::LinkPhase::Restored) << none << 0 << QString()
                                  << vdx::captionFor("Port /dev/ttyUSB0 restored", "端口 /dev/ttyUSB0 已恢复") << false;
        QTest::newRow("done") << command << none << 0 << QString() << "RUN FWD: done" << false;
        QTest::newRow("exception") << command << int(vdx::LinkError::Exception) << 3 << "Exception 3"
                                   << "RUN FWD: exception 3 (illegal data value)" << true;
        // The system's text for a timeout is replaced by "no reply", and an exception is told by
        // its code and meaning. The port error row is the one command outcome that passes the
        // error text on.
        QTest::newRow("no reply") << command << int(vdx::LinkError::Timeout) << 0 << "Connection timed out"
                                  << "RUN FWD: no reply" << true;
        QTest::newRow("port error") << command << int(vdx::LinkError::Io) << 0 << "Input/output error"
                                    << "RUN FWD: port error: Input/output error" << true;
    }
    void statusBarTellsTheLinkAndCommandOutcomes() {
        QFETCH(int, what);
        QFETCH(int, error);
        QFETCH(int, exceptionCode);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(bool, logged);
        // Cleared so that a message left by the row before cannot pass for this one's.
        mainForm->statusBar()->clearMessage();
        LogCapture log;
        if (what < 0) {
            vdx::CommandOutcome outcome;
            outcome.kind = vdx::CommandKind::Control;
            // Address 0x2000 with value 1 is the command the expected messages call RUN FWD.
            outcome.address = 0x2000;
            outcome.value = 1;
            outcome.result.kind = static_cast<vdx::LinkError>(error);
            outcome.result.exceptionCode = exceptionCode;
            outcome.result.error = text;
            vdx::showCommandOutcome(outcome);
        } else {
            vdx::showLinkStatus({static_cast<vdx::LinkPhase>(what), QStringLiteral("/dev/ttyUSB0"), text});
        }
        QCOMPARE(mainForm->statusBar()->currentMessage(), message);
        // A failed command is logged in the same words the status bar shows. A finished command
        // and the link phases, a failed open among them, add no line from these two functions.
        QCOMPARE(log.take(), logged ? QStringList{message} : QStringList{});
        mainForm->statusBar()->clearMessage();
    }

    // The port cannot be opened: everything but the link is applied all the same.
    void okAppliesModelTitleAndNames() {
        PortSetForm->show();
        QStringList lines;
        QStringList logLines;
        {
            LogCapture log;
            StdoutCapture out;
            PortSetForm->okButton()->click();
            // Read straight after the click: the settings line is printed while OK is handled and
            // does not wait for the link thread.
            lines = out.lines();
            // The open is tried on the link thread. Waiting inside this block keeps the log
            // capture in place until the failure has been logged.
            QVERIFY(link_->waitUntilIdle());  // the link thread's open has failed
            logLines = log.take();
        }
        QVERIFY(PortSetForm->isHidden());
        QCOMPARE(logLines.size(), 1);  // the error text and the port name
        QVERIFY2(logLines[0].endsWith(" /nonexistent/vdx-test-port"), qPrintable(logLines[0]));
        QVERIFY(!link_->pollerActive());
        // The failure reaches the status bar through the event loop, which the wait above does not
        // guarantee to have run, so the message is polled for up to 20 s.
        QTRY_VERIFY2_WITH_TIMEOUT(
            mainForm->statusBar()->currentMessage().startsWith("Cannot open /nonexistent/vdx-test-port: "),
            qPrintable(mainForm->statusBar()->currentMessage()), 20000);
        // what to do about it, in the status bar and in a box that does not block the window
        auto* advice = mainForm->findChild<QMessageBox*>(QStringLiteral("openAdvice"));
        QVERIFY(advice != nullptr && advice->isVisible() && !advice->isModal());
        QVERIFY2(advice->text().startsWith(chinese_ ? QString::fromUtf8("没有设备 /nonexistent/vdx-test-port")
                                                    : QString("There is no device /nonexistent/vdx-test-port")),
                 qPrintable(advice->text()));
        // The status bar holds the failure first and the advice after it, with the same wording as
        // the box.
        QVERIFY(mainForm->statusBar()->currentMessage().endsWith(advice->text()));
        advice->close();
        QCOMPARE(lines.value(0), QString("{/nonexistent/vdx-test-port 9600 8 N 1 1}"));
        QCOMPARE(titleText(), QString("NV45 SERIES RS485 SOFTWARE"));
        QVERIFY(titleFormatted());
        // NV45 uses the LX350 table, so the name of the table and the model name checked below
        // differ.
        const VDX_data& expected = chinese_ ? VDX_data_LX350_cn : VDX_data_LX350;
        // Comparing the addresses shows that the active data refers to the very rows of the
        // model's table and not to a copy of them.
        QCOMPARE(VDX_data_main.VDX_code.data(), expected.VDX_code.data());
        QCOMPARE(VDX_data_main.VDX_model_name, std::string_view("NV45"));
        QVERIFY(!VDX_data_main.VDX_code[0].Name.empty());
        QCOMPARE(VDX_data_main.VDX_code[0].Name, std::string_view(chinese_ ? "基本功能组" : "Basic function group"));
    }

    // Every model of the model box becomes active at OK as NV45 does: its
    // table, the monitor items of the slots, its faults, the title. NV45 last,
    // as the tests after this one expect it.
    void okMakesTheChosenModelActive_data() {
        QTest::addColumn<QString>("model");
        for (const char* model : {"LX210", "LX220", "LX350S", "LX470", "NV45"}) QTest::newRow(model) << QString(model);
    }
    void okMakesTheChosenModelActive() {
        QFETCH(QString, model);
        const VDX_data* expected = vdx::modelTable(model.toStdString(), chinese_);
        QVERIFY(expected != nullptr);
        PortSetForm->show();
        // Fails here if the model box does not offer the name, before an OK could apply the model
        // chosen earlier.
        QVERIFY(PortSetForm->selectModel(model));
        {
            LogCapture log;
            StdoutCapture out;
            PortSetForm->okButton()->click();
            QVERIFY(link_->waitUntilIdle());
        }
        QTRY_VERIFY_WITH_TIMEOUT(mainForm->statusBar()->currentMessage().startsWith("Cannot open "), 20000);
        if (auto* advice = mainForm->findChild<QMessageBox*>(QStringLiteral("openAdvice")))
            advice->close();
        QCOMPARE(VDX_data_main.VDX_model_name, std::string_view(model.toStdString()));
        QCOMPARE(VDX_data_main.VDX_code.data(), expected->VDX_code.data());
        QCOMPARE(VDX_data_main.VDX_RUN_HZ, expected->VDX_RUN_HZ);
        QCOMPARE(titleText(), model + " SERIES RS485 SOFTWARE");
        QComboBox* slot = data_display_s[0].set;
        QCOMPARE(std::size_t(slot->count()), expected->VDX_display.size());
        // The names are passed with their length because a string_view need not end in a null
        // character.
        for (std::size_t i = 0; i < expected->VDX_display.size(); ++i)
            QCOMPARE(slot->itemText(int(i)), QString::fromUtf8(expected->VDX_display[i].Name.data(),
                                                               qsizetype(expected->VDX_display[i].Name.size())));
        QVERIFY(!expected->VDX_faults.empty());
        // The last fault of the model's own list serves as the sample; the label must then read as
        // faultLine words it from that same list.
        const vdx::DriveFault fault{expected->VDX_faults.back().Code, QDateTime::currentDateTime()};
        Gui_control_showFault(fault);
        QCOMPARE(lbl_Fault->text(), vdx::faultLine(expected->VDX_faults, fault));
        // A default fault is shown afterwards so that the sample does not stay on the page for
        // later tests.
        Gui_control_showFault(vdx::DriveFault{});
    }

    void okWithoutAnyPortAppliesEverythingButTheLink() {
        // Earlier tests left NV45 active and in the title. Both are wiped, so what is found after
        // the click must come from this OK.
        VDX_data_main = VDX_data{};
        vdx::setTitleText(RichEdit2_t, " SERIES RS485 SOFTWARE");
        vdx::PortSetWindow empty({}, mainForm);
        empty.setOkHandler([&] { vdx::applyPortSettings(empty, *link_); });
        empty.show();
        QStringList stdoutLines;
        // Taken before the click, since the line printed at the refill gives the length of the
        // text the slot had until then, and the OK fills the box anew.
        const qsizetype slot1Chars = data_display_set1->currentText().size();
        QStringList logLines;
        {
            LogCapture log;
            StdoutCapture out;
            empty.okButton()->click();
            stdoutLines = out.lines();
            // The log is read with no wait for the link: the missing port must be reported while
            // the click is handled.
            logLines = log.take();
        }
        QVERIFY(empty.isHidden());
        // No settings record without a port; only the control page's refill line
        // and the parameter list's rebuild time.
        QCOMPARE(stdoutLines.size(), 2);
        QCOMPARE(stdoutLines[0], QString::number(slot1Chars));
        // The times differ from run to run, so they are matched as digits; the number at the end
        // must be the row count of the model just made active.
        QVERIFY2(QRegularExpression(QStringLiteral("^t: \\d+ ns,  \\d+ ms %1$").arg(VDX_data_main.VDX_code.size()))
                     .match(stdoutLines[1])
                     .hasMatch(),
                 qPrintable(stdoutLines[1]));
        QCOMPARE(logLines.size(), 1);
        QVERIFY2(logLines[0].contains("No serial port chosen"), qPrintable(logLines[0]));
        // Nothing was picked in this new window, so NV45 is the model its box starts with.
        QCOMPARE(titleText(), QString("NV45 SERIES RS485 SOFTWARE"));
        QCOMPARE(VDX_data_main.VDX_model_name, std::string_view("NV45"));
    }

    // An OK to the same model leaves every monitor slot on its item.
    void okKeepsTheMonitorSlotsItems() {
        // Six different items out of order, so a slot that fell back to the first item or took its
        // neighbour's would be noticed.
        const int chosen[] = {3, 0, 4, 1, 9, 2};
        for (int i = 0; i < 6; ++i) data_display_s[static_cast<std::size_t>(i)].set->setCurrentIndex(chosen[i]);
        PortSetForm->show();
        {
            LogCapture log;
            StdoutCapture out;
            PortSetForm->okButton()->click();
            QVERIFY(link_->waitUntilIdle());
        }
        QCOMPARE(VDX_data_main.VDX_model_name, std::string_view("NV45"));
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(data_display_s[static_cast<std::size_t>(i)].set->currentIndex(), chosen[i]);
            // The page state that the link was built with must agree with the box, or the poller
            // would read another item than the one shown.
            QCOMPARE(pageState.selectedIndex(i), chosen[i]);
        }
    }

    // The parameter page tells the status bar what opening a file did.
    void statusBarTellsWhatAFileBrought() {
        QCOMPARE(VDX_data_main.VDX_model_name, std::string_view("NV45"));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("lx210.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One usable pair and one line without a pair give "1 loaded, 1 ignored". The file is
        // named after LX210 but says LX470 inside, and the message must name the model from
        // inside.
        file.write("model=LX470\r\n0xF001=1\r\nno pair here\r\n");
        file.close();
        mainForm->statusBar()->clearMessage();
        // Yes to the question about another model's file, then OK to the line left out.
        QStringList boxes;
        QTimer answer;
        answer.setInterval(10);
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A box may still be up at the next tick, so one with the same name as the last
            // answered is left alone and does not get a second click.
            if (box == nullptr || (!boxes.isEmpty() && boxes.last() == box->objectName()))
                return;
            boxes << box->objectName();
            box->button(box->objectName() == QStringLiteral("otherModelQuery") ? QMessageBox::Yes : QMessageBox::Ok)
                ->click();
        });
        answer.start();
        // The call returns after both boxes are closed, which works because the timer is already
        // running and fires within their event loops.
        vdx::openParametersFromFile(path);
        answer.stop();
        QCOMPARE(boxes, (QStringList{"otherModelQuery", "fileLinesReport"}));
        QVERIFY2(
            mainForm->statusBar()->currentMessage().startsWith(
                chinese_ ? QString::fromUtf8("已载入 1 个值，忽略 1 行，文件中的型号 LX470 ≠ 当前型号 NV45")
                         : QString::fromUtf8("1 values loaded, 1 lines ignored, model in file LX470 ≠ active NV45")),
            qPrintable(mainForm->statusBar()->currentMessage()));
        mainForm->statusBar()->clearMessage();
    }

    void noToTheCloseQueryKeepsTheWindow() {
        vdx::resetParameters();  // no edits: the plain question
        QueryAnswer seen;
        answerNextMessageBox(QMessageBox::No, seen);
        StdoutCapture out;
        // close() gives false when the window refuses the close event, which is how the No shows
        // here.
        const bool closed = mainForm->close();
        const QStringList lines = out.lines();
        QVERIFY(seen.answered);
        QCOMPARE(seen.text, QString("Exit or not?"));
        QCOMPARE(seen.icon, QMessageBox::Information);
        QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
        QVERIFY(!closed);
        QVERIFY(mainForm->isVisible());
        QCOMPARE(lines, QStringList{"OnCloseQuery"});
    }

    // Edited values not written (a file opened, not written): the question
    // says how many, No its default; one edit is said in the singular.
    void theCloseQueryCountsTheEditsNotWritten() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        struct Case {
            const char* lines;
            const char* english;
            const char* chinese;
        };
        // Three pairs ask for the plural and one for the singular; each pair in a file counts as
        // one edit.
        const Case cases[] = {
            {"0xF001=1\r\n0xF005=1\r\n0xF00E=5000\r\n", "3 edited values are not written to the drive.",
             "有 3 个已修改的值尚未写入变频器。"},
            {"0xF00E=5000\r\n", "1 edited value is not written to the drive.", "有 1 个已修改的值尚未写入变频器。"},
        };
        for (const Case& c : cases) {
            // Without the reset the edits of the first file would still be there, and the second
            // question would say 3 where 1 is expected.
            vdx::resetParameters();
            const QString path = dir.filePath(QStringLiteral("edits.txt"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The file names the active model, so no question about another model comes up. None
            // could be answered at this point, as the timer starts after the file is opened.
            file.write(QByteArray("model=NV45\r\n") + c.lines);
            file.close();
            vdx::openParametersFromFile(path);
            bool shown = false;
            QString text;
            QString name;
            bool noIsDefault = false;
            // A timer of its own instead of answerNextMessageBox, because the box's object name
            // and its default button are wanted as well.
            auto* poll = new QTimer(qApp);
            poll->setInterval(10);
            connect(poll, &QTimer::timeout, poll, [&, poll] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box == nullptr)
                    return;
                poll->stop();
                poll->deleteLater();
                shown = true;
                text = box->text();
                name = box->objectName();
                noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
                box->button(QMessageBox::No)->click();
            });
            poll->start();
            bool closed = true;
            {
                StdoutCapture out;  // the query's line
                closed = mainForm->close();
            }
            QVERIFY(!closed);
            QVERIFY(shown);
            // Text and name are compared after the box has gone, from the copies made before the
            // click.
            QCOMPARE(text, QString::fromUtf8(chinese_ ? c.chinese : c.english));
            QCOMPARE(name, QString("exitWithEdits"));
            QVERIFY(noIsDefault);
            QVERIFY(mainForm->isVisible());
        }
    }

    // Esc stops the drive whenever the control page is shown: from a dock
    // (traffic view, log pane), from the trend window, right after a dialog
    // closed; not while the parameter page is shown.
    void escapeStopsTheDriveFromTheDocksAndAfterADialog() {
        PortSetForm->hide();
        Gui_page_SetVisitble(1);
        mainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mainForm));
        auto* stop = pnlControl->findChild<QAbstractButton*>(QStringLiteral("btn_Decelerate_STOP"));
        QVERIFY(stop != nullptr);
        int stops = 0;
        const auto counter = connect(stop, &QAbstractButton::clicked, this, [&stops] { ++stops; });
        // A failed check inside this lambda leaves the lambda and not the test; the count compared
        // after the call then falls short as well.
        const auto escapeIn = [](QWidget* w) {
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w->window()));
            // The key is sent to the widget itself, so it must hold the focus first, as it would
            // for a user working in it.
            w->setFocus();
            QTRY_VERIFY(w->hasFocus());
            QTest::keyClick(w, Qt::Key_Escape);
        };

        vdx::showTrafficView();
        escapeIn(vdx::trafficView()->widget());
        // The count runs on through the test, so it also shows an Esc that pressed the button
        // twice.
        QCOMPARE(stops, 1);
        vdx::showLogPane();
        escapeIn(vdx::logPane()->widget());
        QCOMPARE(stops, 2);
        vdx::trafficView()->close();
        vdx::logPane()->close();
        showTrendWindow();
        auto* trend = mainForm->findChild<QWidget*>(QStringLiteral("trendWindow"));
        QVERIFY(trend != nullptr);
        escapeIn(trend);
        QCOMPARE(stops, 3);
        trend->close();

        // Right after the close query was answered No.
        mainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mainForm));
        QueryAnswer seen;
        answerNextMessageBox(QMessageBox::No, seen);
        {
            StdoutCapture out;
            QVERIFY(!mainForm->close());
        }
        QVERIFY(seen.answered);
        QCOMPARE(stops, 3);  // Esc was not pressed in the question
        // The window is not activated again between the answer and this key: Esc has to work in
        // the state the closed dialog leaves behind.
        QTest::keyClick(mainForm->windowHandle(), Qt::Key_Escape);
        QCOMPARE(stops, 4);

        // With the parameter page in front the same key must leave the count at 4. The control
        // page is brought back afterwards for the tests that follow.
        Gui_page_SetVisitble(2);
        QTest::keyClick(mainForm->windowHandle(), Qt::Key_Escape);
        QCOMPARE(stops, 4);
        Gui_page_SetVisitble(1);
        // The connected lambda counts in a local variable, so the connection has to end before
        // this function does.
        disconnect(counter);
    }

    // The parameters are not reset here, so edits from an earlier test may decide which of the two
    // questions comes up; the test does not look at its text.
    void escapeOnTheCloseQueryKeepsTheWindow() {
        auto* poll = new QTimer(this);
        bool escaped = false;
        connect(poll, &QTimer::timeout, this, [&, poll] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                poll->stop();
                // QMessageBox takes a single No button as its escape button, so Esc has the effect
                // of No.
                QTest::keyClick(box, Qt::Key_Escape);
                escaped = true;
            }
        });
        poll->start(10);
        StdoutCapture out;
        const bool closed = mainForm->close();
        const QStringList lines = out.lines();
        // Deleted directly, since close() has returned and the timer can no longer be inside its
        // own signal.
        delete poll;
        QVERIFY(escaped);
        QVERIFY(!closed);
        QVERIFY(mainForm->isVisible());
        QCOMPARE(lines, QStringList{"OnCloseQuery"});
    }

    // Last: Yes closes the window and ends the event loop.
    void yesToTheCloseQueryEndsTheEventLoop() {
        QueryAnswer seen;
        answerNextMessageBox(QMessageBox::Yes, seen);
        // The close is put off until the loop below runs, because there has to be a running loop
        // for it to end.
        QTimer::singleShot(0, mainForm, [] { mainForm->close(); });
        QTimer deadline;
        deadline.setSingleShot(true);
        // If the close does not end the loop, this does after 60 s, with a status the check below
        // refuses, so the test fails instead of hanging.
        connect(&deadline, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
        deadline.start(60000);
        StdoutCapture out;
        const int status = QApplication::exec();
        const QStringList lines = out.lines();
        QVERIFY(seen.answered);
        QCOMPARE(status, 0);
        QVERIFY(!mainForm->isVisible());
        QCOMPARE(lines, QStringList{"OnCloseQuery"});
    }

    void cleanupTestCase() {
        // The link goes first because it uses the view, and both go before the window because the
        // view's outputs write to its widgets.
        link_.reset();
        view_.reset();
        delete mainForm;
        mainForm = nullptr;
        // Just cleared: the port window was made with mainForm as its parent and is deleted with
        // it.
        PortSetForm = nullptr;
        // Emptied while the application object still exists, as a global icon would otherwise
        // release its pixmaps after it.
        icon = QIcon();
    }
};

// Creates the QApplication before the test object, then runs the slots. Both QObject classes are
// defined in this source file, so moc's output has to be included after them.
QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
