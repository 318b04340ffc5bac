#include "ui/gui_control.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "common/captions.h"
#include "common/logging.h"
#include "link/modbus.h"
#include "link/register_map.h"
#include "models/catalogue.h"
#include "ui/colors.h"
#include "ui/compact_combo.h"
#include "values/dial_gauges.h"
#include "ui/gui_ImageButton.h"
#include "values/speed_setpoint.h"
#include "values/keycodes.h"
#include "values/monitor_choice.h"
#include "ui/widget_globals.h"

vdx::ImageView* img_RUN = nullptr;
vdx::ImageView* img_F_R = nullptr;
vdx::ImageView* img_ERR = nullptr;
vdx::ImageView* img_STOP = nullptr;
vdx::ImageView* img_COM = nullptr;

vdx::ImageView* mainImg_0750 = nullptr;
vdx::ImageView* mainImg_1000 = nullptr;
vdx::ImageView* mainImg_1500 = nullptr;
vdx::ImageView* mainImg_3000 = nullptr;

vdx::NeedleBox* paintbox_zz = nullptr;
vdx::NeedleBox* canvas2 = nullptr;
vdx::DialHub* dialHub = nullptr;

QLineEdit* editSetpoint = nullptr;
QLineEdit* editSpeed = nullptr;
QComboBox* RangeSet = nullptr;

QComboBox* data_display_set1 = nullptr;
QComboBox* data_display_set2 = nullptr;
QComboBox* data_display_set3 = nullptr;
QComboBox* data_display_set4 = nullptr;
QComboBox* data_display_set5 = nullptr;
QComboBox* data_display_set6 = nullptr;
QTextEdit* data_display_out1 = nullptr;
QTextEdit* data_display_out2 = nullptr;
QTextEdit* data_display_out3 = nullptr;
QTextEdit* data_display_out4 = nullptr;
QTextEdit* data_display_out5 = nullptr;
QTextEdit* data_display_out6 = nullptr;

QLabel* lbl_Fault = nullptr;
QPushButton* btn_FaultRecord = nullptr;

const std::array<vdx::data_display, 6> data_display_s{{
    {data_display_set1, data_display_out1},
    {data_display_set2, data_display_out2},
    {data_display_set3, data_display_out3},
    {data_display_set4, data_display_out4},
    {data_display_set5, data_display_out5},
    {data_display_set6, data_display_out6},
}};

std::atomic<bool> canvas_QC{false};
double a_cache = 0;
double a2_cache = 0;

