#pragma once
// The control page (pnlControl): background, dial gauges, speed setpoint,
// range selector, six monitor slots, five status lamps, the drive's fault in
// words with its "Fault record..." button, and seven command buttons. Built
// once by Gui_control. The status poller drives the lamps, gauges and
// read-outs through the GUI-thread operations below; the program's poller
// view carries each change to the GUI thread before calling them.

#include <QKeySequence>
#include <QString>
#include <QWidget>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

#include "link/poller.h"
#include "ui/gui_ImageButton.h"
#include "values/drive_fault.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace vdx {

// A transparent paint box that keeps its needle: the needle is drawn by the
// paint handler at the angle last set, so it survives every repaint and a new
// angle replaces the old needle instead of adding one.
class NeedleBox : public QWidget {
public:
    enum class Style {
        Frequency,  // black line, 3 pixels wide, from (35, 35), 32 long
        Speed,      // red triangle around (125, 125)
    };
    NeedleBox(Style style, QWidget* parent);

    // Draws the needle at `degrees` (replacing the one shown) or no needle.
    void setNeedleAngle(std::optional<double> degrees);
    std::optional<double> needleAngle() const { return angle_; }

    // Draws the needle grey (kStaleNeedleColor): the value is no longer current.
    void setGreyed(bool on);
    bool greyed() const { return greyed_; }

    // The value the needle shows, with its unit ("25.00 Hz"), for screen readers:
    // the widget's accessible description, with ", not current" while greyed.
    void setValueText(const QString& text);
    QString valueText() const { return valueText_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void describe();

    const Style style_;
    std::optional<double> angle_;
    bool greyed_ = false;
    QString valueText_;
};

// The hub at the centre of the speed dial: the knob picture with the
// direction the drive runs, as the last state read said (the RUN and F/R
// lamps): "FWD" and a lit run dot, "REV" and a lit run dot, or no word and a
// dark dot while the drive stands. Drawn grey while the page is stale.
class DialHub : public ImageView {
public:
    enum class Direction { Stopped, Forward, Reverse };
    explicit DialHub(QWidget* parent);

