#pragma once
// A drive link on a fake drive, for the tests of the pages and the main
// window: a LinkView that records what the link reports, a gate that holds one
// transaction "under way", the registers of a drive of a model table at
// standstill, and the rig that puts a DriveLink on a FakeDrive.
//
// Everything here may be used from several threads; strings that cross a
// thread are deep copies (Qt's reference counting is invisible to
// ThreadSanitizer in an uninstrumented Qt).

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "common/timing.h"
#include "common/language.h"
#include "link/fake_drive.h"
#include "link/modbus.h"
#include "link/register_map.h"
#include "link/settings.h"
#include "models/catalogue.h"
#include "models/rules.h"

namespace fakelink {

using namespace std::chrono_literals;

inline QString deepCopy(const QString& s) {
    return QString(s.constData(), s.size());
}

inline vdx::CommandOutcome deepCopy(const vdx::CommandOutcome& o) {
    vdx::CommandOutcome copy = o;
    copy.result.error = deepCopy(o.result.error);
    return copy;
}

inline vdx::LinkStatus deepCopy(const vdx::LinkStatus& s) {
    return vdx::LinkStatus{s.phase, deepCopy(s.port), deepCopy(s.error), deepCopy(s.advice)};
}

// Real time, but short: for tests whose Qt event loop runs while the link
// polls (on a FakeClock a running poller never waits and would spin).
inline vdx::LinkTiming quickTiming() {
    vdx::LinkTiming t;
    t.responseTimeout = 20ms;
    t.byteTimeout = 20ms;
    t.replaceWait = 20ms;
    t.cyclePause = 2ms;
    t.idlePause = 20ms;
    return t;
}

// Port settings naming `port`, 9600 8N1, station 1 (the fake drive answers
// whatever the settings; the link reports the port name).
inline Modbusinis settingsFor(const QString& port) {
    return Modbusinis{port, 9600, 8, QStringLiteral("N"), 1, 1};
}

// Everything the link reports, kept as it stands now plus the outcomes and
// link states in order. Any thread.
class RecordingLinkView final : public vdx::LinkView {
public:
    void showLamp(vdx::Lamp lamp, bool shown) override {
        change([&] { lamps_[lamp] = shown; });
    }
    void canvas_Hz(double hz) override {
        change([&] { hz_ = hz; });
    }
    void canvas_Speed(double raw) override {
        change([&] { speed_ = raw; });
    }
    void showMonitorValue(int slot, const QString& text) override {
        const QString copy = deepCopy(text);
        change([&] { texts_[slot] = copy; });
    }
    void showStale(bool stale) override {
        change([&] { stale_ = stale; });
    }
    void showFault(uint16_t code) override {
        change([&] { faults_.push_back(code); });
    }
    void commandDone(const vdx::CommandOutcome& outcome) override {
        const vdx::CommandOutcome copy = deepCopy(outcome);
        change([&] { outcomes_.push_back(copy); });
    }
    void linkStatus(const vdx::LinkStatus& status) override {
        const vdx::LinkStatus copy = deepCopy(status);
        change([&] { statuses_.push_back(copy); });
    }

    // Lit (true), dark or never switched (false).
    bool lamp(vdx::Lamp l) const {
        std::lock_guard lock(mutex_);
        const auto it = lamps_.find(l);
        return it != lamps_.end() && it->second;
    }
    // As last reported; nothing before the first report.
    std::optional<bool> stale() const {
        std::lock_guard lock(mutex_);
        return stale_;
    }
    std::optional<double> hz() const {
        std::lock_guard lock(mutex_);
        return hz_;
    }
    std::optional<double> speed() const {
        std::lock_guard lock(mutex_);
        return speed_;
    }
    // The fault codes reported, in order.
    std::vector<uint16_t> faults() const {
        std::lock_guard lock(mutex_);
        return faults_;
    }
    std::vector<vdx::CommandOutcome> outcomes() const {
        std::lock_guard lock(mutex_);
        std::vector<vdx::CommandOutcome> out;
        for (const auto& o : outcomes_) out.push_back(deepCopy(o));
        return out;
    }
    std::optional<vdx::CommandOutcome> outcome(uint64_t id) const {
        std::lock_guard lock(mutex_);
        for (const auto& o : outcomes_)
            if (o.id == id)
                return deepCopy(o);
        return std::nullopt;
    }
    std::vector<vdx::LinkStatus> statuses() const {
        std::lock_guard lock(mutex_);
        std::vector<vdx::LinkStatus> out;
        for (const auto& s : statuses_) out.push_back(deepCopy(s));
        return out;
    }