namespace {

// Where the slots' selections are published for the poller (GUI thread only).
vdx::PageState* publishedState = nullptr;

struct SlotPosition {
    int left;
    int top;  // of the combo box; the read-out panel lies 30 pixels lower
};
constexpr SlotPosition kSlotPositions[6] = {{835, 80}, {1050, 80}, {835, 195}, {1050, 195}, {835, 310}, {1050, 310}};

struct LampPosition {
    vdx::ImageView** lamp;
    int top;
    const char* english;  // the lamp's label printed on the background
    const char* chinese;
};
constexpr int kLampLeft = 87;

constexpr uint32_t kReadoutColor = 16777215;       // white on the read-outs' dark grey
constexpr uint32_t kStaleReadoutColor = 0xA0A0A0;  // a lighter grey: the value is no longer current
constexpr uint32_t kStaleSpeedTextColor = 0x909090;

// Whether the page shows the drive as no longer current (Gui_control_showStale).
bool pageStale = false;

// The setpoint edit's property that says it is marked as not sent.
constexpr const char* kSetpointRejected = "vdxRejected";

// The fault lbl_Fault shows (none before the first), and what btn_FaultRecord does.
std::optional<vdx::DriveFault> shownFault;
std::function<void()> faultRecordAction;

// The free space between the lamp panel and the dial, above the speed setpoint box.
constexpr QRect kFaultRecordButton{252, 48, 150, 26};
constexpr QRect kFaultText{252, 80, 186, 92};
constexpr uint32_t kFaultTextColor = 0x1414B4;    // a dark red
constexpr uint32_t kNoFaultTextColor = 0x404040;  // dark grey

void paintFault() {
    if (lbl_Fault == nullptr)
        return;
    const uint32_t colour = pageStale                             ? kStaleReadoutColor
                            : shownFault && shownFault->code != 0 ? kFaultTextColor
                                                                  : kNoFaultTextColor;
    QPalette palette = lbl_Fault->palette();
    palette.setColor(QPalette::WindowText, vdx::colorFromBgr(colour));
    lbl_Fault->setPalette(palette);
    lbl_Fault->setText(shownFault ? vdx::faultLine(VDX_data_main.VDX_faults, *shownFault) : QString());
}

// A lamp's state for screen readers: its accessible description, "on" or
// "off" (shown or hidden), ", not current" while greyed.
void describeLamp(vdx::ImageView* lamp) {
    QString state = lamp->isHidden() ? vdx::captionFor("off", "灭") : vdx::captionFor("on", "亮");
    if (lamp->greyed())
        state += vdx::captionFor(", not current", "（非当前值）");
    vdx::setStateDescription(lamp, state);
}

QColor readoutColor() {
    return vdx::colorFromBgr(pageStale ? kStaleReadoutColor : kReadoutColor);
}

void publishSelection(int slot) {
    if (publishedState == nullptr || slot < 0 || slot >= static_cast<int>(data_display_s.size()))
        return;
    const QComboBox* box = data_display_s[static_cast<std::size_t>(slot)].set;
    publishedState->setSelectedIndex(slot, box ? box->currentIndex() : vdx::PageState::kNoComboBox);
}

// Hands one write to the link thread when a link exists; its outcome comes
// back through the link's view (the program shows it in the status bar).
void writeToDrive(vdx::CommandKind kind, uint16_t address, uint16_t value) {
    if (vdx::driveLink != nullptr && vdx::driveLink->hasClient())
        vdx::driveLink->sendWrite(kind, address, value);
}

// Marks the setpoint edit as holding text that was not sent (a red frame, the
// reason as its tooltip), or, with no reason, takes the mark away.
void markSetpoint(QLineEdit* edit, const QString& reason) {
    const bool marked = !reason.isEmpty();
    if (edit->property(kSetpointRejected).toBool() == marked && edit->toolTip() == reason)
        return;
    edit->setProperty(kSetpointRejected, marked);
    edit->setToolTip(reason);
    vdx::setStateDescription(edit, reason);
    edit->setStyleSheet(marked ? QStringLiteral("QLineEdit { border: 2px solid %1; }")
                                     .arg(vdx::colorFromBgr(vdx::kRejectedEntryColor).name())
                               : QString());
}

// The setpoint edit's key-down handler: Enter sends the number typed.
class SetpointKeys final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (vdx::windowsVirtualKey(key->key(), key->modifiers()) == 13)
                onEnter(static_cast<QLineEdit*>(watched), *key);
        }
        return false;  // typing goes on as usual
    }

private:
    static void onEnter(QLineEdit* edit, const QKeyEvent& key) {
        vdx::printLine(edit->text() + QStringLiteral(" 13 ") +
                       QString::number(vdx::windowsShiftState(key.key(), key.modifiers())));
        const std::optional<vdx::SetpointEntry> entry = vdx::setpointEntry(edit->text());
        markSetpoint(edit, entry ? QString() : vdx::setpointProblem(edit->text()));
        if (!entry)
            return;
        writeToDrive(vdx::CommandKind::Setpoint, vdx::kSpeedSetpointRegister, entry->word);
    }
};

// How long the stop of a key let go waits for the press an X server pairs
// with a release when it repeats a held key (Gui_control_setKeyReleaseGrace).
std::chrono::milliseconds keyReleaseGrace{30};

// Space, Enter and the other keys that press a picture button.
bool isPressKey(const QKeyEvent* key) {
    switch (key->key()) {
        case Qt::Key_Space:
        case Qt::Key_Select:
        case Qt::Key_Return:
        case Qt::Key_Enter: return true;
        default: return false;
    }
}

// A jog button that runs the drive only while it is held (see Gui_control).
class JogHold final : public QObject {
public:
    JogHold(vdx::ImageButton* button, vdx::DriveCommand jog)
        : QObject(button), button_(button), jog_(static_cast<uint16_t>(jog)) {
        button->installEventFilter(this);
        graceTimer_.setSingleShot(true);
        QObject::connect(&graceTimer_, &QTimer::timeout, this, [this] { stop(); });
        QObject::connect(button, &QAbstractButton::pressed, this, [this] { press(); });
        QObject::connect(button, &QAbstractButton::released, this, [this] { stop(); });
    }

