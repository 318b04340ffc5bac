#pragma once
// Keys as the key echo lines write them: the Windows virtual-key code and the
// shift state as a number (Shift 1, Alt 2, Ctrl 4). Widget-free, shared by
// every window that echoes its keys.

#include <QString>
#include <QtCore/qnamespace.h>

namespace vdx {

// Windows virtual-key code of a Qt key: Enter 13, Escape 27, a letter its
// upper-case code, digits their character code, keypad keys VK_NUMPAD*,
// US-layout punctuation its VK_OEM_* code; 0 for a key without one.
int windowsVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers);

// Shift 1, Alt 2, Ctrl 4, summed; a modifier key counts itself as held.
int windowsShiftState(int qtKey, Qt::KeyboardModifiers modifiers);

// "<virtual key> <shift state> <suffix>": "13 0 ValueSetForm快捷键触发".
QString keyEchoLine(int qtKey, Qt::KeyboardModifiers modifiers, const QString& suffix);

}  // namespace vdx
