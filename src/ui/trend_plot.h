#pragma once
// The trend's plot: up to eight signals of a TrendBuffer over a time window,
// each on its own scale, drawn from min/max per pixel column so that a paint
// costs the same for a window of 10 s or of an hour. The value axis is
// labelled in the scale and colour of one signal (the axis trace); a click
// puts the cursor at an instant, Escape or a right click takes it away.

#include <QColor>
#include <QLineF>
#include <QString>
#include <QVector>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "values/trend_data.h"

namespace vdx {

class TrendPlot : public QWidget {
public:
    // One signal as the plot draws it.
    struct Trace {
        int column = 0;  // the buffer column of its values
        QColor color;
        bool shown = true;
        int decimals = 0;  // of the axis labels when it is the axis trace
        QString unit;
        // The user's scale; automatic when empty (from zero to the values in view).
        std::optional<std::pair<double, double>> fixed;
    };

    // Values further apart than this are not joined by a line.
    static constexpr int64_t kMaxJoinMs = 5000;

    explicit TrendPlot(QWidget* parent = nullptr);

    // The buffer drawn (owned by the caller; null draws nothing).
    void setBuffer(const TrendBuffer* buffer);
    void setTraces(std::vector<Trace> traces);
    const std::vector<Trace>& traces() const { return traces_; }
    // Whose scale labels the value axis (an index into traces; -1: none).
    void setAxisTrace(int index);
    // The time window shown, [fromMs, toMs) on the link's clock.
    void setWindow(int64_t fromMs, int64_t toMs);
    int64_t windowFrom() const { return from_; }
    int64_t windowTo() const { return to_; }
    // Maps link times to wall times for the time labels.
    void setTimeBase(const TrendTimeBase& base);
    // The cursor's instant, or none.
    void setCursorTime(std::optional<int64_t> ms);
    std::optional<int64_t> cursorTime() const { return cursor_; }
    // Called when the user places or removes the cursor.
    void setOnCursorMoved(std::function<void(std::optional<int64_t>)> call);
    // The text shown while the buffer is empty.
    void setEmptyText(const QString& text);

    // Draws the whole plot into `rect` (the paint handler and the benchmark).
    void paint(QPainter& painter, const QRect& rect);
    // The scale of each trace at the last paint.
    const std::vector<TrendScale>& scales() const { return scales_; }
    // The instant under pixel column `x` of the widget.
    int64_t timeAt(int x) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect plotArea(const QRect& rect) const;
    void placeCursor(std::optional<int64_t> ms);

    const TrendBuffer* buffer_ = nullptr;
    std::vector<Trace> traces_;
    int axisTrace_ = 0;
    int64_t from_ = 0;
    int64_t to_ = 60000;
    TrendTimeBase timeBase_;
    std::optional<int64_t> cursor_;
    std::function<void(std::optional<int64_t>)> onCursorMoved_;
    QString emptyText_;

    // Reused by every paint, so that a paint allocates nothing once warm.
    std::vector<std::vector<TrendColumn>> columns_;
    std::vector<TrendScale> scales_;
    QVector<QLineF> lines_;
};

}  // namespace vdx
