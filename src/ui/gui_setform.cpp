/*
 * Lets the user pick a port or Modbus TCP address, the line settings, station and model, and the
 * link's time-out, retries and block reading. Item positions carry the meaning: choice() turns
 * picked indexes into settings through tables in the same order, and selectLine() goes the other
 * way. The port box runs parallel to ports_, with the TCP entry as one extra last item, and
 * lastPort_ is the item to go back to when no address is given. OK and Enter both reach confirm(),
 * which calls the OK handler only when the advanced fields pass; applying the settings is left to
 * that handler.
 */
#include "ui/gui_setform.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <algorithm>

#include "common/logging.h"
#include "common/captions.h"
#include "common/language.h"
#include "link/settings.h"
#include "models/catalogue.h"
#include "ui/colors.h"
#include "ui/compact_combo.h"
#include "values/keycodes.h"
#include "values/param_transfer.h"

vdx::PortSetWindow* PortSetForm = nullptr;

namespace vdx {

namespace {
constexpr int kWidth = 210;
constexpr int kHeight = 460;
constexpr uint32_t kPanelColour = 13421772;  // light grey
// Rows are 50 pixels apart: the label sits at the top and the box 20 lower, 30 high, so row 1 ends
// at 5 + 20 + 30 = 55, where row 2 starts. The last row ends at 405, above the buttons at 420.
constexpr std::array<int, 8> kRowTops{5, 55, 105, 155, 205, 255, 305, 355};
constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kAdvancedWidth = 210;  // the advanced part, right of the rows
}  // namespace

// The labels are in row order, the same order in which the constructor fills the boxes, so a row
// moved in one place must be moved in the other.
PortSetCaptions portSetCaptions(std::string_view language) {
    return PortSetCaptions{
        captionFor(language, "Set", "设置"),
        {captionFor(language, "COM", "通讯端口"), captionFor(language, "Baud Rate", "波特率"),
         captionFor(language, "Byte", "Byte"), captionFor(language, "Odd-even", "奇偶效验"),
         captionFor(language, "Stop Bit", "停止位"), captionFor(language, "Flow Control", "流量控制"),
         captionFor(language, "Slave Address", "设备地址"), captionFor(language, "VFD model", "VFD 型号")},
    };
}

// Each arg() call fills the lowest-numbered marker still left, so the calls must stay in the order
// of %1 to %5. The texts are assigned to the members by position.
AdvancedCaptions advancedCaptions(std::string_view language) {
    return AdvancedCaptions{
        captionFor(language, "Advanced", "高级"),
        captionFor(language, "Response time-out (ms)", "响应超时 (ms)"),
        captionFor(language, "Retries", "重试次数"),
        captionFor(language, "Read blocks of up to", "按块读取，每块最多"),
        captionFor(language, "registers", "个寄存器"),
        captionFor(language,
                   "Time-out %1 to %2 ms, retries 0 to %3, blocks of %4 to %5 registers. "
                   "500 ms, 0 retries and the fast read off are what the link always did.",
                   "超时 %1 到 %2 ms，重试 0 到 %3 次，每块 %4 到 %5 个寄存器。"
                   "500 ms、不重试、不按块读取即原有的通讯方式。")
            .arg(kMinResponseTimeoutMs)
            .arg(kMaxResponseTimeoutMs)
            .arg(kMaxRetries)
            .arg(kMinReadBlock)
            .arg(kMaxReadBlockRegisters),
        captionFor(language, ">>", ">>"),
        captionFor(language, "<<", "<<"),
    };
}

// An item's index is its station number less one, which choice() and selectLine() rely on: index 0
// is "01#Inverter" and index 99 is "100#Inverter".
QStringList stationItems() {
    QStringList items;
    items.reserve(kStationCount);
    for (int station = 1; station <= kStationCount; ++station) items << QString::asprintf("%02d#Inverter", station);
    return items;
}

PortSetWindow::PortSetWindow(std::vector<PortListEntry> ports, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      ports_(std::move(ports)) {
    const PortSetCaptions captions = portSetCaptions(VDX_language);
    setWindowTitle(captions.caption);
    // The panel fills the client area, so the client area is the panel's size
    // and every row and the OK button stay inside it.
    setFixedSize(kWidth, kHeight);

    pnl_ = newFilledPanel(this, QRect(0, 0, kWidth, kHeight), kPanelColour);

    QStringList rowItems[8];
    // The items are added in the order of ports_, so an item's index is also its port's index. The
    // TCP entry follows them without a port of its own, and its index equals ports_.size().
    for (const PortListEntry& port : ports_) rowItems[0] << port.name + QLatin1Char('=') + port.description;
    rowItems[0] << tcpEntryText();
    // These fixed lists have to keep the order of the baudData tables, because choice() uses the
    // index and never reads the text: "9600" is item 1 and comes back as baudData2[1].
    rowItems[1] = {"4800", "9600", "14400", "19200", "28800", "38400", "57600", "115200"};
    rowItems[2] = {"5", "6", "7", "8"};
    rowItems[3] = {"None", "Odd", "Even"};
    rowItems[4] = {"1", "2"};
    rowItems[5] = {"None", "XON/XOFF", "RTS/CTS", "DTR/DSR"};
    rowItems[6] = stationItems();
    for (const std::string_view model : modelChoices())
        rowItems[7] << QString::fromUtf8(model.data(), qsizetype(model.size()));
    // Starts with the first port, 9600 baud, 8 data bits, no parity, 1 stop bit, no flow control,
    // station 1 and the first model.
    constexpr std::array<int, 8> kStartIndex{0, 1, 3, 0, 0, 0, 0, 0};

    for (std::size_t row = 0; row < 8; ++row) {
        const int top = kRowTops[row];
        labels_[row] = new QLabel(captions.labels[row], pnl_);
        labels_[row]->setGeometry(10, top, 190, 30);
        labels_[row]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        combos_[row] = new QComboBox(pnl_);  // not editable: pick only
        combos_[row]->setGeometry(10, top + 20, 190, 30);
        combos_[row]->addItems(rowItems[row]);
        // A row without items, such as the model list when there are no models, gets no selection.
        combos_[row]->setCurrentIndex(rowItems[row].isEmpty() ? -1 : kStartIndex[row]);
        useListPopup(combos_[row]);  // the station list has 247 rows
    }
    if (ports_.empty())
        combos_[0]->setCurrentIndex(-1);  // "Modbus TCP..." is picked, never chosen for the user

    // QComboBox emits activated only for a choice by the user, not for setCurrentIndex, so
    // chooseTcp can reset the box without being called again. The last index is worked out at each
    // choice because added addresses move the TCP entry down.
    QObject::connect(combos_[0], &QComboBox::activated, this, [this](int index) {
        if (index == combos_[0]->count() - 1)
            chooseTcp();
        else
            lastPort_ = index;
    });

    Btn1_ = new QPushButton(QStringLiteral("OK"), pnl_);
    Btn1_->setGeometry(60, 420, 88, 28);
    QObject::connect(Btn1_, &QPushButton::clicked, this, [this] { confirm(); });

    // The advanced part: a panel of its own right of the rows, hidden until
    // the toggle beside OK shows it.
    const AdvancedCaptions advanced = advancedCaptions(VDX_language);
    advancedButton_ = new QPushButton(advanced.show, pnl_);
    advancedButton_->setObjectName(QStringLiteral("advancedButton"));
    advancedButton_->setGeometry(156, 420, 44, 28);
    advancedButton_->setToolTip(advanced.title);
    QObject::connect(advancedButton_, &QPushButton::clicked, this, [this] { setAdvancedShown(!advancedShown()); });
    // Lies just outside the window's normal width of 210; setAdvancedShown has to widen the window
    // as well as show the panel.
    pnlAdvanced_ = newFilledPanel(this, QRect(kWidth, 0, kAdvancedWidth, kHeight), kPanelColour);
    pnlAdvanced_->setObjectName(QStringLiteral("advancedPanel"));
    pnlAdvanced_->hide();
    const auto newLabel = [this](const QString& text, const QRect& at) {
        auto* label = new QLabel(text, pnlAdvanced_);
        label->setGeometry(at);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    };
    const auto newEdit = [this](const char* name, int value, const QRect& at) {
        auto* edit = new QLineEdit(QString::number(value), pnlAdvanced_);
        edit->setObjectName(QLatin1String(name));
        edit->setGeometry(at);
        return edit;
    };
    QLabel* title = newLabel(advanced.title, QRect(10, 5, 190, 30));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    newLabel(advanced.responseTimeout, QRect(10, 55, 190, 30));
    // The time-out and retries start at the same values that choice() falls back to.
    timeoutEdit_ = newEdit("responseTimeout", kDefaultResponseTimeoutMs, QRect(10, 75, 190, 30));
    newLabel(advanced.retries, QRect(10, 105, 190, 30));
    retriesEdit_ = newEdit("retries", 0, QRect(10, 125, 190, 30));
    fastReadBox_ = new QCheckBox(advanced.fastRead, pnlAdvanced_);
    fastReadBox_->setObjectName(QStringLiteral("fastRead"));
    fastReadBox_->setGeometry(10, 155, 190, 30);
    fastReadBox_->setChecked(false);  // one request per parameter, as the drive always saw it
    fastReadBox_->setToolTip(
        captionFor("DownLoad reads runs of consecutive parameters with one request; "
                   "a run the drive refuses is read one by one",
                   "下载时连续参数一次读取；变频器拒绝时逐个读取"));
    readBlockEdit_ = newEdit("readBlock", kFastReadBlock, QRect(10, 180, 80, 30));
    readBlockEdit_->setEnabled(false);  // the block size counts with the fast read ticked
    // toggled is emitted only on a change, so the field's first state had to be set by hand above
    // to match the unticked box.
    QObject::connect(fastReadBox_, &QCheckBox::toggled, readBlockEdit_, &QWidget::setEnabled);
    newLabel(advanced.registers, QRect(96, 186, 104, 30));
    QLabel* ranges = newLabel(advanced.ranges, QRect(10, 225, 190, 120));
    ranges->setWordWrap(true);

    // Beside OK, in the strip below the rows: nothing else moves.
    scanButton_ = new QPushButton(captionFor("Scan...", "扫描..."), pnl_);
    scanButton_->setObjectName(QStringLiteral("portScan"));
    scanButton_->setGeometry(4, 420, 52, 28);
    scanButton_->setToolTip(captionFor("Find the drive's station or line speed", "查找变频器的地址或波特率"));
    // The handler is looked up at each click, so it can be set or replaced after construction;
    // without one the button does nothing.
    QObject::connect(scanButton_, &QPushButton::clicked, this, [this] {
        if (scanHandler_)
            scanHandler_();
    });

    // Centres the narrow form of the window. In an area of 1920 x 1040 at the origin the centre is
    // (959, 519), which puts the corner at (854, 289). Without a screen the position is left to
    // the platform.
    if (const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kWidth / 2, kHeight / 2));
    }

