#pragma once
// Every time-out and pause of the link in one record, and the clock the link
// thread waits on. The program fills LinkTiming from its settings; a test
// gives small values or a FakeClock, so that no test waits on real time.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace vdx {

struct LinkTiming {
    std::chrono::milliseconds responseTimeout{500};  // first byte of a reply
    std::chrono::milliseconds byteTimeout{500};      // between two bytes of a reply
    // A reply that has not come when the line has been silent this long after
    // its request never will: the link stops counting it as on its way.
    std::chrono::milliseconds lateReplyLimit{4000};
    std::chrono::milliseconds replaceWait{3000};  // between closing a replaced link and opening the new one
    std::chrono::milliseconds cyclePause{10};     // before each poll cycle
    std::chrono::milliseconds idlePause{1000};    // after a failed state read, or with the parameter page shown
    // Between two looks for a lost port (an unplugged adapter) to come back.
    std::chrono::milliseconds portLookInterval{500};
};

// The time the link thread lives in. Waits end early when `wake` holds; they
// are made with `lock` held on the mutex that guards what `wake` reads.
class Clock {
public:
    using time_point = std::chrono::steady_clock::time_point;
    using duration = std::chrono::steady_clock::duration;
    virtual ~Clock() = default;
    virtual time_point now() const = 0;
    // Waits until `deadline` or until `wake()` holds (checked when `cv` is
    // notified); returns wake().
    virtual bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, time_point deadline,
                           const std::function<bool()>& wake) = 0;
    // Lets `d` pass on a thread that has nothing to wait for (a transaction's own time).
    virtual void sleepFor(duration d) = 0;
};

// Real time.
class SteadyClock final : public Clock {
public:
    time_point now() const override { return std::chrono::steady_clock::now(); }
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, time_point deadline,
                   const std::function<bool()>& wake) override;
    void sleepFor(duration d) override;
};

// The one real clock of the program.
SteadyClock& steadyClock();

// Test time: a wait with a deadline ends at once and moves the clock to the
// deadline; sleepFor moves it by the duration. Nothing waits on real time.
class FakeClock final : public Clock {
public:
    time_point now() const override { return time_point(duration(ticks_.load())); }
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, time_point deadline,
                   const std::function<bool()>& wake) override;
    void sleepFor(duration d) override { ticks_.fetch_add(d.count()); }
    void advance(duration d) { ticks_.fetch_add(d.count()); }

private:
    void moveTo(time_point t);
    std::atomic<duration::rep> ticks_{0};
};

}  // namespace vdx
