/*
 * Builds the trend window and carries drive readings from a sample to the screen and to CSV.
 * Everything hangs on the list of rows, each tying a chosen signal to one buffer column:
 * addSample() fills those columns, and the plot, the legend and the exports read them back.
 * Changes of signals go through applyChoice(), which gives out columns, then rebuilds both lists
 * and publishes the choice to the page state. While the code itself writes to widgets, updating_
 * is set, so that the handlers which check it do not take the change for the user's. Recording
 * needs a fixed set of signals, so a change of the choice is either refused or ends the recording
 * first.
 */
#include "ui/trend_window.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "common/captions.h"
#include "ui/file_folders.h"
#include "ui/trend_plot.h"
#include "values/csv.h"

namespace vdx {

namespace {
// One colour per buffer column, told apart on white.
const QColor kColumnColors[TrendBuffer::kColumns] = {
    QColor(0x1F, 0x77, 0xB4), QColor(0xD6, 0x27, 0x28), QColor(0x2C, 0xA0, 0x2C), QColor(0xFF, 0x7F, 0x0E),
    QColor(0x94, 0x67, 0xBD), QColor(0x8C, 0x56, 0x4B), QColor(0xE3, 0x77, 0xC2), QColor(0x17, 0xBE, 0xCF),
};
const QColor kProblem(0xC0, 0x00, 0x00);
constexpr int kScrollUnitMs = 100;  // the scroll bar counts tenths of a second

// Whole units only, the rest is cut off: 30 gives "30 s", 600 gives "10 min", but 90 would read "1
// min", so the lengths offered should divide evenly.
QString windowText(int seconds) {
    if (seconds < 60)
        return captionFor("%1 s", "%1 秒").arg(seconds);
    if (seconds < 3600)
        return captionFor("%1 min", "%1 分").arg(seconds / 60);
    return captionFor("%1 h", "%1 小时").arg(seconds / 3600);
}

QString signalText(const TrendSignal& s) {
    // The two-argument arg() fills both places in one pass, so a percent sign followed by a digit
    // in a signal's name is not taken for a place to fill.
    return s.unit.isEmpty() ? s.name : QStringLiteral("%1 [%2]").arg(s.name, s.unit);
}

// Shows `text` in a box that leaves the windows usable; one box at a time.
void showProblemBox(QWidget* parent, const QString& text) {
    // The pointer turns null by itself when the closed box is deleted, and the next problem then
    // makes a new one. While a box is still open, a later problem only replaces its text.
    static QPointer<QMessageBox> box;
    if (box == nullptr) {
        box = new QMessageBox(QMessageBox::Warning, captionFor("Trend recording", "趋势记录"), QString(),
                              QMessageBox::Ok, parent);
        box->setObjectName(QStringLiteral("trendProblem"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
    }
    box->setText(text);
    box->show();
}
}  // namespace

// Builds every widget first and connects signals last, so that filling the combo box and setting
// up the tables does not run handlers that use widgets not made yet.
TrendWindow::TrendWindow(PageState* state, QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state), timeBase_(TrendTimeBase::now()) {
    setObjectName(QStringLiteral("trendWindow"));
    setWindowTitle(captionFor("Trend", "趋势"));
    resize(1180, 560);

    window_ = new QComboBox(this);
    window_->setObjectName(QStringLiteral("trendWindowLength"));
    for (const int seconds : kWindowSeconds) window_->addItem(windowText(seconds), seconds);
    // Runs before the combo box is connected, so setWindowSeconds() is not called here: the
    // initial value of windowMs_ has to agree with this entry.
    window_->setCurrentIndex(2);  // 1 min
    pause_ = new QPushButton(captionFor("Pause", "暂停"), this);
    pause_->setCheckable(true);
    clearCursor_ = new QPushButton(captionFor("Clear cursor", "清除光标"), this);
    clearCursor_->setEnabled(false);
    record_ = new QPushButton(captionFor("Record CSV…", "记录 CSV…"), this);
    record_->setCheckable(true);
    exportPng_ = new QPushButton(captionFor("Export PNG…", "导出 PNG…"), this);
    exportCsv_ = new QPushButton(captionFor("Export CSV…", "导出 CSV…"), this);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(captionFor("Window:", "时间窗口："), this));
    bar->addWidget(window_);
    bar->addWidget(pause_);
    bar->addWidget(clearCursor_);
    bar->addStretch(1);
    bar->addWidget(record_);
    bar->addWidget(exportPng_);
    bar->addWidget(exportCsv_);

    plot_ = new TrendPlot(this);
    plot_->setObjectName(QStringLiteral("trendPlot"));
    plot_->setBuffer(&buffer_);
    plot_->setTimeBase(timeBase_);
    plot_->setEmptyText(captionFor("No samples yet: the trend reads the drive while this window is open.",
                                   "尚无数据：此窗口打开时趋势读取变频器。"));
    scroll_ = new QScrollBar(Qt::Horizontal, this);
    scroll_->setRange(0, 0);
    cursorLabel_ = new QLabel(this);
    cursorLabel_->setText(
        captionFor("Click the plot to read every signal at one instant.", "点击曲线读取同一时刻的所有信号。"));

    legend_ = new QTableWidget(0, ColumnCount, this);
    legend_->setObjectName(QStringLiteral("trendLegend"));
    // Besides naming the columns this creates the header items; setCursorTime() fetches the one of
    // the value column and uses it without a null check.
    legend_->setHorizontalHeaderLabels({captionFor("Signal", "信号"), captionFor("Value", "数值"),
                                        captionFor("Unit", "单位"), captionFor("Min", "最小"),
                                        captionFor("Max", "最大")});
    legend_->verticalHeader()->setVisible(false);
    legend_->setSelectionBehavior(QAbstractItemView::SelectRows);
    legend_->setSelectionMode(QAbstractItemView::SingleSelection);
    legend_->horizontalHeader()->setSectionResizeMode(SignalColumn, QHeaderView::Stretch);
    for (const int c : {ValueColumn, UnitColumn, MinColumn, MaxColumn})
        legend_->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    legend_->setToolTip(
        captionFor("Tick to show a signal; Min and Max fix its scale (empty: automatic). "
                   "The value axis shows the scale of the selected signal.",
                   "勾选以显示信号；最小和最大固定其刻度（留空：自动）。纵轴显示所选信号的刻度。"));
    choices_ = new QListWidget(this);
    choices_->setObjectName(QStringLiteral("trendChoices"));

    auto* left = new QVBoxLayout;
    left->addWidget(plot_, 1);
    left->addWidget(scroll_);
    left->addWidget(cursorLabel_);
    auto* right = new QVBoxLayout;
    right->addWidget(legend_, 3);
    right->addWidget(new QLabel(captionFor("Signals (up to 8):", "信号（最多 8 个）："), this));
    right->addWidget(choices_, 2);
    auto* rightBox = new QWidget(this);
    rightBox->setLayout(right);
    rightBox->setFixedWidth(430);
    right->setContentsMargins(0, 0, 0, 0);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left, 1);
    middle->addWidget(rightBox);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("trendStatus"));
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(middle, 1);
    layout->addWidget(status_);