    // Ends the hold whatever the mouse or the key still does: the stop goes
    // out at once (when a jog was sent), and a mouse still down does not jog
    // again when it moves back over the button; only a new press does.
    void end() {
        armed_ = false;
        if (button_->isDown())
            button_->setDown(false);
        stop();
    }

    bool held() const { return held_; }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        switch (event->type()) {
            // Only a real press jogs: not a programmatic click, nor the mouse
            // coming back over the button after the hold was ended.
            case QEvent::MouseButtonPress: armed_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton; break;
            case QEvent::MouseButtonRelease: armed_ = false; break;
            case QEvent::KeyPress: return keyPress(*static_cast<QKeyEvent*>(event));
            case QEvent::KeyRelease: return keyRelease(*static_cast<QKeyEvent*>(event));
            case QEvent::FocusOut:
            case QEvent::WindowDeactivate:
            case QEvent::Hide: end(); break;
            default: break;
        }
        return false;
    }

private:
    // An X server that repeats a held key without telling its repeats apart
    // sends a release and a press stamped alike. Qt marks most such pairs as
    // repeats, but misses some while its GUI thread is busy: so a key let go
    // stops the jog only once no press of the same stamp followed within the
    // grace, and such a press never starts a jog of its own.
    bool keyPress(const QKeyEvent& key) {
        if (key.isAutoRepeat())
            return false;  // QAbstractButton ignores it
        if (key.timestamp() != 0 && key.timestamp() == lastKeyRelease_) {
            if (graceTimer_.isActive()) {  // the key is still held: the jog goes on
                graceTimer_.stop();
                button_->setDown(true);
            }
            return true;
        }
        armed_ = true;
        return false;
    }

    bool keyRelease(const QKeyEvent& key) {
        if (key.isAutoRepeat())
            return false;
        armed_ = false;
        lastKeyRelease_ = key.timestamp();
        if (!held_ || !isPressKey(&key))
            return false;
        button_->setDown(false);
        graceTimer_.start(keyReleaseGrace);
        return true;  // the button does not click: the stop follows the grace
    }

    void press() {
        if (!armed_ || held_ || vdx::driveLink == nullptr || !vdx::driveLink->hasClient())
            return;
        held_ = true;
        writeToDrive(vdx::CommandKind::Control, vdx::kControlWordRegister, jog_);
        canvas_QC = true;
    }

    void stop() {
        graceTimer_.stop();
        if (!held_)
            return;
        held_ = false;
        writeToDrive(vdx::CommandKind::Control, vdx::kControlWordRegister,
                     static_cast<uint16_t>(vdx::DriveCommand::DecelerateStop));
        canvas_QC = true;
    }

    vdx::ImageButton* const button_;
    const uint16_t jog_;
    bool armed_ = false;          // a press of the mouse or a key is under way
    bool held_ = false;           // the jog was sent and its stop not yet
    quint64 lastKeyRelease_ = 0;  // the time stamp of the last key let go
    QTimer graceTimer_;           // runs from a key let go until its stop
};

// The page's two jog holds (GUI thread only); each goes with its button.
std::vector<QPointer<JogHold>> jogHolds;

// Esc stops the drive while the control page is shown (see kStopShortcut).
// It watches every key of the program: the page's children, the main
// window's docks and the other windows alike.
class StopKey final : public QObject {
public:
    StopKey(QWidget* page, QAbstractButton* stop) : QObject(page), page_(page), stop_(stop) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyRelease) {
            stoppedBy_ = nullptr;  // the next Esc is another press, wherever its event lies
            return false;
        }
        if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !watched->isWidgetType())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || !stopsHere(static_cast<QWidget*>(watched)))
            return false;
        // An open list or menu closes on Esc as usual; the drive stops all the same.
        const bool popup = QApplication::activePopupWidget() != nullptr;
        if (type == QEvent::ShortcutOverride) {
            if (popup)
                return false;
            event->accept();  // no shortcut of another widget takes the key: it comes here as a key press
            return true;
        }
        if (!key->isAutoRepeat() && key != stoppedBy_) {
            stoppedBy_ = key;  // a key press that goes on to the parents stops once
            stop_->click();
        }
        return !popup;
    }

