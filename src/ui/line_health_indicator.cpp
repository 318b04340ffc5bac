/*
 * Shows the link's health as a coloured dot with a line of counters. Counters handed to
 * takeTraffic wait in latest_ until the timer's tick adds them to the window, from which the
 * health, the text and the tooltip are worked out.
 */
#include "ui/line_health_indicator.h"

#include <QMouseEvent>

#include "common/captions.h"

namespace vdx {

QColor lineHealthColour(LineHealth health) {
    switch (health) {
        case LineHealth::Idle: return QColor(150, 150, 150);
        case LineHealth::Good: return QColor(30, 160, 60);
        case LineHealth::Doubtful: return QColor(230, 150, 0);
        case LineHealth::Bad: return QColor(210, 30, 30);
    }
    return {};
}

LineHealthIndicator::LineHealthIndicator(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("trafficLine"));
    setTextFormat(Qt::RichText);
    setCursor(Qt::PointingHandCursor);
    tick_.setInterval(kTickMs);
    QObject::connect(&tick_, &QTimer::timeout, this, [this] { tick(); });
    showTraffic({});
}

void LineHealthIndicator::setTrafficSource(std::function<void()> askNext) {
    askNext_ = std::move(askNext);
    if (askNext_)
        askNext_();
}

void LineHealthIndicator::takeTraffic(const LinkTraffic& latest) {
    latest_ = latest;
    if (!tick_.isActive())
        tick_.start();
}

void LineHealthIndicator::tick() {
    // Added even when nothing new came: repeated equal counters are what lets the window run empty
    // and the timer stop.
    showTraffic(latest_);
    // Nothing in the window: nothing changes until the counters do.
    if (window_.recent().requests == 0)
        tick_.stop();
    // Asked after the stop above, so that an answer arriving at once through takeTraffic starts
    // the timer again.
    if (askNext_)
        askNext_();
}

void LineHealthIndicator::showTraffic(const LinkTraffic& snapshot) {
    window_.add(snapshot);
    const LinkTraffic recent = window_.recent();
    health_ = lineHealth(recent);
    const QString line = healthLine(snapshot);
    setText(QStringLiteral("<span style=\"color:%1\">&#9679;</span>").arg(lineHealthColour(health_).name()) +
            (line.isEmpty() ? QString() : QStringLiteral("&nbsp;") + line.toHtmlEscaped()));
    QString tip = snapshot.requests > 0 ? trafficDetails(snapshot) + QLatin1Char('\n')
                                        : captionFor("No requests yet.", "尚无请求。") + QLatin1Char('\n');
    // Values go in by marker number, not by place, so the Chinese text can name the total first: 2
    // failures in 40 requests give %2 = 2 and %3 = 40 in both languages.
    if (recent.requests > 0)
        tip += captionFor("Last %1 s: %2 of %3 requests failed.", "最近 %1 秒：%3 次请求中 %2 次失败。")
                   .arg(kWindowTicks)
                   .arg(recent.failures())
                   .arg(recent.requests) +
               QLatin1Char('\n');
    tip += captionFor("Click to show the traffic.", "点击查看通讯记录。");
    setToolTip(tip);
}

void LineHealthIndicator::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && onClick_) {
        onClick_();
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

}  // namespace vdx