    connect(window_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!updating_ && index >= 0)
            setWindowSeconds(window_->itemData(index).toInt());
    });
    connect(pause_, &QPushButton::toggled, this, [this](bool on) {
        if (!updating_)
            setPaused(on);
    });
    connect(clearCursor_, &QPushButton::clicked, this, [this] { setCursorTime(std::nullopt); });
    // Uses clicked, not toggled: startRecording() and stopRecording() set the check state
    // themselves, and with toggled each of those calls would come back here.
    connect(record_, &QPushButton::clicked, this, [this] {
        if (recording())
            stopRecording();
        else
            startRecording();
    });
    connect(exportPng_, &QPushButton::clicked, this, [this] { exportPng(); });
    connect(exportCsv_, &QPushButton::clicked, this, [this] { exportCsv(); });
    // The reverse of the conversion in refreshScroll(): the value is the end of the view in tenths
    // of a second after the first sample, so 50 means originMs_ + 5000. Before the first sample
    // there is no origin to count from.
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int value) {
        if (updating_ || !originSet_)
            return;
        scrollTo(originMs_ + int64_t{value} * kScrollUnitMs);
    });
    plot_->setOnCursorMoved([this](std::optional<int64_t> ms) {
        // A cursor placed by the user holds the view still, so the instant stays in sight.
        if (ms && !paused_)
            setPaused(true);
        setCursorTime(ms);
    });
    // Not guarded by updating_, as it only passes the row on. Legend rows and plot traces share
    // one order, so the row is the trace index, and -1 for no current row means no axis trace.
    connect(legend_, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { plot_->setAxisTrace(row); });
    connect(legend_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (updating_ || item == nullptr)
            return;
        const int row = item->row();
        if (row < 0 || static_cast<std::size_t>(row) >= rows_.size())
            return;
        if (item->column() == SignalColumn) {
            setShown(row, item->checkState() == Qt::Checked);
            return;
        }
        if (item->column() != MinColumn && item->column() != MaxColumn)
            return;
        // A scale needs both ends, so an edit of either cell reads the two together.
        const QString minText = legend_->item(row, MinColumn)->text().trimmed();
        const QString maxText = legend_->item(row, MaxColumn)->text().trimmed();
        if (minText.isEmpty() && maxText.isEmpty()) {
            setScale(row, std::nullopt);
            return;
        }
        bool minOk = false;
        bool maxOk = false;
        // Parsed in the C locale, whatever the system's language, to match QString::number(),
        // which setScale() uses to write the cells.
        const double lo = QLocale::c().toDouble(minText, &minOk);
        const double hi = QLocale::c().toDouble(maxText, &maxOk);
        // With one end given nothing is applied yet, and the scale in force so far stays. Clearing
        // only one cell of a fixed scale therefore does not make it automatic.
        if (minText.isEmpty() || maxText.isEmpty())
            return;  // the other one comes next
        // Written as a negated "less than", so that equal ends such as 5 and 5, and a NaN, are
        // refused too.
        if (!minOk || !maxOk || !(lo < hi)) {
            say(captionFor("Scale of %1: give a number below the maximum as the minimum, or leave both empty "
                           "for an automatic scale.",
                           "%1 的刻度：最小值须为小于最大值的数字，或两者都留空以自动缩放。")
                    .arg(rows_[static_cast<std::size_t>(row)].signal.name),
                true);
            setScale(row, rows_[static_cast<std::size_t>(row)].scale);  // as it was
            return;
        }
        setScale(row, std::make_pair(lo, hi));
    });
    connect(choices_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (updating_ || item == nullptr)
            return;
        // The address and the check state are read before choose(), because a successful choice
        // rebuilds the list and deletes this item.
        const auto address = static_cast<uint16_t>(item->data(Qt::UserRole).toUInt());
        std::vector<uint16_t> wanted = chosenAddresses();
        // Removing the address first means it can't appear twice; a newly ticked signal then goes
        // to the end, and so to the last legend row.
        std::erase(wanted, address);
        if (item->checkState() == Qt::Checked)
            wanted.push_back(address);
        if (choose(wanted)) {
            if (choiceChanged_)
                choiceChanged_(chosenAddresses());
        } else {
            if (recording())
                say(captionFor("Stop the recording to change the signals: its file has a column each.",
                               "请先停止记录再更改信号：记录文件每个信号一列。"),
                    true);
            else
                say(captionFor("The trend shows at most 8 signals: untick one first.",
                               "趋势最多显示 8 个信号：请先取消一个。"),
                    true);
            // The widget has already taken the tick the user made, so a refused choice must be
            // drawn again from the rows.
            rebuildChoiceList();
        }
    });
}

