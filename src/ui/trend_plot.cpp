/*
 * Draws the traces of a sample buffer over a time window, with a grid, a value axis for one chosen
 * trace and a cursor. Setters that change the picture store their value and ask for a repaint;
 * paint() then reduces the traces to one column per pixel, scales them and draws from back to
 * front: grid, axis, curves, cursor. Cursor moves by mouse or Escape go through placeCursor(),
 * which also tells the listener, whereas setCursorTime() does not. The buffer is only pointed to,
 * so it must live as long as it is set here.
 */
#include "ui/trend_plot.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vdx {

namespace {
constexpr int kLeftMargin = 64;
constexpr int kRightMargin = 10;
constexpr int kTopMargin = 20;
constexpr int kBottomMargin = 22;
constexpr int kDivisions = 6;  // value-axis steps at most
constexpr int kPixelsPerTimeLabel = 90;
const QColor kBackground(0xFF, 0xFF, 0xFF);
const QColor kGrid(0xE4, 0xE4, 0xE4);
const QColor kFrame(0xA0, 0xA0, 0xA0);
const QColor kText(0x40, 0x40, 0x40);
const QColor kCursor(0x30, 0x30, 0x30);

// Decimals that tell the labels of a scale step apart.
int stepDecimals(double step) {
    if (step <= 0)
        return 0;
    // A step of 0.02 has a negated logarithm of about 1.7, which rounds up to 2 decimals; a step
    // of 200 gives a negative number, cut to 0. The 1e-9 keeps a rounding error from giving an
    // exact power of ten, such as 0.1, one decimal too many.
    return std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 4);
}
}  // namespace

TrendPlot::TrendPlot(QWidget* parent) : QWidget(parent) {
    // Focus by click lets Escape reach keyPressEvent() once the user has placed the cursor.
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(320, 180);
    // Promises Qt that the whole widget is painted, which paint() keeps by filling the rectangle
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TrendPlot::setBuffer(const TrendBuffer* buffer) {
    buffer_ = buffer;
    update();
}

void TrendPlot::setTraces(std::vector<Trace> traces) {
    traces_ = std::move(traces);
    update();
}

// An index that names no shown trace is allowed: paint() then draws the grid in equal parts
// without value labels.
void TrendPlot::setAxisTrace(int index) {
    axisTrace_ = index;
    update();
}

void TrendPlot::setWindow(int64_t fromMs, int64_t toMs) {
    from_ = fromMs;
    // Keeps the window at least 1 ms long. The end itself lies outside it: ticks and the cursor
    // are drawn only before to_.
    to_ = std::max(toMs, fromMs + 1);
    update();
}

void TrendPlot::setTimeBase(const TrendTimeBase& base) {
    timeBase_ = base;
    update();
}

void TrendPlot::setCursorTime(std::optional<int64_t> ms) {
    cursor_ = ms;
    update();
}

void TrendPlot::setOnCursorMoved(std::function<void(std::optional<int64_t>)> call) {
    onCursorMoved_ = std::move(call);
}

void TrendPlot::setEmptyText(const QString& text) {
    emptyText_ = text;
    update();
}

QRect TrendPlot::plotArea(const QRect& rect) const {
    return rect.adjusted(kLeftMargin, kTopMargin, -kRightMargin, -kBottomMargin);
}

// With a window of 10000 ms over 500 pixels, 125 pixels from the plot's left edge is 2500 ms after
// from_. Positions outside the plot are cut to its edges, so a drag past them gives the window's
// start or end. Multiplying before dividing keeps the whole-number result precise.
int64_t TrendPlot::timeAt(int x) const {
    const QRect area = plotArea(rect());
    const int64_t span = to_ - from_;
    const int offset = std::clamp(x - area.left(), 0, std::max(area.width(), 1));
    return from_ + span * offset / std::max(area.width(), 1);
}

void TrendPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect());
}

