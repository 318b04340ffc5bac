/*
 * Pins how a Qt key and its modifiers turn into a Windows virtual-key number and a shift-state
 * number, and how both are joined into one echo line. The table test sends each key and modifier
 * pair through both conversions, so a row fixes the two results together. The second test checks
 * the finished text: key number, shift state and a suffix, parted by single spaces.
 */
#include <gtest/gtest.h>

#include "values/keycodes.h"

TEST(KeyCodes, WindowsVirtualKeysAndShiftState) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        int vk;
        // A sum of bits: Shift counts 1, Alt 2 and Control 4, so Control with Alt gives 6 and the
        // three together 7.
        int shift;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // The keypad modifier changes digits, minus and period (5 is 53, on the keypad 0x65) but
    // leaves Home at 36. Shifted symbols give the digit key that types them, and a key with no
    // mapping gives 0.
    const Case cases[] = {
        {Qt::Key_Return, none, 13, 0},
        {Qt::Key_Enter, Qt::KeypadModifier, 13, 0},
        {Qt::Key_Escape, none, 27, 0},
        {Qt::Key_A, none, 65, 0},
        {Qt::Key_A, Qt::ShiftModifier, 65, 1},
        {Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier, 90, 6},
        {Qt::Key_S, Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier, 83, 7},
        {Qt::Key_5, none, 53, 0},
        {Qt::Key_5, Qt::KeypadModifier, 0x65, 0},
        {Qt::Key_0, Qt::KeypadModifier, 0x60, 0},
        {Qt::Key_Minus, none, 0xBD, 0},
        {Qt::Key_Minus, Qt::KeypadModifier, 0x6D, 0},
        {Qt::Key_Period, none, 0xBE, 0},
        {Qt::Key_Period, Qt::KeypadModifier, 0x6E, 0},
        {Qt::Key_Exclam, Qt::ShiftModifier, '1', 1},
        {Qt::Key_ParenRight, Qt::ShiftModifier, '0', 1},
        {Qt::Key_F1, none, 112, 0},
        {Qt::Key_F12, none, 123, 0},
        {Qt::Key_Shift, Qt::ShiftModifier, 16, 1},
        {Qt::Key_Shift, none, 16, 1},  // the modifier key counts itself as held
        {Qt::Key_Control, none, 17, 4},
        {Qt::Key_Alt, none, 18, 2},
        {Qt::Key_Tab, none, 9, 0},
        {Qt::Key_Backtab, Qt::ShiftModifier, 9, 1},
        {Qt::Key_Backspace, none, 8, 0},
        {Qt::Key_Space, none, 32, 0},
        {Qt::Key_Delete, none, 46, 0},
        {Qt::Key_Left, none, 37, 0},
        {Qt::Key_Down, none, 40, 0},
        {Qt::Key_Home, Qt::KeypadModifier, 36, 0},
        {Qt::Key_LaunchMail, none, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(vdx::windowsVirtualKey(c.key, c.modifiers), c.vk);
        EXPECT_EQ(vdx::windowsShiftState(c.key, c.modifiers), c.shift);
    }
}

TEST(KeyCodes, EchoLine) {
    const QString suffix = QStringLiteral("ValueSetForm快捷键触发");
    EXPECT_EQ(vdx::keyEchoLine(Qt::Key_Return, Qt::NoModifier, suffix), QStringLiteral("13 0 ValueSetForm快捷键触发"));
    EXPECT_EQ(vdx::keyEchoLine(Qt::Key_Escape, Qt::ShiftModifier, suffix),
              QStringLiteral("27 1 ValueSetForm快捷键触发"));
    // Q is 81 and Control alone is 4; the suffix is passed through unchanged.
    EXPECT_EQ(vdx::keyEchoLine(Qt::Key_Q, Qt::ControlModifier, QStringLiteral("PortSetForm快捷键触发")),
              QStringLiteral("81 4 PortSetForm快捷键触发"));
}
