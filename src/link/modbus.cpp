#include "link/modbus.h"

#include <QDebug>

#include <thread>

#include "models/catalogue.h"

namespace vdx {

InitResult modbusinit() {
    auto c = std::make_shared<ModbusClient>(Modbusini);
    client.set(c);
    QString error = c->open();
    return InitResult{std::move(error), std::move(c)};
}

DriveLink::DriveLink(PollerView& view, const PageState& page, Wait wait, PollerTiming timing)
    : view_(view), page_(page), wait_(std::move(wait)), timing_(timing) {
    if (!wait_)
        wait_ = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
}

DriveLink::~DriveLink() {
    stopPoller();
}

void DriveLink::stopPoller() {
    if (!poller_)
        return;
    poller_->stop();
    poller_.reset();
    view_.showLamp(Lamp::COM, false);
    view_.showLamp(Lamp::Connect, false);
    view_.canvas_Hz(0);
    view_.canvas_Speed(0);
}

void DriveLink::modbusRun() {
    if (auto old = client.get()) {
        stopPoller();
        old->close();
        wait_(kReplaceWait);
    }
    InitResult init = modbusinit();
    if (!init.error.isEmpty()) {
        qInfo().noquote() << init.error << Modbusini.Address;
        return;
    }
    poller_ =
        std::make_unique<StatusPoller>(init.client, PollerTable::from(VDX_data_main), view_, page_, slots_, timing_);
}

}  // namespace vdx