    // Key preview at the level of the native windows (this one and the
    // drop-down lists of its combo boxes): each key is seen once, before any
    // control, whichever control has the focus.
    qApp->installEventFilter(this);
}

// Ends in one of two ways: a valid address is added and selected, or the box goes back to the port
// picked before. Cancelling does so silently, a bad address after a warning.
void PortSetWindow::chooseTcp() {
    QComboBox* box = combos_[0];
    // Kept for the life of the program and shared by all windows of this class. It changes only
    // after an address was accepted, so a mistyped one is not offered next time.
    static QString last = QStringLiteral("192.168.1.10:502");
    std::optional<QString> answer;
    // A prompt that has been set takes the place of the input dialog; an empty optional from it
    // counts as Cancel.
    if (tcpPrompt_) {
        answer = tcpPrompt_(last);
    } else {
        bool ok = false;
        const QString text = QInputDialog::getText(
            this, tcpEntryText(),
            captionFor("Host or address of the drive or gateway, and its port (502 unless given):",
                       "变频器或网关的主机名或地址及端口（默认 502）："),
            QLineEdit::Normal, last, &ok);
        if (ok)
            answer = text;
    }
    QString error;
    const QString address = answer ? QStringLiteral("tcp://") + answer->trimmed() : QString();
    if (!answer || !parseTcpAddress(address, &error)) {
        if (answer)
            QMessageBox::warning(this, tcpEntryText(), error);
        // The box still shows the TCP entry, which has no port behind it; left there, choice()
        // would report no port.
        box->setCurrentIndex(lastPort_);
        return;
    }
    last = answer->trimmed();
    addTcpEntry(address);
}

