// The control page wired to a real status poller on a simulated drive, as the
// program wires it: the poller's changes go through the program's view to the
// page's lamps, both gauges and the read-outs, and the buttons and the setpoint
// command the drive. The page is never painted and the test is a GoogleTest
// (no Qt Test watchdog thread), so it runs clean under ThreadSanitizer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

#include <functional>
#include <memory>

#include "app/drive_view.h"
#include "sim/simulated_drive.h"
#include "link/modbus.h"
#include "link/modbus_client.h"
#include "models/catalogue.h"
#include "ui/control_fixtures.h"
#include "values/dial_gauges.h"
#include "ui/gui_ImageButton.h"
#include "ui/gui_control.h"
#include "support/drive_settings.h"
#include "support/stdout_capture.h"

namespace {

using controltest::kWait;

bool lit(const QWidget* lamp) {
    return !lamp->isHidden();
}

bool waitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, kWait);
}

// The poller logs every frequency read; keeps the test's output readable.
class QuietLog {
public:
    QuietLog() : previous_(qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {})) {}
    ~QuietLog() { qInstallMessageHandler(previous_); }

private:
    QtMessageHandler previous_;
};

class ControlLink : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char program[] = "app_control_link_test";
        static char* argv[] = {program, nullptr};
        app_ = new QApplication(argc, argv);
        VDX_data_main = VDX_data{};
        page_ = new QWidget();  // built, never shown
        Gui_control(page_);
        Gui_control_publishTo(&state_);
        ASSERT_TRUE(waitFor([] { return paintbox_zz->needleAngle().has_value(); }));  // start-up drawing done
    }

    static void TearDownTestSuite() {
        vdx::client.set(nullptr);
        Gui_control_publishTo(nullptr);
        delete page_;
        page_ = nullptr;
        delete app_;
    }

    static QList<vdx::ImageButton*> buttons() { return page_->findChildren<vdx::ImageButton*>(); }

    static inline QApplication* app_ = nullptr;
    static inline QWidget* page_ = nullptr;
    static inline vdx::PageState state_;
};

TEST_F(ControlLink, PageFollowsARunningDrive) {
    vdx::sim::SimulatedDrive drive;
    ASSERT_TRUE(drive.error().empty()) << drive.error();
    ASSERT_TRUE(drive.setRegister(vdx::sim::DriveModel::kMaxFrequencyParameter, 5000));  // P0-14: 50.00 Hz
    Modbusini = settingsFor(drive, 115200);
    ASSERT_TRUE(vdx::lookupModel("NV45"));
    {
        StdoutCapture quiet;  // the refill's line
        Gui_control_update();
    }
    data_display_set1->setCurrentIndex(3);  // running frequency, style 0.01
    data_display_set2->setCurrentIndex(1);  // communication set value, style 0.01
    data_display_set3->setCurrentIndex(4);  // bus voltage
    EXPECT_EQ(state_.selectedIndex(0), 3);
    RangeSet->setCurrentIndex(RangeSet->findText("1500"));
    state_.setControlPageVisible(true);

    QuietLog quiet;
    vdx::GuiPollerView view;
    view.setOutputs(vdx::pageOutputs());
    {
        vdx::DriveLink link(view, state_, [](std::chrono::milliseconds) {});
        link.modbusRun();
        ASSERT_TRUE(link.pollerRunning());
        EXPECT_TRUE(waitFor([] { return lit(img_COM) && lit(img_STOP); }));
        EXPECT_TRUE(waitFor([&] {
            return drive.registerValue(VDX_data_main.VDX_Frequency_source) == VDX_data_main.VDX_Frequency_source_value;
        }));
        EXPECT_TRUE(waitFor([] { return data_display_out3->toPlainText() != "0"; }));

        editSetpoint->setText("5000");  // half of the maximum frequency
        {
            StdoutCapture echo;
            QTest::keyClick(editSetpoint, Qt::Key_Return);
        }
        QTest::mouseClick(buttons()[0], Qt::LeftButton);  // run forward
        EXPECT_TRUE(waitFor([] { return lit(img_RUN) && !lit(img_STOP); }));
        EXPECT_FALSE(lit(img_F_R));
        EXPECT_TRUE(waitFor([] { return data_display_out1->toPlainText() == "25.00"; }))
            << data_display_out1->toPlainText().toStdString();
        EXPECT_TRUE(waitFor([] { return data_display_out2->toPlainText() == "50.00"; }))
            << data_display_out2->toPlainText().toStdString();
        EXPECT_TRUE(waitFor([] { return a2_cache == vdx::frequencyNeedleAngle(25); })) << a2_cache;
        EXPECT_TRUE(waitFor([] { return a_cache == vdx::speedNeedleAngle(2500); })) << a_cache;
        EXPECT_TRUE(waitFor([] { return editSpeed->text() == "750"; })) << editSpeed->text().toStdString();
        EXPECT_TRUE(!mainImg_1500->isHidden() && mainImg_3000->isHidden());
        EXPECT_EQ(paintbox_zz->needleAngle(), a_cache);
        EXPECT_EQ(canvas2->needleAngle(), a2_cache);

        QTest::mouseClick(buttons()[1], Qt::LeftButton);  // run reverse
        EXPECT_TRUE(waitFor([] { return lit(img_RUN) && lit(img_F_R); }));

        QTest::mouseClick(buttons()[5], Qt::LeftButton);  // decelerate to stop
        EXPECT_TRUE(waitFor([] { return lit(img_STOP) && !lit(img_RUN) && !lit(img_F_R); }));
        EXPECT_TRUE(waitFor([] { return a2_cache == 132.0; })) << a2_cache;
        EXPECT_TRUE(waitFor([] { return data_display_out1->toPlainText() == "0.00"; }));
    }
    // The link is gone: COM dark and both gauges at zero once the queue has run.
    EXPECT_TRUE(waitFor([] { return !lit(img_COM); }));
    EXPECT_TRUE(waitFor([] { return a_cache == 111.0; })) << a_cache;
    vdx::client.set(nullptr);
}

}  // namespace
