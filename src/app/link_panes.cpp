#include "app/link_panes.h"

#include <QAction>
#include <QDockWidget>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QWindow>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "app/gui.h"
#include "common/log_feed.h"
#include "common/queued_call.h"
#include "link/settings.h"
#include "models/catalogue.h"
#include "ui/line_health_indicator.h"
#include "ui/log_pane.h"
#include "ui/traffic_view.h"
#include "values/dock_room.h"
#include "values/journal.h"
#include "values/link_journal.h"

namespace vdx {

namespace {
// Keeps the main window on its screen while docks are shown: the pages keep
// their size, the docks take the height the screen leaves (tabbed, when both
// are shown), and float along the screen's bottom when too little is left.
// It looks again whenever a dock is shown, hidden, docked or floated, and
// when the window's screen or the screen's area changes.
class DockFitter : public QObject {
public:
    DockFitter(QMainWindow* window, std::vector<QDockWidget*> docks)
        : QObject(window), window_(window), docks_(std::move(docks)) {
        for (QDockWidget* dock : docks_) {
            QObject::connect(dock, &QDockWidget::visibilityChanged, this, [this] { fitSoon(); });
            QObject::connect(dock, &QDockWidget::topLevelChanged, this, [this] { fitSoon(); });
            QObject::connect(dock, &QDockWidget::dockLocationChanged, this, [this] { fitSoon(); });
        }
    }

    // Shows `dock` (its tab, when tabbed) fitted at once: the window's layout
    // waits for the fit, so that the window never takes, even for a moment, a
    // height its screen has not.
    void show(QDockWidget* dock) {
        QLayout* layout = window_->layout();
        layout->setEnabled(false);
        dock->show();
        layout->setEnabled(true);
        fit();
        // Once laid out: a tab raised before it has one does not come to the front.
        dock->raise();
    }

    // Fits the docks and the window to the window's screen now.
    void fit() {
        pending_ = false;
        QScreen* screen = window_->screen();
        if (screen == nullptr || !window_->isVisible())
            return;
        watchScreen(screen);
        const QRect available = screen->availableGeometry();
        // The docks' own height first, then what the screen leaves them.
        for (QDockWidget* dock : docks_) dock->setMaximumHeight(QWIDGETSIZE_MAX);
        const int withoutDocks = heightWithoutDocks();
        const int area = std::max(0, layoutHeight() - withoutDocks);
        const QRect frame = window_->frameGeometry();
        const QRect frameWithoutDocks(frame.topLeft(),
                                      QSize(frame.width(), withoutDocks + frame.height() - window_->height()));
        DockRoom room = fitDocks(available, frameWithoutDocks, area);
        if (!room.floating && room.areaHeight < area && !capDocks(area, room.areaHeight, withoutDocks))
            room = fitDocks(available, frameWithoutDocks, area, QWIDGETSIZE_MAX);  // their least height is more
        if (room.floating)
            for (QDockWidget* dock : docks_)
                if (dock->isVisible() && !dock->isFloating()) {
                    dock->setMaximumHeight(QWIDGETSIZE_MAX);
                    dock->setFloating(true);
                    // The frame at the place: a floating dock may have one of the system's.
                    dock->resize(room.floatingAt.size() - (dock->frameGeometry().size() - dock->size()));
                    dock->move(room.floatingAt.topLeft());
                }
        window_->layout()->activate();  // the window's height now, not at the next turn of the event loop
        if (room.windowAt != frame.topLeft())
            window_->move(room.windowAt);
    }

private:
    void fitSoon() {
        // After Qt has laid out the change that called, once for several.
        if (pending_)
            return;
        pending_ = true;
        QMetaObject::invokeMethod(
            this, [this] { fit(); }, Qt::QueuedConnection);
    }

    // Lowers the docked docks' area from `area` to `target` by their maximum
    // heights; false when their least heights ask more (docks stacked, not tabbed).
    bool capDocks(int area, int target, int withoutDocks) {
        // Tabs and separators do not shrink with the docks: the first cut may
        // leave the area off by a little, the next put it right.
        int cut = area - target;
        for (int attempt = 0; attempt < 3 && area != target; ++attempt) {
            for (QDockWidget* dock : docks_)
                if (!dock->isFloating())
                    dock->setMaximumHeight(std::max(0, QWidgetItem(dock).sizeHint().height() - cut));
            area = layoutHeight() - withoutDocks;
            cut = area - target;
        }
        return area <= target;
    }

    void watchScreen(QScreen* screen) {
        if (window_->windowHandle() != nullptr && !screenChangeWatched_) {
            screenChangeWatched_ = true;
            QObject::connect(window_->windowHandle(), &QWindow::screenChanged, this, [this] { fitSoon(); });
        }
        if (screen != watchedScreen_) {
            if (watchedScreen_ != nullptr)
                QObject::disconnect(watchedScreen_, nullptr, this, nullptr);
            watchedScreen_ = screen;
            QObject::connect(screen, &QScreen::availableGeometryChanged, this, [this] { fitSoon(); });
        }
    }

