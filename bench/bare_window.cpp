// A bare Qt window of the same build as vdx, the peer app_bench measures the
// program's start-up against: one empty window of the main window's client
// size. With --quit-after-shown it prints "shown" once the window is exposed
// on the screen and exits, as vdx does with that option; without, it stays
// until it is closed or killed.
#include <QApplication>
#include <QStringList>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

class QuitWhenExposed : public QObject {
public:
    explicit QuitWhenExposed(QWindow* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
        if (window->isExposed())
            done();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed())
            done();
        return false;
    }

private:
    void done() {
        if (done_)
            return;
        done_ = true;
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    QWindow* window_;
    bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::fputs("ok\n", stdout);
    std::fflush(stdout);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.resize(1280, 700);
    window.show();
    if (QCoreApplication::arguments().contains(QStringLiteral("--quit-after-shown")))
        new QuitWhenExposed(window.windowHandle());
    return QApplication::exec();
}
