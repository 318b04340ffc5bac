// The link's reports reach the GUI thread in the order the link made them, are
// carried out only there, in one queued call per burst, and are dropped once
// the view is gone. While nothing is queued the view runs nothing: the GUI
// thread sleeps in its event loop until the queued call.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "app/drive_view.h"

namespace {

using namespace std::chrono_literals;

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
            [note](int slot, const QString& text) { note(QString("slot %1 %2").arg(slot).arg(text)); },
            [note](const vdx::CommandOutcome& o) {
                note(QString("done %1 %2 %3").arg(o.id).arg(o.value).arg(o.result.error));
            },
            [note](const vdx::LinkStatus& s) { note(QString("link %1 %2 %3").arg(int(s.phase)).arg(s.port, s.error)); },
            [note](bool stale) { note(QString("stale %1").arg(stale)); },
            [note](uint16_t code) { note(QString("fault %1").arg(code)); },
            [note](const vdx::TrendSample& t) {
                QString text =
                    QString("trend %1")
                        .arg(std::chrono::duration_cast<std::chrono::milliseconds>(t.at.time_since_epoch()).count());
                for (const vdx::TrendReading& r : t.readings)
                    text += QString(" %1=%2/%3").arg(r.address).arg(r.raw).arg(int(r.kind));
                note(text);
            }};
}

// Counts, on the GUI thread, the timer events and the queued calls
// delivered to any object.
class EventCounter : public QObject {
public:
    EventCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~EventCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int timers = 0;
    int wakeUps = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Timer)
            ++timers;
        else if (event->type() == QEvent::MetaCall)
            ++wakeUps;
        return false;
    }
};

// Runs the event loop, sleeping while nothing happens, until `done` holds.
// Should nothing come within `limit`, an event posted from a helper thread
// ends the sleep, so that a broken wake-up fails instead of hanging.
bool processUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
    bool late = false;
    std::thread guard([&] {
        std::unique_lock lock(m);
        if (!cv.wait_for(lock, limit, [&] { return finished; })) {
            late = true;
            QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::User));
        }
    });
    for (;;) {
        if (done())
            break;
        {
            std::lock_guard lock(m);
            if (late)
                break;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    {
        std::lock_guard lock(m);
        finished = true;
    }
    cv.notify_all();
    guard.join();
    return done();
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

TEST_F(DriveViewTest, ChangesFromAnotherThreadArriveInOrderOnTheGuiThreadInOnePass) {
    Recorded recorded;
    vdx::GuiPollerView view;
    view.setOutputs(recorder(recorded));
    QStringList expected;
    for (int i = 0; i < 200; ++i) {
        expected << QString("lamp %1 %2").arg(i % 6).arg(i % 2 == 0) << QString("hz %1").arg(i / 4.0)
                 << QString("speed %1").arg(i * 25) << QString("slot %1 %2").arg(i % 6).arg(i)
                 << QString("stale %1").arg(i % 3 == 1)
                 << QString("done %1 %2 %3").arg(i).arg(i + 1).arg(i % 3 == 0 ? "Connection timed out" : "")
                 << QString("trend %1 4099=%2/0 4101=0/%3").arg(i * 100).arg(i).arg(int(vdx::LinkError::Timeout));
    }
    expected << QString("link %1 /dev/ttyUSB0 ").arg(int(vdx::LinkPhase::Opened));
    EventCounter events;
    std::thread link([&view] {
        for (int i = 0; i < 200; ++i) {
            view.showLamp(static_cast<vdx::Lamp>(i % 6), i % 2 == 0);
            view.canvas_Hz(i / 4.0);
            view.canvas_Speed(i * 25);
            view.showMonitorValue(i % 6, QString::number(i));
            view.showStale(i % 3 == 1);
            vdx::CommandOutcome outcome;
            outcome.id = static_cast<uint64_t>(i);
            outcome.value = static_cast<uint16_t>(i + 1);
            if (i % 3 == 0) {
                outcome.result.kind = vdx::LinkError::Timeout;
                outcome.result.error = QStringLiteral("Connection timed out");
            }
            view.commandDone(outcome);
            vdx::TrendSample sample;
            sample.at = vdx::Clock::time_point(std::chrono::milliseconds(i * 100));
            sample.readings = {{0x1003, static_cast<uint16_t>(i)}, {0x1005, 0, vdx::LinkError::Timeout, 0}};
            view.trendSample(sample);
        }
        view.linkStatus({vdx::LinkPhase::Opened, QStringLiteral("/dev/ttyUSB0"), {}});
    });
    link.join();
    EXPECT_TRUE(recorded.calls.isEmpty());  // nothing happens outside the GUI thread's event loop
    EXPECT_TRUE(processUntil([&] { return recorded.calls.size() >= expected.size(); }));
    EXPECT_EQ(recorded.calls, expected);
    EXPECT_FALSE(recorded.offGuiThread);
    EXPECT_EQ(events.wakeUps, 1);  // everything queued before the GUI thread looked: one wake-up carries it out
}

TEST_F(DriveViewTest, AnIdleViewRunsNothingUntilTheWakeUp) {
    Recorded recorded;
    vdx::GuiPollerView view;
    view.setOutputs(recorder(recorded));
    QCoreApplication::sendPostedEvents();
    EventCounter events;
    // The GUI thread goes to sleep in its event loop; a while later another
    // thread reports one change. Nothing but that wake-up may end the sleep.
    std::thread link([&] {
        std::this_thread::sleep_for(100ms);
        view.showLamp(vdx::Lamp::COM, true);
    });
    EXPECT_TRUE(processUntil([&] { return !recorded.calls.isEmpty(); }));
    link.join();
    EXPECT_EQ(recorded.calls, QStringList{QString("lamp %1 1").arg(int(vdx::Lamp::COM))});
    EXPECT_EQ(events.timers, 0);
    EXPECT_EQ(events.wakeUps, 1);

    // The wake-up was taken: the next sleep again lasts until the next report.
    std::thread again([&] {
        std::this_thread::sleep_for(50ms);
        view.showLamp(vdx::Lamp::COM, false);
    });
    EXPECT_TRUE(processUntil([&] { return recorded.calls.size() == 2; }));
    again.join();
    EXPECT_EQ(events.timers, 0);
    EXPECT_EQ(events.wakeUps, 2);
}

TEST_F(DriveViewTest, DrainCarriesOutTheQueueAtOnceAndEmptyOutputsDropTheirChanges) {
    Recorded recorded;
    auto view = std::make_unique<vdx::GuiPollerView>();
    vdx::PageOutputs lampsOnly = recorder(recorded);
    lampsOnly.canvas_Hz = nullptr;
    lampsOnly.commandDone = nullptr;
    view->setOutputs(lampsOnly);
    view->canvas_Hz(50);
    view->commandDone(vdx::CommandOutcome{});
    view->showLamp(vdx::Lamp::COM, true);
    view->drain();
    EXPECT_EQ(recorded.calls, QStringList{QString("lamp %1 1").arg(int(vdx::Lamp::COM))});
    view->drain();  // nothing queued: nothing happens
    EXPECT_EQ(recorded.calls.size(), 1);
}

TEST_F(DriveViewTest, AGoneViewDropsItsQueue) {
    Recorded recorded;
    {
        vdx::GuiPollerView view;
        view.setOutputs(recorder(recorded));
        view.showLamp(vdx::Lamp::ERR, true);  // queued, its wake-up not yet taken
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(recorded.calls.isEmpty());
}

}  // namespace