private:
    bool stopsHere(const QWidget* widget) const {
        if (page_ == nullptr || stop_ == nullptr || !page_->isVisible())
            return false;
        if (QApplication::activeModalWidget() != nullptr)
            return false;  // Esc closes the modal dialog
        const QWidget* owner = widget->window();
        if (owner->windowType() == Qt::Popup && owner->parentWidget() != nullptr)
            owner = owner->parentWidget()->window();  // a list or menu counts as the window it opened from
        return qobject_cast<const QDialog*>(owner) == nullptr && !owner->property(kOwnEscapeProperty).toBool();
    }

    QPointer<QWidget> page_;
    QPointer<QAbstractButton> stop_;
    const QKeyEvent* stoppedBy_ = nullptr;  // the key press that stopped last, until a key is released
};

vdx::ImageView* newPicture(QWidget* parent, QRect bounds, vdx::PictureBytes picture, bool visible) {
    auto* image = new vdx::ImageView(parent);
    image->setGeometry(bounds);
    image->loadPicture(picture);
    image->setProportional(true);
    image->setTransparent(true);
    image->setVisible(visible);
    return image;
}

QLineEdit* newEdit(QWidget* parent, QRect bounds) {
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(bounds);
    edit->setText(QStringLiteral("0"));
    edit->setPlaceholderText(QStringLiteral("0"));
    return edit;
}

QLabel* newStaticText(QWidget* parent, QRect bounds, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setGeometry(bounds);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// A pick-only combo box: the user chooses an item but cannot type.
QComboBox* newPickList(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setEditable(false);
    return box;
}

// The items of the active table, each with its register address as item data.
void fillMonitorNames(QComboBox* box) {
    for (const VDX_display& item : VDX_data_main.VDX_display)
        box->addItem(QString::fromUtf8(item.Name.data(), static_cast<qsizetype>(item.Name.size())), item.Addr);
    box->setCurrentIndex(0);  // on an empty list this leaves no selection
}

void buildMonitorSlot(QWidget* p, int slot) {
    const SlotPosition pos = kSlotPositions[slot];
    QComboBox*& set = data_display_s[static_cast<std::size_t>(slot)].set;
    set = newPickList(p);
    // The slot's combo box keeps its natural height and stays clear of the read-out 30 pixels below.
    set->setGeometry(pos.left, pos.top, 200, std::min(set->sizeHint().height(), 30));
    vdx::useListPopup(set);  // a list of 12 rows, in every style
    fillMonitorNames(set);
    QObject::connect(set, &QComboBox::currentIndexChanged, set, [slot](int) { publishSelection(slot); });
    publishSelection(slot);

    auto* panel = new QFrame(p);
    panel->setGeometry(pos.left, pos.top + 30, 200, 40);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    data_display_s[static_cast<std::size_t>(slot)].out = vdx::NewRichEdit(panel);
}

void showRange(int range) {
    const std::pair<int, vdx::ImageView*> faces[] = {
        {3000, mainImg_3000}, {1500, mainImg_1500}, {1000, mainImg_1000}, {750, mainImg_0750}};
    for (const auto& [value, face] : faces) {
        if (face)
            face->setVisible(value == range);
    }
}

}  // namespace