    // The client height the window asks for with its docks as they are now
    // (its size is fixed to that).
    int layoutHeight() const {
        window_->layout()->invalidate();
        return window_->sizeHint().height();
    }

    // Menu, pages and status bar: the client height without any dock, each
    // part as the window's layout takes it (a widget's hint within its limits).
    int heightWithoutDocks() const {
        const std::initializer_list<QWidget*> parts = {
            window_->menuWidget(), window_->centralWidget(),
            window_->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly)};
        int height = 0;
        for (QWidget* part : parts)
            if (part != nullptr && !part->isHidden())
                height += QWidgetItem(part).sizeHint().height();
        return height;
    }

    QMainWindow* window_;
    std::vector<QDockWidget*> docks_;
    QPointer<QScreen> watchedScreen_;
    bool screenChangeWatched_ = false;
    bool pending_ = false;
};

// The panes and their fitter, owned by the main window.
QPointer<TrafficView> traffic;
QPointer<LogPane> log;
QPointer<LineHealthIndicator> health;
QPointer<CallInbox> healthInbox;  // the link's counters for the indicator; goes with it
QPointer<DockFitter> dockFitter;

void showDock(QDockWidget* dock) {
    if (dock == nullptr)
        return;
    if (dockFitter != nullptr) {
        dockFitter->show(dock);
    } else {
        dock->show();
        dock->raise();
    }
}

QString modelName() {
    const std::string_view name = VDX_data_main.VDX_model_name;
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}
}  // namespace

void buildLinkPanes(QMainWindow* window, QMenu* functions, const MainMenuCaptions& captions) {
    traffic = new TrafficView(window);
    window->addDockWidget(Qt::BottomDockWidgetArea, traffic);
    traffic->hide();
    log = new LogPane(logFeed(), window);
    window->addDockWidget(Qt::BottomDockWidgetArea, log);
    window->tabifyDockWidget(traffic, log);
    log->hide();
    dockFitter = new DockFitter(window, {traffic, log});

    QAction* showTraffic = functions->addAction(captions.traffic);
    showTraffic->setShortcut(QKeySequence(QStringLiteral("Ctrl+6")));
    QObject::connect(showTraffic, &QAction::triggered, window, [] { showTrafficView(); });
    QAction* showLog = functions->addAction(captions.log);
    showLog->setShortcut(QKeySequence(QStringLiteral("Ctrl+7")));
    QObject::connect(showLog, &QAction::triggered, window, [] { showLogPane(); });

    // At the status bar's right: the counters, as the link hands them over,
    // and the line's health.
    health = new LineHealthIndicator(window->statusBar());
    window->statusBar()->addPermanentWidget(health);
    health->setOnClick([] { showTrafficView(); });
    healthInbox = new CallInbox(health);
}

void showTrafficOf(DriveLink* link) {
    if (traffic != nullptr)
        traffic->setSource(link != nullptr ? &link->trafficLog() : nullptr);
    if (health == nullptr || healthInbox == nullptr)
        return;
    if (link == nullptr) {
        health->setTrafficSource(nullptr);
        return;
    }
    // One copy of the counters a tick at most, and none while they stay as they are.
    health->setTrafficSource([link] {
        if (healthInbox != nullptr)
            link->reportNextTraffic(*healthInbox, [](const LinkTraffic& latest) {
                if (health != nullptr)
                    health->takeTraffic(latest);
            });
    });
}

void showTrafficView() {
    showDock(traffic);
}

void showLogPane() {
    showDock(log);
}

TrafficView* trafficView() {
    return traffic;
}

LogPane* logPane() {
    return log;
}

LineHealthIndicator* lineHealthIndicator() {
    return health;
}

bool journalLinkStatus(Journal* journal, const LinkStatus& status) {
    if (journal == nullptr || !journal->isWritable())
        return false;
    const std::optional<JournalEntry> entry = linkStatusEntry(status, Modbusini.InverterAddress, modelName());
    return entry && journal->record(*entry);
}

bool journalCommand(Journal* journal, const CommandOutcome& outcome) {
    if (journal == nullptr || !journal->isWritable())
        return false;
    return journal->record(commandEntry(outcome, Modbusini.Address, Modbusini.InverterAddress, modelName()));
}

void journalLinkEvents(PageOutputs& outputs, std::function<Journal*()> journal, std::function<void()> recorded) {
    outputs.commandDone = [before = std::move(outputs.commandDone), journal, recorded](const CommandOutcome& o) {
        if (before)
            before(o);
        if (journalCommand(journal(), o) && recorded)
            recorded();
    };
    outputs.linkStatus = [before = std::move(outputs.linkStatus), journal, recorded](const LinkStatus& status) {
        if (before)
            before(status);
        if (journalLinkStatus(journal(), status) && recorded)
            recorded();
    };
}

}  // namespace vdx
