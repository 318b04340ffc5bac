/*
 * Records travel from the traffic log through inbox_ to take(), which passes them by list() into
 * the table model, or keeps them in held_ while the view is paused. Visibility decides through
 * follow() whether the view is connected to the log at all. Two counters go with the rows: missed_
 * for records lost before they were listed, heldInAll_ for what came during a pause; showCount()
 * turns both into text. Clicks and calls from code take the same methods, which also keep the
 * checkable buttons in step.
 */
#include "ui/traffic_view.h"
#include "ui/label_text.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "common/captions.h"
#include "ui/file_folders.h"
#include "values/traffic_text.h"

namespace vdx {

namespace {

// Red for a try without a usable reply, brown for an exception reply; both read on a light or dark base.
QColor outcomeColour(LinkError kind, const QPalette& palette) {
    const bool dark = palette.color(QPalette::Base).lightness() < 128;
    if (kind == LinkError::Exception)
        return dark ? QColor(255, 190, 110) : QColor(150, 80, 0);
    return dark ? QColor(255, 128, 128) : QColor(180, 20, 20);
}

}  // namespace

// headers_ is indexed by column number, so its captions must stay in the order of the Column enum.
// A limit of 0 is raised to 1, so at least the newest record stays.
TrafficTableModel::TrafficTableModel(std::size_t limit, QObject* parent)
    : QAbstractTableModel(parent),
      limit_(std::max<std::size_t>(limit, 1)),
      headers_{captionFor("#", "序号"),        captionFor("Time", "时间"),    captionFor("Station", "站号"),
               captionFor("Function", "功能"), captionFor("Address", "地址"), captionFor("Count/value", "数量/值"),
               captionFor("Outcome", "结果"),  captionFor("ms", "ms"),        captionFor("Try", "次"),
               captionFor("Request", "请求"),  captionFor("Reply", "应答")} {}

// Adds first and trims after, so the list may be over the limit between the two steps. With a
// limit of 5, 4 rows listed and 3 records coming, rows 4 to 6 are inserted, then excess is 2 and
// rows 0 and 1 go.
void TrafficTableModel::append(const std::vector<TrafficRecord>& records) {
    if (records.empty())
        return;
    // More than the limit at once: only the newest can be shown.
    const std::size_t skip = records.size() > limit_ ? records.size() - limit_ : 0;
    const int first = static_cast<int>(records_.size());
    // The last row is inclusive, hence the - 1; an empty batch would give a range that ends before
    // it starts, so it has returned above.
    beginInsertRows({}, first, first + static_cast<int>(records.size() - skip) - 1);
    records_.insert(records_.end(), records.begin() + static_cast<std::ptrdiff_t>(skip), records.end());
    endInsertRows();
    if (records_.size() > limit_) {
        const std::size_t excess = records_.size() - limit_;
        beginRemoveRows({}, 0, static_cast<int>(excess) - 1);
        records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(excess));
        endRemoveRows();
    }
}

void TrafficTableModel::clear() {
    beginResetModel();
    records_.clear();
    endResetModel();
}

int TrafficTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

int TrafficTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// Answers the roles for colour, alignment and text; an empty value leaves the view its default,
// such as the normal text colour for a line that succeeded. The row is checked first because
// record() does not check it.
QVariant TrafficTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const TrafficRecord& r = record(index.row());
    switch (role) {
        case Qt::ForegroundRole:
            if (r.ok())
                return {};
            return outcomeColour(r.kind, QApplication::palette());
        case Qt::TextAlignmentRole:
            switch (index.column()) {
                case Seq:
                case Station:
                case CountOrValue:
                case Turnaround:
                case Try: return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
                default: return {};
            }
        case Qt::DisplayRole: break;
        default: return {};
    }
    switch (index.column()) {
        case Seq: return QString::number(r.seq);
        case Time: return trafficTimeText(r.wall, false);
        case Station: return r.station;
        case Function: return trafficFunctionText(r.function);
        case Address: return registerText(r.address);
        case CountOrValue: return r.countOrValue;
        case Outcome: return trafficOutcomeText(r);
        case Turnaround: return turnaroundText(r.turnaround);
        case Try: return r.attempt == 0 ? QString() : QString::number(r.attempt);
        case Request: return hexBytes(r.frames.requestBytes());
        case Reply: return hexBytes(r.frames.replyBytes());
        default: return {};
    }
}

