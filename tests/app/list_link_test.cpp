// The parameter page's Connect lamp wired to a status poller on a fake drive,
// as the program wires it: lit while the drive answers, dark while it does
// not, and dark once the poller stops. The page is never painted and the test
// is a GoogleTest (no Qt Test watchdog thread), so it runs clean under
// ThreadSanitizer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "app/drive_view.h"
#include "link/modbus.h"
#include "models/catalogue.h"
#include "support/fake_link.h"
#include "support/log_capture.h"
#include "support/stdout_capture.h"
#include "ui/control_fixtures.h"
#include "ui/gui_ImageButton.h"
#include "ui/gui_list.h"

namespace {

using linkwait::waitFor;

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
        delete form_;
        form_ = nullptr;
        delete app_;
    }
    static inline QApplication* app_ = nullptr;
    static inline QWidget* form_ = nullptr;
    static inline vdx::PageState state_;
};

TEST_F(ListLink, ConnectLampFollowsTheLink) {
    ASSERT_TRUE(vdx::lookupModel("NV45"));
    EXPECT_TRUE(img_Connect->isHidden());
    state_.setControlPageVisible(false);  // the parameter page is the one shown

    LogCapture quiet;  // the failed reads' lines
    // The program's outputs, less the control page's (not built here).
    vdx::PageOutputs outputs = vdx::pageOutputs();
    outputs.showLamp = [connect = outputs.showLamp](vdx::Lamp lamp, bool shown) {
        if (lamp == vdx::Lamp::Connect)
            connect(lamp, shown);
    };
    outputs.canvas_Hz = nullptr;
    outputs.canvas_Speed = nullptr;
    outputs.showMonitorValue = nullptr;
    vdx::GuiPollerView view;
    view.setOutputs(std::move(outputs));
    fakelink::FakeLink rig(view, state_);
    fakelink::setUpNv45(rig.drive);
    rig.link.modbusRun(fakelink::settingsFor("/dev/ttyVDX1"), vdx::PollerTable::from(VDX_data_main));
    EXPECT_TRUE(waitFor([] { return !img_Connect->isHidden(); }));

    rig.drive.failAll(vdx::FakeFailure{vdx::LinkError::Timeout, 0});  // the drive falls silent
    EXPECT_TRUE(waitFor([] { return img_Connect->isHidden(); }));
    rig.drive.failAll(std::nullopt);  // and answers again
    EXPECT_TRUE(waitFor([] { return !img_Connect->isHidden(); }));

    rig.link.stopPoller();
    EXPECT_TRUE(waitFor([] { return img_Connect->isHidden(); }));
}

}  // namespace
