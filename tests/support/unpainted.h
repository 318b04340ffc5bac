#pragma once
// Under ThreadSanitizer, windows of the given object names are neither shown
// on the screen nor painted: Qt converts a large window's picture on pooled
// threads of its own, synchronised inside the uninstrumented Qt libraries
// where the sanitizer cannot follow. Elsewhere nothing changes. Install it on
// the application (installEventFilter) before the windows are shown.
#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QWidget>

namespace unpainted {

#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif

class UnpaintedUnderTsan : public QObject {
public:
    explicit UnpaintedUnderTsan(QStringList names) : names_(std::move(names)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (kThreadSanitizer && event->type() == QEvent::Polish && watched->isWidgetType() &&
            names_.contains(watched->objectName())) {
            auto* window = static_cast<QWidget*>(watched);
            window->setAttribute(Qt::WA_DontShowOnScreen);
            window->setUpdatesEnabled(false);
        }
        return false;
    }

private:
    QStringList names_;
};

}  // namespace unpainted
