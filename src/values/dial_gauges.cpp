/*
 * Turns raw drive readings into needle angles, needle corners and the speed text. The two step
 * functions store the new angle in the caller's cache, and only when the paint box exists; without
 * one the cache keeps its old angle.
 */
#include "values/dial_gauges.h"

#include <cmath>

namespace vdx {

namespace {
int truncatedOffset(double value) {
    // Converting NaN or infinity to int is undefined in C++, so the test has to come before the
    // cast.
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::trunc(value));  // |value| never exceeds the radius
}
}  // namespace

QPoint needlePoint(QPoint centre, double radius, double degrees) {
    const double rad = degrees * kDegreesToRadians;
    return {centre.x() + truncatedOffset(radius * std::cos(rad)), centre.y() + truncatedOffset(radius * std::sin(rad))};
}

std::array<QPoint, 3> speedNeedleTriangle(double angle) {
    return {needlePoint(kSpeedCentre, 25, angle + 10), needlePoint(kSpeedCentre, 25, angle - 10),
            needlePoint(kSpeedCentre, 80, angle + 1)};
}

std::optional<int> dialRange(const QString& text) {
    // Checked from the largest range down, the order the dial has always used.
    for (const char* candidate : {"3000", "1500", "1000", "750"}) {
        if (text == QLatin1String(candidate))
            return QString::fromLatin1(candidate).toInt();
    }
    return std::nullopt;
}

// Range 1500 with raw 2500 gives trunc(1500 × 0.5), shown as "750".
QString speedReadoutText(int range, double raw) {
    // Adding 0.0 turns a truncated -0 into 0; 'f' with no decimals never overflows an integer.
    const double speed = std::trunc(range * (raw / 5000)) + 0.0;
    return QString::number(speed, 'f', 0);
}

SpeedDialStep speedDialStep(double raw, const std::optional<QString>& rangeText, bool canvasExists,
                            std::atomic<bool>& canvas_QC, double& a_cache) {
    SpeedDialStep step;
    // One atomic exchange reads and clears the flag, so a request set by another thread meanwhile
    // is not lost between a read and a write.
    step.clearFirst = canvas_QC.exchange(false);
    if (rangeText) {
        // A text that matches no range leaves both the range and the speed text empty; the needle
        // still moves.
        step.range = dialRange(*rangeText);
        if (step.range)
            step.speedText = speedReadoutText(*step.range, raw);
    }
    if (canvasExists) {
        a_cache = speedNeedleAngle(raw);
        step.needleAngle = a_cache;
    }
    return step;
}

std::optional<double> frequencyDialStep(double hz, bool canvasExists, double& a2_cache) {
    if (!canvasExists)
        return std::nullopt;
    a2_cache = frequencyNeedleAngle(hz);
    return a2_cache;
}

}  // namespace vdx
