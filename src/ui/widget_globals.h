#pragma once
// The pages keep their widgets in globals (img_RUN, lv1, ...). Each is tied to
// its widget here: it goes back to null when that widget is destroyed, so that
// a late call finds no widget rather than a dangling one.
#include <QObject>

namespace vdx {

// From now on `global` becomes null when the widget it holds now is destroyed
// (unless it holds another widget by then). Nothing happens for a null global.
template <class T>
void clearOnDestroy(T*& global) {
    if (global == nullptr)
        return;
    T* const widget = global;
    QObject::connect(global, &QObject::destroyed, [&global, widget] {
        if (global == widget)
            global = nullptr;
    });
}

}  // namespace vdx
