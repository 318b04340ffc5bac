// The main window with its docks on screens of several heights: the window
// never leaves its screen, the pages keep their size, and the traffic view and
// the log pane take their own height, what the screen leaves (tabbed), or
// float along the screen's bottom. The screens are the offscreen platform's,
// set up by this program (a configuration file before the application starts):
//   small  1280 x 800  at    0   the window without docks leaves too little
//   medium 1280 x 960  at 1280   it leaves less than the docks' own height
//   large  1920 x 1200 at 2560   room for the docks' own height
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QMainWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "app/gui.h"
#include "app/link_panes.h"
#include "models/catalogue.h"
#include "ui/log_pane.h"
#include "ui/traffic_view.h"
#include "values/dock_room.h"

namespace {

QScreen* screenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    qFatal("no screen named %s", qPrintable(name));
}

// Puts the window's frame at `at` on `screen` and waits until the window is
// on that screen.
bool moveTo(QScreen* screen, QPoint at) {
    mainForm->move(screen->availableGeometry().topLeft() + at);
    return QTest::qWaitFor([screen] { return mainForm->screen() == screen; });
}

// A dock in a tab behind another is visible, but out of sight.
bool inFront(const QDockWidget* dock) {
    return dock->isVisible() && !dock->visibleRegion().isEmpty();
}

// Lets the queued work run (the fits after a dock's change); no waiting.
void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

}  // namespace

class DockFitTest : public QObject {
    Q_OBJECT

    QDockWidget* traffic_ = nullptr;
    QDockWidget* log_ = nullptr;
    int frameWithoutDocks_ = 0;  // the window's frame height with no dock shown

    // What holds on every screen, whatever the docks do: the window's height
    // on the screen (not its width: with its frame the window is wider than a
    // screen 1280 wide, and starts at the screen's left), the pages' size, the
    // floating docks on the screen.
    void verifyOnItsScreen() {
        const QRect available = mainForm->screen()->availableGeometry();
        const QRect frame = mainForm->frameGeometry();
        QVERIFY2(
            frame.top() >= available.top() && frame.bottom() <= available.bottom() && frame.left() >= available.left(),
            qPrintable(QStringLiteral("window %1,%2 %3x%4 on a screen at %5,%6 %7x%8")
                           .arg(frame.x())
                           .arg(frame.y())
                           .arg(frame.width())
                           .arg(frame.height())
                           .arg(available.x())
                           .arg(available.y())
                           .arg(available.width())
                           .arg(available.height())));
        QCOMPARE(mainForm->centralWidget()->size(), QSize(1280, 700));
        for (const QDockWidget* dock : {traffic_, log_})
            if (dock->isVisible() && dock->isFloating())
                QVERIFY(available.contains(dock->frameGeometry()));
    }

    void closeDocks() {
        QVERIFY(traffic_->close() && log_->close());
        settle();
        QVERIFY(traffic_->isHidden() && log_->isHidden());
    }

