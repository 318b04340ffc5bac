/*
 * Builds the scan window and carries a scan from the port window's settings to a list of answers
 * and back. startScan turns the inputs into a plan, has the link's port freed where needed and
 * hands the plan to the runner, whose reports come back through inbox_ to addResult, showProgress
 * and showFinished. running_ holds from a started scan until showFinished, so a cancelled scan
 * still counts as running until its end is reported. Row n of results_ and hits_[n] describe the
 * same answer, which useResult relies on when it sends one to the port window.
 */
#include "ui/scan_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "common/captions.h"
#include "link/line_choices.h"
#include "ui/gui_setform.h"

namespace vdx {

namespace {
QString stationText(const Modbusinis& s) {
    return QString::number(s.InverterAddress);
}
}  // namespace

ScanDialog::ScanDialog(PortSetWindow& form, TransportFactory factory, QWidget* parent)
    : QDialog(parent),
      form_(form),
      runner_(std::make_unique<ScanRunner>(std::move(factory))),
      line_(new QLabel(this)),
      modes_(new QTabWidget(this)),
      stations_(new QLineEdit(QStringLiteral("1-247"), this)),
      lineStation_(new QSpinBox(this)),
      twoStopBits_(new QCheckBox(captionFor("Also 2 stop bits with no parity", "无校验时也试 2 个停止位"), this)),
      timeout_(new QSpinBox(this)),
      start_(new QPushButton(captionFor("Start", "开始"), this)),
      cancel_(new QPushButton(captionFor("Cancel", "取消"), this)),
      bar_(new QProgressBar(this)),
      status_(new QLabel(this)),
      results_(new QTreeWidget(this)),
      use_(new QPushButton(captionFor("Use", "使用"), this)),
      close_(new QPushButton(captionFor("Close", "关闭"), this)) {
    setObjectName(QStringLiteral("scanDialog"));
    setWindowTitle(captionFor("Scan", "扫描"));
    if (parent != nullptr)
        setWindowModality(Qt::WindowModal);  // the port window's OK waits until the scan window is closed
    resize(560, 520);

    line_->setObjectName(QStringLiteral("scanLine"));
    line_->setWordWrap(true);

    auto* stationsPage = new QWidget(modes_);
    auto* stationsForm = new QFormLayout(stationsPage);
    stations_->setObjectName(QStringLiteral("scanStations"));
    stations_->setToolTip(captionFor("Stations 1 to 247 (over TCP also 255), e.g. 1-247 or 3,17,20-30",
                                     "地址 1 到 247（TCP 时也可 255），例如 1-247 或 3,17,20-30"));
    stationsForm->addRow(captionFor("Stations:", "地址："), stations_);
    stationsForm->addRow(new QLabel(captionFor("Asks each station for its state at the line of the port window.",
                                               "按端口窗口的通讯设置逐个询问各地址的状态。"),
                                    stationsPage));
    // The tabs are added in the order of the Mode enum: startScan and showProgress compare the
    // current index with StationMode, so this page has to stay at index 0.
    modes_->addTab(stationsPage, captionFor("Stations", "查找地址"));

    auto* linePage = new QWidget(modes_);
    auto* lineForm = new QFormLayout(linePage);
    lineStation_->setObjectName(QStringLiteral("scanLineStation"));
    lineStation_->setRange(1, kStationCount);
    twoStopBits_->setObjectName(QStringLiteral("scanTwoStopBits"));
    lineForm->addRow(captionFor("Station:", "地址："), lineStation_);
    lineForm->addRow(twoStopBits_);
    lineForm->addRow(new QLabel(captionFor("Asks the station at every rate with no, even and odd parity, 8 data bits.",
                                           "以每种波特率及无、偶、奇校验（8 位数据）询问该地址。"),
                                linePage));
    modes_->addTab(linePage, captionFor("Line speed", "查找波特率"));
    modes_->setObjectName(QStringLiteral("scanModes"));

    timeout_->setObjectName(QStringLiteral("scanTimeout"));
    timeout_->setRange(static_cast<int>(kScanTimeoutMin.count()), static_cast<int>(kScanTimeoutMax.count()));
    timeout_->setValue(static_cast<int>(kScanTimeoutDefault.count()));
    timeout_->setSuffix(QStringLiteral(" ms"));
    timeout_->setToolTip(captionFor("How long each station has to answer", "每个地址的应答等待时间"));
    auto* timeoutRow = new QFormLayout;
    timeoutRow->addRow(captionFor("Time-out:", "超时："), timeout_);

    start_->setObjectName(QStringLiteral("scanStart"));
    cancel_->setObjectName(QStringLiteral("scanCancel"));
    bar_->setObjectName(QStringLiteral("scanProgress"));
    status_->setObjectName(QStringLiteral("scanStatus"));
    status_->setWordWrap(true);
    results_->setObjectName(QStringLiteral("scanResults"));
    results_->setColumnCount(ColumnCount);
    results_->setHeaderLabels(
        {captionFor("Station", "地址"), captionFor("Line", "通讯设置"), captionFor("Answer", "应答")});
    results_->setRootIsDecorated(false);
    results_->setSelectionMode(QAbstractItemView::SingleSelection);
    results_->header()->setStretchLastSection(true);
    results_->setColumnWidth(StationColumn, 60);
    results_->setColumnWidth(LineColumn, 90);
    use_->setObjectName(QStringLiteral("scanUse"));
    use_->setEnabled(false);
    close_->setObjectName(QStringLiteral("scanClose"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(line_);
    layout->addWidget(modes_);
    layout->addLayout(timeoutRow);
    auto* runRow = new QHBoxLayout;
    runRow->addWidget(start_);
    runRow->addWidget(cancel_);
    runRow->addStretch();
    layout->addLayout(runRow);
    layout->addWidget(bar_);
    layout->addWidget(status_);
    layout->addWidget(results_, 1);
    auto* endRow = new QHBoxLayout;
    endRow->addStretch();
    endRow->addWidget(use_);
    endRow->addWidget(close_);
    layout->addLayout(endRow);

    QObject::connect(start_, &QPushButton::clicked, this, [this] { startScan(); });
    QObject::connect(cancel_, &QPushButton::clicked, this, [this] { cancelScan(); });
    QObject::connect(close_, &QPushButton::clicked, this, [this] { reject(); });
    QObject::connect(use_, &QPushButton::clicked, this, [this] {
        // With no current item nothing happens; otherwise the item's top-level position is the
        // index into hits_.
        if (QTreeWidgetItem* item = results_->currentItem())
            useResult(results_->indexOfTopLevelItem(item));
    });
    QObject::connect(results_, &QTreeWidget::itemDoubleClicked, this,
                     [this](QTreeWidgetItem* item, int) { useResult(results_->indexOfTopLevelItem(item)); });
    // Use follows the current row: it is enabled as soon as a row becomes current, even during a
    // scan, and disabled when there is none.
    QObject::connect(results_, &QTreeWidget::currentItemChanged, this,
                     [this](QTreeWidgetItem* item, QTreeWidgetItem*) { use_->setEnabled(item != nullptr); });

    start_->setDefault(true);
    // Sets the idle state of the buttons before the window is first shown: Start usable, Cancel
    // not.
    setRunning(false);
    // A range of 0 to 0 would make the bar show a moving busy indicator; 0 to 1 at value 0 shows
    // it empty.
    bar_->setRange(0, 1);
    bar_->setValue(0);
    refreshLine();
}

// The runner goes first (its worker ends), then the inbox with what it still held.
ScanDialog::~ScanDialog() {
    // Members are destroyed in reverse order of declaration, which would take inbox_ before
    // runner_; resetting here turns that round, so the inbox is still there while the runner ends.
    runner_.reset();
}

// Reads the form's choice afresh on each call, so the result follows what is set in the port
// window at that moment, applied or not.
Modbusinis ScanDialog::portLine() const {
    const PortSetChoice c = form_.choice();
    Modbusinis s;
    // Without a port the address stays empty, which refreshLine shows as "(none)"; the other
    // settings are filled in regardless.
    if (c.hasPort)
        s.Address = c.address;
    s.BaudRate = c.baudRate;
    s.DataBits = c.dataBits;
    s.Parity = c.parity;
    s.StopBits = c.stopBits;
    s.InverterAddress = c.inverterAddress;
    return s;
}

void ScanDialog::refreshLine() {
    const Modbusinis s = portLine();
    const QString port = s.Address.isEmpty() ? captionFor("(none)", "（无）") : s.Address;
    line_->setText(captionFor("Port %1, %2, station %3 (from the port window)", "端口 %1，%2，地址 %3（来自端口窗口）")
                       .arg(port, scanLineText(s), stationText(s)));
    if (!scanRunning())
        lineStation_->setValue(std::clamp<int>(s.InverterAddress, 1, kStationCount));
}

bool ScanDialog::scanRunning() const {
    return running_;
}

// Switches only the controls; running_ is set separately by startScan and showFinished. The tabs
// and time-out are locked during a scan, so the current tab keeps naming the kind of scan under
// way.
void ScanDialog::setRunning(bool running) {
    start_->setEnabled(!running);
    cancel_->setEnabled(running);
    modes_->setEnabled(!running);
    timeout_->setEnabled(!running);
}

void ScanDialog::showStatus(const QString& text, bool problem) {
    status_->setText(text);
    status_->setStyleSheet(problem ? QStringLiteral("color: #b00000;") : QString());
}

bool ScanDialog::startScan() {
    if (scanRunning())
        return false;
    refreshLine();
    Modbusinis line = portLine();
    const std::chrono::milliseconds timeout(timeout_->value());
    QString why;
    std::optional<ScanPlan> plan;
    if (modes_->currentIndex() == StationMode) {
        plan = planStationScan(line, stations_->text(), timeout, &why);
    } else {
        line.InverterAddress = static_cast<uint8_t>(lineStation_->value());
        plan = planLineScan(line, timeout, twoStopBits_->isChecked(), &why);
    }
    // A refused plan returns before anything is cleared or the port is freed, so the earlier
    // results stay listed and usable.
    if (!plan) {
        showStatus(captionFor("Not started: %1", "未开始：%1").arg(why), true);
        return false;
    }
    // The tree and hits_ are emptied together to keep rows and indexes in step.
    results_->clear();
    hits_.clear();
    use_->setEnabled(false);
    // Without a release callback the future stays invalid, the same as when the callback had
    // nothing to free. A valid one is handed to the runner, not waited for here, as that would
    // block the GUI thread.
    const std::shared_future<void> portFree = release_ ? release_(line) : std::shared_future<void>();
    portTaken_ = portFree.valid();
    // Counted now because the plan is moved into the runner below.
    const int total = static_cast<int>(plan->probes.size());
    // The callbacks capture this and go through the poster of inbox_, a member of the window, so
    // they touch the widgets on the GUI thread only.
    ScanReports reports{inbox_.poster(), [this](const ScanProgress& p) { showProgress(p); },
                        [this](const ScanHit& hit) { addResult(hit); },
                        [this](const ScanOutcome& outcome) { showFinished(outcome); }};
    if (!runner_->start(std::move(*plan), portFree, std::move(reports)))
        return false;
    // Set only once the runner has accepted the plan. The reports are queued for this same thread,
    // so none can be handled before this function has finished setting up the window.
    running_ = true;
    bar_->setRange(0, std::max(total, 1));
    bar_->setValue(0);
    showStatus(
        portTaken_
            ? captionFor("Closing the link on %1 for the scan...", "正在为扫描关闭 %1 上的连接...").arg(line.Address)
            : captionFor("Scanning...", "正在扫描..."),
        false);
    setRunning(true);
    return true;
}

void ScanDialog::cancelScan() {
    if (!scanRunning())
        return;
    runner_->cancel();
    // The disabled button also serves as the mark of a cancel under way: showProgress checks it
    // and leaves the status text alone. running_ stays true until the runner reports the end.
    cancel_->setEnabled(false);
    showStatus(captionFor("Cancelling after the station under way...", "当前询问完成后取消..."), false);
}

void ScanDialog::addResult(const ScanHit& hit) {
    auto* item = new QTreeWidgetItem(results_);
    item->setText(StationColumn, stationText(hit.settings));
    item->setText(LineColumn, scanLineText(hit.settings));
    item->setText(AnswerColumn, scanAnswerText(hit));
    // The cell has the short answer; the full error text, if any, is in its tooltip.
    if (!hit.read.error.isEmpty())
        item->setToolTip(AnswerColumn, hit.read.error);
    // Rows without a drive present are listed too, in grey, and are left out of the found count.
    if (!hit.present())
        for (int c = 0; c < ColumnCount; ++c) item->setForeground(c, QBrush(Qt::gray));
    // Appended for every row, grey ones included; skipping one would shift the indexes useResult
    // uses for all later rows.
    hits_.push_back(hit);
}

void ScanDialog::showProgress(const ScanProgress& progress) {
    bar_->setMaximum(std::max(progress.total, 1));
    // Held within the maximum, since QProgressBar ignores a value outside its range. The maximum
    // is at least 1, again to avoid the busy indicator.
    bar_->setValue(std::min(progress.done, std::max(progress.total, 1)));
    const Modbusinis& asking = progress.asking;
    if (!cancel_->isEnabled() || asking.Address.isEmpty())
        return;  // cancelling, or past the last probe
    // Counts only hits with a drive present: with 5 rows listed, 2 of them grey, the text says 3
    // found.
    const int found =
        static_cast<int>(std::count_if(hits_.begin(), hits_.end(), [](const ScanHit& h) { return h.present(); }));
    const QString what = modes_->currentIndex() == StationMode
                             ? captionFor("station %1", "地址 %1").arg(stationText(asking))
                             : scanLineText(asking);
    showStatus(captionFor("Asking %1 (%2 of %3), %4 found", "正在询问 %1（%2 / %3），已找到 %4")
                   .arg(what)
                   .arg(progress.done + 1)
                   .arg(progress.total)
                   .arg(found),
               false);
}

void ScanDialog::showFinished(const ScanOutcome& out) {
    // Cleared first, so that a new scan can start and refreshLine updates the station box again.
    running_ = false;
    setRunning(false);
    QString text;
    bool problem = false;
    // The order of the cases matters: an error is reported even if the scan was also cancelled,
    // and a cancelled scan with nothing found is not shown as a wiring problem.
    if (!out.error.isEmpty()) {
        // Advice, when there is some, replaces the raw error text.
        text = captionFor("Stopped: %1", "已停止：%1").arg(out.advice.isEmpty() ? out.error : out.advice);
        problem = true;
    } else if (out.cancelled) {
        text = captionFor("Cancelled after %1 of %2: %3 found", "已取消（%1 / %2）：找到 %3")
                   .arg(out.asked)
                   .arg(out.total)
                   .arg(out.found());
    } else if (out.found() == 0) {
        text = captionFor("Nothing answered in %1 tries: check the wiring and the line settings",
                          "%1 次询问均无应答：请检查接线和通讯设置")
                   .arg(out.asked);
        problem = true;
    } else {
        text = captionFor("Done: %1 found in %2 tries. Double-click one to put it into the port window.",
                          "完成：%2 次询问找到 %1 个。双击结果填入端口窗口。")
                   .arg(out.found())
                   .arg(out.asked);
    }
    // Added to whatever the outcome was, because the link closed for the scan is not reopened by
    // this window.
    if (portTaken_)
        text += captionFor(" The link is closed: press OK in the port window to connect again.",
                           " 连接已关闭：在端口窗口按 OK 重新连接。");
    showStatus(text, problem);
}

// Only fills in the port window's boxes; connecting is left to its OK button. Each refusal of a
// listed row gives its reason in the status line, while a row out of range returns false silently.
bool ScanDialog::useResult(int row) {
    // The negative check comes first: cast to size_t, -1 would become a huge number, and
    // indexOfTopLevelItem returns -1 for an item it does not find.
    if (row < 0 || static_cast<std::size_t>(row) >= hits_.size())
        return false;
    const ScanHit& hit = hits_[static_cast<std::size_t>(row)];
    // Closed marks a line that was never asked, so its settings say nothing about a drive.
    if (hit.read.kind == LinkError::Closed) {
        showStatus(captionFor("This line was not asked: nothing to use", "该设置未询问：无可使用的结果"), true);
        return false;
    }
    if (!form_.selectLine(hit.settings)) {
        showStatus(captionFor("Station %1 cannot be chosen in the port window", "端口窗口中无法选择地址 %1")
                       .arg(stationText(hit.settings)),
                   true);
        return false;
    }
    showStatus(captionFor("Station %1, %2 put into the port window: press OK there to connect",
                          "地址 %1、%2 已填入端口窗口：在那里按 OK 连接")
                   .arg(stationText(hit.settings), scanLineText(hit.settings)),
               false);
    // The form's choice has just changed, so the line shown at the top is read again.
    refreshLine();
    // During a scan the window stays open to show progress and further results; otherwise it makes
    // way for the port window, where OK is pressed next.
    if (!scanRunning()) {
        hide();
        form_.raise();
        form_.activateWindow();
    }
    return true;
}

void ScanDialog::showEvent(QShowEvent* event) {
    // The port window may have changed while this one was hidden, so the line is read again at
    // each showing.
    refreshLine();
    QDialog::showEvent(event);
}

void ScanDialog::closeEvent(QCloseEvent* event) {
    cancelScan();
    QDialog::closeEvent(event);
}

void ScanDialog::reject() {
    // The dialog is only hidden, not destroyed, so the runner's final report still arrives and
    // showFinished resets the buttons. Shown again before that, the window still counts as
    // scanning.
    cancelScan();
    QDialog::reject();
}

}  // namespace vdx
