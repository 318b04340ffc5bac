/*
 * Shows the lines of a log feed in a dock, with a level filter, copying and clearing. While the
 * dock is visible it is connected to the feed: batches come by way of inbox_ to append, which puts
 * them into LogLineModel, and the list sees them through LogLevelFilter. Hiding the dock
 * disconnects the feed and showing it connects again, with following_ keeping the two paired.
 */
#include "ui/log_pane.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "common/captions.h"

namespace vdx {

// A limit of 0 is raised to 1, so the newest line can always be held.
LogLineModel::LogLineModel(std::size_t limit, QObject* parent)
    : QAbstractListModel(parent), limit_(std::max<std::size_t>(limit, 1)) {}

void LogLineModel::append(std::vector<LogLine> lines) {
    if (lines.empty())
        return;
    // Lines that could not stay are never inserted: with a limit of 1000, a batch of 1200 skips
    // its first 200. The model may still pass the limit for a moment: 900 lines and 300 new ones
    // make 1200, and the 200 oldest then go in a removal of their own.
    const std::size_t skip = lines.size() > limit_ ? lines.size() - limit_ : 0;
    const int first = static_cast<int>(lines_.size());
    beginInsertRows({}, first, first + static_cast<int>(lines.size() - skip) - 1);
    lines_.insert(lines_.end(), std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(skip)),
                  std::make_move_iterator(lines.end()));
    endInsertRows();
    if (lines_.size() > limit_) {
        const std::size_t excess = lines_.size() - limit_;
        beginRemoveRows({}, 0, static_cast<int>(excess) - 1);
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(excess));
        endRemoveRows();
    }
}

void LogLineModel::clear() {
    beginResetModel();
    lines_.clear();
    endResetModel();
}

int LogLineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant LogLineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const LogLine& line = lines_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole: return line.text;
        // For LogLevelFilter, which compares severities as numbers. The QtMsgType values would not
        // do: QtInfoMsg is the highest of them.
        case Qt::UserRole: return logSeverity(line.type);
        case Qt::ForegroundRole: {
            // Read at each call, so that the colours follow a change of the palette.
            const bool dark = QApplication::palette().color(QPalette::Base).lightness() < 128;
            if (logSeverity(line.type) >= logSeverity(QtCriticalMsg))
                return dark ? QColor(255, 128, 128) : QColor(180, 20, 20);
            if (line.type == QtWarningMsg)
                return dark ? QColor(255, 190, 110) : QColor(150, 80, 0);
            if (line.type == QtDebugMsg)
                return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
            return {};
        }
        default: return {};
    }
}

LogLevelFilter::LogLevelFilter(QObject* parent) : QSortFilterProxyModel(parent) {}

void LogLevelFilter::setMinimumLevel(QtMsgType level) {
    // Qt 6.4 has no begin/endFilterChange: invalidating is its way to filter anew.
    minimum_ = level;
    invalidateFilter();
}

bool LogLevelFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    return index.data(Qt::UserRole).toInt() >= logSeverity(minimum_);
}

LogPane::LogPane(LogFeed& feed, QWidget* parent)
    : QDockWidget(captionFor("Log", "日志"), parent),
      feed_(feed),
      model_(new LogLineModel(kLineLimit, this)),
      filter_(new LogLevelFilter(this)),
      list_(new QListView),
      level_(new QComboBox),
      copy_(new QPushButton(captionFor("Copy", "复制"))),
      clear_(new QPushButton(captionFor("Clear", "清除"))),
      dropped_(new QLabel) {
    setObjectName(QStringLiteral("logPane"));
    setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);
    filter_->setSourceModel(model_);

    auto* body = new QWidget(this);
    list_->setParent(body);
    list_->setObjectName(QStringLiteral("logList"));
    list_->setModel(filter_);
    list_->setUniformItemSizes(true);  // rows of one height: nothing is measured line by line
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* copyAction = new QAction(list_);
    copyAction->setShortcut(QKeySequence::Copy);
    // Answers only while the list itself has the focus, so the copy shortcut keeps its meaning in
    // other widgets.
    copyAction->setShortcutContext(Qt::WidgetShortcut);
    list_->addAction(copyAction);
    QObject::connect(copyAction, &QAction::triggered, this, [this] { copy(); });

    level_->setObjectName(QStringLiteral("logLevel"));
    // Each entry carries its QtMsgType as data: the index handler below casts it back, and
    // setMinimumLevel finds the entry by it.
    level_->addItem(captionFor("All levels", "全部级别"), static_cast<int>(QtDebugMsg));
    level_->addItem(captionFor("Info and above", "信息及以上"), static_cast<int>(QtInfoMsg));
    level_->addItem(captionFor("Warnings and errors", "警告和错误"), static_cast<int>(QtWarningMsg));
    level_->addItem(captionFor("Errors only", "仅错误"), static_cast<int>(QtCriticalMsg));
    copy_->setObjectName(QStringLiteral("logCopy"));
    clear_->setObjectName(QStringLiteral("logClear"));
    dropped_->setObjectName(QStringLiteral("logDropped"));
    dropped_->hide();

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(captionFor("Level", "级别"), body));
    bar->addWidget(level_);
    bar->addWidget(copy_);
    bar->addWidget(clear_);
    bar->addWidget(dropped_, 1);
    bar->addStretch();
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    // This gives the bar's widgets their parent, as the layout already belongs to body; the combo,
    // the buttons and the note were made without one.
    layout->addLayout(bar);
    layout->addWidget(list_, 1);
    setWidget(body);

    QObject::connect(level_, &QComboBox::currentIndexChanged, this,
                     [this] { setMinimumLevel(static_cast<QtMsgType>(level_->currentData().toInt())); });
    QObject::connect(copy_, &QPushButton::clicked, this, [this] { copy(); });
    QObject::connect(clear_, &QPushButton::clicked, this, [this] { clear(); });
    // Shown as a dock of its own or as the current tab of a tabbed group: the lines come in.
    QObject::connect(this, &QDockWidget::visibilityChanged, this, [this](bool shown) { follow(shown); });
}