TrendWindow::~TrendWindow() {
    // Needed besides hideEvent(): once the base class destructor runs, the override there is no
    // longer reached, and the state would go on counting the trend as open.
    if (state_ != nullptr)
        state_->setTrendOpen(false);
}

void TrendWindow::setSavePathProvider(std::function<QString(const QString&)> provider) {
    savePathProvider_ = std::move(provider);
}

// The buffer and the cursor hold link times, so a new base changes how existing samples are
// labelled without touching them. The plot needs the same base, or its time labels would disagree
// with the cursor text and the CSV files.
void TrendWindow::setTimeBase(const TrendTimeBase& base) {
    timeBase_ = base;
    plot_->setTimeBase(base);
}

// Carries the choice over to a new table. A row survives only if an equal signal is offered again,
// the same address alone is not enough; if none survives, the defaults for the slots are taken.
void TrendWindow::setTable(const VDX_data& table, std::span<const int> slotIndexes, const QString& model, int station) {
    offered_ = trendChoices(table);
    model_ = model;
    station_ = station;
    std::vector<uint16_t> kept;
    for (const Row& row : rows_)
        if (std::find(offered_.begin(), offered_.end(), row.signal) != offered_.end())
            kept.push_back(row.signal.address);
    if (kept.empty())
        kept = defaultTrendSignals(table, slotIndexes);
    // Comes before applyChoice(), which itself does not check for a recording. The message follows
    // stopRecording(), whose own status text it replaces.
    if (recording() && kept != chosenAddresses()) {
        stopRecording();
        say(captionFor("Recording stopped: the model's signals changed.", "记录已停止：型号的信号已改变。"), true);
    }
    // Called even when the addresses are unchanged, because the choice list has to show the newly
    // offered signals.
    applyChoice(kept);
}