void PortSetWindow::addTcpEntry(const QString& address) {
    QComboBox* box = combos_[0];
    // The address goes into the list above the entry, as a port of its own.
    const int at = box->count() - 1;
    // Appending to ports_ and inserting before the last item gives both the same index. With two
    // ports the box has three items, so the address becomes item 2 and ports_[2], and the TCP
    // entry moves to 3.
    ports_.push_back({address, QStringLiteral("Modbus TCP")});
    box->insertItem(at, address + QStringLiteral("=Modbus TCP"));
    box->setCurrentIndex(at);
    lastPort_ = at;
}

// Known entries are searched first, so an address already listed is selected and not added again.
// An unknown name is added only when it is a valid TCP address; otherwise the result is false and
// the selection stays.
bool PortSetWindow::selectPort(const QString& address) {
    for (std::size_t i = 0; i < ports_.size(); ++i) {
        if (ports_[i].name == address) {
            combos_[0]->setCurrentIndex(static_cast<int>(i));
            lastPort_ = static_cast<int>(i);
            return true;
        }
    }
    if (!isTcpAddress(address) || !parseTcpAddress(address))
        return false;
    addTcpEntry(address);
    return true;
}

// The text must match an item exactly, upper and lower case included; with no match the selection
// stays as it was.
bool PortSetWindow::selectModel(const QString& model) {
    const int index = combos_[7]->findText(model);
    if (index < 0)
        return false;
    combos_[7]->setCurrentIndex(index);
    return true;
}