    void setDirection(Direction direction);
    Direction direction() const { return direction_; }
    // The word on the cap: "FWD", "REV" or empty.
    QString word() const;
    void setStale(bool stale);
    bool stale() const { return stale_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void describe();

    Direction direction_ = Direction::Stopped;
    bool stale_ = false;
};

// One monitor slot: its item chooser and its read-out. The raw value last
// written into the read-out is the poller's (MonitorSlotMemory::data).
struct data_display {
    QComboBox*& set;
    QTextEdit*& out;
};

}  // namespace vdx

// ---- Widgets of the page (GUI thread only; created by Gui_control). Each goes
// back to null when its widget is destroyed, and the operations below skip a
// null widget.
extern vdx::ImageView* img_RUN;
extern vdx::ImageView* img_F_R;
extern vdx::ImageView* img_ERR;
extern vdx::ImageView* img_STOP;
extern vdx::ImageView* img_COM;

extern vdx::ImageView* mainImg_0750;
extern vdx::ImageView* mainImg_1000;
extern vdx::ImageView* mainImg_1500;
extern vdx::ImageView* mainImg_3000;

// The two paint boxes; a paint box is its own drawing surface, so paintbox_zz
// is also the speed needle's `canvas`.
extern vdx::NeedleBox* paintbox_zz;  // speed needle, over the speed dial
extern vdx::NeedleBox* canvas2;      // frequency needle, over the knob of the background

extern vdx::DialHub* dialHub;  // the speed dial's hub: the direction the drive runs

extern QLineEdit* editSetpoint;  // speed setpoint: Enter writes it to the drive
extern QLineEdit* editSpeed;     // numeric speed inside the speed dial, written by canvas_Speed
extern QComboBox* RangeSet;      // "750", "1000", "1500", "3000"

extern QComboBox* data_display_set1;
extern QComboBox* data_display_set2;
extern QComboBox* data_display_set3;
extern QComboBox* data_display_set4;
extern QComboBox* data_display_set5;
extern QComboBox* data_display_set6;
extern QTextEdit* data_display_out1;
extern QTextEdit* data_display_out2;
extern QTextEdit* data_display_out3;
extern QTextEdit* data_display_out4;
extern QTextEdit* data_display_out5;
extern QTextEdit* data_display_out6;

// The drive's fault in words, above the speed setpoint and level with the
// lamps: empty until the first fault code is read, then the fault's name,
// code and time, or "No fault".
extern QLabel* lbl_Fault;
// "Fault record...": what Gui_control_setFaultRecordAction sets.
extern QPushButton* btn_FaultRecord;

// The six monitor slots in screen order (1 to 6), referring to the variables above.
extern const std::array<vdx::data_display, 6> data_display_s;

// Set by a range change and by each command button (with a link); canvas_Speed
// clears the speed paint box first and resets it.
extern std::atomic<bool> canvas_QC;
// Angles (degrees) at which the speed and the frequency needle were last drawn.
extern double a_cache;
extern double a2_cache;

// The key that stops the drive with a decelerate stop (the DECELERATE STOP
// button) whenever the control page is shown: whatever has the focus in the
// main window, its docks or the program's other windows, unless a modal dialog
// is open (Esc closes that dialog) or the window with the focus is a dialog or
// keeps Esc for itself (kOwnEscapeProperty).
inline const QKeySequence kStopShortcut{Qt::Key_Escape};
// A window with this property true uses Esc itself (the port window hides on
// it): Esc there does not stop the drive.
inline constexpr const char* kOwnEscapeProperty = "vdxOwnEscape";

// Builds the page's content on `p` (pnlControl) and, 100 ms later, draws both
// needles at zero. Called once at start-up, on the GUI thread. The two jog
// buttons run the drive only while held: a press (mouse, or Space or Enter on
// the button) sends the jog; the release, the button losing the focus, its
// window losing activation, the page being hidden, the page going stale (the
// link lost) or Gui_control_releaseJog sends a decelerate stop, once. The
// stop of a key let go waits the key release grace first, so that the repeats
// of a held key never send stop and jog pairs.
void Gui_control(QWidget* p);

// How long the stop of a jog key let go waits for the press an X server sends
// with a repeat's release (30 ms; tests set 0, the next pass of the event loop).
void Gui_control_setKeyReleaseGrace(std::chrono::milliseconds grace);

// Ends a jog still held (the program closes): sends its decelerate stop.
// Nothing when no jog is held. GUI thread.
void Gui_control_releaseJog();
// Whether a jog button is held now (its jog sent, its stop not yet).
bool Gui_control_jogHeld();

// Refills the six monitor slots from the active table's monitor items. Each
// slot keeps its item when the new table has one of the same name and register
// address, otherwise the first item (the empty choice) is selected. Called after
// every confirmed port settings, while no poller runs.
void Gui_control_update();

// Frequency needle to `a` Hz (132° + 5.5° per Hz). GUI thread.
void canvas_Hz(double a);
// Speed dial to the raw running frequency `a` (0.01 Hz): dial face of the
// selected range, editSpeed, needle (111° + 0.0634° per unit). GUI thread.
void canvas_Speed(double a);

// Shows or hides one of the page's lamps (RUN, F/R, ERR, STOP, COM); other
// lamps are not on this page. GUI thread.
void Gui_control_showLamp(vdx::Lamp lamp, bool shown);
// Replaces the whole text of read-out `slot` (0 to 5): size 20, "黑体", white
// (grey while the page is stale), caret after the last character. GUI thread.
void Gui_control_showMonitorValue(int slot, const QString& text);

// Shows the drive as no longer current (true) or current again (false): the
// lamps RUN, F/R, ERR and STOP drawn greyed (a lamp's shown or hidden state
// stays as it is), both needles, the speed figure and the dial's hub grey,
// the six read-outs keep their text in grey. COM is left to showLamp. The
// page starts current. Going stale ends a jog held (Gui_control_releaseJog).
// GUI thread.
void Gui_control_showStale(bool stale);
bool Gui_control_stale();

// Shows the drive's fault in lbl_Fault (vdx::faultLine: the name from the
// active table's fault list, the code, the time it appeared in local time;
// "No fault" for code 0): dark red for a fault, grey while the page is stale.
// GUI thread.
void Gui_control_showFault(const vdx::DriveFault& fault);
// What btn_FaultRecord does (the program opens the fault record window); none: nothing.
void Gui_control_setFaultRecordAction(std::function<void()> action);

// Where the page publishes each slot's selected index for the poller; the
// current selections are published at once and on every change after.
void Gui_control_publishTo(vdx::PageState* state);
