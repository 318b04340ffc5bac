// The OK sequence against a simulated drive on a pseudo-terminal: one Enter
// connects, the start writes arrive, the poller's changes reach the pages on
// the GUI thread, a second OK waits 3 s and leaves exactly one poller, and
// Escape leaves the settings, the table and the link as they were.
// (GoogleTest rather than Qt Test: Qt Test's watchdog thread is a false alarm
// for ThreadSanitizer in an uninstrumented Qt.)
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QApplication>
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
#include "app/launch.h"
#include "app/port_apply.h"
#include "sim/simulated_drive.h"
#include "link/modbus.h"
#include "link/ports.h"
#include "link/settings.h"
#include "models/catalogue.h"
#include "ui/gui_setform.h"
#include "support/stdout_capture.h"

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

class LinkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char program[] = "app_link_test";
        static char* argv[] = {program, nullptr};
        app_ = new QApplication(argc, argv);
        vdx::nameModelTables();
        VDX_version = VDX_version_release;
        drive_ = new vdx::sim::SimulatedDrive();
        ASSERT_TRUE(drive_->error().empty()) << drive_->error();
        // The main window stays unpainted: Qt converts and scales large
        // pictures on its own thread pool, which ThreadSanitizer cannot follow
        // in an uninstrumented Qt.
        GUi_mainform();
        view_ = new vdx::GuiPollerView();
        view_->setOutputs({[](vdx::Lamp lamp, bool shown) {
                               offGuiThread_ |= QThread::currentThread() != qApp->thread();
                               lamps_[lamp] = shown;
                           },
                           {},
                           {},
                           {}});
        link_ = new vdx::DriveLink(*view_, pageState, [](std::chrono::milliseconds d) {
            waits_.push_back(d);
            std::this_thread::sleep_for(d);
        });
        port_ = QString::fromStdString(drive_->devicePath());
        Gui_setform(vdx::comlist2(vdx::launchPorts({}, port_)), mainForm,
                    [] { vdx::applyPortSettings(*PortSetForm, *link_); });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(PortSetForm));
    }

    static void TearDownTestSuite() {
        delete link_;  // stops the poller before its view and the drive go
        link_ = nullptr;
        EXPECT_EQ(vdx::StatusPoller::liveCount(), 0);
        delete view_;
        delete drive_;
        delete mainForm;
        mainForm = nullptr;
        PortSetForm = nullptr;
        delete app_;
    }

    static bool lampOn(vdx::Lamp lamp) { return lamps_.count(lamp) != 0 && lamps_[lamp]; }

    static inline QApplication* app_ = nullptr;
    static inline vdx::sim::SimulatedDrive* drive_ = nullptr;
    static inline vdx::GuiPollerView* view_ = nullptr;
    static inline vdx::DriveLink* link_ = nullptr;
    static inline QString port_;
    static inline std::vector<std::chrono::milliseconds> waits_;
    static inline std::map<vdx::Lamp, bool> lamps_;  // GUI thread only
    static inline bool offGuiThread_ = false;
};

TEST_F(LinkTest, OneEnterConnectsAndASecondOkWaitsThreeSecondsLeavingOnePoller) {
    ASSERT_EQ(PortSetForm->ports().front().name, port_);
    StdoutCapture out;
    QTest::keyClick(PortSetForm->windowHandle(), Qt::Key_Return);
    // Key echo, settings record, the control page's refill line (slot 1 still
    // empty: 0 characters), then the parameter list's rebuild time and row count.
    const QStringList lines = out.lines();
    ASSERT_EQ(lines.size(), 4) << lines.join('|').toStdString();
    EXPECT_EQ(lines.mid(0, 3), (QStringList{"13 0 PortSetForm快捷键触发", "{" + port_ + " 9600 8 N 1 1}", "0"}));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^t: \\d+ ns,  \\d+ ms %1$").arg(VDX_data_main.VDX_code.size()))
                    .match(lines[3])
                    .hasMatch())
        << lines[3].toStdString();
    EXPECT_TRUE(PortSetForm->isHidden());
    EXPECT_TRUE(waits_.empty());  // nothing to replace: no wait
    EXPECT_EQ(RichEdit2_t->toPlainText(), "NV45 SERIES RS485 SOFTWARE");
    EXPECT_TRUE(link_->pollerRunning());
    EXPECT_EQ(vdx::StatusPoller::liveCount(), 1);
    EXPECT_TRUE(drive_->waitFor(startWritesArrived, 20s));
    EXPECT_EQ(drive_->registerValue(0x0004), std::optional<uint16_t>(2));
    // the poller's lamps arrive through the GUI thread's queue
    EXPECT_TRUE(QTest::qWaitFor([] { return lampOn(vdx::Lamp::COM) && lampOn(vdx::Lamp::Connect); }, 20000));
    EXPECT_TRUE(lampOn(vdx::Lamp::STOP));
    EXPECT_FALSE(offGuiThread_);

    drive_->clearRequests();
    PortSetForm->show();
    QElapsedTimer elapsed;
    elapsed.start();
    PortSetForm->okButton()->click();
    EXPECT_GE(elapsed.elapsed(), 3000);
    EXPECT_EQ(waits_, std::vector<std::chrono::milliseconds>{3000ms});
    EXPECT_TRUE(link_->pollerRunning());
    EXPECT_EQ(vdx::StatusPoller::liveCount(), 1);
    EXPECT_TRUE(drive_->waitFor(startWritesArrived, 20s));
    EXPECT_TRUE(QTest::qWaitFor([] { return lampOn(vdx::Lamp::COM); }, 20000));
    EXPECT_EQ(vdx::StatusPoller::liveCount(), 1);
    EXPECT_FALSE(offGuiThread_);
}

TEST_F(LinkTest, EscapeLeavesSettingsTableAndLinkUntouched) {
    const Modbusinis before = Modbusini;
    const auto* rows = VDX_data_main.VDX_code.data();
    const auto linkBefore = vdx::client.get();
    const bool pollerBefore = link_->pollerRunning();
    const int pollersBefore = vdx::StatusPoller::liveCount();
    PortSetForm->show();
    PortSetForm->combo(2)->setCurrentIndex(7);  // 115200, not applied
    PortSetForm->combo(7)->setCurrentIndex(4);
    QTest::keyClick(PortSetForm->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(PortSetForm->isHidden());
    EXPECT_EQ(Modbusini.Address, before.Address);
    EXPECT_EQ(Modbusini.BaudRate, before.BaudRate);
    EXPECT_EQ(Modbusini.InverterAddress, before.InverterAddress);
    EXPECT_EQ(VDX_data_main.VDX_code.data(), rows);
    EXPECT_EQ(vdx::client.get(), linkBefore);
    EXPECT_EQ(link_->pollerRunning(), pollerBefore);
    EXPECT_EQ(vdx::StatusPoller::liveCount(), pollersBefore);
    PortSetForm->combo(2)->setCurrentIndex(1);
    PortSetForm->combo(7)->setCurrentIndex(0);
}

}  // namespace
