// The control page wired to a real status poller on a simulated drive, as the
// program wires it: the poller's changes go through the program's view to the
// page's lamps, both gauges and the read-outs, and the buttons and the setpoint
// command the drive. The page is never painted here, so the test runs clean
// under ThreadSanitizer (Qt's own paint helpers use threads it cannot see).
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

#include <memory>

#include "app/drive_view.h"
#include "drivesim/simulated_drive.h"
#include "link/modbus.h"
#include "link/modbus_client.h"
#include "models/catalogue.h"
#include "ui/control_fixtures.h"
#include "ui/dial_gauges.h"
#include "ui/gui_ImageButton.h"
#include "ui/gui_control.h"
#include "ui/stdout_capture.h"

using controltest::kWait;

class ControlLinkTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> page_;  // built, never shown
    vdx::PageState state_;

    QList<vdx::ImageButton*> buttons() const { return page_->findChildren<vdx::ImageButton*>(); }

    static bool lit(const QWidget* lamp) { return !lamp->isHidden(); }

private slots:
    void initTestCase() {
        VDX_data_main = VDX_data{};
        page_ = std::make_unique<QWidget>();
        Gui_control(page_.get());
        Gui_control_publishTo(&state_);
        QTRY_VERIFY_WITH_TIMEOUT(paintbox_zz->needleAngle().has_value(), kWait);  // start-up drawing done
    }

    void cleanupTestCase() {
        vdx::client.set(nullptr);
        Gui_control_publishTo(nullptr);
    }

    void pageFollowsARunningDrive() {
        vdx::sim::SimulatedDrive drive;
        QVERIFY2(drive.error().empty(), drive.error().c_str());
        QVERIFY(drive.setRegister(vdx::sim::DriveModel::kMaxFrequencyParameter, 5000));  // P0-14: 50.00 Hz
        Modbusini = controltest::settingsFor(drive);
        QVERIFY(vdx::lookupModel("NV45"));
        {
            StdoutCapture quiet;  // the refill's line
            Gui_control_update();
        }
        data_display_set1->setCurrentIndex(3);  // running frequency, style 0.01
        data_display_set2->setCurrentIndex(1);  // communication set value, style 0.01
        data_display_set3->setCurrentIndex(4);  // bus voltage
        QCOMPARE(state_.selectedIndex(0), 3);
        RangeSet->setCurrentIndex(RangeSet->findText("1500"));
        state_.setControlPageVisible(true);

        // The poller logs every frequency read; keep the test's output readable.
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        vdx::GuiPollerView view;
        view.setOutputs(vdx::pageOutputs());
        {
            vdx::DriveLink link(view, state_, [](std::chrono::milliseconds) {});
            link.modbusRun();
            QVERIFY(link.pollerRunning());
            QTRY_VERIFY_WITH_TIMEOUT(lit(img_COM) && lit(img_STOP), kWait);
            QTRY_VERIFY_WITH_TIMEOUT(
                drive.registerValue(VDX_data_main.VDX_Frequency_source) == VDX_data_main.VDX_Frequency_source_value,
                kWait);
            QTRY_VERIFY_WITH_TIMEOUT(data_display_out3->toPlainText() != QStringLiteral("0"), kWait);

            editSetpoint->setText("5000");  // half of the maximum frequency
            {
                StdoutCapture echo;
                QTest::keyClick(editSetpoint, Qt::Key_Return);
            }
            QTest::mouseClick(buttons()[0], Qt::LeftButton);  // run forward
            QTRY_VERIFY_WITH_TIMEOUT(lit(img_RUN) && !lit(img_STOP), kWait);
            QVERIFY(!lit(img_F_R));
            QTRY_COMPARE_WITH_TIMEOUT(data_display_out1->toPlainText(), QStringLiteral("25.00"), kWait);
            QTRY_COMPARE_WITH_TIMEOUT(data_display_out2->toPlainText(), QStringLiteral("50.00"), kWait);
            QTRY_COMPARE_WITH_TIMEOUT(a2_cache, vdx::frequencyNeedleAngle(25), kWait);
            QTRY_COMPARE_WITH_TIMEOUT(a_cache, vdx::speedNeedleAngle(2500), kWait);
            QTRY_COMPARE_WITH_TIMEOUT(editSpeed->text(), QStringLiteral("750"), kWait);
            QVERIFY(!mainImg_1500->isHidden() && mainImg_3000->isHidden());
            QCOMPARE(paintbox_zz->needleAngle(), a_cache);
            QCOMPARE(canvas2->needleAngle(), a2_cache);

            QTest::mouseClick(buttons()[1], Qt::LeftButton);  // run reverse
            QTRY_VERIFY_WITH_TIMEOUT(lit(img_RUN) && lit(img_F_R), kWait);

            QTest::mouseClick(buttons()[5], Qt::LeftButton);  // decelerate to stop
            QTRY_VERIFY_WITH_TIMEOUT(lit(img_STOP) && !lit(img_RUN) && !lit(img_F_R), kWait);
            QTRY_COMPARE_WITH_TIMEOUT(a2_cache, 132.0, kWait);
            QTRY_COMPARE_WITH_TIMEOUT(data_display_out1->toPlainText(), QStringLiteral("0.00"), kWait);
        }
        // The link is gone: COM dark and both gauges at zero once the queue has run.
        QTRY_VERIFY_WITH_TIMEOUT(!lit(img_COM), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(a_cache, 111.0, kWait);
        vdx::client.set(nullptr);
        qInstallMessageHandler(previous);
    }
};

QTEST_MAIN(ControlLinkTest)
#include "control_link_test.moc"
