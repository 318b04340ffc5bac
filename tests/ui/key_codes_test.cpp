/*
 * Pins two mappings with fixed numbers: a Qt key and its modifiers to a Windows virtual-key code,
 * and a modifier set to a small bit sum. The first test runs a table of cases through one loop,
 * the second checks single modifiers and their combinations directly.
 */
#include <gtest/gtest.h>

#include "ui/key_codes.h"

namespace {
struct KeyCase {
    int key;
    Qt::KeyboardModifiers modifiers;
    int code;
};
}  // namespace

// Qt names a shifted key by its character, so the expected code is that of the physical key:
// Shift+1 arrives as Key_Exclam and must give 49, the code of the 1 key. KeypadModifier moves
// digits to another range, so keypad 5 is 101 (96 + 5) rather than 53. Keys without a mapping give
// 0.
TEST(KeyCodes, WindowsVirtualKeys) {
    const KeyCase cases[] = {
        {Qt::Key_Return, Qt::NoModifier, 13},
        {Qt::Key_Enter, Qt::KeypadModifier, 13},
        {Qt::Key_Escape, Qt::NoModifier, 27},
        {Qt::Key_A, Qt::NoModifier, 65},
        {Qt::Key_A, Qt::ShiftModifier, 65},
        {Qt::Key_Z, Qt::ControlModifier, 90},
        {Qt::Key_0, Qt::NoModifier, 48},
        {Qt::Key_9, Qt::NoModifier, 57},
        {Qt::Key_5, Qt::KeypadModifier, 101},
        {Qt::Key_Exclam, Qt::ShiftModifier, 49},  // Shift+1
        {Qt::Key_ParenRight, Qt::ShiftModifier, 48},
        {Qt::Key_Plus, Qt::KeypadModifier, 107},
        {Qt::Key_Minus, Qt::NoModifier, 189},
        {Qt::Key_Underscore, Qt::ShiftModifier, 189},
        {Qt::Key_F1, Qt::NoModifier, 112},
        {Qt::Key_F12, Qt::NoModifier, 123},
        {Qt::Key_Tab, Qt::NoModifier, 9},
        {Qt::Key_Backtab, Qt::ShiftModifier, 9},
        {Qt::Key_Space, Qt::NoModifier, 32},
        {Qt::Key_Backspace, Qt::NoModifier, 8},
        {Qt::Key_Delete, Qt::NoModifier, 46},
        {Qt::Key_Left, Qt::NoModifier, 37},
        {Qt::Key_Down, Qt::NoModifier, 40},
        {Qt::Key_PageUp, Qt::NoModifier, 33},
        {Qt::Key_Shift, Qt::ShiftModifier, 16},
        {Qt::Key_Control, Qt::ControlModifier, 17},
        {Qt::Key_Alt, Qt::AltModifier, 18},
        {Qt::Key_unknown, Qt::NoModifier, 0},
        {Qt::Key_VolumeUp, Qt::NoModifier, 0},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(vdx::windowsVirtualKey(c.key, c.modifiers), c.code) << "Qt key 0x" << std::hex << c.key;
}

TEST(KeyCodes, ShiftStateIsShift1Alt2Ctrl4) {
    EXPECT_EQ(vdx::shiftStateNumber(Qt::NoModifier), 0);
    EXPECT_EQ(vdx::shiftStateNumber(Qt::ShiftModifier), 1);
    EXPECT_EQ(vdx::shiftStateNumber(Qt::AltModifier), 2);
    EXPECT_EQ(vdx::shiftStateNumber(Qt::ControlModifier), 4);
    EXPECT_EQ(vdx::shiftStateNumber(Qt::ShiftModifier | Qt::ControlModifier), 5);
    EXPECT_EQ(vdx::shiftStateNumber(Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier), 7);
    // Modifiers outside the three add nothing to the sum.
    EXPECT_EQ(vdx::shiftStateNumber(Qt::KeypadModifier | Qt::MetaModifier), 0);
}