namespace vdx {

NeedleBox::NeedleBox(Style style, QWidget* parent) : QWidget(parent), style_(style) {
    // Transparent: the dial beneath shows everywhere but on the needle.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(false);
}

void NeedleBox::setGreyed(bool on) {
    if (on == greyed_)
        return;
    greyed_ = on;
    describe();
    update();
}

void NeedleBox::setValueText(const QString& text) {
    if (text == valueText_)
        return;  // the poller sends the same value every cycle while the drive holds its speed
    valueText_ = text;
    describe();
}

void NeedleBox::describe() {
    if (valueText_.isEmpty()) {
        setStateDescription(this, QString());
        return;
    }
    setStateDescription(this, greyed_ ? valueText_ + captionFor(", not current", "（非当前值）") : valueText_);
}

void NeedleBox::setNeedleAngle(std::optional<double> degrees) {
    if (degrees == angle_)
        return;  // the poller sends the same angle every cycle while the drive holds its speed
    angle_ = degrees;
    update();
}

void NeedleBox::paintEvent(QPaintEvent*) {
    if (!angle_)
        return;
    QPainter painter(this);
    if (style_ == Style::Frequency) {
        const QColor colour = colorFromBgr(greyed_ ? kStaleNeedleColor : kFrequencyNeedleColor);
        QPen pen(colour, kFrequencyPenWidth);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(colour);
        painter.drawLine(kFrequencyCentre, frequencyNeedleTip(*angle_));
    } else {
        const QColor colour = colorFromBgr(greyed_ ? kStaleNeedleColor : kSpeedNeedleColor);
        painter.setPen(QPen(colour, 1));
        painter.setBrush(colour);
        const std::array<QPoint, 3> corners = speedNeedleTriangle(*angle_);
        painter.drawPolygon(corners.data(), static_cast<int>(corners.size()));
    }
}

namespace {
constexpr QPointF kHubCentre{23.5, 23.5};  // of the cap in the knob picture
constexpr uint32_t kHubWordColor = 0xF6F4F2;
constexpr uint32_t kHubDarkDotColor = 0x5D5750;
}  // namespace

DialHub::DialHub(QWidget* parent) : ImageView(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    describe();
}

void DialHub::setDirection(Direction direction) {
    if (direction == direction_)
        return;
    direction_ = direction;
    describe();
    update();
}

QString DialHub::word() const {
    switch (direction_) {
        case Direction::Forward: return QStringLiteral("FWD");
        case Direction::Reverse: return QStringLiteral("REV");
        case Direction::Stopped: break;
    }
    return {};
}

void DialHub::setStale(bool stale) {
    if (stale == stale_)
        return;
    stale_ = stale;
    setGreyed(stale);
    describe();
}

void DialHub::describe() {
    QString state = direction_ == Direction::Forward   ? captionFor("forward", "正转")
                    : direction_ == Direction::Reverse ? captionFor("reverse", "反转")
                                                       : captionFor("stopped", "停止");
    if (stale_)
        state += captionFor(", not current", "（非当前值）");
    setStateDescription(this, state);
}

void DialHub::paintEvent(QPaintEvent* event) {
    ImageView::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // The run dot above the word: lit while the drive runs either way.
    const bool running = direction_ != Direction::Stopped;
    const QPointF dot = kHubCentre + QPointF(0, -9.0);
    QColor dotColour = colorFromBgr(kHubDarkDotColor);
    if (stale_)
        dotColour = colorFromBgr(kStaleNeedleColor);
    else if (running) {
        QRadialGradient lit(dot + QPointF(-0.6, -0.6), 2.6);
        lit.setColorAt(0.0, QColor(0xB6, 0xFF, 0xB0));
        lit.setColorAt(1.0, QColor(0x1E, 0xB8, 0x3C));
        painter.setPen(Qt::NoPen);
        painter.setBrush(lit);
        painter.drawEllipse(dot, 2.2, 2.2);
    }
    if (stale_ || !running) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(dotColour);
        painter.drawEllipse(dot, 2.2, 2.2);
    }
    const QString text = word();
    if (text.isEmpty())
        return;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(colorFromBgr(stale_ ? kStaleNeedleColor : kHubWordColor));
    painter.drawText(QRectF(0, kHubCentre.y() + 2.5 - 8, 2 * kHubCentre.x(), 16), Qt::AlignCenter, text);
}

}  // namespace vdx

