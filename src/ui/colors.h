#pragma once
// Colours are written as 24-bit numbers with red in the low byte, then green,
// then blue (255 red, 65280 green, 16777215 white); this is the one place
// that turns them into QColor.
#include <QColor>
#include <cstdint>

namespace vdx {
QColor colorFromBgr(uint32_t value);
}  // namespace vdx
