/*
 * Turns a Qt key and its modifiers into the numbers Windows uses for them, and joins these into
 * one line of text. The key code is looked for in steps and the first match wins: keypad codes
 * when the key came from the keypad, then the ranges where the code can be computed, then a table.
 * The shift state is worked out separately from the same two arguments. Nothing is kept between
 * calls, so the same input gives the same text.
 */
#include "values/keycodes.h"

namespace vdx {

namespace {
// One table row, searched by qt from the top. Several Qt keys may share a vk (Key_Return and
// Key_Enter both give 0x0D), but a second row for the same qt in one table would not be reached.
struct KeyPair {
    int qt;
    int vk;
};

// Keys whose code does not follow from the character they type.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, 0x08},
    {Qt::Key_Tab, 0x09},
    {Qt::Key_Backtab, 0x09},
    {Qt::Key_Clear, 0x0C},
    {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},
    {Qt::Key_Shift, 0x10},
    {Qt::Key_Control, 0x11},
    {Qt::Key_Alt, 0x12},
    {Qt::Key_AltGr, 0x12},
    {Qt::Key_Pause, 0x13},
    {Qt::Key_CapsLock, 0x14},
    {Qt::Key_Escape, 0x1B},
    {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},
    {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28},
    {Qt::Key_Select, 0x29},
    {Qt::Key_Printer, 0x2A},
    {Qt::Key_Execute, 0x2B},
    {Qt::Key_Print, 0x2C},
    {Qt::Key_SysReq, 0x2C},
    {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},
    {Qt::Key_Help, 0x2F},
    {Qt::Key_Meta, 0x5B},
    {Qt::Key_Super_L, 0x5B},
    {Qt::Key_Super_R, 0x5C},
    {Qt::Key_Menu, 0x5D},
    {Qt::Key_Sleep, 0x5F},
    {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91},
    // US layout punctuation, shifted or not, on its key's VK_OEM code
    {Qt::Key_Semicolon, 0xBA},
    {Qt::Key_Colon, 0xBA},
    {Qt::Key_Equal, 0xBB},
    {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC},
    {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD},
    {Qt::Key_Underscore, 0xBD},
    {Qt::Key_Period, 0xBE},
    {Qt::Key_Greater, 0xBE},
    {Qt::Key_Slash, 0xBF},
    {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_AsciiTilde, 0xC0},
    {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_BraceLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC},
    {Qt::Key_Bar, 0xDC},
    {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_BraceRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},
    {Qt::Key_QuoteDbl, 0xDE},
    // shifted digits of the US layout
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
};

// The keypad's own codes (VK_NUMPAD0.., VK_MULTIPLY..).
constexpr KeyPair kKeypad[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B},  {Qt::Key_Minus, 0x6D},
    {Qt::Key_Period, 0x6E},   {Qt::Key_Comma, 0x6E}, {Qt::Key_Slash, 0x6F},
};
}  // namespace

int windowsVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // Has to come before the plain digit range below, which would give the main row's code: 7 on
    // the keypad is 0x60 + 7 = 0x67, on the main row 0x37.
    if (keypad && qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return 0x60 + (qtKey - Qt::Key_0);
    // Searched before kKeys because some keys stand in both tables with different codes:
    // Key_Asterisk is 0x6A here but '8' there. A keypad key not listed, such as Key_Enter, falls
    // through to the common rules.
    if (keypad) {
        for (const KeyPair& k : kKeypad)
            if (k.qt == qtKey)
                return k.vk;
    }
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;  // Qt uses the upper-case character code, as Windows does
    // Both numberings run without gaps, so the distance from F1 carries over: F5 is 0x70 + 4 =
    // 0x74.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 0x70 + (qtKey - Qt::Key_F1);
    for (const KeyPair& k : kKeys)
        if (k.qt == qtKey)
            return k.vk;
    return 0;
}

// The key is checked as well as the modifiers, since the event of a modifier key may not report
// that key as held. The bits are or-ed, so one seen both ways counts once; Ctrl+Shift gives 4 | 1
// = 5.
int windowsShiftState(int qtKey, Qt::KeyboardModifiers modifiers) {
    int state = 0;
    if (modifiers.testFlag(Qt::ShiftModifier) || qtKey == Qt::Key_Shift)
        state |= 1;
    if (modifiers.testFlag(Qt::AltModifier) || qtKey == Qt::Key_Alt)
        state |= 2;
    if (modifiers.testFlag(Qt::ControlModifier) || qtKey == Qt::Key_Control)
        state |= 4;
    return state;
}

// Shift+A gives "65 1 " and then the suffix. A key without a code still gets its line, starting
// with 0.
QString keyEchoLine(int qtKey, Qt::KeyboardModifiers modifiers, const QString& suffix) {
    return QString::number(windowsVirtualKey(qtKey, modifiers)) + QLatin1Char(' ') +
           QString::number(windowsShiftState(qtKey, modifiers)) + QLatin1Char(' ') + suffix;
}

}  // namespace vdx
