#pragma once
// Key preview for a window: a handler sees each key press meant for the window
// or any widget on it once, before that widget does; the key then goes on to
// the widget unchanged.

#include <functional>

class QKeyEvent;
class QWidget;

namespace vdx {

// Installs the preview on `window` and on every widget it holds or gets later.
void installKeyPreview(QWidget* window, std::function<void(const QKeyEvent&)> onKey);

}  // namespace vdx
