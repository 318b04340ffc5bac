// The parameter page's Connect lamp wired to a real status poller on a
// simulated drive, as the program wires it: lit while the link runs, dark once
// it is gone. The page is never painted and the test is a GoogleTest (no Qt
// Test watchdog thread), so it runs clean under ThreadSanitizer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "app/drive_view.h"
#include "sim/simulated_drive.h"
#include "link/modbus.h"
#include "link/modbus_client.h"
#include "models/catalogue.h"
#include "ui/control_fixtures.h"
#include "ui/gui_ImageButton.h"
#include "ui/gui_list.h"
#include "support/drive_settings.h"
#include "support/stdout_capture.h"

namespace {

bool waitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, controltest::kWait);
}

class ListLink : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char program[] = "app_list_link_test";
        static char* argv[] = {program, nullptr};
        app_ = new QApplication(argc, argv);
        VDX_data_main = VDX_data{};
        form_ = new QWidget();  // built, never shown
        auto* page = new QWidget(form_);
        StdoutCapture quiet;  // the rebuild's time line
        Gui_list(form_, page);
    }
    static void TearDownTestSuite() {
        vdx::client.set(nullptr);
        delete form_;
        form_ = nullptr;
        delete app_;
    }
    static inline QApplication* app_ = nullptr;
    static inline QWidget* form_ = nullptr;
    static inline vdx::PageState state_;
};

TEST_F(ListLink, ConnectLampFollowsTheLink) {
    vdx::sim::SimulatedDrive drive;
    ASSERT_TRUE(drive.error().empty()) << drive.error();
    Modbusini = settingsFor(drive, 115200);
    ASSERT_TRUE(vdx::lookupModel("NV45"));
    EXPECT_TRUE(img_Connect->isHidden());

    vdx::GuiPollerView view;
    view.setOutputs(vdx::pageOutputs());
    {
        vdx::DriveLink link(view, state_, [](std::chrono::milliseconds) {});
        link.modbusRun();
        ASSERT_TRUE(link.pollerRunning());
        EXPECT_TRUE(waitFor([] { return !img_Connect->isHidden(); }));
    }
    EXPECT_TRUE(waitFor([] { return img_Connect->isHidden(); }));
    vdx::client.set(nullptr);
}

}  // namespace
