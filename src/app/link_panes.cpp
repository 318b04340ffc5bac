#include "app/link_panes.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>

#include "app/gui.h"
#include "common/log_feed.h"
#include "common/queued_call.h"
#include "link/settings.h"
#include "models/catalogue.h"
#include "ui/line_health_indicator.h"
#include "ui/log_pane.h"
#include "ui/traffic_view.h"
#include "values/journal.h"
#include "values/link_journal.h"

namespace vdx {

namespace {
QPointer<TrafficView> traffic;
QPointer<LogPane> log;
QPointer<LineHealthIndicator> health;
QPointer<CallInbox> healthInbox;  // the link's counters for the indicator; goes with it

void showDock(QDockWidget* dock) {
    if (dock == nullptr)
        return;
    dock->show();
    dock->raise();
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