void Gui_control(QWidget* p) {
    pageStale = false;

    // 1. Background with the printed lamp sockets, dial rim and frequency knob.
    newPicture(p, {30, 30, 1232, 576}, vdx::chineseCaptions() ? controlPanel_cnBytes : controlPanelBytes, true);

    // 2. The four dial faces, hidden until the first canvas_Speed shows the selected range.
    const QRect faceBounds(491, 109, 1232, 576);
    mainImg_0750 = newPicture(p, faceBounds, range_750Bytes, false);
    mainImg_1000 = newPicture(p, faceBounds, range_1000Bytes, false);
    mainImg_1500 = newPicture(p, faceBounds, range_1500Bytes, false);
    mainImg_3000 = newPicture(p, faceBounds, range_3000Bytes, false);

    // 3. Centre knob above whichever face is shown, with the direction the drive runs.
    dialHub = new vdx::DialHub(p);
    dialHub->setGeometry(597, 217, 46, 46);
    dialHub->loadPicture(dialKnobBytes);
    dialHub->setTransparent(true);
    dialHub->setAccessibleName(vdx::captionFor("Direction", "方向"));

    // 4, 5. Paint boxes of the two needles.
    canvas2 = new vdx::NeedleBox(vdx::NeedleBox::Style::Frequency, p);
    canvas2->setGeometry(1120, 498, 70, 70);
    paintbox_zz = new vdx::NeedleBox(vdx::NeedleBox::Style::Speed, p);
    paintbox_zz->setGeometry(495, 115, 250, 250);
    // Screen readers read each needle's value (setValueText) under these names.
    canvas2->setAccessibleName(vdx::captionFor("Frequency", "频率"));
    paintbox_zz->setAccessibleName(vdx::captionFor("Speed", "转速"));

    // 6. Start-up drawing: both needles at zero once the page has settled; the
    // first canvas_Speed also shows the face of the selected range.
    QTimer::singleShot(100, p, [] {
        canvas_Speed(0);
        canvas_Hz(0);
    });

    // 7 to 9. Speed setpoint with its caption and hint.
    newStaticText(p, {260, 196, 100, 30}, vdx::captionFor("Speed Control", "速度控制"));
    editSetpoint = newEdit(p, {260, 226, 90, 20});
    editSetpoint->installEventFilter(new SetpointKeys(editSetpoint));
    editSetpoint->setAccessibleName(vdx::captionFor("Speed setpoint", "速度给定"));
    // The mark of a text not sent goes as soon as the text would be sent.
    QObject::connect(editSetpoint, &QLineEdit::textChanged, editSetpoint, [](const QString& text) {
        if (editSetpoint && editSetpoint->property(kSetpointRejected).toBool() && vdx::setpointEntry(text))
            markSetpoint(editSetpoint, QString());
    });
    newStaticText(p, {261, 261, 100, 30}, QStringLiteral("(10000=P0-14)"));

    // 10. Numeric speed inside the dial: written by canvas_Speed, never read.
    editSpeed = newEdit(p, {590, 150, 50, 20});

    // 11. Range selector; a change only asks the next canvas_Speed to clear the dial.
    RangeSet = newPickList(p);
    RangeSet->setGeometry(585, 335, 60, 20);
    for (int range : vdx::kDialRanges) RangeSet->addItem(QString::number(range));
    RangeSet->setCurrentIndex(3);
    QObject::connect(RangeSet, &QComboBox::currentIndexChanged, RangeSet, [](int) { canvas_QC = true; });

    // 12. Monitor slots 1 to 6.
    for (int slot = 0; slot < static_cast<int>(data_display_s.size()); ++slot) buildMonitorSlot(p, slot);

    // 13. Status lamps, all dark.
    const LampPosition lamps[] = {{&img_RUN, 59, "RUN", "运行"},
                                  {&img_F_R, 131, "F/R", "正转/反转"},
                                  {&img_ERR, 205, "ERR", "错误"},
                                  {&img_STOP, 278, "STOP", "停止"},
                                  {&img_COM, 351, "COM", "通信"}};
    for (const LampPosition& l : lamps) {
        *l.lamp = vdx::NewImage(p);
        (*l.lamp)->move(kLampLeft, l.top);
        (*l.lamp)->hide();
        (*l.lamp)->setAccessibleName(vdx::captionFor("%1 lamp", "%1指示灯").arg(vdx::captionFor(l.english, l.chinese)));
        describeLamp(*l.lamp);
    }

    // 13a. The fault in words and the fault record button, in the free space by the lamps.
    shownFault.reset();
    btn_FaultRecord = new QPushButton(vdx::captionFor("Fault record...", "故障记录..."), p);
    btn_FaultRecord->setObjectName(QStringLiteral("btn_FaultRecord"));
    btn_FaultRecord->setGeometry(kFaultRecordButton);
    btn_FaultRecord->setFocusPolicy(Qt::NoFocus);  // Tab and Enter stay with the setpoint
    QObject::connect(btn_FaultRecord, &QPushButton::clicked, btn_FaultRecord, [] {
        if (faultRecordAction)
            faultRecordAction();
    });
    lbl_Fault = newStaticText(p, kFaultText, QString());
    lbl_Fault->setObjectName(QStringLiteral("lbl_Fault"));
    lbl_Fault->setWordWrap(true);
    QFont faultFont = lbl_Fault->font();
    faultFont.setBold(true);
    lbl_Fault->setFont(faultFont);
    paintFault();

    // 14. Command buttons: each click writes its code to the control word register;
    // a jog button jogs while held. Tab reaches them after the page's other
    // controls, Space or Enter presses them.
    jogHolds.clear();
    for (const vdx::ControlButton& b : vdx::kControlButtons) {
        vdx::ImageButton* button = vdx::NewImageButton(p, QString::fromLatin1(b.picture));
        button->move(b.left, b.top);
        if (b.command == vdx::DriveCommand::JogForward || b.command == vdx::DriveCommand::JogReverse) {
            jogHolds.emplace_back(new JogHold(button, b.command));
            continue;
        }
        const auto code = static_cast<uint16_t>(b.command);
        QObject::connect(button, &QAbstractButton::clicked, button, [code] {
            if (vdx::driveLink == nullptr || !vdx::driveLink->hasClient())
                return;
            writeToDrive(vdx::CommandKind::Control, vdx::kControlWordRegister, code);
            canvas_QC = true;
        });
        if (b.command != vdx::DriveCommand::DecelerateStop)
            continue;
        // The stop key works whenever the page is shown, whatever has the focus.
        const QString key = kStopShortcut.toString(QKeySequence::NativeText);
        button->setToolTip(QStringLiteral("%1 (%2)").arg(button->text(), key));
        button->setAccessibleDescription(vdx::captionFor("Shortcut: %1", "快捷键：%1").arg(key));
        new StopKey(p, button);
    }

    // 15. Every global of the page goes back to null with its widget.
    for (vdx::ImageView** image : {&img_RUN, &img_F_R, &img_ERR, &img_STOP, &img_COM, &mainImg_0750, &mainImg_1000,
                                   &mainImg_1500, &mainImg_3000})
        vdx::clearOnDestroy(*image);
    vdx::clearOnDestroy(paintbox_zz);
    vdx::clearOnDestroy(canvas2);
    vdx::clearOnDestroy(dialHub);
    vdx::clearOnDestroy(editSetpoint);
    vdx::clearOnDestroy(editSpeed);
    vdx::clearOnDestroy(RangeSet);
    vdx::clearOnDestroy(lbl_Fault);
    vdx::clearOnDestroy(btn_FaultRecord);
    for (const vdx::data_display& slot : data_display_s) {
        vdx::clearOnDestroy(slot.set);
        vdx::clearOnDestroy(slot.out);
    }
}

