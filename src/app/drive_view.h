#pragma once
// The link thread's way to the pages: every change it asks for is queued and
// carried out on the GUI thread, in the order asked, and the two widget states
// the poller needs are published here by the GUI thread.
#include <QString>

#include <functional>

#include "common/queued_batch.h"
#include "common/queued_call.h"
#include "link/modbus.h"

namespace vdx {

// What carries out the link's reports on the GUI thread; the pages and the
// main window provide these as they are built (an empty one drops its change).
struct PageOutputs {
    std::function<void(Lamp, bool)> showLamp;
    std::function<void(double)> canvas_Hz;
    std::function<void(double)> canvas_Speed;
    std::function<void(int, const QString&)> showMonitorValue;
    std::function<void(const CommandOutcome&)> commandDone;
    std::function<void(const LinkStatus&)> linkStatus;
    std::function<void(bool)> showStale;
    std::function<void(uint16_t)> showFault = {};  // the fault code, on change (FaultReport::take)
    std::function<void(const TrendSample&)> trendSample = {};
};

// The pages' GUI-thread operations that carry out the poller's changes: the
// control page's lamps, gauges, read-outs and stale look, and the parameter
// page's Connect lamp and stale values (Gui_list_showStale). commandDone,
// linkStatus and showFault (a FaultReport's take: the page's fault text and
// the journal) are left to the caller.
PageOutputs pageOutputs();

// The link's calls hand their changes to the GUI thread in batches (a
// QueuedBatch: the first change after a batch was carried out queues one call
// on the GUI thread's event loop, and that call carries out every change that
// came until then, in order). Nothing runs while there is nothing to do, and
// no Qt object is touched from another thread.
class GuiPollerView final : public LinkView {
public:
    // Made on the GUI thread. Changes still queued when the view is destroyed
    // are dropped; destroy it after the DriveLink that uses it.
    GuiPollerView();
    ~GuiPollerView() override;

    // GUI thread only.
    void setOutputs(PageOutputs outputs) { outputs_ = std::move(outputs); }
    PageOutputs& outputs() { return outputs_; }

    // Carries out every queued change now, in order (GUI thread only; the
    // queued call does it otherwise).
    void drain();

    void showLamp(Lamp lamp, bool shown) override;
    void canvas_Hz(double hz) override;
    void canvas_Speed(double raw) override;
    void showMonitorValue(int slot, const QString& text) override;
    void showStale(bool stale) override;
    void showFault(uint16_t code) override;
    void trendSample(const TrendSample& sample) override;
    void commandDone(const CommandOutcome& outcome) override;
    void linkStatus(const LinkStatus& status) override;

private:
    using Change = std::function<void(const PageOutputs&)>;
    void post(Change change);

    CallInbox inbox_;              // on the GUI thread; its calls go with the view
    QueuedBatch<Change> changes_;  // never full: no change is dropped
    PageOutputs outputs_;          // read and written on the GUI thread only
};

}  // namespace vdx

// The widget states the poller reads: whether the control page is shown
// (published by Gui_page_SetVisitble) and each monitor slot's selection
// (published by the control page).
extern vdx::PageState pageState;
