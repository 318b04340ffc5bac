// The OK sequence of the port settings window against a fake drive, wired as
// the program wires it: one Enter connects, the start writes arrive, the
// poller's changes reach the pages on the GUI thread; a second OK returns at
// once, the status bar tells that the old link closes while the window goes
// on, and exactly one poller is left; Escape leaves the settings, the table
// and the link as they were. A scan of the link's port closes the link, and
// the next OK opens it with the result.
// (GoogleTest rather than Qt Test: Qt Test's watchdog thread is a false alarm
// for ThreadSanitizer in an uninstrumented Qt.)
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QWindow>

#include <memory>

#include "app/drive_view.h"
#include "app/gui.h"
#include "app/launch.h"
#include "app/port_apply.h"
#include "app/port_scan.h"
#include "link/modbus.h"
#include "link/ports.h"
#include "link/settings.h"
#include "link/register_map.h"
#include "models/catalogue.h"
#include "support/fake_bus.h"
#include "support/unpainted.h"
#include "support/fake_link.h"
#include "support/log_capture.h"
#include "support/stdout_capture.h"
#include "ui/gui_control.h"
#include "ui/gui_ImageButton.h"
#include "ui/gui_list.h"
#include "ui/gui_setform.h"
#include "support/link_wait.h"
#include "ui/control_fixtures.h"

namespace {

using controltest::lit;
using linkwait::kWait;

// The two writes that put the drive under serial-link control, in order.
bool startWritesArrived(const std::vector<vdx::FakeDrive::Request>& requests) {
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
        log_ = new LogCapture();  // the poller's log lines
        // The main window stays unpainted: Qt converts and scales large
        // pictures on its own thread pool, which ThreadSanitizer cannot follow
        // in an uninstrumented Qt.
        GUi_mainform();
        QObject::connect(mainForm->statusBar(), &QStatusBar::messageChanged, mainForm, [](const QString& text) {
            if (!text.isEmpty())
                messages_ << text;
        });
        view_ = new vdx::GuiPollerView();
        vdx::PageOutputs outputs = vdx::pageOutputs();
        outputs.showLamp = [lamps = outputs.showLamp](vdx::Lamp lamp, bool shown) {
            offGuiThread_ |= QThread::currentThread() != qApp->thread();
            lamps(lamp, shown);
        };
        outputs.commandDone = vdx::showCommandOutcome;
        outputs.linkStatus = vdx::showLinkStatus;
        view_->setOutputs(std::move(outputs));
        rig_ = new fakelink::FakeLink(*view_, pageState);
        fakelink::setUpNv45(rig_->drive);
        vdx::driveLink = &rig_->link;
        vdx::LaunchOptions options;
        options.ports = {port_};
        Gui_setform(vdx::comlist2(vdx::launchPorts(options, {})), mainForm,
                    [] { vdx::applyPortSettings(*PortSetForm, rig_->link); });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(PortSetForm));
    }

    static void TearDownTestSuite() {
        vdx::driveLink = nullptr;
        delete rig_;  // stops the poller before its view goes
        rig_ = nullptr;
        EXPECT_EQ(vdx::StatusPoller::liveCount(), 0);
        delete view_;
        delete mainForm;
        mainForm = nullptr;
        PortSetForm = nullptr;
        delete log_;
        delete app_;
    }

    static bool shown(const QString& message) { return messages_.contains(message); }

    static inline QApplication* app_ = nullptr;
    static inline LogCapture* log_ = nullptr;
    static inline vdx::GuiPollerView* view_ = nullptr;
    static inline fakelink::FakeLink* rig_ = nullptr;
    static inline const QString port_ = QStringLiteral("/dev/ttyVDX7");
    static inline QStringList messages_;  // the status bar's messages, GUI thread only
    static inline bool offGuiThread_ = false;
};

