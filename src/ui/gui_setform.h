#pragma once
// The port settings window: serial port, line settings, station and model,
// and an advanced part (shown with the ">>" button beside OK, to the right of
// the rows) with the link options: response time-out, retries and the fast
// read's block. Its OK button is the only way to apply them; what OK does is
// wired in by the program (setOkHandler), so this window never touches the
// link itself. OK with a link option out of range says what is wrong and
// applies nothing.
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "link/line_choices.h"
#include "link/ports.h"
#include "link/settings.h"

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QWindow;

namespace vdx {

// An entry of the port list (link/ports.h): the port's name, or a device path
// given in full, and the product description the system reports for it.
using PortListEntry = PortEntry;

// The value lists of rows 2 to 5 and 7 (baudData2 .. baudData5, kStationCount)
// live in link/line_choices.h, where the scans use them too.

// Window caption and the eight row labels of a language.
struct PortSetCaptions {
    QString caption;
    std::array<QString, 8> labels;
};
PortSetCaptions portSetCaptions(std::string_view language);

// The item texts of the station row: "01#Inverter" .. "247#Inverter".
QStringList stationItems();

// The port list's last entry, which asks for a Modbus TCP address: "Modbus TCP...".
QString tcpEntryText();

// Captions of the advanced part of a language: its title, the time-out and
// retry labels, the fast read's check box and the word after its block size,
// the line that gives the ranges, and the toggle's texts (shown, hidden).
struct AdvancedCaptions {
    QString title;
    QString responseTimeout;
    QString retries;
    QString fastRead;
    QString registers;
    QString ranges;
    QString show;
    QString hide;
};
AdvancedCaptions advancedCaptions(std::string_view language);

// The selected choices, read from the value lists at the selected indexes.
// The flow-control row is never read.
struct PortSetChoice {
    bool hasPort = false;  // false when the port list is empty
    QString address;       // the selected entry's name alone
    int32_t baudRate = 0;
    int32_t dataBits = 0;
    QString parity;
    int32_t stopBits = 0;
    uint8_t inverterAddress = 0;
    QString model;  // the selected model item's text
    // The advanced part, read as numbers (see optionsProblem for their check;
    // a field that is not a number reads as its default).
    int32_t responseTimeout = 500;  // ms
    int32_t retries = 0;
    int32_t readBlock = 0;  // 0 when the fast read is off
};

class PortSetWindow : public QWidget {
public:
    // Builds the window for the given port list (taken once; not refreshed).
    PortSetWindow(std::vector<PortListEntry> ports, QWidget* owner);

    PortSetChoice choice() const;

    // Asks for the host and port of a Modbus TCP drive or gateway when the
    // port list's last entry, "Modbus TCP...", is chosen: given the last
    // answer, returns "HOST[:PORT]" or nothing when cancelled. The default
    // asks in an input dialog; tests set their own.
    using TcpPrompt = std::function<std::optional<QString>(const QString& last)>;
    void setTcpPrompt(TcpPrompt prompt) { tcpPrompt_ = std::move(prompt); }

    // What a click on OK (or Enter anywhere in the window) runs.
    void setOkHandler(std::function<void()> handler) { okHandler_ = std::move(handler); }
    // What a click on "Scan..." runs (the program opens the scan window).
    void setScanHandler(std::function<void()> handler) { scanHandler_ = std::move(handler); }

    // Chooses the line settings and station of `settings` in rows 2 to 5 and
    // 7 (a scan's result); the port and the model stay. False, and nothing
    // changes, when one of them has no item (a rate not listed, unit id 255).
    bool selectLine(const Modbusinis& settings);
    // Chooses the port `address` (a remembered one): its entry when listed; a
    // Modbus TCP address not listed is added above "Modbus TCP..." as the
    // window's own pick does. False, and nothing changes, for a serial port
    // that is not listed.
    bool selectPort(const QString& address);
    // Chooses the model item `model`; false, and nothing changes, when there is none.
    bool selectModel(const QString& model);
    // Fills the advanced part's fields; the fast read is ticked when `readBlock` is not 0.
    void setLinkOptions(int responseTimeout, int retries, int readBlock);

    const std::vector<PortListEntry>& ports() const { return ports_; }
    QComboBox* combo(int row) const;  // row 1 .. 8
    QLabel* label(int row) const;     // row 1 .. 8
    QPushButton* okButton() const { return Btn1_; }
    QPushButton* scanButton() const { return scanButton_; }
    QWidget* panel() const { return pnl_; }

    // The advanced part: the toggle beside OK, its panel, and its fields.
    QPushButton* advancedButton() const { return advancedButton_; }
    QWidget* advancedPanel() const { return pnlAdvanced_; }
    QLineEdit* responseTimeoutEdit() const { return timeoutEdit_; }
    QLineEdit* retriesEdit() const { return retriesEdit_; }
    QCheckBox* fastReadBox() const { return fastReadBox_; }
    QLineEdit* readBlockEdit() const { return readBlockEdit_; }
    // Shows the advanced part to the right of the rows (the window widens)
    // or hides it (the window is as it always was).
    void setAdvancedShown(bool shown);
    bool advancedShown() const;

    // What is wrong with the advanced part's fields, in words; empty when
    // every field is a number in its range (the block size only counts with
    // the fast read ticked). `field` gets the first field at fault.
    QString optionsProblem(QWidget** field = nullptr) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ownsWindow(const QWindow* window) const;
    // Key preview: sees every key pressed in the window (an open drop-down
    // list included) before the focused control does; true when consumed.
    bool previewKey(const QKeyEvent& key);

    // OK: applies when the advanced part is in range, else says why (a box
    // that does not block), shows the part and puts the focus on the field.
    void confirm();

    std::vector<PortListEntry> ports_;  // value list of row 1
    QWidget* pnl_ = nullptr;
    std::array<QLabel*, 8> labels_{};
    std::array<QComboBox*, 8> combos_{};
    QPushButton* Btn1_ = nullptr;
    QPushButton* advancedButton_ = nullptr;
    QWidget* pnlAdvanced_ = nullptr;
    QLineEdit* timeoutEdit_ = nullptr;
    QLineEdit* retriesEdit_ = nullptr;
    QCheckBox* fastReadBox_ = nullptr;
    QLineEdit* readBlockEdit_ = nullptr;
    QMessageBox* problemBox_ = nullptr;  // made at the first refused OK
    QPushButton* scanButton_ = nullptr;
    std::function<void()> okHandler_;
    std::function<void()> scanHandler_;
    TcpPrompt tcpPrompt_;
    int lastPort_ = 0;  // the port row's choice before "Modbus TCP..." was picked
    // Takes the "Modbus TCP..." pick of row 1: asks for the address and, when it
    // is one, chooses it (added above the entry); otherwise the choice before.
    void chooseTcp();
    // Adds `address` (tcp://...) above "Modbus TCP..." and chooses it.
    void addTcpEntry(const QString& address);
};

}  // namespace vdx

// The port settings window, built once at start-up by Gui_setform.
extern vdx::PortSetWindow* PortSetForm;

// Builds the port settings window over `owner` for the given port list, stores
// it in PortSetForm and shows it; `onOk` is the apply sequence of its OK button.
void Gui_setform(std::vector<vdx::PortListEntry> ports, QWidget* owner, std::function<void()> onOk);
