#pragma once
// The scan window of the port settings window: finds a drive's station (the
// station scan) or its line speed and parity (the line scan). The scans are
// those of link/line_scan.h, run by a ScanRunner on its worker thread; this
// window only starts, shows what the runner tells it (calls queued on the GUI
// thread) and cancels, so the GUI thread never waits on a scan. The port and line come from the port window's current
// choice; a result chosen (double-click or Use) goes back into the port
// window's boxes, and the user applies it there with OK as always.

#include <QDialog>
#include <QString>

#include <functional>
#include <future>
#include <memory>

#include "common/queued_call.h"
#include "link/line_scan.h"
#include "link/modbus.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;

namespace vdx {

class PortSetWindow;

class ScanDialog : public QDialog {
public:
    // The tabs, one per scan.
    enum Mode : int { StationMode, LineMode };
    // The results' columns.
    enum Column : int { StationColumn, LineColumn, AnswerColumn, ColumnCount };

    // Called on the GUI thread right before a scan of `line` starts: frees
    // the port when the program's link holds it (DriveLink::closeLink), and
    // returns when that is done, or an invalid future when nothing had to be
    // freed. It must not wait.
    using PortRelease = std::function<std::shared_future<void>(const Modbusinis& line)>;

    // `form` (which must outlive the window) gives the port and line and takes
    // the result chosen; transports come from `factory`.
    explicit ScanDialog(PortSetWindow& form, TransportFactory factory = modbusTransports(), QWidget* parent = nullptr);
    ~ScanDialog() override;

    void setPortRelease(PortRelease release) { release_ = std::move(release); }

    // Starts the scan of the tab shown with the port window's port and line.
    // Bad input (no port, a bad station list, TCP for a line scan) shows why
    // in the status line and opens nothing: false then.
    bool startScan();
    // The scan ends after the transaction under way.
    void cancelScan();
    bool scanRunning() const;

    // Puts result `row` into the port window (selectLine); false, with why in
    // the status line, when the port window cannot show it (unit id 255) or
    // the row is not a result.
    bool useResult(int row);

    // The port window's port and line, as the scan would use them (station from its row 7).
    Modbusinis portLine() const;

    QTabWidget* modes() const { return modes_; }
    QLineEdit* stationsEdit() const { return stations_; }
    QSpinBox* lineStationBox() const { return lineStation_; }
    QCheckBox* twoStopBitsBox() const { return twoStopBits_; }
    QSpinBox* timeoutBox() const { return timeout_; }
    QPushButton* startButton() const { return start_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* useButton() const { return use_; }
    QProgressBar* bar() const { return bar_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* lineLabel() const { return line_; }
    QTreeWidget* results() const { return results_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;  // Escape and Close: the scan is cancelled, the window hides

private:
    void refreshLine();
    // What the runner tells, carried out on the GUI thread.
    void showProgress(const ScanProgress& progress);
    void showFinished(const ScanOutcome& outcome);
    void showStatus(const QString& text, bool problem);
    void setRunning(bool running);
    void addResult(const ScanHit& hit);

    PortSetWindow& form_;
    std::unique_ptr<ScanRunner> runner_;
    PortRelease release_;
    bool running_ = false;       // a scan started and its end not yet shown
    std::vector<ScanHit> hits_;  // as listed, row by row
    bool portTaken_ = false;     // the last scan freed the link's port

    QLabel* line_;
    QTabWidget* modes_;
    QLineEdit* stations_;
    QSpinBox* lineStation_;
    QCheckBox* twoStopBits_;
    QSpinBox* timeout_;
    QPushButton* start_;
    QPushButton* cancel_;
    QProgressBar* bar_;
    QLabel* status_;
    QTreeWidget* results_;
    QPushButton* use_;
    QPushButton* close_;
    CallInbox inbox_;  // what the runner tells; dropped with the window
};

}  // namespace vdx
