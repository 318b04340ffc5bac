#pragma once
// How long a test of the link thread waits for what it expects. The link runs
// on real (short) time there, and machines are shared: a passing test never
// comes near the limit, a failing one ends at it.

#include <QTest>

#include <functional>

namespace linkwait {

inline constexpr int kWait = 20000;  // ms

inline bool waitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, kWait);
}

}  // namespace linkwait