void TrendPlot::paint(QPainter& p, const QRect& rect) {
    p.fillRect(rect, kBackground);
    const QRect area = plotArea(rect);
    if (area.width() < 2 || area.height() < 2)
        return;
    const int pixels = area.width();
    const int64_t span = std::max<int64_t>(to_ - from_, 1);
    const double top = area.top();
    const double height = area.height();

    // Each shown trace decimated and scaled.
    columns_.resize(traces_.size());
    // Both lists run parallel to traces_: index i is the same trace in all three.
    scales_.resize(traces_.size());
    for (std::size_t i = 0; i < traces_.size(); ++i) {
        const Trace& trace = traces_[i];
        std::vector<TrendColumn>& cols = columns_[i];
        // An empty column list marks a trace not to be drawn. For the others the drawing loop
        // reads one entry per pixel, so decimate() has to deliver that many.
        if (buffer_ == nullptr || !trace.shown)
            cols.clear();
        else
            decimate(*buffer_, trace.column, from_, to_, pixels, kMaxJoinMs, cols);
        if (trace.fixed) {
            // The user's ends exactly, with the round step that divides them best.
            const auto [lo, hi] = *trace.fixed;
            const TrendScale round = niceTrendScale(lo, hi, kDivisions);
            // If the round step is 2, a range of 10 divides evenly and keeps it, while a range of
            // 7 leaves 1 over and is cut into kDivisions parts of about 1.17 instead.
            const double step =
                std::fmod(hi - lo, round.step) < 1e-9 * round.step ? round.step : (hi - lo) / kDivisions;
            scales_[i] = TrendScale{lo, hi, step};
            continue;
        }
        bool any = false;
        double lo = 0;
        double hi = 0;
        for (const TrendColumn& c : cols) {
            if (!c.any)
                continue;
            lo = any ? std::min<double>(lo, c.min) : c.min;
            hi = any ? std::max<double>(hi, c.max) : c.max;
            any = true;
        }
        // From zero: the drive's quantities are magnitudes, and a ripple of a
        // few volts on 540 V should look like one, not fill the height.
        lo = std::min(lo, 0.0);
        hi = std::max(hi, 0.0);
        // With zero included, hi equals lo only when the values are all 0; that case and a trace
        // without data get a scale made for 0 to 1.
        scales_[i] = any && hi > lo ? niceTrendScale(lo, hi, kDivisions) : niceTrendScale(0, 1, kDivisions);
    }

    // Grid: the axis trace's steps (or equal divisions) and the time ticks (on whole wall-clock steps).
    const bool hasAxis = axisTrace_ >= 0 && static_cast<std::size_t>(axisTrace_) < traces_.size() &&
                         traces_[static_cast<std::size_t>(axisTrace_)].shown;
    const TrendScale axis = hasAxis ? scales_[static_cast<std::size_t>(axisTrace_)] : niceTrendScale(0, 1, kDivisions);
    // bottom() is the last pixel row inside a QRect, so + 1 gives the line where axis.lo lies. On
    // an axis of 0 to 600 over 150 pixels, 200 lies 50 pixels above it.
    const auto axisY = [&](double v) {
        return area.bottom() + 1 - static_cast<int>(std::lround((v - axis.lo) / (axis.hi - axis.lo) * height));
    };
    const int steps = axis.step > 0 && axis.hi > axis.lo
                          ? std::min(static_cast<int>(std::lround((axis.hi - axis.lo) / axis.step)), 50)
                          : kDivisions;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(kGrid);
    for (int k = 1; k < steps; ++k) {
        const int y = axisY(axis.lo + k * axis.step);
        p.drawLine(area.left(), y, area.right(), y);
    }
    const QFontMetrics metrics = p.fontMetrics();
    const int64_t tick = trendTickMs(span, std::max(1, pixels / kPixelsPerTimeLabel));
    const QDateTime fromWall = timeBase_.wall(from_);
    const int64_t localFrom = fromWall.toMSecsSinceEpoch() + int64_t{fromWall.offsetFromUtc()} * 1000;
    // Rounds up to a whole tick in local time, hence the UTC offset added above. For localFrom
    // 12300 and a tick of 5000 this gives 15000, so the first line comes 2700 ms after from_.
    // Division cuts towards zero, which is already upwards for a negative time, so 1 is added only
    // for a positive remainder.
    const int64_t firstLocal = (localFrom / tick + (localFrom % tick > 0 ? 1 : 0)) * tick;
    for (int64_t t = from_ + (firstLocal - localFrom); t < to_; t += tick) {
        const int x = area.left() + static_cast<int>((t - from_) * pixels / span);
        p.setPen(kGrid);
        p.drawLine(x, area.top(), x, area.bottom());
        const QString label = timeBase_.wall(t).toString(QStringLiteral("HH:mm:ss"));
        const int w = metrics.horizontalAdvance(label) + 4;
        const int left = std::clamp(x - w / 2, rect.left(), rect.right() + 1 - w);
        p.setPen(kText);
        p.drawText(QRect(left, area.bottom() + 3, w, metrics.height()), Qt::AlignCenter, label);
    }
    p.setPen(kFrame);
    // drawRect() with a one-pixel pen covers one pixel more than the rectangle's width and height,
    // hence the - 1.
    p.drawRect(area.adjusted(0, 0, -1, -1));

    // The value axis in the axis trace's scale and colour.
    if (hasAxis) {
        const Trace& trace = traces_[static_cast<std::size_t>(axisTrace_)];
        const int decimals = stepDecimals(axis.step);
        p.setPen(trace.color.darker(130));
        for (int k = 0; k <= steps; ++k) {
            const double v = axis.lo + k * axis.step;
            const int y = axisY(v);
            p.drawText(QRect(rect.left(), y - metrics.height() / 2, kLeftMargin - 6, metrics.height()),
                       Qt::AlignRight | Qt::AlignVCenter, QString::number(v, 'f', decimals));
        }
        if (!trace.unit.isEmpty())
            p.drawText(QRect(rect.left(), rect.top() + 2, kLeftMargin - 6, kTopMargin - 2),
                       Qt::AlignRight | Qt::AlignVCenter, trace.unit);
    }

    // The traces, each as one batch of lines: a column's min-max bar and the
    // line from the last value of the column before.
    p.save();
    // Values beyond a fixed scale would otherwise run into the labels; restore() lifts the clip
    // before the cursor is drawn.
    p.setClipRect(area);
    // More samples than pixel columns: the bars touch, and plain one-pixel
    // lines look the same as smoothed ones at a fraction of the cost.
    const bool dense =
        buffer_ != nullptr && buffer_->lowerBound(to_) - buffer_->lowerBound(from_) > static_cast<std::size_t>(pixels);
    p.setRenderHint(QPainter::Antialiasing, !dense);
    for (std::size_t i = 0; i < traces_.size(); ++i) {
        const std::vector<TrendColumn>& cols = columns_[i];
        if (cols.empty())
            continue;
        const TrendScale& s = scales_[i];
        const double range = s.hi - s.lo != 0 ? s.hi - s.lo : 1;
        const auto y = [&](float v) { return top + height - (v - s.lo) / range * height; };
        lines_.clear();
        double previousX = 0;
        float previousLast = 0;
        bool previous = false;
        for (int c = 0; c < pixels; ++c) {
            const TrendColumn& col = cols[static_cast<std::size_t>(c)];
            if (!col.any)
                continue;
            const double x = area.left() + c + 0.5;
            // A line needs both the mark from decimate() and an earlier column to start from;
            // otherwise the gap stays open.
            if (col.joined && previous)
                lines_.append(QLineF(previousX, y(previousLast), x, y(col.first)));
            // A bar for the column's spread; a single value a dot-sized bar.
            const double yMax = y(col.max);
            const double yMin = y(col.min);
            // A flat-capped line of no length draws nothing, so a bar gets at least one pixel: a
            // single value at height 80 goes from 80 to 79.
            lines_.append(QLineF(x, yMin, x, yMin - yMax < 1 ? yMax - 1 : yMax));
            previousX = x;
            previousLast = col.last;
            previous = true;
        }
        QPen pen(traces_[i].color, dense ? 1.0 : 1.5);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.drawLines(lines_);
    }
    p.restore();

    // The cursor: a line at its instant, its time above, and a mark on each shown trace.
    if (cursor_ && *cursor_ >= from_ && *cursor_ < to_) {
        const double x = area.left() + static_cast<double>(*cursor_ - from_) * pixels / span;
        p.setPen(QPen(kCursor, 1, Qt::DashLine));
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        const QString label = timeBase_.wall(*cursor_).toString(QStringLiteral("HH:mm:ss.zzz"));
        const int w = metrics.horizontalAdvance(label) + 8;
        const int left = std::clamp(static_cast<int>(x) - w / 2, rect.left(), rect.right() - w);
        p.setPen(kText);
        p.drawText(QRect(left, rect.top() + 2, w, kTopMargin - 2), Qt::AlignCenter, label);
        if (buffer_ != nullptr) {
            if (const std::optional<std::size_t> at = buffer_->nearest(*cursor_)) {
                p.setRenderHint(QPainter::Antialiasing, true);
                for (std::size_t i = 0; i < traces_.size(); ++i) {
                    if (!traces_[i].shown)
                        continue;
                    const float v = buffer_->value(*at, traces_[i].column);
                    if (std::isnan(v))
                        continue;
                    const TrendScale& s = scales_[i];
                    const double range = s.hi - s.lo != 0 ? s.hi - s.lo : 1;
                    const double vy = top + height - (v - s.lo) / range * height;
                    // The mark sits at the sample's own time, so it can lie a little beside the
                    // cursor line.
                    const double vx = area.left() + static_cast<double>(buffer_->time(*at) - from_) * pixels / span;
                    p.setPen(QPen(traces_[i].color, 1.5));
                    p.setBrush(Qt::white);
                    p.drawEllipse(QPointF(vx, vy), 3.5, 3.5);
                }
                p.setBrush(Qt::NoBrush);
            }
        }
    }

    if ((buffer_ == nullptr || buffer_->empty()) && !emptyText_.isEmpty()) {
        p.setPen(kText);
        p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, emptyText_);
    }
}

// For moves made by the user. The listener may call setCursorTime() in turn without a loop, as
// that does not call back.
void TrendPlot::placeCursor(std::optional<int64_t> ms) {
    cursor_ = ms;
    update();
    if (onCursorMoved_)
        onCursorMoved_(ms);
}

void TrendPlot::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        placeCursor(std::nullopt);
        return;
    }
    // A press in the margins places no cursor. A drag is not checked this way, because timeAt()
    // cuts the position to the plot.
    if (event->button() == Qt::LeftButton && plotArea(rect()).contains(event->position().toPoint()))
        placeCursor(timeAt(event->position().toPoint().x()));
}

void TrendPlot::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        placeCursor(timeAt(event->position().toPoint().x()));
}

void TrendPlot::keyPressEvent(QKeyEvent* event) {
    // Escape is used up only when there is a cursor to remove; otherwise the base class leaves it
    // for the parent widget.
    if (event->key() == Qt::Key_Escape && cursor_) {
        placeCursor(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace vdx
