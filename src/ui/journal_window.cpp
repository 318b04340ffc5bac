/*
 * Shows the entries of a journal in a read-only table, filtered by drive and by a range of days,
 * and exports the shown rows as CSV. Each change of a filter ends in reloadRows, which builds a
 * JournalFilter from the controls, asks the journal for the entries and hands them to the table
 * model. Refresh first brings the To day up to date and rebuilds the drive list. The drive box and
 * drives_ must stay in step, because the box's index selects the drive. The export writes what the
 * model holds, so it follows the filters and the row limit as last loaded.
 */
#include "ui/journal_window.h"
#include "ui/label_text.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>

#include "common/captions.h"
#include "ui/file_folders.h"

namespace vdx {

namespace {

// The earliest day of the From box: shown as "Any day", it sets no lower bound.
const QDate kAnyDay(2000, 1, 1);

QString driveText(const JournalDrive& drive) {
    return QStringLiteral("%1 #%2").arg(drive.port).arg(drive.station);
}

// A red that reads well on the table's background, light or dark.
QColor failureColour(const QPalette& palette) {
    // Lightness runs from 0 to 255: a white base (255) gets the dark red, a base of 30 the pale
    // one.
    return palette.color(QPalette::Base).lightness() < 128 ? QColor(255, 128, 128) : QColor(180, 20, 20);
}

}  // namespace

// The match is exact and case-sensitive; any other text, an empty one included, counts as not
// succeeded and makes a change's row red.
bool journalOutcomeSucceeded(const QString& outcome) {
    return outcome == QLatin1String("ok") || outcome == QLatin1String("verified");
}

// headerData picks these texts by column number, so their order must match the column values used
// in data().
JournalTableModel::JournalTableModel(QObject* parent)
    : QAbstractTableModel(parent), headers_{captionFor("Time", "时间"),    captionFor("Port", "端口"),
                                            captionFor("Station", "站号"), captionFor("Model", "型号"),
                                            captionFor("Code", "功能码"),  captionFor("Before", "修改前"),
                                            captionFor("After", "修改后"), captionFor("Target", "目标"),
                                            captionFor("Event", "事件"),   captionFor("Outcome", "结果")} {}

void JournalTableModel::setEntries(std::vector<JournalEntry> entries) {
    // The reset makes attached views drop their indexes and selection, which would otherwise refer
    // to rows of the old list; the swap has to stay between the two calls.
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

int JournalTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

int JournalTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant JournalTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const JournalEntry& e = entries_[static_cast<size_t>(index.row())];
    // This role is answered before the column is looked at, so the whole row takes one colour. An
    // empty result leaves the view's own colour.
    if (role == Qt::ForegroundRole) {
        // A fault of the drive is red, its clearing is not; a change is red unless it went through.
        if (e.event == JournalEvent::FaultCleared ||
            (e.event != JournalEvent::FaultAppeared && journalOutcomeSucceeded(e.outcome)))
            return {};
        return failureColour(QApplication::palette());
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
        // Shown in the local time zone, as are the day bounds that filter() builds.
        case Time: return e.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case Port: return e.port;
        case Station: return e.station;
        case Model: return e.model;
        case Code: return e.code;
        case Before: return e.before;
        case After: return e.after;
        case Target: return e.target;
        case Event: return journalEventText(e.event);
        case Outcome: return e.outcome;
        default: return {};
    }
}

QVariant JournalTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size())
        return headers_[section];
    // Row headers, other roles and sections out of range get the base class's answer.
    return QAbstractTableModel::headerData(section, orientation, role);
}