void Gui_control_update() {
    vdx::printLine(QString::number(data_display_set1 ? data_display_set1->currentText().size() : 0));
    for (int i = 0; i < static_cast<int>(data_display_s.size()); ++i) {
        QComboBox* box = data_display_s[static_cast<std::size_t>(i)].set;
        if (box == nullptr)
            continue;
        // The item chosen now stays chosen when the new table has it.
        const QByteArray name = box->currentText().toUtf8();
        const vdx::MonitorChoice choice{box->currentIndex(), std::string_view(name.constData(), name.size()),
                                        static_cast<uint16_t>(box->currentData().toUInt())};
        {
            const QSignalBlocker quiet(box);
            box->clear();
            fillMonitorNames(box);
            box->setCurrentIndex(vdx::keptMonitorIndex(VDX_data_main.VDX_display, choice));
        }
        publishSelection(i);
    }
    paintFault();  // the fault named from the new table's list
}

void canvas_Hz(double a) {
    const std::optional<double> angle = vdx::frequencyDialStep(a, canvas2 != nullptr, a2_cache);
    if (angle && canvas2) {
        canvas2->setNeedleAngle(*angle);
        canvas2->setValueText(QString::number(a, 'f', 2) + QStringLiteral(" Hz"));
    }
}

void canvas_Speed(double a) {
    std::optional<QString> rangeText;
    if (RangeSet && RangeSet->currentIndex() >= 0)
        rangeText = RangeSet->currentText();
    const vdx::SpeedDialStep step = vdx::speedDialStep(a, rangeText, paintbox_zz != nullptr, canvas_QC, a_cache);
    if (step.clearFirst && paintbox_zz) {
        paintbox_zz->setNeedleAngle(std::nullopt);
        paintbox_zz->repaint();
    }
    if (step.range) {
        showRange(*step.range);
        if (editSpeed && editSpeed->text() != step.speedText)  // every poll cycle: repaint only on a change
            editSpeed->setText(step.speedText);
    }
    if (step.needleAngle && paintbox_zz) {
        paintbox_zz->setNeedleAngle(*step.needleAngle);
        if (step.range)
            paintbox_zz->setValueText(step.speedText + QStringLiteral(" r/min"));
    }
}

