#pragma once
// The status poller's way to the pages: every change it asks for is queued to
// the GUI thread and carried out there in the order asked, and the two widget
// states it needs are published here by the GUI thread.
#include <QObject>
#include <QString>

#include <functional>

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

class GuiPollerView final : public PollerView {
public:
    // Made on the GUI thread. Changes still queued when the view is destroyed
    // are dropped; destroy it after the DriveLink that uses it.
    GuiPollerView() = default;

    // GUI thread only, while no poller runs.
    void setOutputs(PageOutputs outputs) { outputs_ = std::move(outputs); }

    void showLamp(Lamp lamp, bool shown) override;
    void canvas_Hz(double hz) override;
    void canvas_Speed(double raw) override;
    void showMonitorValue(int slot, const QString& text) override;

private:
    void post(std::function<void(const PageOutputs&)> change);

    QObject context_;      // lives on the GUI thread; the queued changes are posted to it
    PageOutputs outputs_;  // read and written on the GUI thread only
};

}  // namespace vdx

// The widget states the poller reads: whether the control page is shown
// (published by Gui_page_SetVisitble) and each monitor slot's selection
// (published by the control page).
extern vdx::PageState pageState;