JournalWindow::JournalWindow(Journal& journal, QWidget* parent)
    : QWidget(parent, Qt::Window),
      journal_(journal),
      model_(new JournalTableModel(this)),
      table_(new QTableView(this)),
      driveFilter_(new QComboBox(this)),
      fromDate_(new QDateEdit(this)),
      toDate_(new QDateEdit(this)),
      refreshButton_(new QPushButton(captionFor("Refresh", "刷新"), this)),
      exportButton_(new QPushButton(captionFor("Export CSV…", "导出 CSV…"), this)),
      message_(new QLabel(this)),
      limit_(new QLabel(this)),
      exportStatus_(new QLabel(this)) {
    setObjectName(QStringLiteral("journalWindow"));
    setWindowTitle(captionFor("Journal of changes", "修改记录"));
    resize(900, 480);

    table_->setObjectName(QStringLiteral("journalTable"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setAlternatingRowColors(true);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);

    driveFilter_->setObjectName(QStringLiteral("driveFilter"));
    driveFilter_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (QDateEdit* edit : {fromDate_, toDate_}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // The special text "Any day" appears only while a box stands at its minimum date, so the
        // From box depends on this minimum being kAnyDay.
        edit->setMinimumDate(kAnyDay);
    }
    fromDate_->setObjectName(QStringLiteral("fromDate"));
    fromDate_->setSpecialValueText(captionFor("Any day", "不限"));
    fromDate_->setDate(kAnyDay);
    toDate_->setObjectName(QStringLiteral("toDate"));
    toDate_->setDate(QDate::currentDate());
    refreshButton_->setObjectName(QStringLiteral("journalRefresh"));
    exportButton_->setObjectName(QStringLiteral("exportCsv"));
    message_->setObjectName(QStringLiteral("journalMessage"));
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    limit_->setObjectName(QStringLiteral("journalLimit"));
    limit_->hide();
    exportStatus_->setObjectName(QStringLiteral("exportStatus"));
    exportStatus_->setWordWrap(true);
    exportStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    exportStatus_->hide();

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(captionFor("Drive", "变频器"), this));
    filters->addWidget(driveFilter_);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(captionFor("From", "从"), this));
    filters->addWidget(fromDate_);
    filters->addWidget(new QLabel(captionFor("To", "到"), this));
    filters->addWidget(toDate_);
    filters->addWidget(refreshButton_);
    filters->addStretch();
    filters->addWidget(exportButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(message_);
    layout->addWidget(table_, 1);
    layout->addWidget(limit_);
    layout->addWidget(exportStatus_);

    // The signals are connected after the boxes have their first values, so setting those loads
    // nothing and does not count as the user choosing a To day. The refresh() at the end does the
    // first load.
    QObject::connect(driveFilter_, &QComboBox::currentIndexChanged, this, [this] { reloadRows(); });
    QObject::connect(fromDate_, &QDateEdit::dateChanged, this, [this] {
        if (!settingDates_)
            reloadRows();
    });
    QObject::connect(toDate_, &QDateEdit::dateChanged, this, [this] {
        if (settingDates_)
            return;
        // A To day picked by hand stays put from here on; refresh() no longer moves it to the
        // current day.
        toFollowsToday_ = false;
        reloadRows();
    });
    QObject::connect(refreshButton_, &QPushButton::clicked, this, [this] { refresh(); });
    QObject::connect(exportButton_, &QPushButton::clicked, this, [this] { exportCsv(); });

    refresh();
}

void JournalWindow::refresh() {
    // A window left open past midnight would otherwise keep yesterday as its last day. The flag
    // stops the dateChanged handler from taking this for the user's pick and from loading the rows
    // an extra time.
    if (toFollowsToday_ && toDate_->date() != QDate::currentDate()) {
        settingDates_ = true;
        toDate_->setDate(QDate::currentDate());
        settingDates_ = false;
    }
    // The drives come first, since the rows are filtered by the drive selected in the rebuilt box.
    reloadDrives();
    reloadRows();
}

void JournalWindow::setRowLimit(int limit) {
    rowLimit_ = limit;
    reloadRows();
}

void JournalWindow::setSavePathProvider(std::function<QString()> provider) {
    savePathProvider_ = std::move(provider);
}

// Rebuilds the drive box and keeps the selected drive by value, as its position may change. Item 0
// is "All drives", so drives_[i] is item i + 1: with item 3 selected, drives_[2] is remembered,
// and if it is now drives_[4], item 5 is chosen. A drive no longer listed falls back to "All
// drives".
void JournalWindow::reloadDrives() {
    const int selected = driveFilter_->currentIndex();
    const std::optional<JournalDrive> before =
        selected > 0 ? std::optional(drives_[static_cast<size_t>(selected - 1)]) : std::nullopt;
    drives_ = journal_.drives();
    // Clearing and filling the box changes its index; unblocked, each change would run reloadRows
    // in the middle of the rebuild. The caller loads the rows afterwards.
    const QSignalBlocker block(driveFilter_);
    driveFilter_->clear();
    driveFilter_->addItem(captionFor("All drives", "全部变频器"));
    int index = 0;
    for (size_t i = 0; i < drives_.size(); ++i) {
        driveFilter_->addItem(driveText(drives_[i]));
        if (before && drives_[i] == *before)
            index = static_cast<int>(i) + 1;
    }
    driveFilter_->setCurrentIndex(index);
}

