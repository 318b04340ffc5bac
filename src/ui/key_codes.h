#pragma once
// Key echoes print Windows virtual-key codes and a numeric shift state so that
// the lines read the same on every platform. Temporary home: the value-editing
// code brings the shared helper and this file goes away then.
#include <Qt>

namespace vdx {

// Windows virtual-key code of a Qt key: Enter 13, Escape 27, a letter its
// upper-case code, digits 48..57 (keypad 96..105), F1 112; 0 for keys without one.
int windowsVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers);

// Shift state as a number: Shift 1, Alt 2, Ctrl 4, added up.
int shiftStateNumber(Qt::KeyboardModifiers modifiers);

}  // namespace vdx
