/*
 * Shows differing values as table rows with tick boxes and lets the user choose which to write.
 * The ticks live in rows_; the table mirrors them, and a click travels through tickChanged and
 * setTicked into rows_, after which showCount refreshes the label and the buttons. While the code
 * itself changes cells, filling_ keeps tickChanged from acting. The dialog writes nothing to the
 * drive: it ends with WriteRam or WriteEeprom as its result, the latter only after a question.
 */
#include "ui/compare_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <utility>

#include "common/captions.h"

namespace vdx {

namespace {

QString utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A cell the user reads but never edits; greyed, with `why` as its tooltip,
// when its row may not be written.
QTableWidgetItem* cell(const QString& text, const CompareRow& row) {
    auto* item = new QTableWidgetItem(text);
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!row.writable) {
        flags = Qt::NoItemFlags;
        item->setToolTip(utf8(row.whyNot));
    }
    // Replaces the default flags of a table item, which would allow editing and ticking; fillTable
    // gives the tick box back to writable rows.
    item->setFlags(flags);
    return item;
}

}  // namespace

QString compareFileTitle(const QString& fileName) {
    return captionFor("Compare with file: %1", "与文件比较：%1").arg(fileName);
}

QString compareDefaultsTitle() {
    return captionFor("Compare with defaults", "与出厂值比较");
}

CompareDialog::CompareDialog(const QString& title, std::vector<CompareRow> rows, QWidget* parent,
                             EepromCount eepromCount)
    : QDialog(parent),
      rows_(std::move(rows)),
      eepromCount_(std::move(eepromCount)),
      table_(new QTableWidget(this)),
      countLabel_(new QLabel(this)),
      selectAll_(new QPushButton(captionFor("Select all", "全选"), this)),
      selectNone_(new QPushButton(captionFor("Select none", "全不选"), this)),
      writeRam_(new QPushButton(captionFor("Write selected to RAM", "所选写入 RAM"), this)),
      writeEeprom_(new QPushButton(captionFor("Write selected to EEPROM", "所选写入 EEPROM"), this)),
      close_(new QPushButton(captionFor("Close", "关闭"), this)) {
    setObjectName(QStringLiteral("compareDialog"));
    setWindowTitle(title);
    resize(760, 480);
    // A row that arrives ticked but may not be written loses its tick here, before the table is
    // filled from rows_.
    for (CompareRow& row : rows_) row.ticked = row.ticked && row.writable;

    table_->setObjectName(QStringLiteral("compareTable"));
    countLabel_->setObjectName(QStringLiteral("compareCount"));
    selectAll_->setObjectName(QStringLiteral("selectAll"));
    selectNone_->setObjectName(QStringLiteral("selectNone"));
    writeRam_->setObjectName(QStringLiteral("writeRam"));
    writeEeprom_->setObjectName(QStringLiteral("writeEeprom"));
    close_->setObjectName(QStringLiteral("compareClose"));
    // Enter must never write: only a click on a write button does.
    for (QPushButton* button : {selectAll_, selectNone_, writeRam_, writeEeprom_, close_})
        button->setAutoDefault(false);
    // With auto-default off everywhere, Enter falls to this button and just closes the dialog.
    close_->setDefault(true);

    table_->setColumnCount(ColumnCount);
    table_->setHorizontalHeaderLabels({QString(), captionFor("Code", "功能码"), captionFor("Name", "名称"),
                                       captionFor("Drive", "变频器值"), captionFor("Other", "比较值"),
                                       captionFor("Unit", "单位")});
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    fillTable();
    // Needs the filled table, since the widths come from the cell texts.
    table_->resizeColumnsToContents();
    table_->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    auto* ticks = new QHBoxLayout;
    ticks->addWidget(selectAll_);
    ticks->addWidget(selectNone_);
    ticks->addWidget(countLabel_, 1);
    layout->addLayout(ticks);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(writeRam_);
    buttons->addWidget(writeEeprom_);
    buttons->addWidget(close_);
    layout->addLayout(buttons);

    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { tickChanged(item); });
    connect(selectAll_, &QPushButton::clicked, this, [this] { selectAll(); });
    connect(selectNone_, &QPushButton::clicked, this, [this] { selectNone(); });
    connect(writeRam_, &QPushButton::clicked, this, [this] {
        if (tickedCount() > 0)
            done(WriteRam);
    });
    connect(writeEeprom_, &QPushButton::clicked, this, [this] { writeEeprom(); });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    showCount();
}

// Replaces the general "Other" caption set in the constructor, so the column can name what the
// drive is compared with.
void CompareDialog::setOtherHeading(const QString& heading) {
    table_->horizontalHeaderItem(OtherColumn)->setText(heading);
}

std::size_t CompareDialog::tickedCount() const {
    return static_cast<std::size_t>(
        std::count_if(rows_.begin(), rows_.end(), [](const CompareRow& row) { return row.ticked && row.writable; }));
}

