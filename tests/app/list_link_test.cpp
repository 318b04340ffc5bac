// The parameter page's Connect lamp wired to a status poller on a fake drive,
// as the program wires it: lit while the drive answers, dark while it does
// not, and dark once the poller stops; and the list's values drawn stale
// after the link was lost or replaced. The page is never painted and the test
// is a GoogleTest (no Qt Test watchdog thread), so it runs clean under
// ThreadSanitizer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/drive_view.h"
#include "link/modbus.h"
#include "models/catalogue.h"
#include "support/fake_link.h"
#include "support/log_capture.h"
#include "support/stdout_capture.h"
#include "support/unpainted.h"
#include "ui/control_fixtures.h"
#include "ui/gui_ImageButton.h"
#include "ui/gui_list.h"
#include "values/list_rows.h"
#include "values/review.h"

namespace {

using linkwait::waitFor;

class ListLink : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char program[] = "app_list_link_test";
        static char* argv[] = {program, nullptr};
        app_ = new QApplication(argc, argv);
        // Read all's progress dialog is not painted under ThreadSanitizer.
        unpainted_ = new unpainted::UnpaintedUnderTsan({"transferDialog", "transferSummary"});
        app_->installEventFilter(unpainted_);
        VDX_data_main = VDX_data{};
        form_ = new QWidget();  // built, never shown
        auto* page = new QWidget(form_);
        StdoutCapture quiet;  // the rebuild's time line
        Gui_list(form_, page);
    }
    static void TearDownTestSuite() {
        delete form_;
        form_ = nullptr;
        delete unpainted_;
        unpainted_ = nullptr;
        delete app_;
    }
    static inline QApplication* app_ = nullptr;
    static inline unpainted::UnpaintedUnderTsan* unpainted_ = nullptr;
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

// The values read from the drive go stale (grey, a tooltip that says they are
// not current) when the drive falls silent and when the link is stopped or
// replaced, as another drive may answer afterwards; an edit not written stays
// as it is; a read all makes every value read current again.
TEST_F(ListLink, ValuesReadGoStaleWhenTheLinkIsLostUntilReadAgain) {
    ASSERT_TRUE(vdx::lookupModel("NV45"));
    {
        StdoutCapture quiet;
        Gui_list_update();
    }
    state_.setControlPageVisible(false);
    LogCapture quiet;
    vdx::GuiPollerView view;
    view.setOutputs(vdx::pageOutputs());  // the control page's outputs find no page here and do nothing
    fakelink::FakeLink rig(view, state_);
    fakelink::setUpNv45(rig.drive);
    vdx::driveLink = &rig.link;
    rig.link.modbusRun(fakelink::settingsFor("/dev/ttyVDX1"), vdx::PollerTable::from(VDX_data_main));
    ASSERT_TRUE(waitFor([] { return !img_Connect->isHidden(); }));

    // P0.01 and P0.03, the first rows of the first group, open.
    const auto rowOf = [](uint16_t serial) {
        for (std::size_t i = 0; i < VDX_data_main.VDX_code.size(); ++i)
            if (VDX_data_main.VDX_code[i].GroupAddr == 0xF0 && VDX_data_main.VDX_code[i].SerialAddr == serial)
                return i;
        return std::size_t{0};
    };
    const std::size_t read = rowOf(3);
    const std::size_t edited = rowOf(1);
    ASSERT_TRUE(read > 0 && edited > 0);
    tempData.toggle(0);
    vdx::listRepaint();
    const auto cell = [](std::size_t row, int role) {
        vdx::ListView1Model* model = lv1->itemModel();
        return model->data(model->index(tempData.itemOf(row), 1), role);
    };
    const auto looksStale = [&](std::size_t row) {
        return cell(row, Qt::ForegroundRole).isValid() &&
               cell(row, Qt::ToolTipRole).toString().startsWith(QString::fromStdString(vdx::staleTip()));
    };

    vdx::readAllParameters();
    ASSERT_FALSE(tempData[read].CurrentString.empty());
    EXPECT_FALSE(looksStale(read));
    // An edit not written: the user's value, current whatever the link does.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("p0.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("model=NV45\r\n0xF001=1\r\n");
    file.close();
    vdx::openParametersFromFile(file.fileName());
    ASSERT_TRUE(vdx::reviewState()[edited].notWritten());

    // The drive falls silent (refused at once), then answers again: stale all the same.
    rig.drive.failAddress(vdx::kStateRegister, vdx::FakeFailure{vdx::LinkError::BadCrc, 0});
    EXPECT_TRUE(waitFor([] { return img_Connect->isHidden(); }));
    EXPECT_TRUE(looksStale(read));
    EXPECT_FALSE(looksStale(edited));
    rig.drive.clearAddress(vdx::kStateRegister);
    EXPECT_TRUE(waitFor([] { return !img_Connect->isHidden(); }));
    EXPECT_TRUE(looksStale(read));

    vdx::readAllParameters();
    EXPECT_FALSE(looksStale(read));

    // A new link (another drive may be behind the port now).
    rig.link.modbusRun(fakelink::settingsFor("/dev/ttyVDX2"), vdx::PollerTable::from(VDX_data_main));
    EXPECT_TRUE(waitFor([&] { return looksStale(read); }));
    vdx::readAllParameters();
    EXPECT_FALSE(looksStale(read));

    rig.link.stopPoller();
    EXPECT_TRUE(waitFor([&] { return looksStale(read); }));
    vdx::driveLink = nullptr;
    tempData.toggle(0);
}

}  // namespace
