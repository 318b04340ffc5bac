#pragma once
// Widget-free logic of the control page's two dial gauges: needle geometry,
// the cached needle angles and the range switch of the speed dial. The paint
// boxes of gui_control draw what these functions compute.

#include <QPoint>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

namespace vdx {

inline constexpr double kDegreesToRadians = 0.017453292519943295;

// centre + (trunc(radius · cos φ), trunc(radius · sin φ)), φ in degrees growing
// clockwise on screen (y points down). Each offset is truncated toward zero
// before the centre is added; an offset that is not a finite number counts as 0.
QPoint needlePoint(QPoint centre, double radius, double degrees);

// Frequency knob: 70 x 70 paint box, black needle from the centre, 3 pixels wide.
inline constexpr QPoint kFrequencyCentre{35, 35};
inline constexpr double kFrequencyNeedleLength = 32;
inline constexpr int kFrequencyPenWidth = 3;
inline constexpr uint32_t kFrequencyNeedleColor = 0;  // black

// 0 Hz points at 132°, each hertz turns 5.5° clockwise; no limit.
inline double frequencyNeedleAngle(double hz) {
    return 132 + 5.5 * hz;
}
inline QPoint frequencyNeedleTip(double angle) {
    return needlePoint(kFrequencyCentre, kFrequencyNeedleLength, angle);
}

// Speed dial: 250 x 250 paint box, red triangular needle.
inline constexpr QPoint kSpeedCentre{125, 125};
inline constexpr uint32_t kSpeedNeedleColor = 255;  // red

// Either needle while the drive's state is no longer current (stale).
inline constexpr uint32_t kStaleNeedleColor = 0x909090;  // mid grey

// Raw running-frequency value (0.01 Hz) 0 points at 111°, each unit turns 0.0634°.
inline double speedNeedleAngle(double raw) {
    return 111 + 0.0634 * raw;
}

// The needle at angle φ: base corners at radius 25 and φ ± 10°, tip at radius 80 and φ + 1°.
std::array<QPoint, 3> speedNeedleTriangle(double angle);

// The ranges of RangeSet in its item order.
inline constexpr std::array<int, 4> kDialRanges{750, 1000, 1500, 3000};

// The range value of a RangeSet item text: exact "3000", "1500", "1000" or "750"; nothing otherwise.
std::optional<int> dialRange(const QString& text);

// editSpeed's text: trunc(range × (raw / 5000)) as a plain decimal integer.
QString speedReadoutText(int range, double raw);

// What one canvas_Speed call does, in order.
struct SpeedDialStep {
    bool clearFirst = false;            // canvas_QC was set: repaint the paint box before anything else
    std::optional<int> range;           // show this dial face, hide the others
    QString speedText;                  // editSpeed's new text, when `range` is set
    std::optional<double> needleAngle;  // the needle's new angle, when the paint box exists
};

// canvas_Speed's logic: consumes `canvas_QC`, matches `rangeText` (nothing when
// RangeSet has no selection or does not exist) and, when the paint box exists,
// sets `a_cache` to the new angle.
SpeedDialStep speedDialStep(double raw, const std::optional<QString>& rangeText, bool canvasExists,
                            std::atomic<bool>& canvas_QC, double& a_cache);

// canvas_Hz's logic: when the paint box exists, sets `a2_cache` to the new angle and returns it.
std::optional<double> frequencyDialStep(double hz, bool canvasExists, double& a2_cache);

}  // namespace vdx
