#include "link/poller.h"

#include <QDebug>
#include <QStringList>

#include "common/logging.h"
#include "link/register_map.h"
#include "link/transport.h"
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

void PageState::setTrendSignals(std::span<const uint16_t> addresses) {
    for (std::size_t i = 0; i < trend_.size(); ++i)
        trend_[i].store(i < addresses.size() ? addresses[i] : uint16_t{0}, std::memory_order_relaxed);
}

std::array<uint16_t, PageState::kTrendSignals> PageState::trendSignals() const {
    std::array<uint16_t, kTrendSignals> out{};
    for (std::size_t i = 0; i < trend_.size(); ++i) out[i] = trend_[i].load(std::memory_order_relaxed);
    return out;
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
                           const LinkTiming& timing, Clock& clock)
    : table_(table), view_(view), page_(page), slots_(memory), timing_(timing), clock_(clock) {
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
            // Nothing is read yet: the pages keep what they show, stale, until
            // the first state read (a guess would show a running drive stopped).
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
            cycleReads_.clear();
            const ReadResult state = link.readHoldingRegisters(kStateRegister, 1);
            if (!state.ok()) {
                qInfo().noquote() << state.error;
                if (!stale_) {
                    stale_ = true;
                    view_.showStale(true);
                }
                // COM goes dark; the drive's lamps, gauges and read-outs keep
                // their last values, stale: the drive may still run.
                view_.showLamp(Lamp::COM, false);
                view_.showLamp(Lamp::Connect, false);
                if (page_.trendOpen()) {
                    // The drive does not answer: every trend signal has a gap, and nothing more is read.
                    endCycle(idle);
                    for (TrendReading& r : trend_.readings) {
                        r.kind = state.kind;
                        r.exceptionCode = state.exceptionCode;
                    }
                    sendTrend();
                }
                return idle;
            }
            noteRead(kStateRegister, state);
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
                return endCycle(idle);
            next_ = Next::Fault;
            return atOnce;
        }
        case Next::Fault: {
            next_ = Next::State;
            const ReadResult fault = link.readHoldingRegisters(kFaultCodeRegister, 1);
            noteRead(kFaultCodeRegister, fault);
            if (!fault.ok()) {
                qInfo().noquote() << fault.error;
                return endCycle(nextCycle);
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
            // One read of the running frequency serves the gauge, the dial, a
            // read-out and the trend alike.
            const ReadResult hz = link.readHoldingRegisters(table_.runningFrequency, 1);
            noteRead(table_.runningFrequency, hz);
            if (!hz.ok()) {
                qInfo().noquote() << hz.error;
                return endCycle(nextCycle);
            }
            view_.canvas_Hz(hz.values[0] / 100.0);
            QStringList words;
            for (uint16_t v : hz.values) words << QString::number(v);
            qCDebug(pollLog).noquote() << QStringLiteral("[%1]").arg(words.join(QStringLiteral(", ")));
            view_.canvas_Speed(hz.values[0]);
            next_ = Next::Slots;
            slot_ = 0;
            return stepSlots(link);
        }
        case Next::Slots: return stepSlots(link);
        case Next::Trend: return stepTrend(link);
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
        // A register this cycle has asked for (the frequency, another slot's
        // item) is not read again; a failed read leaves the read-out as it was.
        if (const TrendReading* known = readThisCycle(item.Addr)) {
            if (known->ok())
                showSlot(slot, item, known->raw);
            continue;
        }
        ++slot_;
        const ReadResult r = link.readHoldingRegisters(item.Addr, 1);
        noteRead(item.Addr, r);
        if (!r.ok()) {
            qInfo().noquote() << r.error;
            return Clock::duration{0};
        }
        showSlot(slot, item, r.values[0]);
        return Clock::duration{0};
    }
    // The cycle is complete.
    return endCycle(timing_.cyclePause);
}

void StatusPoller::showSlot(std::size_t slot, const VDX_display& item, uint16_t value) {
    // A read-out chosen anew (other item, other model) is always rewritten,
    // so it never keeps the previous item's text.
    if (value != slots_.data[slot] || slots_.item[slot] != &item) {
        slots_.data[slot] = value;
        slots_.item[slot] = &item;
        view_.showMonitorValue(static_cast<int>(slot), monitorText(value, item.style));
    }
}

Clock::duration StatusPoller::endCycle(Clock::duration wait) {
    next_ = Next::State;
    slot_ = 0;
    if (!page_.trendOpen())
        return wait;
    trend_.readings.clear();
    for (const uint16_t address : page_.trendSignals())
        if (address != 0)
            trend_.readings.push_back(TrendReading{address});
    trendNext_ = 0;
    trendWait_ = wait;
    next_ = Next::Trend;
    return Clock::duration{0};
}

Clock::duration StatusPoller::stepTrend(RegisterTransport& link) {
    // One read a step, as for the slots; a register this cycle has asked
    // for already (the frequency, a slot's item) is taken from that read.
    bool readMade = false;
    for (; trendNext_ < trend_.readings.size(); ++trendNext_) {
        TrendReading& reading = trend_.readings[trendNext_];
        if (const TrendReading* known = readThisCycle(reading.address)) {
            reading = *known;
            continue;
        }
        if (readMade)
            return Clock::duration{0};
        readMade = true;
        const ReadResult r = link.readHoldingRegisters(reading.address, 1);
        noteRead(reading.address, r);
        if (r.ok()) {
            reading.raw = r.values[0];
        } else {
            qInfo().noquote() << r.error;
            reading.kind = r.kind;
            reading.exceptionCode = r.exceptionCode;
        }
    }
    sendTrend();
    return trendWait_;
}

void StatusPoller::sendTrend() {
    trend_.at = clock_.now();
    view_.trendSample(trend_);
    next_ = Next::State;
}

void StatusPoller::noteRead(uint16_t address, const ReadResult& result) {
    TrendReading read{address};
    if (result.ok() && !result.values.empty()) {
        read.raw = result.values[0];
    } else {
        read.kind = result.ok() ? LinkError::BadReply : result.kind;
        read.exceptionCode = result.exceptionCode;
    }
    for (TrendReading& r : cycleReads_)
        if (r.address == address) {
            r = read;
            return;
        }
    cycleReads_.push_back(read);
}

const TrendReading* StatusPoller::readThisCycle(uint16_t address) const {
    for (const TrendReading& r : cycleReads_)
        if (r.address == address)
            return &r;
    return nullptr;
}

}  // namespace vdx
