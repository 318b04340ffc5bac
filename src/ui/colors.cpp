#include "ui/colors.h"

namespace vdx {
QColor colorFromBgr(uint32_t value) {
    return QColor(static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
                  static_cast<int>((value >> 16) & 0xFFu));
}
}  // namespace vdx
