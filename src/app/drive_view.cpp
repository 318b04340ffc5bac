#include "app/drive_view.h"

#include <QMetaObject>

vdx::PageState pageState;

namespace vdx {

void GuiPollerView::post(std::function<void(const PageOutputs&)> change) {
    QMetaObject::invokeMethod(
        &context_, [this, change = std::move(change)] { change(outputs_); }, Qt::QueuedConnection);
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