// Returns false for more addresses than columns, or for a different list during a recording; the
// same list in the same order is then accepted without doing anything. True does not promise that
// every address was taken, since applyChoice() drops those not offered.
bool TrendWindow::choose(std::span<const uint16_t> addresses) {
    if (addresses.size() > static_cast<std::size_t>(TrendBuffer::kColumns))
        return false;
    const std::vector<uint16_t> wanted(addresses.begin(), addresses.end());
    if (recording())
        return wanted == chosenAddresses();
    applyChoice(wanted);
    return true;
}

// Works in two passes: kept signals claim their old columns first, and only then do new ones get
// the lowest free column. In one pass a new signal could take a column that a later one still
// owns. With A in column 0 and B in column 1, choosing C and B leaves B in 1 and puts C in 0,
// cleared.
void TrendWindow::applyChoice(std::span<const uint16_t> addresses) {
    std::vector<Row> next;
    std::array<bool, TrendBuffer::kColumns> used{};
    // Signals kept keep their column, and so their history.
    for (const uint16_t address : addresses) {
        const auto offered = std::find_if(offered_.begin(), offered_.end(),
                                          [address](const TrendSignal& s) { return s.address == address; });
        // Skips addresses that are not offered, repeats, and whatever comes after the columns are
        // used up, so next never holds more rows than there are columns.
        if (offered == offered_.end() || next.size() == used.size() ||
            std::any_of(next.begin(), next.end(), [address](const Row& r) { return r.signal.address == address; }))
            continue;
        const auto old = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.signal == *offered; });
        if (old != rows_.end()) {
            // Copies the whole row, so the scale, the tick and the count of failures are kept
            // along with the column.
            next.push_back(*old);
            used[static_cast<std::size_t>(old->column)] = true;
        } else {
            Row row;
            row.signal = *offered;
            row.column = -1;
            next.push_back(row);
        }
    }
    for (Row& row : next) {
        if (row.column >= 0)
            continue;
        // Always finds one: there are at most as many rows as columns, and this row has not
        // claimed its own yet.
        const auto free = std::find(used.begin(), used.end(), false);
        row.column = static_cast<int>(free - used.begin());
        *free = true;
        // Without this, the values of the signal that had the column before would be drawn as
        // history of the new one.
        buffer_.clearColumn(row.column);
    }
    // The rows must be replaced before the calls below, which all read them.
    rows_ = std::move(next);
    rebuildLegend();
    rebuildChoiceList();
    refreshTraces();
    publish();
}

std::vector<TrendSignal> TrendWindow::chosen() const {
    std::vector<TrendSignal> out;
    for (const Row& row : rows_) out.push_back(row.signal);
    return out;
}

std::vector<uint16_t> TrendWindow::chosenAddresses() const {
    std::vector<uint16_t> out;
    for (const Row& row : rows_) out.push_back(row.signal.address);
    return out;
}

void TrendWindow::publish() {
    if (state_ == nullptr)
        return;
    // The list goes first, so that it is already current when the trend is marked open. Visibility
    // is read anew each time, so a choice made while the window is hidden does not mark it open.
    state_->setTrendSignals(chosenAddresses());
    state_->setTrendOpen(isVisible());
}

void TrendWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    publish();
}

void TrendWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;  // minimised: the trend goes on
    if (state_ != nullptr)
        state_->setTrendOpen(false);
    if (recording()) {
        stopRecording();
        say(captionFor("Recording stopped: the trend was closed.", "记录已停止：趋势已关闭。"), false);
    }
}