QVariant TrafficTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size())
        return headers_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

TrafficView::TrafficView(QWidget* parent)
    : QDockWidget(captionFor("Traffic", "通讯记录"), parent),
      model_(new TrafficTableModel(TrafficLog::kDefaultCapacity, this)),
      table_(new QTableView),
      pause_(new QPushButton(captionFor("Pause", "暂停"))),
      clear_(new QPushButton(captionFor("Clear", "清除"))),
      bytes_(new QPushButton(captionFor("Bytes", "字节"))),
      save_(new QPushButton(captionFor("Save as text…", "另存为文本…"))),
      count_(new QLabel),
      detail_(new QLabel),
      saveStatus_(new QLabel) {
    setObjectName(QStringLiteral("trafficView"));
    setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);

    auto* body = new QWidget(this);
    table_->setParent(body);
    table_->setObjectName(QStringLiteral("trafficTable"));
    // Must come before selectionModel() is used below: setting a model gives the table the
    // selection model that showDetail() and the currentRowChanged connection rely on.
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->setAlternatingRowColors(true);
    table_->verticalHeader()->hide();
    // One line per row, of one height: the view never measures rows one by one.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
    const QFontMetrics metrics = table_->fontMetrics();
    // A column is as wide as its sample text in the table's font plus 16 pixels. Reply gets no
    // width here, as it is last and stretches when shown.
    const auto width = [&](const char* sample) { return metrics.horizontalAdvance(QLatin1String(sample)) + 16; };
    table_->setColumnWidth(TrafficTableModel::Seq, width("0000000"));
    table_->setColumnWidth(TrafficTableModel::Time, width("00:00:00.000"));
    table_->setColumnWidth(TrafficTableModel::Station, width("Station"));
    table_->setColumnWidth(TrafficTableModel::Function, width("6 write_"));
    table_->setColumnWidth(TrafficTableModel::Address, width("0x0000_"));
    table_->setColumnWidth(TrafficTableModel::CountOrValue, width("Count/value"));
    table_->setColumnWidth(TrafficTableModel::Outcome, width("exception 2 (illegal data address)"));
    table_->setColumnWidth(TrafficTableModel::Turnaround, width("0000.0"));
    table_->setColumnWidth(TrafficTableModel::Try, width("Try"));
    table_->setColumnWidth(TrafficTableModel::Request, width("00 00 00 00 00 00 00 00 00 00 00 00"));

    pause_->setObjectName(QStringLiteral("trafficPause"));
    pause_->setCheckable(true);
    clear_->setObjectName(QStringLiteral("trafficClear"));
    bytes_->setObjectName(QStringLiteral("trafficBytes"));
    bytes_->setCheckable(true);
    save_->setObjectName(QStringLiteral("trafficSave"));
    count_->setObjectName(QStringLiteral("trafficCount"));
    detail_->setObjectName(QStringLiteral("trafficDetail"));
    detail_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    detail_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    saveStatus_->setObjectName(QStringLiteral("trafficSaveStatus"));
    saveStatus_->setWordWrap(true);
    saveStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    saveStatus_->hide();

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {pause_, clear_, bytes_, save_}) buttons->addWidget(b);
    buttons->addSpacing(12);
    buttons->addWidget(count_, 1);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(buttons);
    layout->addWidget(table_, 1);
    layout->addWidget(detail_);
    layout->addWidget(saveStatus_);
    setWidget(body);

    setBytesShown(false);
    showCount();
    showDetail();

    QObject::connect(pause_, &QPushButton::toggled, this, [this](bool on) { setPaused(on); });
    QObject::connect(clear_, &QPushButton::clicked, this, [this] { clear(); });
    QObject::connect(bytes_, &QPushButton::toggled, this, [this](bool on) { setBytesShown(on); });
    QObject::connect(save_, &QPushButton::clicked, this, [this] { saveAsText(); });
    QObject::connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showDetail(); });
    // The view follows the newest line unless the user scrolled away from it,
    // also when it gets lower (a tab bar beside it, its dock fitted to the screen).
    QScrollBar* bar = table_->verticalScrollBar();
    // Scrolling up from the end clears the flag and coming back to the end sets it again. New rows
    // raise the maximum without moving the value, so the flag still tells where the list stood
    // before they came.
    QObject::connect(bar, &QScrollBar::valueChanged, this,
                     [this, bar](int value) { followsNewest_ = value >= bar->maximum(); });
    QObject::connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (followsNewest_)
            bar->setValue(maximum);
    });
    // Shown as a dock of its own or as the current tab of a tabbed group: the records come in.
    QObject::connect(this, &QDockWidget::visibilityChanged, this, [this](bool shown) { follow(shown); });
}