    // Waits (real time, at most `limit`) until `done` holds; looked at again
    // after every report.
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        std::unique_lock lock(mutex_);
        for (;;) {
            const uint64_t seen = version_;
            lock.unlock();
            if (done())
                return true;
            lock.lock();
            if (!changed_.wait_until(lock, end, [&] { return version_ != seen; })) {
                lock.unlock();
                return done();
            }
        }
    }
    // The outcome of command `id`, once it has come (at most `limit`).
    std::optional<vdx::CommandOutcome> waitForOutcome(uint64_t id, std::chrono::milliseconds limit = 20s) const {
        waitUntil([&] { return outcome(id).has_value(); }, limit);
        return outcome(id);
    }

private:
    template <class F>
    void change(F&& apply) {
        {
            std::lock_guard lock(mutex_);
            apply();
            ++version_;
        }
        changed_.notify_all();
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    uint64_t version_ = 0;
    std::map<vdx::Lamp, bool> lamps_;
    std::optional<double> hz_;
    std::optional<double> speed_;
    std::optional<bool> stale_;
    std::map<int, QString> texts_;
    std::vector<uint16_t> faults_;
    std::vector<vdx::CommandOutcome> outcomes_;
    std::vector<vdx::LinkStatus> statuses_;
};

// Holds one transaction of a fake drive under way: the link thread stops in
// the drive's gate, before the drive answers, until release(). `which` is
// looked at for every transaction on the link thread (it may change the
// drive, e.g. make it fall silent); the first request it takes is held, and
// the gate is spent. A held transaction goes on by itself after `limit` of
// real time, so that a broken test ends; release() then says so.
class TransactionGate {
public:
    using Request = vdx::FakeDrive::Request;

    explicit TransactionGate(std::chrono::milliseconds limit = 20s) : limit_(limit) {}

    void install(vdx::FakeDrive& drive) {
        drive.setGate([this](const Request& r) { pass(r); });
    }

    void holdWhen(std::function<bool(const Request&)> which) {
        std::lock_guard lock(mutex_);
        which_ = std::move(which);
    }

    // Waits (at most `limit`) until a transaction is held.
    bool waitHeld(std::chrono::milliseconds limit = 20s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return holding_; });
    }
    bool holding() const {
        std::lock_guard lock(mutex_);
        return holding_;
    }
    std::optional<Request> held() const {
        std::lock_guard lock(mutex_);
        return held_;
    }
    // Lets the held transaction go on; true when one was held right now
    // (false when none was, or it had gone on by itself after the limit).
    bool release() {
        bool was = false;
        {
            std::lock_guard lock(mutex_);
            was = holding_;
            holding_ = false;
            which_ = nullptr;
        }
        changed_.notify_all();
        return was;
    }

private:
    void pass(const Request& r) {
        std::unique_lock lock(mutex_);
        if (!which_ || !which_(r))
            return;
        which_ = nullptr;
        held_ = r;
        holding_ = true;
        changed_.notify_all();
        changed_.wait_for(lock, limit_, [&] { return !holding_; });
        holding_ = false;
    }

    const std::chrono::milliseconds limit_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::function<bool(const Request&)> which_;
    std::optional<Request> held_;
    bool holding_ = false;
};