// Takes one read cycle: updates the latest value and failure count of each row, stores one line in
// the buffer, writes it to the recording if there is one, and refreshes the view.
void TrendWindow::addSample(const TrendSample& sample) {
    std::array<float, TrendBuffer::kColumns> values;
    // Columns without a row, failed reads and signals missing from this sample keep the gap, so no
    // old value is carried forward.
    values.fill(TrendBuffer::kGap);
    for (Row& row : rows_) {
        const auto reading = std::find_if(sample.readings.begin(), sample.readings.end(),
                                          [&row](const TrendReading& r) { return r.address == row.signal.address; });
        // Reset in every cycle, so the legend shows a dash instead of an old value when the
        // reading is missing. The failure count is left alone in that case.
        row.latest = std::numeric_limits<double>::quiet_NaN();
        if (reading == sample.readings.end())
            continue;  // chosen after the cycle began: its first value comes next cycle
        if (reading->ok()) {
            row.latest = scaledValue(reading->raw, row.signal.decimals);
            values[static_cast<std::size_t>(row.column)] = static_cast<float>(row.latest);
            // One good read ends the run, so the count is of failures in a row, which is what
            // failing() and its tooltip rely on.
            row.failures = 0;
        } else {
            ++row.failures;
            row.lastKind = reading->kind;
            row.lastCode = reading->exceptionCode;
        }
    }
    const int64_t t = trendMs(sample.at);
    // Set once by the first sample and not moved here again, so a scroll bar value means the same
    // instant from one sample to the next.
    if (!originSet_) {
        originMs_ = t;
        originSet_ = true;
    }
    buffer_.append(t, values);
    if (recording()) {
        // Uses the signals copied at the start of the recording, so that each line matches the
        // header already in the file.
        const QString error = recorder_.write(trendCsvLine(timeBase_.wall(t), recordSignals_, sample));
        if (!error.isEmpty()) {
            // Stops first, because stopRecording() puts its own summary in the status line, which
            // the error must replace.
            stopRecording();
            say(error, true);
            showProblemBox(this, error);
        }
    }
    refreshView();
    // With a cursor set, the legend shows the values at that instant, which a new sample at the
    // end does not replace.
    if (!plot_->cursorTime())
        refreshLegendValues();
}

// Hides or shows a trace only: the signal keeps its column, is still sampled and still recorded,
// but exportCsv() leaves it out. Called from the tick's own handler too, hence the guard around
// setting it again.
void TrendWindow::setShown(int row, bool shown) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size())
        return;
    rows_[static_cast<std::size_t>(row)].shown = shown;
    updating_ = true;
    legend_->item(row, SignalColumn)->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    updating_ = false;
    refreshTraces();
}

bool TrendWindow::shown(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < rows_.size() && rows_[static_cast<std::size_t>(row)].shown;
}

void TrendWindow::setScale(int row, std::optional<std::pair<double, double>> scale) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size())
        return;
    Row& r = rows_[static_cast<std::size_t>(row)];
    // An empty or reversed range, or one with a NaN, falls back to the automatic scale.
    if (scale && !(scale->first < scale->second))
        scale.reset();
    r.scale = scale;
    updating_ = true;
    // Both cells are rewritten from the stored scale, under the guard since their handler would
    // call this method again.
    legend_->item(row, MinColumn)->setText(scale ? QString::number(scale->first) : QString());
    legend_->item(row, MaxColumn)->setText(scale ? QString::number(scale->second) : QString());
    updating_ = false;
    refreshTraces();
}

void TrendWindow::setWindowSeconds(int seconds) {
    // The clamp relies on kWindowSeconds being in ascending order. A length within the range but
    // not in the list still applies; the combo box then keeps the entry it had.
    windowMs_ = std::clamp(seconds, kWindowSeconds[0], kWindowSeconds[std::size(kWindowSeconds) - 1]) * 1000;
    updating_ = true;
    const int index = window_->findData(windowMs_ / 1000);
    if (index >= 0)
        window_->setCurrentIndex(index);
    updating_ = false;
    refreshView();
}

void TrendWindow::setPaused(bool paused) {
    // Only the change from running to paused freezes the end at the newest sample. Pausing again
    // while paused keeps the place the user scrolled to.
    if (paused && !paused_)
        endMs_ = buffer_.empty() ? 0 : buffer_.time(buffer_.size() - 1);
    paused_ = paused;
    updating_ = true;
    pause_->setChecked(paused);
    pause_->setText(paused ? captionFor("Resume", "继续") : captionFor("Pause", "暂停"));
    updating_ = false;
    refreshView();
}

void TrendWindow::scrollTo(int64_t endMs) {
    // Has to come before endMs_ is set, because setPaused() overwrites it with the newest sample's
    // time.
    if (!paused_)
        setPaused(true);
    if (!buffer_.empty())
        endMs = std::clamp(endMs, buffer_.time(0), buffer_.time(buffer_.size() - 1));
    endMs_ = endMs;
    refreshView();
}

void TrendWindow::setCursorTime(std::optional<int64_t> ms) {
    // The plot holds the only copy of the cursor, and valueText() asks it, so it must be set
    // before the legend is refreshed at the end.
    plot_->setCursorTime(ms);
    clearCursor_->setEnabled(ms.has_value());
    updating_ = true;
    legend_->horizontalHeaderItem(ValueColumn)
        ->setText(ms ? captionFor("At cursor", "光标处") : captionFor("Value", "数值"));
    updating_ = false;
    if (ms)
        cursorLabel_->setText(captionFor("Cursor at %1 (Escape or right click: clear)", "光标在 %1（Esc 或右键：清除）")
                                  .arg(trendIsoTime(timeBase_.wall(*ms))));
    else
        cursorLabel_->setText(
            captionFor("Click the plot to read every signal at one instant.", "点击曲线读取同一时刻的所有信号。"));
    refreshLegendValues();
}

