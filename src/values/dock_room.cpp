#include "values/dock_room.h"

#include <algorithm>

namespace vdx {

namespace {
// The start of a span `length` long moved as little as needed to lie within
// [first, first + room); the first place when it is longer than the room.
int within(int start, int length, int first, int room) {
    return std::max(first, std::min(start, first + room - length));
}
}  // namespace

DockRoom fitDocks(const QRect& available, const QRect& frameWithoutDocks, int areaHeight, int areaMinimum) {
    DockRoom fit;
    const int room = std::max(0, available.height() - frameWithoutDocks.height());
    if (areaHeight <= room) {
        fit.areaHeight = areaHeight;
    } else if (room >= areaMinimum) {
        fit.areaHeight = room;
    } else {
        fit.floating = true;
        // Along the screen's bottom, as wide as the window and as tall as the
        // docks' own area, at most a third of the screen: the user moves it.
        const int width = std::min(frameWithoutDocks.width(), available.width());
        const int height = std::min(std::max(areaHeight, areaMinimum), available.height() / 3);
        fit.floatingAt = QRect(within(frameWithoutDocks.left(), width, available.left(), available.width()),
                               available.top() + available.height() - height, width, height);
    }
    fit.windowAt =
        QPoint(within(frameWithoutDocks.left(), frameWithoutDocks.width(), available.left(), available.width()),
               within(frameWithoutDocks.top(), frameWithoutDocks.height() + fit.areaHeight, available.top(),
                      available.height()));
    return fit;
}

}  // namespace vdx
