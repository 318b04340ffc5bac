#include "app/drive_view.h"

#include "ui/gui_control.h"
#include "ui/gui_list.h"

vdx::PageState pageState;

namespace vdx {

PageOutputs pageOutputs() {
    // The Connect lamp sits on the parameter page, the others on the control page.
    const auto showLamp = [](Lamp lamp, bool shown) {
        if (lamp == Lamp::Connect)
            Gui_list_showConnect(shown);
        else
            Gui_control_showLamp(lamp, shown);
    };
    return {showLamp, ::canvas_Hz, ::canvas_Speed, Gui_control_showMonitorValue};
}

GuiPollerView::GuiPollerView() {
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { drain(); });
    timer_.start(kDrainIntervalMs);
}

void GuiPollerView::drain() {
    std::vector<Change> changes;
    {
        std::lock_guard lock(mutex_);
        changes.swap(queue_);
    }
    for (const Change& change : changes) change(outputs_);
}

void GuiPollerView::post(Change change) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(change));
}

void GuiPollerView::showLamp(Lamp lamp, bool shown) {
    post([lamp, shown](const PageOutputs& o) {
        if (o.showLamp)
            o.showLamp(lamp, shown);
    });
}

void GuiPollerView::canvas_Hz(double hz) {
    post([hz](const PageOutputs& o) {
        if (o.canvas_Hz)
            o.canvas_Hz(hz);
    });
}

void GuiPollerView::canvas_Speed(double raw) {
    post([raw](const PageOutputs& o) {
        if (o.canvas_Speed)
            o.canvas_Speed(raw);
    });
}

void GuiPollerView::showMonitorValue(int slot, const QString& text) {
    post([slot, text](const PageOutputs& o) {
        if (o.showMonitorValue)
            o.showMonitorValue(slot, text);
    });
}

}  // namespace vdx