std::optional<int64_t> TrendWindow::cursorTime() const {
    return plot_->cursorTime();
}

QString TrendWindow::valueText(const Row& row, double value) const {
    if (std::isnan(value))
        return QStringLiteral("—");
    return QString::number(value, 'f', row.signal.decimals);
}

// With a cursor, gives the stored value of the sample nearest to it, or a dash if the buffer has
// none. Without one, a failing signal shows the words for its last failure, already after the
// first, and any other its latest value. With 1 decimal, 49.96 reads "50.0".
QString TrendWindow::valueText(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size())
        return {};
    const Row& r = rows_[static_cast<std::size_t>(row)];
    if (const std::optional<int64_t> cursor = plot_->cursorTime()) {
        const std::optional<std::size_t> at = buffer_.nearest(*cursor);
        return valueText(
            r, at ? static_cast<double>(buffer_.value(*at, r.column)) : std::numeric_limits<double>::quiet_NaN());
    }
    if (r.failures > 0)
        return failureWords(r.lastKind, r.lastCode);
    return valueText(r, r.latest);
}

bool TrendWindow::failing(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < rows_.size() &&
           rows_[static_cast<std::size_t>(row)].failures >= kFailMark;
}

void TrendWindow::rebuildLegend() {
    updating_ = true;
    // Read before the row count changes, since removing rows can move the current row.
    const int current = legend_->currentRow();
    legend_->setRowCount(static_cast<int>(rows_.size()));
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& r = rows_[i];
        const int row = static_cast<int>(i);
        auto* name = new QTableWidgetItem(r.signal.name);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        name->setCheckState(r.shown ? Qt::Checked : Qt::Unchecked);
        // The colour follows the buffer column, not the legend row, so a kept signal keeps its
        // colour when its row moves; refreshTraces() uses the same index.
        name->setData(Qt::DecorationRole, kColumnColors[r.column]);
        legend_->setItem(row, SignalColumn, name);
        for (const int c : {ValueColumn, UnitColumn}) {
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            legend_->setItem(row, c, item);
        }
        legend_->item(row, ValueColumn)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        legend_->item(row, UnitColumn)->setText(r.signal.unit);
        for (const int c : {MinColumn, MaxColumn}) {
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            item->setToolTip(captionFor("Empty: automatic scale", "留空：自动刻度"));
            legend_->setItem(row, c, item);
        }
        legend_->item(row, MinColumn)->setText(r.scale ? QString::number(r.scale->first) : QString());
        legend_->item(row, MaxColumn)->setText(r.scale ? QString::number(r.scale->second) : QString());
    }
    // No current row (-1) becomes the first row and one past the end the last: 5 with 3 rows left
    // gives 2. Without rows there is no axis.
    const int axis = rows_.empty() ? -1 : std::clamp(current, 0, static_cast<int>(rows_.size()) - 1);
    if (axis >= 0)
        legend_->setCurrentCell(axis, SignalColumn);
    // updating_ is a plain flag, not a counter, and refreshLegendValues() clears it when it ends.
    // Such helpers are therefore called after the guarded part, not inside it.
    updating_ = false;
    // Set outright, because setCurrentCell() emits nothing when that cell was already the current
    // one.
    plot_->setAxisTrace(axis);
    refreshLegendValues();
}