// The registers a drive of `table` answers, at standstill: the state register
// (stopped), the fault code (none), the header's registers, every monitor
// item, and every parameter at its function-code address, all 0 but the
// state. A write to a parameter's RAM address is stored at its function-code
// address too.
inline void setUpDrive(vdx::FakeDrive& drive, const VDX_data& table) {
    drive.set(vdx::kStateRegister, static_cast<uint16_t>(vdx::DriveState::Stopped));
    drive.set(vdx::kFaultCodeRegister, 0);
    drive.set(vdx::kSpeedSetpointRegister, 0);
    drive.set(vdx::kControlWordRegister, 0);
    for (const uint16_t a : {table.VDX_RUN_HZ, table.VDX_RUN_command_source, table.VDX_Frequency_source})
        drive.set(a, 0);
    for (const VDX_display& item : table.VDX_display)
        if (item.Addr != 0)
            drive.set(item.Addr, 0);
    for (const VDX_code& row : table.VDX_code) {
        if (row.FirstMenu)
            continue;
        const uint16_t fc = vdx::functionCodeAddress(row);
        drive.set(fc, 0);
        if (const std::optional<uint16_t> ram = vdx::ramWriteAddress(row))
            drive.alias(*ram, fc);
    }
}

// The table of model "NV45" in the language in use.
inline const VDX_data& nv45Table() {
    return vdx::chineseCaptions() ? VDX_data_LX350_cn : VDX_data_LX350;
}

inline void setUpNv45(vdx::FakeDrive& drive) {
    setUpDrive(drive, nv45Table());
}

// A DriveLink on a FakeDrive: every link it opens is a transport on `drive`.
// The gate is installed on the drive and let go before the link stops.
// `clock` and `view` must outlive the rig.
class FakeLink {
public:
    FakeLink(vdx::LinkView& view, const vdx::PageState& page, vdx::Clock& clock = vdx::steadyClock(),
             vdx::LinkTiming timing = quickTiming(), vdx::Clock::duration transactionTime = 1ms)
        : drive(clock, timing, transactionTime),
          link(view, page, timing, clock, [this](const Modbusinis& settings, const vdx::LinkTiming&) {
              {
                  std::unique_lock lock(mutex_);
                  ports_.push_back(deepCopy(settings.Address));
                  openHeld_ = holdOpens_;
                  opened_.notify_all();
                  opened_.wait_for(lock, 20s, [&] { return !holdOpens_; });
                  openHeld_ = false;
              }
              return drive.connect();
          }) {
        gate.install(drive);
    }
    ~FakeLink() {
        gate.release();
        holdOpens(false);
    }
    FakeLink(const FakeLink&) = delete;
    FakeLink& operator=(const FakeLink&) = delete;

    // The ports of the links made so far, in order.
    std::vector<QString> ports() const {
        std::lock_guard lock(mutex_);
        std::vector<QString> out;
        for (const QString& p : ports_) out.push_back(deepCopy(p));
        return out;
    }

    // While held, the link thread stops right before it makes a new link
    // (after the old one is closed and the replace wait has passed).
    void holdOpens(bool hold) {
        {
            std::lock_guard lock(mutex_);
            holdOpens_ = hold;
        }
        opened_.notify_all();
    }
    // Waits (at most `limit`) until the link thread is held before a new link.
    bool waitOpenHeld(std::chrono::milliseconds limit = 20s) {
        std::unique_lock lock(mutex_);
        return opened_.wait_for(lock, limit, [&] { return openHeld_; });
    }

    // The write requests of the drive's log, in order.
    std::vector<vdx::FakeDrive::Request> writes() const {
        std::vector<vdx::FakeDrive::Request> out;
        for (const auto& r : drive.requests())
            if (r.function == vdx::kWriteSingleRegister)
                out.push_back(r);
        return out;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable opened_;
    std::vector<QString> ports_;
    bool holdOpens_ = false;
    bool openHeld_ = false;

public:
    vdx::FakeDrive drive;
    TransactionGate gate;
    vdx::DriveLink link;  // last: stops before the drive and the gate go
};

}  // namespace fakelink