// Disconnects while inbox_ and the other members still exist, since the callback given to the log
// captures this.
TrafficView::~TrafficView() {
    follow(false);
}

// follow(false) must come before log_ changes, as it disconnects the log that log_ points to. It
// may also set wasHidden_, so that flag is set afresh for the new log before follow() connects to
// it.
void TrafficView::setSource(TrafficLog* log) {
    follow(false);
    log_ = log;
    missed_ = 0;
    held_.clear();
    heldInAll_ = 0;
    wasHidden_ = !isVisible();
    follow(isVisible());
    showCount();
}

// Does nothing when the state is already right, so repeated visibility signals do not connect
// twice. Without a log following_ stays false, which lets setSource() connect later.
void TrafficView::follow(bool shown) {
    if (log_ == nullptr || shown == following_)
        return;
    following_ = shown;
    if (!shown) {
        log_->disconnect();
        wasHidden_ = true;
        return;
    }
    log_->connect(inbox_, [this](std::vector<TrafficRecord> records, uint64_t pushedOut) {
        take(std::move(records), pushedOut);
    });
}

void TrafficView::takeWaiting() {
    inbox_.carryOut();
}

// While paused, held_ is cut to the log's capacity but heldInAll_ goes on counting everything.
// With a capacity of 100, batches of 60 and 70 records and 5 pushed out give 135 in heldInAll_ and
// 100 in held_.
void TrafficView::take(std::vector<TrafficRecord> records, uint64_t pushedOut) {
    // Records the log let go while the view was not shown: the list keeps no
    // more than the log does, so it would have let them go too.
    const bool letGo = std::exchange(wasHidden_, false);
    if (!paused_) {
        // The exchange above has cleared the flag, so only the first batch after hiding is
        // excused; what is pushed out before later batches counts as missed.
        if (!letGo)
            missed_ += pushedOut;
        list(records);
        return;
    }
    // Paused: the list keeps still; the newest wait, as many as the log keeps.
    heldInAll_ += records.size() + pushedOut;
    held_.insert(held_.end(), records.begin(), records.end());
    const std::size_t keep = log_ != nullptr ? log_->capacity() : TrafficLog::kDefaultCapacity;
    if (held_.size() > keep)
        held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(held_.size() - keep));
    showCount();
}

// An empty batch still refreshes the count, because take() or setPaused() may have raised missed_
// just before.
void TrafficView::list(const std::vector<TrafficRecord>& records) {
    if (records.empty()) {
        showCount();
        return;
    }
    model_->append(records);
    if (followsNewest_)
        table_->scrollToBottom();
    showCount();
    showDetail();
}

// On resuming, the waiting calls are carried out while paused_ is still true, so their records
// join held_ behind the earlier ones and the order stays oldest first. paused_ turns false before
// list(), so the count no longer shows the pause.
void TrafficView::setPaused(bool paused) {
    if (paused_ && !paused) {
        // What came meanwhile goes in as one batch, after what the log still
        // has for the view; what no longer fitted is missed.
        takeWaiting();
        // Cannot wrap below zero: a record put into held_ is also counted in heldInAll_, and both
        // are reset together. With 135 counted and 100 held, 35 are added.
        missed_ += heldInAll_ - held_.size();
        const std::vector<TrafficRecord> held(held_.begin(), held_.end());
        held_.clear();
        heldInAll_ = 0;
        paused_ = false;
        list(held);
    }
    paused_ = paused;
    // setChecked() sends toggled, which calls this method again; paused_ already has the new value
    // by then, so the second call changes nothing and the recursion ends.
    if (pause_->isChecked() != paused)
        pause_->setChecked(paused);
    showCount();
}

// Leaves paused_ as it is, so a paused view goes on holding what comes next. The counters are
// reset along with the rows, as they speak of records that came before the clearing.
void TrafficView::clear() {
    model_->clear();
    // Paused or not: what was recorded until now is cleared, handed over or not.
    if (log_ != nullptr)
        log_->take();
    held_.clear();
    heldInAll_ = 0;
    missed_ = 0;
    showCount();
    showDetail();
}