void TrendWindow::rebuildChoiceList() {
    updating_ = true;
    choices_->clear();
    for (const TrendSignal& s : offered_) {
        // The item joins the list on construction, so each setting below emits itemChanged;
        // without the guard, that would be handled as the user's choice. The address is shown with
        // four hex digits: 31 reads 0x001f.
        auto* item = new QListWidgetItem(
            QStringLiteral("%1  (0x%2)").arg(signalText(s)).arg(s.address, 4, 16, QLatin1Char('0')), choices_);
        item->setData(Qt::UserRole, s.address);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        const bool on = std::any_of(rows_.begin(), rows_.end(), [&s](const Row& r) { return r.signal == s; });
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    choices_->setEnabled(!recording());
    updating_ = false;
}

void TrendWindow::refreshLegendValues() {
    updating_ = true;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const int row = static_cast<int>(i);
        const Row& r = rows_[i];
        QTableWidgetItem* name = legend_->item(row, SignalColumn);
        QTableWidgetItem* value = legend_->item(row, ValueColumn);
        if (name == nullptr || value == nullptr)
            continue;
        const QString text = valueText(row);
        // Runs with each new sample, so texts are set only when they differ, which spares the
        // table needless repaints.
        if (value->text() != text)
            value->setText(text);
        const bool bad = failing(row);
        const QString label = bad ? QStringLiteral("⚠ ") + r.signal.name : r.signal.name;
        // The label differs only when the failing mark appears or goes, so the colours need
        // changing only then. Fresh items from rebuildLegend() start with the bare name and
        // default colours, which fits this test.
        if (name->text() != label) {
            name->setText(label);
            name->setForeground(bad ? QBrush(kProblem) : QBrush());
            value->setForeground(bad ? QBrush(kProblem) : QBrush());
        }
        const QString tip = bad ? captionFor("%1 (register 0x%2): the last %3 reads failed: %4",
                                             "%1（寄存器 0x%2）：最近 %3 次读取失败：%4")
                                      .arg(r.signal.name)
                                      .arg(r.signal.address, 4, 16, QLatin1Char('0'))
                                      .arg(r.failures)
                                      .arg(failureWords(r.lastKind, r.lastCode))
                                : captionFor("%1 (register 0x%2)", "%1（寄存器 0x%2）")
                                      .arg(r.signal.name)
                                      .arg(r.signal.address, 4, 16, QLatin1Char('0'));
        if (name->toolTip() != tip)
            name->setToolTip(tip);
    }
    updating_ = false;
}

// Keeps the order of the rows, so that a legend row can serve as the index of the axis trace.
// Hidden signals are passed along as well, marked as not shown, or the indexes would shift.
void TrendWindow::refreshTraces() {
    std::vector<TrendPlot::Trace> traces;
    for (const Row& r : rows_)
        traces.push_back(
            TrendPlot::Trace{r.column, kColumnColors[r.column], r.shown, r.signal.decimals, r.signal.unit, r.scale});
    plot_->setTraces(std::move(traces));
}

void TrendWindow::refreshView() {
    const int64_t latest = buffer_.empty() ? 0 : buffer_.time(buffer_.size() - 1);
    const int64_t end = paused_ ? endMs_ : latest;
    // The window excludes its upper end, so one millisecond is added to keep the newest sample in
    // it: with the latest at 90000 and a length of 60 s it is [30000, 90001).
    plot_->setWindow(end - windowMs_, end + 1);
    refreshScroll();
}

void TrendWindow::refreshScroll() {
    // A new range can move the value and emit valueChanged; unguarded, that would reach scrollTo()
    // and pause a running trend.
    updating_ = true;
    if (buffer_.empty() || !originSet_) {
        scroll_->setRange(0, 0);
    } else {
        const int64_t oldest = buffer_.time(0);
        const int64_t latest = buffer_.time(buffer_.size() - 1);
        const auto units = [this](int64_t ms) { return static_cast<int>((ms - originMs_) / kScrollUnitMs); };
        const int maximum = units(latest);
        // The value is the end of the view, so the lowest is one window after the oldest sample.
        // With origin and oldest at 0, the latest at 90000 and a 60 s window, the range is 600 to
        // 900. With only 20 s of data both ends are 200, and there is nothing to scroll.
        scroll_->setRange(std::min(units(oldest + windowMs_), maximum), maximum);
        scroll_->setPageStep(std::max(1, windowMs_ / kScrollUnitMs));
        scroll_->setSingleStep(std::max(1, windowMs_ / kScrollUnitMs / 10));
        scroll_->setValue(units(paused_ ? endMs_ : latest));
    }
    updating_ = false;
}

void TrendWindow::say(const QString& text, bool problem) {
    status_->setText(text);
    QPalette palette = status_->palette();
    // The normal colour is taken from the Text role, because an earlier problem has already
    // overwritten WindowText in this palette.
    palette.setColor(QPalette::WindowText, problem ? kProblem : palette.color(QPalette::Text));
    status_->setPalette(palette);
}

QString TrendWindow::suggestedName(const QString& suffix) const {
    // Kept in a local, because the view passed on the next line points into its bytes.
    const QByteArray model = model_.toUtf8();
    return trendFileName(std::string_view(model.constData(), static_cast<std::size_t>(model.size())), station_,
                         QDateTime::currentDateTime(), suffix);
}

