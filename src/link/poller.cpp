#include "link/poller.h"

#include <QDebug>
#include <QStringList>

#include "link/transport.h"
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

StatusPoller::StatusPoller(PollerTable table, PollerView& view, const PageState& page, MonitorSlotMemory& memory,
                           const LinkTiming& timing)
    : table_(table), view_(view), page_(page), slots_(memory), timing_(timing) {
    livePollers.fetch_add(1);
}

StatusPoller::~StatusPoller() {
    livePollers.fetch_sub(1);
}

int StatusPoller::liveCount() {
    return livePollers.load();
}

Clock::duration StatusPoller::step(RegisterTransport& link) {
    const Clock::duration atOnce{0};
    const Clock::duration nextCycle = timing_.cyclePause;
    const Clock::duration idle = timing_.idlePause + timing_.cyclePause;
    switch (next_) {
        case Next::CommandSource:
            view_.showLamp(Lamp::STOP, true);
            view_.showLamp(Lamp::RUN, false);
            view_.showLamp(Lamp::F_R, false);
            // Nothing is read yet: the lamps just set are a guess until the first state read.
            view_.showStale(true);
            // Hand run commands and the frequency to the serial link; the cycle
            // starts whether or not the drive took them.
            link.writeSingleRegister(table_.commandSource, kCommandSourceSerial);
            next_ = Next::FrequencySource;
            return atOnce;
        case Next::FrequencySource:
            link.writeSingleRegister(table_.frequencySource, table_.frequencySourceValue);
            next_ = Next::State;
            return nextCycle;
        case Next::State: {
            const ReadResult state = link.readHoldingRegisters(kStateRegister, 1);
            if (!state.ok()) {
                qInfo().noquote() << state.error;
                if (!stale_) {
                    stale_ = true;
                    view_.showStale(true);
                }
                view_.showLamp(Lamp::COM, false);
                view_.showLamp(Lamp::Connect, false);
                view_.canvas_Hz(0);
                view_.canvas_Speed(0);
                return idle;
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
            if (stale_) {
                // Current again. The read-outs were not written while stale (nor,
                // for a new poller, by this one): each is rewritten by its next read.
                stale_ = false;
                slots_.item.fill(nullptr);
                view_.showStale(false);
            }
            if (!page_.controlPageVisible())
                return idle;
            next_ = Next::Fault;
            return atOnce;
        }
        case Next::Fault: {
            next_ = Next::State;
            const ReadResult fault = link.readHoldingRegisters(kFaultCodeRegister, 1);
            if (!fault.ok()) {
                qInfo().noquote() << fault.error;
                return nextCycle;
            }
            if (fault.values[0] != 0) {
                view_.showLamp(Lamp::ERR, true);
                qInfo().noquote() << "0x8000错误代码为：" << fault.values[0];
            } else {
                view_.showLamp(Lamp::ERR, false);
            }
            if (fault_ != fault.values[0]) {
                fault_ = fault.values[0];
                view_.showFault(*fault_);
            }
            next_ = Next::Frequency;
            return atOnce;
        }
        case Next::Frequency: {
            next_ = Next::State;
            const ReadResult hz = link.readHoldingRegisters(table_.runningFrequency, 1);
            if (!hz.ok()) {
                qInfo().noquote() << hz.error;
                return nextCycle;
            }
            view_.canvas_Hz(hz.values[0] / 100.0);
            next_ = Next::Speed;
            return atOnce;
        }
        case Next::Speed: {
            next_ = Next::State;
            const ReadResult speed = link.readHoldingRegisters(table_.runningFrequency, 1);
            if (!speed.ok()) {
                qInfo().noquote() << speed.error;
                return nextCycle;
            }
            QStringList words;
            for (uint16_t v : speed.values) words << QString::number(v);
            qInfo().noquote() << QStringLiteral("[%1]").arg(words.join(QStringLiteral(", ")));
            view_.canvas_Speed(speed.values[0]);
            next_ = Next::Slots;
            slot_ = 0;
            return stepSlots(link);
        }
        case Next::Slots: return stepSlots(link);
    }
    return nextCycle;
}

Clock::duration StatusPoller::stepSlots(RegisterTransport& link) {
    // Slots that need no read are dealt with at once; the first that does is
    // read, and the rest wait for the next step.
    for (; slot_ < PageState::kSlots; ++slot_) {
        const int i = slot_;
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
        ++slot_;
        const ReadResult r = link.readHoldingRegisters(item.Addr, 1);
        if (!r.ok()) {
            qInfo().noquote() << r.error;
            return Clock::duration{0};
        }
        // A read-out chosen anew (other item, other model) is always rewritten,
        // so it never keeps the previous item's text.
        if (r.values[0] != slots_.data[slot] || slots_.item[slot] != &item) {
            slots_.data[slot] = r.values[0];
            slots_.item[slot] = &item;
            view_.showMonitorValue(i, monitorText(r.values[0], item.style));
        }
        return Clock::duration{0};
    }
    // The cycle is complete.
    next_ = Next::State;
    slot_ = 0;
    return timing_.cyclePause;
}

}  // namespace vdx
