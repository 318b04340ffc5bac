#pragma once
// Drop-down lists of a bounded height. Some styles (Fusion among them) open a
// combo box's list over its whole height, up to the screen, and ignore
// QComboBox::maxVisibleItems; a combo box passed here opens a scrolling list of
// at most `rows` rows below itself in every style.

class QComboBox;

namespace vdx {

// The number of rows the program's long drop-down lists show at a time.
inline constexpr int kListPopupRows = 12;

// Makes `box` open as a list of at most `rows` rows (its maxVisibleItems). The
// style it gets follows the application's and is owned by `box`.
void useListPopup(QComboBox* box, int rows = kListPopupRows);

}  // namespace vdx