    // The docks as the program starts: docked, tabbed together, hidden. A
    // floating dock is docked while shown: docked hidden, Qt 6.4 leaves it a
    // window of its own that close() no longer hides (no user can do that).
    void dockedAndHidden() {
        for (QDockWidget* dock : {traffic_, log_})
            if (dock->isFloating()) {
                dock->show();
                dock->setFloating(false);
            }
        mainForm->tabifyDockWidget(traffic_, log_);
        closeDocks();
    }

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::screens().size(), 3);
        vdx::nameModelTables();
        GUi_mainform();
        mainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainForm));
        traffic_ = vdx::trafficView();
        log_ = vdx::logPane();
        QVERIFY(traffic_ != nullptr && log_ != nullptr);
        frameWithoutDocks_ = mainForm->frameGeometry().height();
    }

    // Room for the docks' own height: they keep it; the window moves up only
    // as far as it must.
    void onALargeScreenTheDocksKeepTheirHeight() {
        dockedAndHidden();
        QScreen* large = screenNamed("large");
        const QRect available = large->availableGeometry();
        QVERIFY(moveTo(large, QPoint(100, 100)));
        vdx::showTrafficView();
        QVERIFY(!traffic_->isFloating());
        verifyOnItsScreen();
        QCOMPARE(mainForm->frameGeometry().topLeft(), available.topLeft() + QPoint(100, 100));
        const int ownHeight = mainForm->frameGeometry().height();
        QVERIFY(ownHeight - frameWithoutDocks_ >= vdx::kLeastDockArea);

        // Low on the screen: the window goes up by the docks' height, no more.
        closeDocks();
        QVERIFY(moveTo(large, QPoint(100, available.height() - frameWithoutDocks_ - 10)));
        vdx::showTrafficView();
        QVERIFY(!traffic_->isFloating());
        verifyOnItsScreen();
        QCOMPARE(mainForm->frameGeometry().height(), ownHeight);
        QCOMPARE(mainForm->frameGeometry().bottom(), available.bottom());
        settle();
        verifyOnItsScreen();
        QCOMPARE(mainForm->frameGeometry().height(), ownHeight);
    }

    // Less room than the docks' own height: they take what is left, tabbed,
    // and the window moves up to the screen's top.
    void onAMediumScreenTheDocksTakeWhatIsLeft() {
        dockedAndHidden();
        QVERIFY(moveTo(screenNamed("medium"), QPoint(0, 100)));
        const QRect available = mainForm->screen()->availableGeometry();
        vdx::showTrafficView();
        vdx::showLogPane();
        for (QDockWidget* dock : {traffic_, log_}) QVERIFY(!dock->isFloating());
        QVERIFY(mainForm->tabifiedDockWidgets(traffic_).contains(log_));
        QVERIFY(inFront(log_) && !inFront(traffic_));  // the tab asked for
        verifyOnItsScreen();
        settle();
        verifyOnItsScreen();
        QCOMPARE(mainForm->frameGeometry().top(), available.top());
        QCOMPARE(mainForm->frameGeometry().bottom(), available.bottom());
        vdx::showTrafficView();
        QVERIFY(inFront(traffic_) && !inFront(log_));
        settle();
        verifyOnItsScreen();
    }

    // Taken to a lower screen with its docks shown, the window fits them again.
    void aScreenChangeFitsTheDocksAgain() {
        dockedAndHidden();
        QVERIFY(moveTo(screenNamed("large"), QPoint(0, 0)));
        vdx::showTrafficView();
        QVERIFY(!traffic_->isFloating());
        QVERIFY(moveTo(screenNamed("small"), QPoint(0, 0)));
        QTRY_VERIFY(traffic_->isFloating());
        settle();
        verifyOnItsScreen();
    }

    // The window without docks leaves less than a useful dock area: the docks
    // float at the screen's bottom, the window keeps its place on the screen.
    void onALowScreenTheDocksFloat() {
        dockedAndHidden();
        QVERIFY(moveTo(screenNamed("small"), QPoint(0, 30)));
        const QRect available = mainForm->screen()->availableGeometry();
        vdx::showTrafficView();
        QVERIFY(traffic_->isVisible());
        QVERIFY(traffic_->isFloating());
        QCOMPARE(traffic_->frameGeometry().bottom(), available.bottom());
        verifyOnItsScreen();
        QCOMPARE(mainForm->frameGeometry().top(), 30);
        vdx::showLogPane();
        QVERIFY(log_->isVisible());
        QVERIFY(log_->isFloating());
        verifyOnItsScreen();
        settle();
        verifyOnItsScreen();

        // Docked again by the user, a dock floats again: the screen has no room for it.
        log_->setFloating(false);
        QTRY_VERIFY(log_->isFloating());
        verifyOnItsScreen();
    }

    void cleanupTestCase() {
        delete mainForm;
        mainForm = nullptr;
    }
};

int main(int argc, char** argv) {
    // Three screens side by side, each its own height.
    QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("screens.json")));
    if (!dir.isValid() || !config.open(QIODevice::WriteOnly))
        qFatal("cannot write the screens' configuration");
    config.write(R"({"screens": [
        {"name": "small", "x": 0, "y": 0, "width": 1280, "height": 800},
        {"name": "medium", "x": 1280, "y": 0, "width": 1280, "height": 960},
        {"name": "large", "x": 2560, "y": 0, "width": 1920, "height": 1200}]})");
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    QApplication app(argc, argv);
    DockFitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "dock_fit_test.moc"