JournalFilter JournalWindow::filter() const {
    JournalFilter f;
    const int selected = driveFilter_->currentIndex();
    if (selected > 0 && static_cast<size_t>(selected) <= drives_.size())
        f.drive = drives_[static_cast<size_t>(selected - 1)];
    // A From box at kAnyDay leaves f.from unset, so there is no lower bound.
    if (fromDate_->date() != kAnyDay)
        f.from = fromDate_->date().startOfDay();
    // A To day of 2024-05-10 gives the bound 2024-05-11 at the start of the day, local time.
    f.to = toDate_->date().addDays(1).startOfDay();  // the To day whole
    // One more than the limit: whether there were more than it can show.
    f.limit = rowLimit_ > 0 ? rowLimit_ + 1 : 0;
    return f;
}

void JournalWindow::reloadRows() {
    const bool open = journal_.isOpen();
    showText(message_, journal_.message());
    table_->setVisible(open);
    // The refresh button is not in this list, so it stays usable while the journal is not open.
    for (QWidget* w : std::initializer_list<QWidget*>{driveFilter_, fromDate_, toDate_, exportButton_})
        w->setEnabled(open);
    std::vector<JournalEntry> entries = journal_.list(filter());
    // With a limit of 500 the filter asks for 501: 501 entries mean more exist, so the last is
    // dropped and the note shown, while exactly 500 show no note. A limit of 0 or less never cuts.
    // Dropping from the end keeps the newest only as long as the journal lists newest first.
    const bool cut = rowLimit_ > 0 && entries.size() > static_cast<size_t>(rowLimit_);
    if (cut)
        entries.resize(static_cast<size_t>(rowLimit_));
    showText(limit_, cut ? captionFor("Showing the newest %1", "仅显示最新的 %1 条").arg(rowLimit_) : QString());
    model_->setEntries(std::move(entries));
    table_->resizeColumnsToContents();
}

QString JournalWindow::askSavePath() {
    // A provider replaces the dialog entirely: its path is used as it is, with no suffix added and
    // no folder remembered.
    if (savePathProvider_)
        return savePathProvider_();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString suggested =
        QDir(folder).filePath(QStringLiteral("journal-%1.csv").arg(QDate::currentDate().toString("yyyyMMdd")));
    QString path = QFileDialog::getSaveFileName(this, captionFor("Export the journal", "导出修改记录"),
                                                dialogStartPath(FileFolder::JournalExport, suggested),
                                                captionFor("CSV files (*.csv)", "CSV 文件 (*.csv)"));
    // "report" becomes "report.csv", while "report.txt" keeps its suffix; a cancelled dialog's
    // empty path stays empty, which exportCsv takes as no export.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    rememberDialogFolder(FileFolder::JournalExport, path);
    return path;
}

void JournalWindow::exportCsv() {
    if (!journal_.isOpen())
        return;
    const QString path = askSavePath();
    if (path.isEmpty())
        return;
    // An empty return text means success; otherwise it is the message to show.
    const QString error = writeJournalCsv(path, model_->entries());
    QPalette palette = exportStatus_->palette();
    if (error.isEmpty()) {
        // The label keeps its palette between exports, so a success has to put the normal colour
        // back after an earlier failure turned it red.
        palette.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
        showText(exportStatus_, captionFor("Exported %1 entries to %2", "已导出 %1 条记录到 %2")
                                    .arg(model_->entries().size())
                                    .arg(QDir::toNativeSeparators(path)));
    } else {
        palette.setColor(QPalette::WindowText, failureColour(QApplication::palette()));
        showText(exportStatus_, error);
    }
    exportStatus_->setPalette(palette);
}

}  // namespace vdx