// A readBlock of 0 means the fast read is off. The number in the block field is then left alone,
// so ticking the box later brings back a usable size and not 0.
void PortSetWindow::setLinkOptions(int responseTimeout, int retries, int readBlock) {
    timeoutEdit_->setText(QString::number(responseTimeout));
    retriesEdit_->setText(QString::number(retries));
    fastReadBox_->setChecked(readBlock != 0);
    if (readBlock != 0)
        readBlockEdit_->setText(QString::number(readBlock));
}

// The size is fixed, so it has to be set anew: 420 wide with the advanced part, 210 without, at
// the same height.
void PortSetWindow::setAdvancedShown(bool shown) {
    pnlAdvanced_->setVisible(shown);
    setFixedSize(shown ? kWidth + kAdvancedWidth : kWidth, kHeight);
    const AdvancedCaptions advanced = advancedCaptions(VDX_language);
    advancedButton_->setText(shown ? advanced.hide : advanced.show);
}

bool PortSetWindow::advancedShown() const {
    // isVisible() would be false whenever the window itself is not shown, even with the panel
    // switched on; isHidden() tells the panel's own state.
    return !pnlAdvanced_->isHidden();
}

// Returns the first problem in the order time-out, retries, read block, or an empty text. `field`
// may be null and is written only when there is a problem.
QString PortSetWindow::optionsProblem(QWidget** field) const {
    // Each field is checked on its own, the others at their defaults.
    struct Check {
        QLineEdit* edit;
        // A pointer to member lets one loop put each field's number into its own place in the
        // record.
        int32_t Modbusinis::*member;
        const char* notNumber;
        const char* notNumberCn;
    };
    const Check checks[] = {
        {timeoutEdit_, &Modbusinis::ResponseTimeout, "The response time-out must be a whole number of milliseconds.",
         "响应超时必须为整数毫秒。"},
        {retriesEdit_, &Modbusinis::Retries, "The retry count must be a whole number.", "重试次数必须为整数。"},
        {readBlockEdit_, &Modbusinis::ReadBlock, "The read block must be a whole number of registers.",
         "每块寄存器数必须为整数。"},
    };
    for (const Check& check : checks) {
        // With the fast read off the block size is not used, as choice() then reports 0, so
        // whatever stands in the field must not hold up OK.
        if (check.edit == readBlockEdit_ && !fastReadBox_->isChecked())
            continue;
        bool number = false;
        // A fresh record each round keeps a bad value in one field from being reported against
        // another.
        Modbusinis record;
        record.*check.member = check.edit->text().trimmed().toInt(&number);
        // "abc" and "1.5" fail the conversion and get the not-a-number text; " 500 " is trimmed,
        // converts and goes on to the range check.
        const QString problem = number ? linkOptionsProblem(record) : captionFor(check.notNumber, check.notNumberCn);
        if (!problem.isEmpty()) {
            if (field != nullptr)
                *field = check.edit;
            return problem;
        }
    }
    return {};
}