LogPane::~LogPane() {
    // The callback held by the feed uses this pane and its inbox, so the connection has to end
    // before they are gone.
    if (following_)
        feed_.disconnect();
}

void LogPane::follow(bool shown) {
    // A signal that repeats the current state changes nothing, so the feed is not connected twice.
    if (shown == following_)
        return;
    following_ = shown;
    if (!shown) {
        feed_.disconnect();
        wasHidden_ = true;
        return;
    }
    feed_.connect(inbox_,
                  [this](std::vector<LogLine> lines, uint64_t pushedOut) { append(std::move(lines), pushedOut); });
}

void LogPane::takeWaiting() {
    inbox_.carryOut();
}

void LogPane::append(std::vector<LogLine> lines, uint64_t pushedOut) {
    // Lines the feed let go while the pane was not shown: it keeps as many as
    // the list, which would have let them go too.
    if (!std::exchange(wasHidden_, false))
        missed_ += pushedOut;
    // missed_ is a running total: batches reporting 5 and then 7 show 12. Only the first batch
    // after a hidden spell is left out of it, since the flag is cleared there.
    if (missed_ > 0) {
        dropped_->setText(captionFor("%1 lines came faster than shown and are only on standard error",
                                     "%1 行来得太快，仅写入标准错误输出")
                              .arg(missed_));
        dropped_->show();
    }
    // Tested after the note is updated, so that a count arriving without lines still shows.
    if (lines.empty())
        return;
    const QScrollBar* scroll = list_->verticalScrollBar();
    // Read before the insert, which raises the maximum: afterwards, a list that stood at its end
    // would look scrolled up. A list scrolled up by the user is not pulled down.
    const bool atEnd = scroll->value() >= scroll->maximum();
    model_->append(std::move(lines));
    if (atEnd)
        list_->scrollToBottom();
}

// Called from outside and by the combo's own signal. Setting the index calls back here once, and
// that second pass finds the index equal and ends. A level without an entry, such as QtFatalMsg,
// still filters but leaves the combo as it was.
void LogPane::setMinimumLevel(QtMsgType level) {
    filter_->setMinimumLevel(level);
    const int index = level_->findData(static_cast<int>(level));
    if (index >= 0 && index != level_->currentIndex())
        level_->setCurrentIndex(index);
}

QString LogPane::selectedText() const {
    QStringList lines;
    const QModelIndexList selected = list_->selectionModel()->selectedRows();
    // With nothing selected the whole list is taken, but only the rows that pass the filter.
    if (selected.isEmpty()) {
        for (int row = 0; row < filter_->rowCount(); ++row) lines << filter_->index(row, 0).data().toString();
    } else {
        QList<int> rows;
        for (const QModelIndex& i : selected) rows << i.row();
        // The selection gives its rows in no dependable order; 7, 3, 5 has to be copied as 3, 5, 7
        // to read from top to bottom.
        std::sort(rows.begin(), rows.end());
        for (const int row : rows) lines << filter_->index(row, 0).data().toString();
    }
    return lines.join(QLatin1Char('\n'));
}

void LogPane::copy() {
    QApplication::clipboard()->setText(selectedText());
}

void LogPane::clear() {
    // Only the lines go: the feed stays connected, and the level and the count of missed lines
    // remain.
    model_->clear();
}

}  // namespace vdx
