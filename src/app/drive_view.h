#pragma once
// The status poller's way to the pages: every change it asks for is queued and
// carried out on the GUI thread, in the order asked, and the two widget states
// it needs are published here by the GUI thread.
#include <QString>
#include <QTimer>

#include <functional>
#include <mutex>
#include <vector>

#include "link/poller.h"

namespace vdx {

// What carries out the poller's changes on the GUI thread; the pages provide
// these as they are built (an empty one drops its change).
struct PageOutputs {
    std::function<void(Lamp, bool)> showLamp;
    std::function<void(double)> canvas_Hz;
    std::function<void(double)> canvas_Speed;
    std::function<void(int, const QString&)> showMonitorValue;
};

// The poller's calls only append to a queue under a std::mutex; a timer of the
// GUI thread carries the queue out every few milliseconds, so a burst of
// changes costs one pass, and no Qt object is touched from another thread.
// The pages' GUI-thread operations that carry out the poller's changes: the
// control page's lamps, gauges and read-outs, and the parameter page's
// Connect lamp.
PageOutputs pageOutputs();

class GuiPollerView final : public PollerView {
public:
    static constexpr int kDrainIntervalMs = 10;

    // Made on the GUI thread. Changes still queued when the view is destroyed
    // are dropped; destroy it after the DriveLink that uses it.
    GuiPollerView();

    // GUI thread only.
    void setOutputs(PageOutputs outputs) { outputs_ = std::move(outputs); }

    // Carries out every queued change now, in order (GUI thread only; the
    // timer calls it).
    void drain();

    void showLamp(Lamp lamp, bool shown) override;
    void canvas_Hz(double hz) override;
    void canvas_Speed(double raw) override;
    void showMonitorValue(int slot, const QString& text) override;

private:
    using Change = std::function<void(const PageOutputs&)>;
    void post(Change change);

    std::mutex mutex_;  // guards queue_ only
    std::vector<Change> queue_;
    QTimer timer_;
    PageOutputs outputs_;  // read and written on the GUI thread only
};

}  // namespace vdx

// The widget states the poller reads: whether the control page is shown
// (published by Gui_page_SetVisitble) and each monitor slot's selection
// (published by the control page).
extern vdx::PageState pageState;
