#include "common/timing.h"

#include <thread>

namespace vdx {

void SteadyClock::sleepFor(duration d) {
    std::this_thread::sleep_for(d);
}

bool SteadyClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, time_point deadline,
                            const std::function<bool()>& wake) {
    if (deadline == time_point::max()) {
        cv.wait(lock, wake);
        return true;
    }
    return cv.wait_until(lock, deadline, wake);
}

SteadyClock& steadyClock() {
    static SteadyClock clock;
    return clock;
}

void FakeClock::moveTo(time_point t) {
    auto current = ticks_.load();
    const auto target = t.time_since_epoch().count();
    while (current < target && !ticks_.compare_exchange_weak(current, target)) {
    }
}

bool FakeClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, time_point deadline,
                          const std::function<bool()>& wake) {
    if (wake())
        return true;
    if (deadline != time_point::max()) {
        moveTo(deadline);
        // Gives the threads that watch this one a turn, so a waiting loop does not starve them.
        lock.unlock();
        std::this_thread::yield();
        lock.lock();
        return wake();
    }
    // Nothing to wait for but a wake: that is a real wait for another thread.
    cv.wait(lock, wake);
    return true;
}

}  // namespace vdx
