// The OK sequence against a simulated drive on a pseudo-terminal: one Enter
// connects, the start writes arrive, the poller's changes reach the pages on
// the GUI thread, a second OK waits 3 s and leaves exactly one poller, and
// Escape leaves the settings, the table and the link as they were.
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QWindow>

#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "app/drive_view.h"
#include "app/gui.h"
#include "app/gui_page.h"
#include "app/launch.h"
#include "app/port_apply.h"
#include "drivesim/simulated_drive.h"
#include "link/modbus.h"
#include "link/ports.h"
#include "link/settings.h"
#include "models/catalogue.h"
#include "ui/gui_setform.h"
#include "ui/stdout_capture.h"

using namespace std::chrono_literals;

namespace {
// The two writes that put the drive under serial-link control, in order.
bool startWritesArrived(const std::vector<vdx::sim::SimRequest>& requests) {
    bool commandSource = false;
    for (const auto& r : requests) {
        if (r.function != 6)
            continue;
        if (r.address == 0x0004 && r.value == 2)
            commandSource = true;
        else if (commandSource && r.address == 0x0006 && r.value == 7)
            return true;
    }
    return false;
}
}  // namespace

class LinkTest : public QObject {
    Q_OBJECT

    std::unique_ptr<vdx::sim::SimulatedDrive> drive_;
    std::unique_ptr<vdx::GuiPollerView> view_;
    std::unique_ptr<vdx::DriveLink> link_;
    std::vector<std::chrono::milliseconds> waits_;
    std::map<vdx::Lamp, bool> lamps_;  // GUI thread only
    bool offGuiThread_ = false;

private slots:
    void initTestCase() {
        vdx::nameModelTables();
        VDX_version = VDX_version_release;
        drive_ = std::make_unique<vdx::sim::SimulatedDrive>();
        QVERIFY2(drive_->error().empty(), drive_->error().c_str());
        GUi_mainform();
        mainForm->show();
        view_ = std::make_unique<vdx::GuiPollerView>();
        view_->setOutputs({[this](vdx::Lamp lamp, bool shown) {
                               offGuiThread_ |= QThread::currentThread() != qApp->thread();
                               lamps_[lamp] = shown;
                           },
                           {},
                           {},
                           {}});
        link_ = std::make_unique<vdx::DriveLink>(*view_, pageState, [this](std::chrono::milliseconds d) {
            waits_.push_back(d);
            std::this_thread::sleep_for(d);
        });
        const QString port = QString::fromStdString(drive_->devicePath());
        Gui_setform(vdx::comlist2(vdx::launchPorts({}, port)), mainForm,
                    [this] { vdx::applyPortSettings(*PortSetForm, *link_); });
        QVERIFY(QTest::qWaitForWindowExposed(PortSetForm));
        QCOMPARE(PortSetForm->ports().front().name, port);
    }

    void oneEnterConnectsToTheDrive() {
        StdoutCapture out;
        QTest::keyClick(PortSetForm->windowHandle(), Qt::Key_Return);
        const QStringList lines = out.lines();
        QCOMPARE(lines, (QStringList{"13 0 PortSetForm快捷键触发",
                                     "{" + QString::fromStdString(drive_->devicePath()) + " 9600 8 N 1 1}"}));
        QVERIFY(PortSetForm->isHidden());
        QVERIFY(waits_.empty());  // nothing to replace: no wait
        QCOMPARE(RichEdit2_t->toPlainText(), QString("NV45 SERIES RS485 SOFTWARE"));
        QVERIFY(link_->pollerRunning());
        QCOMPARE(vdx::StatusPoller::liveCount(), 1);
        QVERIFY(drive_->waitFor(startWritesArrived, 20s));
        QCOMPARE(drive_->registerValue(0x0004), std::optional<uint16_t>(2));
        // the poller's lamps arrive through the GUI thread's queue
        QTRY_VERIFY_WITH_TIMEOUT(lamps_[vdx::Lamp::COM] && lamps_[vdx::Lamp::Connect], 20000);
        QVERIFY(lamps_[vdx::Lamp::STOP]);
        QVERIFY(!offGuiThread_);
    }

    void secondOkWaitsThreeSecondsAndLeavesOnePoller() {
        drive_->clearRequests();
        PortSetForm->show();
        QElapsedTimer elapsed;
        elapsed.start();
        PortSetForm->okButton()->click();
        QVERIFY(elapsed.elapsed() >= 3000);
        QCOMPARE(waits_, std::vector<std::chrono::milliseconds>{3000ms});
        QVERIFY(link_->pollerRunning());
        QCOMPARE(vdx::StatusPoller::liveCount(), 1);
        QVERIFY(drive_->waitFor(startWritesArrived, 20s));
        QTRY_VERIFY_WITH_TIMEOUT(lamps_[vdx::Lamp::COM], 20000);
        QCOMPARE(vdx::StatusPoller::liveCount(), 1);
    }

    void escapeLeavesSettingsTableAndLinkUntouched() {
        const Modbusinis before = Modbusini;
        const auto* rows = VDX_data_main.VDX_code.data();
        const auto linkBefore = vdx::client.get();
        PortSetForm->show();
        PortSetForm->combo(2)->setCurrentIndex(7);  // 115200, not applied
        PortSetForm->combo(7)->setCurrentIndex(4);
        QTest::keyClick(PortSetForm->windowHandle(), Qt::Key_Escape);
        QVERIFY(PortSetForm->isHidden());
        QCOMPARE(Modbusini.Address, before.Address);
        QCOMPARE(Modbusini.BaudRate, 9600);
        QCOMPARE(int(Modbusini.InverterAddress), 1);
        QCOMPARE(VDX_data_main.VDX_code.data(), rows);
        QCOMPARE(vdx::client.get(), linkBefore);
        QVERIFY(link_->pollerRunning());
        QCOMPARE(vdx::StatusPoller::liveCount(), 1);
        PortSetForm->combo(2)->setCurrentIndex(1);
        PortSetForm->combo(7)->setCurrentIndex(0);
    }

    void cleanupTestCase() {
        link_.reset();  // stops the poller before its view and the drive go
        QCOMPARE(vdx::StatusPoller::liveCount(), 0);
        view_.reset();
        drive_.reset();
        delete mainForm;
        mainForm = nullptr;
        PortSetForm = nullptr;
    }
};

QTEST_MAIN(LinkTest)
#include "link_test.moc"
