/*
 * Shows a fault record in a table filled in two passes around a worker thread. read() plans the
 * steps, lists their names, obtains a bus and starts the worker; the worker fills values_ and
 * report_ and posts finish(), which joins it and writes the values or failure texts. A joinable
 * worker_ marks a read as running until finish() has joined it, so the GUI thread leaves those
 * shared members alone in between. Constructing the window starts no read.
 */
#include "ui/fault_record_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/captions.h"
#include "models/catalogue.h"

namespace vdx {

namespace {

QString modelName(const VDX_data& table) {
    return QString::fromUtf8(table.VDX_model_name.data(), static_cast<qsizetype>(table.VDX_model_name.size()));
}

// A red that reads well on the table's background, light or dark.
QColor failureColour() {
    // Lightness runs from 0 to 255: a white base (255) gets the dark red, a black one (0) the
    // light red. The palette is looked up on each call.
    return QApplication::palette().color(QPalette::Base).lightness() < 128 ? QColor(255, 128, 128)
                                                                           : QColor(180, 20, 20);
}

void setCell(QTableWidget* table, int row, int column, const QString& text) {
    // The table owns the item and deletes the one it replaces, so a fresh item also clears the red
    // left by an earlier failed read.
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    table->setItem(row, column, item);
}

}  // namespace

FaultRecordWindow::FaultRecordWindow(BusFactory bus, QWidget* parent)
    : QWidget(parent, Qt::Window),
      busFactory_(std::move(bus)),
      table_(new QTableWidget(0, ColumnCount, this)),
      status_(new QLabel(this)),
      readButton_(new QPushButton(captionFor("Read again", "重新读取"), this)) {
    setObjectName(QStringLiteral("faultRecordWindow"));
    setWindowTitle(captionFor("Fault record", "故障记录"));
    resize(640, 380);

    table_->setObjectName(QStringLiteral("faultRecordTable"));
    table_->setHorizontalHeaderLabels(
        {captionFor("Code", "功能码"), captionFor("Parameter", "参数"), captionFor("Value", "数值")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    status_->setObjectName(QStringLiteral("faultRecordStatus"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    readButton_->setObjectName(QStringLiteral("faultRecordRead"));
    auto* close = new QPushButton(captionFor("Close", "关闭"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(status_, 1);
    buttons->addWidget(readButton_);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);

    QObject::connect(readButton_, &QPushButton::clicked, this, [this] { read(); });
    // close() by itself only hides the window; a read under way carries on, and the destructor is
    // what cancels it.
    QObject::connect(close, &QPushButton::clicked, this, &QWidget::close);
}

FaultRecordWindow::~FaultRecordWindow() {
    // The flag must be set before the join, or the join would wait for the whole remaining read.
    cancel_.store(true);
    if (worker_.joinable())
        worker_.join();
}

void FaultRecordWindow::read() {
    if (reading())
        return;
    // finish() names its lines from this same member, so a change of VDX_data_main during the read
    // cannot mix two tables.
    recordTable_ = VDX_data_main;
    steps_ = planFaultRecord(recordTable_);
    showSteps();
    if (steps_.empty()) {
        status_->setText(
            recordTable_.VDX_code.empty()
                ? captionFor("No model chosen yet: set the port first.", "尚未选择型号：请先设置端口。")
                : captionFor("The %1 table has no fault record parameters.", "%1 的参数表没有故障记录参数。")
                      .arg(modelName(recordTable_)));
        return;
    }
    bus_ = busFactory_ ? busFactory_() : nullptr;
    // The rows stay listed with empty values and the button stays enabled, so the user can try
    // again.
    if (bus_ == nullptr) {
        status_->setText(captionFor("No link to the drive: set the port first.", "未连接变频器：请先设置端口。"));
        return;
    }
    status_->setText(
        captionFor("Reading the fault record of the %1...", "正在读取 %1 的故障记录...").arg(modelName(recordTable_)));
    readButton_->setEnabled(false);
    cancel_.store(false);
    values_.clear();
    // The worker only talks to the drive, through the bus; it hands its
    // outcome over in values_ and report_, and queues finish() when done.
    worker_ = std::thread([this, toWindow = inbox_.poster()] {
        values_ = readFaultRecord(*bus_, steps_, report_, &cancel_);
        toWindow.post([this] { finish(); });
    });
}

void FaultRecordWindow::showSteps() {
    // The rows of the parameters to read, their values empty until the read ends.
    table_->setRowCount(static_cast<int>(steps_.size()));
    // No values exist yet; only the code and name of each line are used here.
    const std::vector<FaultRecordLine> named = faultRecordLines(recordTable_, steps_, {}, TransferReport());
    for (int row = 0; row < static_cast<int>(named.size()); ++row) {
        setCell(table_, row, Code, named[static_cast<std::size_t>(row)].code);
        setCell(table_, row, Parameter, named[static_cast<std::size_t>(row)].name);
        setCell(table_, row, Value, QString());
    }
    table_->resizeColumnsToContents();
}

void FaultRecordWindow::finish() {
    // Joining comes first: it ends the worker's use of values_, report_ and the bus, and lets
    // read() start again.
    worker_.join();
    bus_.reset();
    lines_ = faultRecordLines(recordTable_, steps_, values_, report_);
    std::size_t failed = 0;
    for (int row = 0; row < static_cast<int>(lines_.size()) && row < table_->rowCount(); ++row) {
        const FaultRecordLine& line = lines_[static_cast<std::size_t>(row)];
        setCell(table_, row, Value, line.failure.isEmpty() ? line.value : line.failure);
        if (!line.failure.isEmpty()) {
            ++failed;
            for (int column = 0; column < ColumnCount; ++column)
                table_->item(row, column)->setForeground(failureColour());
        }
    }
    table_->resizeColumnsToContents();
    readButton_->setEnabled(true);
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"));
    // arg() fills the lowest-numbered marker left, so the Chinese text may put %3 before %2: with
    // 2 failures in 10 lines both languages get 2 for %2 and 10 for %3.
    status_->setText(failed == 0 ? captionFor("Read at %1.", "%1 读取。").arg(time)
                                 : captionFor("Read at %1: %2 of %3 parameters could not be read.",
                                              "%1 读取：%3 个参数中有 %2 个无法读取。")
                                       .arg(time)
                                       .arg(failed)
                                       .arg(lines_.size()));
}

}  // namespace vdx