// The window stays open after a successful check unless the handler hides it. With a problem the
// handler is not called at all.
void PortSetWindow::confirm() {
    QWidget* field = nullptr;
    const QString problem = optionsProblem(&field);
    if (problem.isEmpty()) {
        if (problemBox_ != nullptr)
            problemBox_->hide();
        if (okHandler_)
            okHandler_();
        return;
    }
    // The field may be in the hidden panel, where it could not be seen or take the focus.
    setAdvancedShown(true);
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        edit->setFocus();
        edit->selectAll();
    }
    // Made at the first problem and reused after that. It is not modal, so confirm() returns at
    // once and the user can correct the field while the message stays in view.
    if (problemBox_ == nullptr) {
        problemBox_ = new QMessageBox(QMessageBox::Warning, windowTitle(), QString(), QMessageBox::Ok, this);
        problemBox_->setObjectName(QStringLiteral("linkOptionsProblem"));
        problemBox_->setModal(false);
    }
    problemBox_->setText(problem);
    problemBox_->setInformativeText(
        captionFor("Nothing was applied; the settings in force stay.", "未应用任何设置，当前设置不变。"));
    problemBox_->show();
}

QString tcpEntryText() {
    return captionFor("Modbus TCP...", "Modbus TCP...");
}

QComboBox* PortSetWindow::combo(int row) const {
    // Rows count from 1 here and from 0 in the array; a number outside 1 to 8 gives null.
    return row >= 1 && row <= 8 ? combos_[static_cast<std::size_t>(row - 1)] : nullptr;
}

QLabel* PortSetWindow::label(int row) const {
    return row >= 1 && row <= 8 ? labels_[static_cast<std::size_t>(row - 1)] : nullptr;
}

// Reads the widgets as they stand, without the checks of confirm(), so every value has a fallback
// for a missing selection or an unreadable number.
PortSetChoice PortSetWindow::choice() const {
    PortSetChoice c;
    const auto index = [this](int row) { return combo(row)->currentIndex(); };
    const int port = index(1);
    // No selection (-1) and the TCP entry (index ports_.size()) both fail this test and leave
    // hasPort and address at their defaults.
    if (port >= 0 && static_cast<std::size_t>(port) < ports_.size()) {
        c.hasPort = true;
        c.address = ports_[static_cast<std::size_t>(port)].name;
    }
    const auto pick = [](const auto& list, int i, auto fallback) {
        return i >= 0 && static_cast<std::size_t>(i) < list.size() ? list[static_cast<std::size_t>(i)] : fallback;
    };
    c.baudRate = pick(baudData2, index(2), baudData2[1]);
    c.dataBits = pick(baudData3, index(3), baudData3[3]);
    const std::string_view parity = pick(baudData4, index(4), baudData4[0]);
    c.parity = QString::fromLatin1(parity.data(), qsizetype(parity.size()));
    c.stopBits = pick(baudData5, index(5), baudData5[0]);
    const int station = index(7);
    // Index 0 is station 1 and index 246 is station 247, which still fits in eight bits; without a
    // selection station 1 is taken.
    c.inverterAddress = static_cast<uint8_t>(station >= 0 && station < kStationCount ? station + 1 : 1);
    c.model = combo(8)->currentText();
    // confirm() refuses text that is not a number, so the fallback matters when choice() is called
    // without passing through OK.
    const auto number = [](const QLineEdit* edit, int32_t fallback) {
        bool ok = false;
        const int value = edit->text().trimmed().toInt(&ok);
        return ok ? value : fallback;
    };
    c.responseTimeout = number(timeoutEdit_, kDefaultResponseTimeoutMs);
    c.retries = number(retriesEdit_, 0);
    c.readBlock = fastReadBox_->isChecked() ? number(readBlockEdit_, 0) : 0;
    return c;
}