// Goes through setTicked row by row, so rows_ and the cells stay in step, and counts once at the
// end. Rows that may not be written stay unticked.
void CompareDialog::selectAll() {
    for (std::size_t i = 0; i < rows_.size(); ++i) setTicked(i, rows_[i].writable);
    showCount();
}

void CompareDialog::selectNone() {
    for (std::size_t i = 0; i < rows_.size(); ++i) setTicked(i, false);
    showCount();
}

void CompareDialog::done(int result) {
    // A slot connected to a signal that QDialog::done emits may delete this dialog; the guard then
    // turns null and the members are not touched again.
    QPointer<CompareDialog> guard(this);
    QDialog::done(result);
    // QDialog emits accepted() for Accepted only; a write to EEPROM accepts too.
    if (guard != nullptr && result == WriteEeprom)
        emit accepted();
}

void CompareDialog::fillTable() {
    // Changes made to the table from here on are not the user's, so tickChanged must ignore them.
    filling_ = true;
    table_->setRowCount(static_cast<int>(rows_.size()));
    const QString notRead = captionFor("(not read)", "（未读取）");
    // Table row i shows rows_[i]; setTicked and tickChanged use the one index for both, so sorting
    // or reordering the table alone would tick the wrong entry.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const CompareRow& row = rows_[i];
        const int r = static_cast<int>(i);
        QTableWidgetItem* tick = cell(QString(), row);
        if (row.writable)
            tick->setFlags(tick->flags() | Qt::ItemIsUserCheckable);
        tick->setCheckState(row.ticked ? Qt::Checked : Qt::Unchecked);
        table_->setItem(r, TickColumn, tick);
        table_->setItem(r, CodeColumn, cell(utf8(row.code), row));
        table_->setItem(r, NameColumn, cell(utf8(row.name), row));
        table_->setItem(r, DriveColumn, cell(row.driveText.empty() ? notRead : utf8(row.driveText), row));
        table_->setItem(r, OtherColumn, cell(utf8(row.otherText), row));
        table_->setItem(r, UnitColumn, cell(utf8(row.unit), row));
    }
    filling_ = false;
}

// Updates rows_ first and then the cell from it, so a request to tick an unwritable row leaves
// both unticked. The row must be a valid index and the table already filled. It does not refresh
// the count; callers do that with showCount.
void CompareDialog::setTicked(std::size_t row, bool ticked) {
    rows_[row].ticked = ticked && rows_[row].writable;
    // setCheckState emits itemChanged, which would lead back through tickChanged into this method.
    filling_ = true;
    table_->item(static_cast<int>(row), TickColumn)->setCheckState(rows_[row].ticked ? Qt::Checked : Qt::Unchecked);
    filling_ = false;
}

void CompareDialog::tickChanged(QTableWidgetItem* item) {
    // itemChanged comes for a change in any column, but only the tick column carries a choice.
    if (filling_ || item->column() != TickColumn || item->row() < 0)
        return;
    const auto row = static_cast<std::size_t>(item->row());
    if (row >= rows_.size())
        return;
    setTicked(row, item->checkState() == Qt::Checked);
    showCount();
}

// Must run after each change of the ticks. The total includes rows that may not be written: with 5
// rows, 3 of them writable and 2 ticked, the label reads "2 of 5 rows ticked" and all four buttons
// are enabled. After selectNone it reads "0 of 5" and both write buttons are disabled, while the
// select buttons stay enabled.
void CompareDialog::showCount() {
    const std::size_t ticked = tickedCount();
    const bool writable = std::any_of(rows_.begin(), rows_.end(), [](const CompareRow& row) { return row.writable; });
    if (rows_.empty())
        countLabel_->setText(captionFor("No differences.", "没有差异。"));
    else
        countLabel_->setText(
            captionFor("%1 of %2 rows ticked", "已勾选 %1 行，共 %2 行").arg(ticked).arg(rows_.size()));
    selectAll_->setEnabled(writable);
    selectNone_->setEnabled(writable);
    writeRam_->setEnabled(ticked > 0);
    writeEeprom_->setEnabled(ticked > 0);
}

void CompareDialog::writeEeprom() {
    if (tickedCount() == 0)
        return;
    // The count function gets every row, unticked ones too, and its number is the one shown.
    // Without a function each ticked row counts as one write, so 3 ticked rows ask about 3 writes.
    const std::size_t writes = eepromCount_ ? eepromCount_(rows_) : tickedCount();
    QMessageBox box(QMessageBox::Question, windowTitle(),
                    captionFor("This makes %1 EEPROM writes. Go on?", "这将写入 EEPROM %1 次。继续吗？").arg(writes),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("eepromQuestion"));
    box.button(QMessageBox::Ok)->setText(captionFor("OK", "确定"));
    box.button(QMessageBox::Cancel)->setText(captionFor("Cancel", "取消"));
    // Enter in the question declines. Any answer but OK returns to the open dialog with its ticks
    // unchanged.
    box.setDefaultButton(QMessageBox::Cancel);
    if (box.exec() == QMessageBox::Ok)
        done(WriteEeprom);
}

}  // namespace vdx