TEST_F(LinkTest, OneEnterConnectsAndASecondOkReplacesTheLinkWhileTheWindowGoesOn) {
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
    EXPECT_EQ(RichEdit2_t->toPlainText(), "NV45 SERIES RS485 SOFTWARE");
    ASSERT_TRUE(rig_->link.waitUntilIdle());
    EXPECT_TRUE(rig_->link.pollerActive());
    EXPECT_EQ(vdx::StatusPoller::liveCount(), 1);
    EXPECT_EQ(rig_->ports(), std::vector<QString>{port_});
    EXPECT_EQ(rig_->drive.closes(), 0);  // nothing to replace
    EXPECT_TRUE(rig_->drive.waitFor(startWritesArrived));
    EXPECT_EQ(rig_->drive.get(0x0004), std::optional<uint16_t>(2));
    // the poller's lamps arrive through the GUI thread's queue
    EXPECT_TRUE(QTest::qWaitFor([] { return lit(img_COM) && lit(img_Connect); }, kWait));
    EXPECT_TRUE(QTest::qWaitFor([] { return lit(img_STOP); }, kWait));  // from the first state read
    EXPECT_TRUE(QTest::qWaitFor([] { return shown("Link open on " + port_); }, kWait));
    EXPECT_FALSE(messages_.join('|').contains("Closing")) << messages_.join('|').toStdString();
    EXPECT_FALSE(offGuiThread_);

    // A second OK: the link thread closes the old link, waits and opens anew;
    // it is held right before the new link while the window goes on.
    messages_.clear();
    rig_->holdOpens(true);
    PortSetForm->show();
    {
        StdoutCapture quiet;
        PortSetForm->okButton()->click();  // returns at once
    }
    ASSERT_TRUE(rig_->waitOpenHeld());
    const QString closing = QStringLiteral("Closing the old link; opening %1 in a moment…").arg(port_);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown(closing); }, kWait)) << messages_.join('|').toStdString();
    EXPECT_TRUE(
        QTest::qWaitFor([] { return !lit(img_COM) && !lit(img_Connect); }, kWait));  // the OK stopped the poller
    EXPECT_EQ(rig_->drive.closes(), 1);
    EXPECT_EQ(rig_->ports().size(), 2u);
    EXPECT_FALSE(rig_->link.pollerActive());
    EXPECT_EQ(vdx::StatusPoller::liveCount(), 0);

    rig_->drive.clearRequests();
    rig_->holdOpens(false);
    EXPECT_TRUE(QTest::qWaitFor([] { return shown("Link open on " + port_); }, kWait))
        << messages_.join('|').toStdString();
    EXPECT_LT(messages_.indexOf(closing), messages_.indexOf("Link open on " + port_));
    ASSERT_TRUE(rig_->link.waitUntilIdle());
    EXPECT_TRUE(rig_->link.pollerActive());
    EXPECT_EQ(vdx::StatusPoller::liveCount(), 1);
    EXPECT_EQ(rig_->drive.opens(), 2);
    EXPECT_TRUE(rig_->drive.waitFor(startWritesArrived));
    EXPECT_TRUE(QTest::qWaitFor([] { return lit(img_COM); }, kWait));
    EXPECT_EQ(vdx::StatusPoller::liveCount(), 1);
    EXPECT_FALSE(offGuiThread_);
}

TEST_F(LinkTest, EscapeLeavesSettingsTableAndLinkUntouched) {
    const Modbusinis before = Modbusini;
    const auto* rows = VDX_data_main.VDX_code.data();
    ASSERT_TRUE(rig_->link.waitUntilIdle());
    const std::size_t linksBefore = rig_->ports().size();
    const int closesBefore = rig_->drive.closes();
    const bool pollerBefore = rig_->link.pollerActive();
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
    ASSERT_TRUE(rig_->link.waitUntilIdle());
    EXPECT_EQ(rig_->ports().size(), linksBefore);
    EXPECT_EQ(rig_->drive.closes(), closesBefore);
    EXPECT_EQ(rig_->link.pollerActive(), pollerBefore);
    EXPECT_EQ(vdx::StatusPoller::liveCount(), pollersBefore);
    PortSetForm->combo(2)->setCurrentIndex(1);
    PortSetForm->combo(7)->setCurrentIndex(0);
}