// All or nothing: the indexes are worked out first, and one value missing from its table returns
// false before any box has changed. The port, flow control and model rows are not touched.
bool PortSetWindow::selectLine(const Modbusinis& settings) {
    const auto indexOf = [](const auto& list, const auto& value) {
        const auto at = std::find(list.begin(), list.end(), value);
        return at == list.end() ? -1 : static_cast<int>(at - list.begin());
    };
    // Needs a name of its own because the string_view below points into it; a temporary would be
    // gone before the comparison.
    const QByteArray parity = settings.Parity.toLatin1();
    const std::array<int, 5> rows{2, 3, 4, 5, 7};
    // Runs parallel to `rows`: each index belongs to the row number at the same position.
    const std::array<int, 5> items{
        indexOf(baudData2, settings.BaudRate), indexOf(baudData3, settings.DataBits),
        indexOf(baudData4, std::string_view(parity.constData(), size_t(parity.size()))),
        indexOf(baudData5, settings.StopBits),
        settings.InverterAddress >= 1 && settings.InverterAddress <= kStationCount ? settings.InverterAddress - 1 : -1};
    if (std::find(items.begin(), items.end(), -1) != items.end())
        return false;
    for (std::size_t i = 0; i < rows.size(); ++i) combo(rows[i])->setCurrentIndex(items[i]);
    return true;
}

bool PortSetWindow::ownsWindow(const QWindow* window) const {
    if (window == nullptr)
        return false;
    if (window == windowHandle())
        return true;
    // An open drop-down list is a top-level window of its own, and the keys arrive there while it
    // is open. A list without a native window yet has a null handle, which cannot match because
    // null was turned away above.
    for (const QComboBox* box : combos_) {
        const QWidget* popup = box->view()->window();
        if (popup != nullptr && popup != this && popup->windowHandle() == window)
            return true;
    }
    return false;
}

bool PortSetWindow::eventFilter(QObject* watched, QEvent* event) {
    // Installed on the application, this filter sees the events of the whole program, so the cheap
    // tests come first. The same key press is later delivered to the focused widget too;
    // isWindowType() lets only the native window's copy through and makes the cast below valid.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType())
        return false;
    if (!ownsWindow(static_cast<QWindow*>(watched)))
        return false;
    // True for Enter and Escape keeps them from the controls; other keys travel on as usual.
    return previewKey(*static_cast<QKeyEvent*>(event));
}

bool PortSetWindow::previewKey(const QKeyEvent& key) {
    const int code = windowsVirtualKey(key.key(), key.modifiers());
    printLine(keyEchoLine(key.key(), key.modifiers(), QStringLiteral("PortSetForm快捷键触发")));
    if (code == kEnter) {
        // Enter inside an open drop-down list takes the highlighted item
        // first, as it would without the preview, then applies.
        for (QComboBox* box : combos_) {
            if (box->view()->isVisible()) {
                const int row = box->view()->currentIndex().row();
                if (row >= 0)
                    box->setCurrentIndex(row);
                box->hidePopup();
                // setCurrentIndex does not emit activated, so the TCP entry needs the same
                // handling here that the connection in the constructor gives a choice by mouse.
                if (box == combos_[0] && row >= 0 && row == box->count() - 1)
                    chooseTcp();
            }
        }
        Btn1_->click();
        return true;
    }
    // Closes open lists and the problem message along with the window, since they are windows of
    // their own. Hiding destroys nothing, so the selections are still there when the window is
    // shown again.
    if (code == kEscape) {
        for (QComboBox* box : combos_)
            if (box->view()->isVisible())
                box->hidePopup();
        if (problemBox_ != nullptr)
            problemBox_->hide();
        hide();
        return true;
    }
    return false;
}

}  // namespace vdx

// PortSetForm is set before the handler can run; the handler gets no arguments, so it can read the
// choices through that pointer. With an owner the window is its Qt child and is deleted along with
// it.
void Gui_setform(std::vector<vdx::PortListEntry> ports, QWidget* owner, std::function<void()> onOk) {
    PortSetForm = new vdx::PortSetWindow(std::move(ports), owner);
    PortSetForm->setOkHandler(std::move(onOk));
    PortSetForm->show();
}