// setChecked() sends toggled and so comes back here once with the button already right; setting
// the columns a second time has no effect.
void TrafficView::setBytesShown(bool shown) {
    if (bytes_->isChecked() != shown)
        bytes_->setChecked(shown);
    table_->setColumnHidden(TrafficTableModel::Request, !shown);
    table_->setColumnHidden(TrafficTableModel::Reply, !shown);
    // The reply's bytes take the room left; without them no column is stretched.
    table_->horizontalHeader()->setStretchLastSection(shown);
}

// During a pause the text may read "100 lines · paused: 135 new (only the newest 100 are kept)".
// The 35 dropped are not in missed_ yet; they move there on resuming, so they are not counted
// twice.
void TrafficView::showCount() {
    QString text = captionFor("%1 lines", "%1 行").arg(model_->rowCount());
    if (paused_ && log_ != nullptr) {
        const uint64_t waiting = heldInAll_;
        text += QStringLiteral(" · ") + captionFor("paused: %1 new", "已暂停：%1 条新记录").arg(waiting);
        if (waiting > log_->capacity())
            text += QStringLiteral(" ") +
                    captionFor("(only the newest %1 are kept)", "（只保留最新的 %1 条）").arg(log_->capacity());
    }
    if (missed_ > 0)
        text +=
            QStringLiteral(" · ") + captionFor("%1 older lines no longer kept", "%1 条较早记录已不再保留").arg(missed_);
    count_->setText(text);
}

void TrafficView::showDetail() {
    const QModelIndex current = table_->selectionModel()->currentIndex();
    if (!current.isValid() || current.row() >= model_->rowCount()) {
        detail_->setText(captionFor("Select a line to see its bytes.", "选择一行以查看其字节。"));
        return;
    }
    const TrafficRecord& r = model_->record(current.row());
    const QString none = captionFor("none", "无");
    const QString request = hexBytes(r.frames.requestBytes());
    const QString reply = hexBytes(r.frames.replyBytes());
    // The number goes in first; the arg() with two strings then fills %2 and %3 in one pass, so
    // text put in for one is not searched for the other's marker.
    detail_->setText(captionFor("#%1  request: %2   reply: %3", "#%1  请求：%2   应答：%3")
                         .arg(r.seq)
                         .arg(request.isEmpty() ? none : request, reply.isEmpty() ? none : reply));
}

void TrafficView::setSavePathProvider(std::function<QString()> provider) {
    savePathProvider_ = std::move(provider);
}

// An empty result means the user cancelled. The suggested name carries the current day, so files
// of different days get different names.
QString TrafficView::askSavePath() {
    if (savePathProvider_)
        return savePathProvider_();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString suggested =
        QDir(folder).filePath(QStringLiteral("traffic-%1.txt").arg(QDate::currentDate().toString("yyyyMMdd")));
    QString path = QFileDialog::getSaveFileName(this, captionFor("Save the traffic as text", "将通讯记录另存为文本"),
                                                dialogStartPath(FileFolder::TrafficSave, suggested),
                                                captionFor("Text files (*.txt)", "文本文件 (*.txt)"));
    // A name typed without a suffix gets one: "log" becomes "log.txt", while "log.csv" stays as it
    // is.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".txt");
    rememberDialogFolder(FileFolder::TrafficSave, path);
    return path;
}

// Saves what the model lists, so records held back by a pause are not in the file. Cancelling
// leaves the status of an earlier save as it was.
void TrafficView::saveAsText() {
    const QString path = askSavePath();
    if (path.isEmpty())
        return;
    const std::vector<TrafficRecord> records(model_->records().begin(), model_->records().end());
    const QString error = writeTrafficText(path, records);
    QPalette palette = saveStatus_->palette();
    if (error.isEmpty()) {
        // Sets the normal colour back, because an earlier failed save may have left the label red.
        palette.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
        showText(saveStatus_, captionFor("Saved %1 lines to %2", "已将 %1 行保存到 %2")
                                  .arg(records.size())
                                  .arg(QDir::toNativeSeparators(path)));
    } else {
        // Timeout only picks the colour here: outcomeColour() gives red for kinds other than
        // Exception.
        palette.setColor(QPalette::WindowText, outcomeColour(LinkError::Timeout, QApplication::palette()));
        showText(saveStatus_, error);
    }
    saveStatus_->setPalette(palette);
}

}  // namespace vdx
