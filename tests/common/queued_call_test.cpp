// The one way results cross to the GUI thread: calls queued on a CallInbox
// run there, in the order posted, and never once the inbox (the window it
// goes with) is gone; values in bursts reach it in batches, one call a burst,
// and wait for a receiver that comes later.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <memory>
#include <thread>
#include <vector>

#include "common/queued_batch.h"
#include "common/queued_call.h"

namespace {

using vdx::CallInbox;
using vdx::CallPoster;
using vdx::QueuedBatch;

// Counts the queued calls delivered to one object.
class CallCounter : public QObject {
public:
    explicit CallCounter(QObject* watched) : watched_(watched) { watched->installEventFilter(this); }
    int calls = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (object == watched_ && event->type() == QEvent::MetaCall)
            ++calls;
        return false;
    }

private:
    QObject* watched_;
};

class QueuedCallTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char program[] = "common_threads_test";
        static char* argv[] = {program, nullptr};
        app_ = new QCoreApplication(argc, argv);
    }
    static void TearDownTestSuite() { delete app_; }
    static bool onGuiThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }
    static inline QCoreApplication* app_ = nullptr;
};

// Results posted by two worker threads arrive on the GUI thread, each
// thread's in the order it posted them, and only when its event loop runs.
TEST_F(QueuedCallTest, CallsRunOnTheInboxThreadInTheOrderPosted) {
    CallInbox inbox;
    std::vector<int> first;
    std::vector<int> second;
    bool offGuiThread = false;
    const auto work = [&](std::vector<int>& into, int base) {
        const CallPoster toGui = inbox.poster();
        for (int i = 0; i < 500; ++i) {
            // What the call carries is made on the worker and read on the GUI thread.
            auto value = std::make_unique<int>(base + i);
            EXPECT_TRUE(toGui.post([&into, &offGuiThread, value = std::shared_ptr<int>(std::move(value))] {
                offGuiThread |= !onGuiThread();
                into.push_back(*value);
            }));
        }
    };
    std::thread a(work, std::ref(first), 0);
    std::thread b(work, std::ref(second), 1000);
    a.join();
    b.join();
    EXPECT_TRUE(first.empty());  // nothing runs outside the GUI thread's event loop
    QCoreApplication::processEvents();
    ASSERT_EQ(first.size(), 500u);
    ASSERT_EQ(second.size(), 500u);
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(first[static_cast<std::size_t>(i)], i);
        EXPECT_EQ(second[static_cast<std::size_t>(i)], 1000 + i);
    }
    EXPECT_FALSE(offGuiThread);
}

// A window closed while its results are on the way: those already queued
// never run, later posts are refused, and the worker goes on unharmed.
TEST_F(QueuedCallTest, ResultsForAClosedWindowAreDropped) {
    struct Window {
        CallInbox inbox;
        int shown = 0;
    };
    auto window = std::make_unique<Window>();
    const CallPoster toWindow = window->inbox.poster();
    Window* target = window.get();
    std::thread([&] { EXPECT_TRUE(toWindow.post([target] { ++target->shown; })); }).join();
    EXPECT_TRUE(toWindow.reaches());
    window.reset();  // closed before the event loop ran the call
    QCoreApplication::processEvents();
    EXPECT_FALSE(toWindow.reaches());
    bool ran = false;
    std::thread([&] { EXPECT_FALSE(toWindow.post([&ran] { ran = true; })); }).join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(CallPoster().post([&ran] { ran = true; }));  // a poster of no inbox posts nowhere
}

// A burst from another thread costs one call, which hands over every value in
// order; beyond the limit the oldest are pushed out and counted.
TEST_F(QueuedCallTest, ABurstComesInOneBatchAndTheOldestBeyondTheLimitAreCounted) {
    CallInbox inbox;
    CallCounter counter(&inbox);
    QueuedBatch<int> batch(100);
    std::vector<std::vector<int>> batches;
    uint64_t pushedOut = 0;
    batch.connect(inbox, [&](std::vector<int> values, uint64_t lost) {
        batches.push_back(std::move(values));
        pushedOut += lost;
    });
    std::thread([&] {
        for (int i = 0; i < 150; ++i) batch.add(i);
    }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.calls, 1);
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].size(), 100u);
    EXPECT_EQ(batches[0].front(), 50);  // the newest hundred
    EXPECT_EQ(batches[0].back(), 149);
    EXPECT_EQ(pushedOut, 50u);
    EXPECT_EQ(batch.pushedOut(), 50u);

    // The next burst, after the batch was taken, posts a call of its own.
    std::thread([&] {
        batch.add(1000);
        batch.add(1001);
    }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.calls, 2);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[1], (std::vector<int>{1000, 1001}));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.calls, 2);  // nothing came: nothing runs
}

// Values wait for a receiver: without one they are kept, and the receiver
// connected later gets them at once. A call queued for a receiver since
// replaced hands it nothing; the values go to the new one.
TEST_F(QueuedCallTest, ValuesWaitForTheReceiverAndAReplacedOneGetsNothing) {
    QueuedBatch<int> batch(10);
    batch.add(1);
    batch.add(2);
    std::vector<int> old;
    std::vector<int> now;
    {
        CallInbox first;
        batch.connect(first,
                      [&](std::vector<int> values, uint64_t) { old.insert(old.end(), values.begin(), values.end()); });
        CallInbox second;
        batch.connect(second,
                      [&](std::vector<int> values, uint64_t) { now.insert(now.end(), values.begin(), values.end()); });
        std::thread([&] { batch.add(3); }).join();
        QCoreApplication::processEvents();
        EXPECT_TRUE(old.empty());
        EXPECT_EQ(now, (std::vector<int>{1, 2, 3}));
        batch.disconnect();
    }
    batch.add(4);
    QCoreApplication::processEvents();
    EXPECT_EQ(now, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(batch.take(), std::vector<int>{4});
}

}  // namespace
