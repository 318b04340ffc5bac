#pragma once
// The line-health indicator at the right of the status bar: a coloured dot
// (green, amber, red by the error rate of the last seconds; grey while
// nothing goes out) and the link's counters in one short line, every counter
// in its tooltip. A click opens the traffic view.
// It judges the counters once a second, and only while there is something to
// judge: from a change of the counters until the window has seen none for
// its whole length (grey then); with no traffic it runs nothing.

#include <QColor>
#include <QLabel>
#include <QTimer>

#include <functional>

#include "link/link_traffic.h"
#include "values/line_health.h"

class QMouseEvent;

namespace vdx {

// The dot's colour for each health.
QColor lineHealthColour(LineHealth health);

class LineHealthIndicator : public QLabel {
public:
    // The seconds of traffic the colour judges (one copy a second).
    static constexpr int kWindowTicks = 10;
    static constexpr int kTickMs = 1000;

    explicit LineHealthIndicator(QWidget* parent = nullptr);

    // How the indicator asks for the next change of the link's counters
    // (the answer comes to takeTraffic): asked now, and after each tick, so
    // that no more than one a tick is handed over. None: it asks nothing.
    void setTrafficSource(std::function<void()> askNext);
    // The link's counters changed: they are shown at the next tick, and the
    // ticks run until the window is quiet again.
    void takeTraffic(const LinkTraffic& latest);
    // One tick: the latest counters into the window and on show; the ticks
    // stop once the window saw no request. Then asks for the next change.
    void tick();
    bool ticking() const { return tick_.isActive(); }

    // Shows `snapshot` now as the window's newest copy.
    void showTraffic(const LinkTraffic& snapshot);
    LineHealth health() const { return health_; }

    void setOnClick(std::function<void()> onClick) { onClick_ = std::move(onClick); }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    TrafficWindow window_{kWindowTicks};
    LineHealth health_ = LineHealth::Idle;
    LinkTraffic latest_;  // the counters as last handed over
    QTimer tick_;
    std::function<void()> askNext_;
    std::function<void()> onClick_;
};

}  // namespace vdx
