#pragma once
// Colours are written as 24-bit numbers with red in the low byte, then green,
// then blue (255 red, 65280 green, 16777215 white); this is the one place
// that turns them into QColor.
#include <QColor>
#include <cstdint>

namespace vdx {
QColor colorFromBgr(uint32_t value);

// The frame of an entry whose text was not taken (the control page's setpoint).
inline constexpr uint32_t kRejectedEntryColor = 0x0000C8;  // red 200
// The focus mark drawn over a picture button that has the keyboard focus, and its outline.
inline constexpr uint32_t kFocusMarkColor = 0xFFFFFF;         // white
inline constexpr uint32_t kFocusMarkOutlineColor = 0x202020;  // near black
}  // namespace vdx

#include <QRect>
#include <QString>

#include <optional>

class QTextEdit;
class QWidget;

namespace vdx {

// A plain panel at `bounds` on `parent`, filled with the colour `bgr`.
QWidget* newFilledPanel(QWidget* parent, const QRect& bounds, uint32_t bgr);
// Fills `widget`'s background with the colour `bgr`.
void fillBackground(QWidget* widget, uint32_t bgr);

// Replaces the whole text of a rich edit with `text` in the font 黑体 at
// `pointSize` (and `colour`, if given), then puts the caret at the end or the start.
enum class Caret { Start, End };
void setWholeText(QTextEdit* edit, const QString& text, double pointSize, std::optional<QColor> colour, Caret caret);

}  // namespace vdx
