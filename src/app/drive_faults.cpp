/*
 * Turns the fault codes of one drive into page text and journal entries, and opens the window on
 * the drive's fault record. Each code passes through the watch, which yields the changes; a new
 * port or station starts the watch over. The window is separate from this: one file-wide pointer
 * holds it, and it reads through the program's link, so it must be closed before the link goes.
 */
#include "app/drive_faults.h"

#include <QPointer>

#include <memory>

#include "link/modbus.h"
#include "link/settings.h"
#include "models/catalogue.h"
#include "ui/fault_record_window.h"
#include "ui/gui_control.h"
#include "values/journal.h"
#include "values/param_bus.h"

namespace vdx {

FaultReport::FaultReport(Now now) : now_(std::move(now)) {}

void FaultReport::take(uint16_t code) {
    if (Modbusini.Address != port_ || Modbusini.InverterAddress != station_) {
        watch_.forget();
        port_ = Modbusini.Address;
        station_ = Modbusini.InverterAddress;
    }
    const std::vector<FaultChange> changes = watch_.take(code, now_());
    // The page is told every time: a new table may name the same code otherwise.
    if (watch_.current())
        Gui_control_showFault(*watch_.current());
    // The watch has already moved on, so changes met without a writable journal are not recorded
    // later.
    if (changes.empty() || journal_ == nullptr || !journal_->isWritable())
        return;
    const std::string_view model = VDX_data_main.VDX_model_name;
    for (const FaultChange& change : changes) {
        JournalEntry e = faultJournalEntry(VDX_data_main.VDX_faults, change);
        e.port = port_;
        e.station = station_;
        e.model = QString::fromUtf8(model.data(), static_cast<qsizetype>(model.size()));
        if (!journal_->record(e))
            break;  // the journal's message says why; the page shows the fault all the same
    }
    if (recorded_)
        recorded_();
}

namespace {
QPointer<FaultRecordWindow> recordWindow;
}  // namespace

void showFaultRecordWindow() {
    if (recordWindow == nullptr) {
        recordWindow = new FaultRecordWindow([]() -> std::unique_ptr<ParameterBus> {
            // The link is looked up when a bus is asked for, not when the window is made.
            if (driveLink == nullptr || !driveLink->hasClient())
                return nullptr;
            return std::make_unique<LinkBus>(*driveLink);
        });
    }
    recordWindow->show();
    recordWindow->raise();
    recordWindow->activateWindow();
    recordWindow->read();
}

void closeFaultRecordWindow() {
    delete recordWindow;
}

}  // namespace vdx
