/*
 * Lets a handler look at key presses ahead of the widgets of a window. A single event filter,
 * owned by the window, is installed on the window and down its tree of child widgets. Widgets
 * added later are picked up through the ChildAdded events of their parents.
 */
#include "ui/key_preview.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QWidget>

#include <utility>

namespace vdx {

namespace {
class KeyPreviewFilter : public QObject {
public:
    KeyPreviewFilter(QWidget* window, std::function<void(const QKeyEvent&)> onKey)
        : QObject(window), window_(window), onKey_(std::move(onKey)) {}

    void watch(QObject* object) {
        // A widget that moves within the window is watched again; Qt keeps one entry per filter,
        // so its keys are not previewed twice.
        object->installEventFilter(this);
        for (QObject* child : object->children())
            if (child->isWidgetType())
                watch(child);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType())
                watch(child);
        } else if (event->type() == QEvent::KeyPress) {
            // An ignored key travels up to the parents; preview it only where
            // it starts: the window's focus widget, or the window itself.
            QWidget* start = window_->focusWidget() ? window_->focusWidget() : window_;
            if (watched == start)
                onKey_(*static_cast<QKeyEvent*>(event));
        }
        // Nothing is consumed here.
        return false;
    }

private:
    QWidget* window_;
    std::function<void(const QKeyEvent&)> onKey_;
};
}  // namespace

void installKeyPreview(QWidget* window, std::function<void(const QKeyEvent&)> onKey) {
    auto* filter = new KeyPreviewFilter(window, std::move(onKey));
    filter->watch(window);
}

}  // namespace vdx