// The advanced part's values reach the settings record and the link on OK (the
// settings line stays as it was); a value out of range applies nothing.
TEST_F(LinkTest, AdvancedOptionsReachTheSettingsAndTheLinkAndBadOnesApplyNothing) {
    PortSetForm->show();
    PortSetForm->responseTimeoutEdit()->setText(QStringLiteral("0"));
    ASSERT_TRUE(rig_->link.waitUntilIdle());
    const Modbusinis before = Modbusini;
    const std::size_t linksBefore = rig_->ports().size();
    PortSetForm->okButton()->click();
    auto* box = PortSetForm->findChild<QMessageBox*>(QStringLiteral("linkOptionsProblem"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(PortSetForm->isVisible());
    ASSERT_TRUE(rig_->link.waitUntilIdle());
    EXPECT_EQ(rig_->ports().size(), linksBefore);
    EXPECT_EQ(Modbusini.Address, before.Address);
    EXPECT_EQ(Modbusini.ResponseTimeout, before.ResponseTimeout);
    EXPECT_EQ(Modbusini.Retries, before.Retries);
    EXPECT_EQ(Modbusini.ReadBlock, before.ReadBlock);

    PortSetForm->responseTimeoutEdit()->setText(QStringLiteral("1500"));
    PortSetForm->retriesEdit()->setText(QStringLiteral("2"));
    PortSetForm->fastReadBox()->setChecked(true);
    PortSetForm->readBlockEdit()->setText(QStringLiteral("8"));
    {
        StdoutCapture out;
        PortSetForm->okButton()->click();
        EXPECT_TRUE(out.lines().contains("{" + port_ + " 9600 8 N 1 1}")) << out.lines().join('|').toStdString();
    }
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(PortSetForm->isHidden());
    EXPECT_EQ(Modbusini.ResponseTimeout, 1500);
    EXPECT_EQ(Modbusini.Retries, 2);
    EXPECT_EQ(Modbusini.ReadBlock, 8);
    ASSERT_TRUE(rig_->link.waitUntilIdle());
    EXPECT_EQ(rig_->ports().size(), linksBefore + 1);
    // The new link sends a request that failed again: the poller's next one here.
    rig_->drive.failNext({vdx::FakeFailure{vdx::LinkError::BadCrc}});
    EXPECT_TRUE(QTest::qWaitFor([] { return rig_->link.traffic().retries == 1; }, kWait));
    EXPECT_EQ(rig_->link.traffic().crcErrors, 1u);

    // Back to the defaults for the tests after this one.
    PortSetForm->responseTimeoutEdit()->setText(QStringLiteral("500"));
    PortSetForm->retriesEdit()->setText(QStringLiteral("0"));
    PortSetForm->fastReadBox()->setChecked(false);
    {
        StdoutCapture quiet;
        PortSetForm->okButton()->click();
    }
    ASSERT_TRUE(rig_->link.waitUntilIdle());
    EXPECT_EQ(Modbusini.Retries, 0);
    EXPECT_EQ(Modbusini.ReadBlock, 0);
}

// The scan window as the program wires it: a scan of the port the link holds
// closes the link first (the status bar says so, the lamps go dark), scans,
// and a result used goes into the port window only; the next OK applies it
// and opens the link again.
TEST_F(LinkTest, AScanOfTheLinksPortClosesTheLinkAndOkOpensItWithTheResult) {
    {
        StdoutCapture quiet;
        PortSetForm->okButton()->click();
    }
    ASSERT_TRUE(QTest::qWaitFor([] { return lit(img_COM); }, kWait));
    ASSERT_TRUE(rig_->link.waitUntilIdle());
    const int closes = rig_->drive.closes();
    const int opens = rig_->drive.opens();
    unpainted::UnpaintedUnderTsan unpainted({"scanDialog"});
    app_->installEventFilter(&unpainted);
    vdx::FakeClock clock;
    fakebus::FakeBus bus(clock);
    bus.addDrive(3).set(vdx::kStateRegister, 3);
    const std::unique_ptr<vdx::ScanDialog> scan = vdx::wirePortScan(*PortSetForm, rig_->link, bus.factory());
    PortSetForm->show();
    PortSetForm->scanButton()->click();
    EXPECT_TRUE(scan->isVisible());
    scan->stationsEdit()->setText("1-5");
    messages_.clear();
    ASSERT_TRUE(scan->startScan());
    EXPECT_FALSE(rig_->link.hasClient());
    EXPECT_TRUE(shown("Link on " + port_ + " closed for the scan; press OK in the port window to connect again"))
        << messages_.join('|').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scan->scanRunning() && scan->startButton()->isEnabled(); }, kWait));
    EXPECT_EQ(rig_->drive.closes(), closes + 1);
    EXPECT_EQ(bus.stationsAsked(), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(QTest::qWaitFor([] { return !lit(img_COM); }, kWait));
    EXPECT_FALSE(rig_->link.pollerActive());

    ASSERT_TRUE(scan->useResult(0));
    EXPECT_EQ(PortSetForm->choice().inverterAddress, 3);
    EXPECT_EQ(Modbusini.InverterAddress, 1);  // not applied before OK
    {
        StdoutCapture quiet;
        PortSetForm->okButton()->click();
    }
    EXPECT_EQ(Modbusini.InverterAddress, 3);
    EXPECT_TRUE(rig_->link.hasClient());
    ASSERT_TRUE(rig_->link.waitUntilIdle());
    EXPECT_EQ(rig_->drive.opens(), opens + 1);
    EXPECT_TRUE(rig_->link.pollerActive());
    PortSetForm->combo(7)->setCurrentIndex(0);
}

}  // namespace
