// The poller's changes reach the GUI thread in the order the poller made them,
// are carried out only there, and are dropped once the view is gone.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <memory>
#include <thread>

#include "app/drive_view.h"

namespace {

struct Recorded {
    QStringList calls;
    bool offGuiThread = false;
};

vdx::PageOutputs recorder(Recorded& r) {
    const auto note = [&r](const QString& call) {
        r.offGuiThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
        r.calls << call;
    };
    return {[note](vdx::Lamp lamp, bool shown) { note(QString("lamp %1 %2").arg(int(lamp)).arg(shown)); },
            [note](double hz) { note(QString("hz %1").arg(hz)); },
            [note](double raw) { note(QString("speed %1").arg(raw)); },
            [note](int slot, const QString& text) { note(QString("slot %1 %2").arg(slot).arg(text)); }};
}

class DriveViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char program[] = "app_drive_view_test";
        static char* argv[] = {program, nullptr};
        app_ = new QCoreApplication(argc, argv);
    }
    static void TearDownTestSuite() { delete app_; }
    static inline QCoreApplication* app_ = nullptr;
};

TEST_F(DriveViewTest, ChangesFromAnotherThreadArriveInOrderOnTheGuiThread) {
    Recorded recorded;
    vdx::GuiPollerView view;
    view.setOutputs(recorder(recorded));
    QStringList expected;
    for (int i = 0; i < 200; ++i) {
        expected << QString("lamp %1 %2").arg(i % 6).arg(i % 2 == 0) << QString("hz %1").arg(i / 4.0)
                 << QString("speed %1").arg(i * 25) << QString("slot %1 %2").arg(i % 6).arg(i);
    }
    std::thread poller([&view] {
        for (int i = 0; i < 200; ++i) {
            view.showLamp(static_cast<vdx::Lamp>(i % 6), i % 2 == 0);
            view.canvas_Hz(i / 4.0);
            view.canvas_Speed(i * 25);
            view.showMonitorValue(i % 6, QString::number(i));
        }
    });
    poller.join();
    EXPECT_TRUE(recorded.calls.isEmpty());  // nothing happens outside the GUI thread's event loop
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorded.calls.size() == expected.size(); }, 20000));
    EXPECT_EQ(recorded.calls, expected);
    EXPECT_FALSE(recorded.offGuiThread);
}

TEST_F(DriveViewTest, EmptyOutputsDropTheirChangesAndAGoneViewDropsItsQueue) {
    Recorded recorded;
    {
        auto view = std::make_unique<vdx::GuiPollerView>();
        vdx::PageOutputs lampsOnly = recorder(recorded);
        lampsOnly.canvas_Hz = nullptr;
        view->setOutputs(lampsOnly);
        view->canvas_Hz(50);
        view->showLamp(vdx::Lamp::COM, true);
        view->drain();
        EXPECT_EQ(recorded.calls, QStringList{QString("lamp %1 1").arg(int(vdx::Lamp::COM))});
        view->showLamp(vdx::Lamp::ERR, true);  // still queued when the view goes
    }
    QTest::qWait(5 * vdx::GuiPollerView::kDrainIntervalMs);
    EXPECT_EQ(recorded.calls.size(), 1);
}

}  // namespace