QString TrendWindow::askPath(FileFolder kind, const QString& suggested, const QString& filter) {
    // A provider replaces the dialog altogether: it gets the suggested name alone, and no folder
    // is remembered. In both cases an empty path means that nothing is to be written.
    if (savePathProvider_)
        return savePathProvider_(suggested);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString path = QFileDialog::getSaveFileName(this, captionFor("Save as", "另存为"),
                                                      QDir(dialogFolder(kind, folder)).filePath(suggested), filter);
    rememberDialogFolder(kind, path);
    return path;
}

void TrendWindow::startRecording() {
    if (recording())
        return;
    updating_ = true;
    // The click has already checked the button. It is unchecked here and checked again only once
    // the file is open, so each early return leaves it right.
    record_->setChecked(false);
    updating_ = false;
    if (rows_.empty()) {
        say(captionFor("Choose a signal to record first.", "请先选择要记录的信号。"), true);
        return;
    }
    const QString path =
        askPath(FileFolder::TrendRecording, suggestedName(QStringLiteral("csv")), QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return;
    // Taken after the dialog, whose event loop may have let the rows change. This copy fixes the
    // columns for both the header and every line that follows.
    recordSignals_ = chosen();
    const QString error = recorder_.start(path, trendCsvHeader(recordSignals_));
    if (!error.isEmpty()) {
        say(error, true);
        showProblemBox(this, error);
        return;
    }
    say(captionFor("Recording to %1", "正在记录到 %1").arg(QDir::toNativeSeparators(path)), false);
    record_->setChecked(true);
    record_->setText(captionFor("Stop recording", "停止记录"));
    choices_->setEnabled(false);
}

void TrendWindow::stopRecording() {
    const bool was = recording();
    // The count and the path are read before stop(), so the summary does not depend on what the
    // recorder keeps afterwards. If nothing was being recorded, the button is only reset and no
    // message appears.
    const int64_t lines = recorder_.lines();
    const QString path = recorder_.path();
    recorder_.stop();
    updating_ = true;
    record_->setChecked(false);
    record_->setText(captionFor("Record CSV…", "记录 CSV…"));
    updating_ = false;
    choices_->setEnabled(true);
    if (was)
        say(captionFor("Recorded %1 lines to %2", "已记录 %1 行到 %2").arg(lines).arg(QDir::toNativeSeparators(path)),
            false);
}

void TrendWindow::exportPng() {
    const QString path =
        askPath(FileFolder::TrendExport, suggestedName(QStringLiteral("png")), QStringLiteral("PNG (*.png)"));
    if (path.isEmpty())
        return;
    // Made in memory, then written whole or not at all: a failed write leaves an old picture as it was.
    QByteArray png;
    QBuffer buffer(&png);
    // grab() renders the plot widget alone, at its present size on screen, without the legend or
    // the scroll bar.
    if (!buffer.open(QIODevice::WriteOnly) || !plot_->grab().save(&buffer, "PNG")) {
        say(captionFor("Cannot write %1", "无法写入 %1").arg(QDir::toNativeSeparators(path)), true);
        return;
    }
    if (const QString error = writeFileWhole(path, png); !error.isEmpty()) {
        say(error, true);
        return;
    }
    say(captionFor("Saved %1", "已保存 %1").arg(QDir::toNativeSeparators(path)), false);
}

void TrendWindow::exportCsv() {
    const QString path =
        askPath(FileFolder::TrendExport, suggestedName(QStringLiteral("csv")), QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return;
    // The shown signals over the time window in view.
    std::vector<const Row*> rows;
    std::vector<TrendSignal> columns;
    for (const Row& r : rows_)
        if (r.shown) {
            // The pointers stay valid because nothing changes the rows before the export ends;
            // they are collected after the dialog has closed.
            rows.push_back(&r);
            columns.push_back(r.signal);
        }
    QString text = trendCsvHeader(columns);
    std::vector<double> values(rows.size());
    // Takes the window from the plot, so the file covers just what is in view, paused or running.
    // The values come from the buffer, which holds them as float, while a recording is written
    // from the readings themselves.
    for (std::size_t i = buffer_.lowerBound(plot_->windowFrom()); i < buffer_.size(); ++i) {
        const int64_t t = buffer_.time(i);
        if (t >= plot_->windowTo())
            break;
        for (std::size_t k = 0; k < rows.size(); ++k) values[k] = buffer_.value(i, rows[k]->column);
        text += trendCsvLine(timeBase_.wall(t), columns, values);
    }
    const QString error = writeCsvFile(path, text);
    if (!error.isEmpty()) {
        say(error, true);
        return;
    }
    say(captionFor("Saved %1", "已保存 %1").arg(QDir::toNativeSeparators(path)), false);
}

}  // namespace vdx
