#pragma once
// The room a screen leaves the main window's docks (traffic view, log pane):
// the pages keep their size, the window stays on the screen, and the docks
// take the height that is left, or float when that is too little to be of use.

#include <QRect>

namespace vdx {

// A dock area lower than this shows too few lines to be of use (a title, a
// row of buttons, a header and three or four lines): the docks float instead.
inline constexpr int kLeastDockArea = 180;

struct DockRoom {
    bool floating = false;  // too little room: the docks float
    int areaHeight = 0;     // docked: the height of the docks' area (their own, or what is left)
    QPoint windowAt;        // where the window's frame goes so that all of it is on the screen
    QRect floatingAt;       // floating: where the docks go, on the screen
};

// `available`: the screen's available area; `frameWithoutDocks`: the window's
// frame without any dock shown; `areaHeight`: the height the docks' area takes
// at the docks' own size (separator and tabs included; 0: no dock docked);
// `areaMinimum`: the least height the area is of use at. A window wider or
// taller than the screen even without docks goes to the screen's left or top.
DockRoom fitDocks(const QRect& available, const QRect& frameWithoutDocks, int areaHeight,
                  int areaMinimum = kLeastDockArea);

}  // namespace vdx
