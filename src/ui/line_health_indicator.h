#pragma once
// The line-health indicator at the right of the status bar: a coloured dot
// (green, amber, red by the error rate of the last seconds; grey while
// nothing goes out) and the link's counters in one short line, every counter
// in its tooltip. A click opens the traffic view.

#include <QColor>
#include <QLabel>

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

    explicit LineHealthIndicator(QWidget* parent = nullptr);

    // A new copy of the link's counters (the status bar's timer, once a second).
    void showTraffic(const LinkTraffic& snapshot);
    LineHealth health() const { return health_; }

    void setOnClick(std::function<void()> onClick) { onClick_ = std::move(onClick); }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    TrafficWindow window_{kWindowTicks};
    LineHealth health_ = LineHealth::Idle;
    std::function<void()> onClick_;
};

}  // namespace vdx
