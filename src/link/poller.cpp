#include "link/poller.h"

#include <QDebug>
#include <QStringList>

#include "link/modbus_client.h"
#include "link/register_map.h"
#include "models/rules.h"

namespace vdx {

namespace {
std::atomic<int> livePollers{0};
}

void PageState::setSelectedIndex(int slot, int index) {
    if (slot >= 0 && slot < kSlots)
        selected_[static_cast<std::size_t>(slot)].store(index, std::memory_order_relaxed);
}

int PageState::selectedIndex(int slot) const {
    if (slot < 0 || slot >= kSlots)
        return kNoComboBox;
    return selected_[static_cast<std::size_t>(slot)].load(std::memory_order_relaxed);
}

PollerTable PollerTable::from(const VDX_data& t) {
    return PollerTable{t.VDX_RUN_HZ, t.VDX_RUN_command_source, t.VDX_Frequency_source, t.VDX_Frequency_source_value,
                       std::span<const VDX_display>(t.VDX_display.data(), t.VDX_display.size())};
}

QString monitorText(uint16_t value, std::string_view style) {
    const int decimals = style.empty() ? 0 : decimalsOf(style);
    if (decimals <= 0)
        return QString::number(value);
    return QString::fromStdString(decimalText(value, decimals));
}

StatusPoller::StatusPoller(std::shared_ptr<ModbusClient> link, PollerTable table, PollerView& view,
                           const PageState& page, MonitorSlotMemory& memory, PollerTiming timing)
    : link_(std::move(link)), table_(table), view_(view), page_(page), slots_(memory), timing_(timing) {
    livePollers.fetch_add(1);
    thread_ = std::thread([this] {
        run();
        livePollers.fetch_sub(1);
    });
}

StatusPoller::~StatusPoller() {
    stop();
}

void StatusPoller::stop() {
    {
        std::lock_guard lock(stopMutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

int StatusPoller::liveCount() {
    return livePollers.load();
}

bool StatusPoller::stopAsked() const {
    std::lock_guard lock(stopMutex_);
    return stop_;
}

bool StatusPoller::pause(std::chrono::milliseconds d) {
    std::unique_lock lock(stopMutex_);
    return wake_.wait_for(lock, d, [this] { return stop_; });
}

void StatusPoller::run() {
    view_.showLamp(Lamp::STOP, true);
    view_.showLamp(Lamp::RUN, false);
    view_.showLamp(Lamp::F_R, false);
    // Hand run commands and the frequency to the serial link; results are not examined.
    if (stopAsked())
        return;
    link_->writeSingleRegister(table_.commandSource, kCommandSourceSerial);
    if (stopAsked())
        return;
    link_->writeSingleRegister(table_.frequencySource, table_.frequencySourceValue);

    for (;;) {
        if (pause(timing_.cyclePause))
            return;
        const ReadResult state = link_->readHoldingRegisters(kStateRegister, 1);
        if (!state.ok()) {
            qInfo().noquote() << state.error;
            view_.showLamp(Lamp::COM, false);
            view_.showLamp(Lamp::Connect, false);
            view_.canvas_Hz(0);
            view_.canvas_Speed(0);
            if (pause(timing_.idlePause))
                return;
            continue;
        }
        view_.showLamp(Lamp::COM, true);
        view_.showLamp(Lamp::Connect, true);
        if (state.values[0] == static_cast<uint16_t>(DriveState::Stopped)) {
            view_.showLamp(Lamp::STOP, true);
            view_.showLamp(Lamp::RUN, false);
            view_.showLamp(Lamp::F_R, false);
        } else {
            view_.showLamp(Lamp::STOP, false);
            view_.showLamp(Lamp::RUN, true);
            view_.showLamp(Lamp::F_R, state.values[0] != static_cast<uint16_t>(DriveState::RunningForward));
        }

        if (!page_.controlPageVisible()) {
            if (pause(timing_.idlePause))
                return;
            continue;
        }

        if (stopAsked())
            return;
        const ReadResult fault = link_->readHoldingRegisters(kFaultCodeRegister, 1);
        if (!fault.ok()) {
            qInfo().noquote() << fault.error;
            continue;
        }
        if (fault.values[0] != 0) {
            view_.showLamp(Lamp::ERR, true);
            qInfo().noquote() << "0x8000错误代码为：" << fault.values[0];
        } else {
            view_.showLamp(Lamp::ERR, false);
        }

        if (stopAsked())
            return;
        const ReadResult hz = link_->readHoldingRegisters(table_.runningFrequency, 1);
        if (!hz.ok()) {
            qInfo().noquote() << hz.error;
            continue;
        }
        view_.canvas_Hz(hz.values[0] / 100.0);

        if (stopAsked())
            return;
        const ReadResult speed = link_->readHoldingRegisters(table_.runningFrequency, 1);
        if (!speed.ok()) {
            qInfo().noquote() << speed.error;
            continue;
        }
        QStringList words;
        for (uint16_t v : speed.values) words << QString::number(v);
        qInfo().noquote() << QStringLiteral("[%1]").arg(words.join(QStringLiteral(", ")));
        view_.canvas_Speed(speed.values[0]);

        pollSlots();
        if (stopAsked())
            return;
    }
}

void StatusPoller::pollSlots() {
    for (int i = 0; i < PageState::kSlots; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        const int index = page_.selectedIndex(i);
        if (index == PageState::kNoComboBox) {
            qInfo().noquote() << "指针为空" << i;
            continue;
        }
        if (index < 0)
            continue;
        if (static_cast<std::size_t>(index) >= table_.monitor.size()) {
            qInfo().noquote() << "数据长度不匹配跳过";
            continue;
        }
        const VDX_display& item = table_.monitor[static_cast<std::size_t>(index)];
        if (item.Addr == 0)
            continue;
        if (stopAsked())
            return;
        const ReadResult r = link_->readHoldingRegisters(item.Addr, 1);
        if (!r.ok()) {
            qInfo().noquote() << r.error;
            continue;
        }
        // A read-out chosen anew (other item, other model) is always rewritten,
        // so it never keeps the previous item's text.
        if (r.values[0] == slots_.data[slot] && slots_.item[slot] == &item)
            continue;
        slots_.data[slot] = r.values[0];
        slots_.item[slot] = &item;
        view_.showMonitorValue(i, monitorText(r.values[0], item.style));
    }
}

}  // namespace vdx
