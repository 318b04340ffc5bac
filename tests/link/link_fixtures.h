#pragma once
// Shared pieces of the link tests: a recording PollerView, a log capture and
// the settings that reach a simulated drive.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "link/modbus.h"
#include "link/poller.h"
#include "link/settings.h"
#include "sim/simulated_drive.h"
#include "support/drive_settings.h"
#include "support/log_capture.h"

namespace linktest {

using namespace std::chrono_literals;

// Parameter registers every version of the NV45 table has: P0.04 and P0.14.
inline constexpr uint16_t kCommandSourceRam = 0x0004;
inline constexpr uint16_t kCommandSourceCode = 0xF004;
inline constexpr uint16_t kMaxFrequencyCode = 0xF00E;

// Every call the link makes, in order, plus the lamps' current state.
class RecordingView : public vdx::LinkView {
public:
    struct Event {
        enum Kind { LampEvent, Hz, Speed, Monitor, Command, Status, Stale, Fault } kind;
        vdx::Lamp lamp = vdx::Lamp::RUN;
        bool shown = false;  // lit, or stale for a Stale event
        double value = 0;    // the fault code for a Fault event
        int slot = -1;
        QString text;
        vdx::CommandOutcome command{};
        vdx::LinkStatus status{};
    };

    void showLamp(vdx::Lamp lamp, bool shown) override {
        push(Event{Event::LampEvent, lamp, shown, 0, -1, {}}, [&] { lamps_[lamp] = shown; });
    }
    void canvas_Hz(double hz) override {
        push(Event{Event::Hz, {}, false, hz, -1, {}}, [] {});
    }
    void canvas_Speed(double raw) override {
        push(Event{Event::Speed, {}, false, raw, -1, {}}, [] {});
    }
    void showMonitorValue(int slot, const QString& text) override {
        push(Event{Event::Monitor, {}, false, 0, slot, text}, [&] { texts_[slot] = text; });
    }
    void showStale(bool stale) override {
        push(Event{Event::Stale, {}, stale, 0, -1, {}}, [&] { stale_ = stale; });
    }
    void showFault(uint16_t code) override {
        push(Event{Event::Fault, {}, false, static_cast<double>(code), -1, {}}, [] {});
    }
    void commandDone(const vdx::CommandOutcome& outcome) override {
        Event e{Event::Command, {}, false, 0, -1, {}};
        e.command = outcome;
        push(std::move(e), [] {});
    }
    void linkStatus(const vdx::LinkStatus& status) override {
        Event e{Event::Status, {}, false, 0, -1, {}};
        e.status = status;
        push(std::move(e), [] {});
    }
    // Trend samples are kept apart from the events, in order.
    void trendSample(const vdx::TrendSample& sample) override {
        {
            std::lock_guard lock(m_);
            trend_.push_back(sample);
        }
        cv_.notify_all();
    }
    std::vector<vdx::TrendSample> trendSamples() const {
        std::lock_guard lock(m_);
        return trend_;
    }
    // The events of one kind, in order.
    std::vector<Event> only(typename Event::Kind kind) const {
        std::lock_guard lock(m_);
        std::vector<Event> out;
        for (const Event& e : events_)
            if (e.kind == kind)
                out.push_back(e);
        return out;
    }

    std::vector<Event> events() const {
        std::lock_guard lock(m_);
        return events_;
    }
    void clear() {
        std::lock_guard lock(m_);
        events_.clear();
        trend_.clear();
    }
    // Lit (true), dark (false) or never switched (absent: false).
    bool lamp(vdx::Lamp l) const {
        std::lock_guard lock(m_);
        auto it = lamps_.find(l);
        return it != lamps_.end() && it->second;
    }
    bool lampKnown(vdx::Lamp l) const {
        std::lock_guard lock(m_);
        return lamps_.count(l) != 0;
    }
    // As last reported (false before any report).
    bool stale() const {
        std::lock_guard lock(m_);
        return stale_;
    }
    QString text(int slot) const {
        std::lock_guard lock(m_);
        auto it = texts_.find(slot);
        return it == texts_.end() ? QStringLiteral("0") : it->second;
    }
    // Waits until `done()` holds (checked after every call), at most `timeout`.
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        std::unique_lock lock(m_);
        for (;;) {
            lock.unlock();
            if (done())
                return true;
            lock.lock();
            if (cv_.wait_until(lock, end) == std::cv_status::timeout) {
                lock.unlock();
                return done();
            }
        }
    }

private:
    template <class F>
    void push(Event e, F&& apply) {
        {
            std::lock_guard lock(m_);
            events_.push_back(std::move(e));
            apply();
        }
        cv_.notify_all();
    }
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::vector<Event> events_;
    std::map<vdx::Lamp, bool> lamps_;
    std::map<int, QString> texts_;
    std::vector<vdx::TrendSample> trend_;
    bool stale_ = false;
};

// Requests of function 3 only, as addresses.
inline std::vector<uint16_t> readAddresses(const std::vector<vdx::sim::SimRequest>& log) {
    std::vector<uint16_t> out;
    for (const auto& r : log)
        if (r.function == 3)
            out.push_back(r.address);
    return out;
}

}  // namespace linktest