void Gui_control_showLamp(vdx::Lamp lamp, bool shown) {
    vdx::ImageView* image = nullptr;
    switch (lamp) {
        case vdx::Lamp::RUN: image = img_RUN; break;
        case vdx::Lamp::F_R: image = img_F_R; break;
        case vdx::Lamp::ERR: image = img_ERR; break;
        case vdx::Lamp::STOP: image = img_STOP; break;
        case vdx::Lamp::COM: image = img_COM; break;
        case vdx::Lamp::Connect: break;  // on the parameter page
    }
    if (image) {
        image->setVisible(shown);
        describeLamp(image);
    }
    // The hub follows the state read the lamps show: RUN lit, and F/R lit for reverse.
    if ((lamp == vdx::Lamp::RUN || lamp == vdx::Lamp::F_R) && dialHub && img_RUN && img_F_R)
        dialHub->setDirection(img_RUN->isHidden()   ? vdx::DialHub::Direction::Stopped
                              : img_F_R->isHidden() ? vdx::DialHub::Direction::Forward
                                                    : vdx::DialHub::Direction::Reverse);
}

void Gui_control_showMonitorValue(int slot, const QString& text) {
    if (slot < 0 || slot >= static_cast<int>(data_display_s.size()))
        return;
    QTextEdit* out = data_display_s[static_cast<std::size_t>(slot)].out;
    if (out == nullptr)
        return;
    vdx::setWholeText(out, text, 20, readoutColor(), vdx::Caret::End);
}

void Gui_control_showStale(bool stale) {
    if (stale)
        Gui_control_releaseJog();  // the drive is out of sight: a jog ends
    if (stale == pageStale)
        return;
    pageStale = stale;
    if (dialHub)
        dialHub->setStale(stale);
    for (vdx::ImageView* lamp : {img_RUN, img_F_R, img_ERR, img_STOP}) {
        if (lamp) {
            lamp->setGreyed(stale);
            describeLamp(lamp);
        }
    }
    for (vdx::NeedleBox* needle : {canvas2, paintbox_zz}) {
        if (needle)
            needle->setGreyed(stale);
    }
    if (editSpeed) {
        QPalette grey;
        if (stale)
            grey.setColor(QPalette::Text, vdx::colorFromBgr(kStaleSpeedTextColor));
        editSpeed->setPalette(grey);  // without the grey: the page's own palette again
    }
    for (const vdx::data_display& slot : data_display_s) {
        if (slot.out)
            vdx::setWholeText(slot.out, slot.out->toPlainText(), 20, readoutColor(), vdx::Caret::End);
    }
    paintFault();
}

void Gui_control_showFault(const vdx::DriveFault& fault) {
    shownFault = fault;
    paintFault();
}

void Gui_control_setFaultRecordAction(std::function<void()> action) {
    faultRecordAction = std::move(action);
}

void Gui_control_releaseJog() {
    for (const QPointer<JogHold>& hold : jogHolds)
        if (hold)
            hold->end();
}

void Gui_control_setKeyReleaseGrace(std::chrono::milliseconds grace) {
    keyReleaseGrace = grace;
}

bool Gui_control_jogHeld() {
    return std::any_of(jogHolds.begin(), jogHolds.end(),
                       [](const QPointer<JogHold>& hold) { return hold && hold->held(); });
}

bool Gui_control_stale() {
    return pageStale;
}

void Gui_control_publishTo(vdx::PageState* state) {
    publishedState = state;
    for (int slot = 0; slot < static_cast<int>(data_display_s.size()); ++slot) publishSelection(slot);
}
