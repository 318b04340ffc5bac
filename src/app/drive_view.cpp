#include "app/drive_view.h"

#include "app/gui.h"
#include "ui/gui_control.h"
#include "ui/gui_list.h"

#include <limits>

vdx::PageState pageState;

namespace vdx {

PageOutputs pageOutputs() {
    // The Connect lamp sits on the parameter page, the others on the control page.
    const auto showLamp = [](Lamp lamp, bool shown) {
        if (lamp == Lamp::Connect)
            Gui_list_showConnect(shown);
        else
            Gui_control_showLamp(lamp, shown);
        // The close query asks more while the last state read said the drive runs.
        if (lamp == Lamp::RUN && mainForm != nullptr)
            mainForm->setDriveRunning(shown);
    };
    // Whatever makes the control page stale (a lost, silent or replaced link)
    // may put another drive behind the port: the list's values go stale too,
    // until read again.
    const auto showStale = [](bool stale) {
        Gui_control_showStale(stale);
        if (stale)
            Gui_list_showStale();
    };
    return {showLamp, ::canvas_Hz, ::canvas_Speed, Gui_control_showMonitorValue, {}, {}, showStale};
}

GuiPollerView::GuiPollerView() : changes_(std::numeric_limits<std::size_t>::max()) {
    changes_.connect(inbox_, [this](std::vector<Change> changes, uint64_t) {
        for (const Change& change : changes) change(outputs_);
    });
}

GuiPollerView::~GuiPollerView() {
    changes_.disconnect();
}

void GuiPollerView::drain() {
    inbox_.carryOut();
}

void GuiPollerView::post(Change change) {
    changes_.add(std::move(change));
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
    // A deep copy: the text's shared data must not be handed over through
    // Qt's (uninstrumented) reference count.
    post([slot, text = QString(text.constData(), text.size())](const PageOutputs& o) {
        if (o.showMonitorValue)
            o.showMonitorValue(slot, text);
    });
}

void GuiPollerView::showStale(bool stale) {
    post([stale](const PageOutputs& o) {
        if (o.showStale)
            o.showStale(stale);
    });
}

void GuiPollerView::showFault(uint16_t code) {
    post([code](const PageOutputs& o) {
        if (o.showFault)
            o.showFault(code);
    });
}

void GuiPollerView::trendSample(const TrendSample& sample) {
    post([sample](const PageOutputs& o) {
        if (o.trendSample)
            o.trendSample(sample);
    });
}

void GuiPollerView::commandDone(const CommandOutcome& outcome) {
    CommandOutcome copy = outcome;
    copy.result.error = QString(outcome.result.error.constData(), outcome.result.error.size());
    post([copy](const PageOutputs& o) {
        if (o.commandDone)
            o.commandDone(copy);
    });
}

void GuiPollerView::linkStatus(const LinkStatus& status) {
    LinkStatus copy{status.phase, QString(status.port.constData(), status.port.size()),
                    QString(status.error.constData(), status.error.size()),
                    QString(status.advice.constData(), status.advice.size())};
    post([copy](const PageOutputs& o) {
        if (o.linkStatus)
            o.linkStatus(copy);
    });
}

}  // namespace vdx
