#pragma once
// The fault record window: a tool window (not modal) that reads, on demand,
// the parameters of the active table's fault record (the types of the last
// faults, and the frequency, current, bus voltage, terminal states and times
// the drive held at the latest) and lists them with their values as the
// parameter list shows them, a fault type named from the model's fault list.
// A parameter that could not be read says why on its row; the others are
// read all the same. The reads run on a worker thread through a register bus
// (each waits for its transaction on the link thread); the window never waits
// on the drive, and learns of the read's end by a call the worker queues on
// the GUI thread.

#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "common/queued_call.h"
#include "values/drive_fault.h"
#include "values/param_transfer.h"
#include "values/transfer_report.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace vdx {

class FaultRecordWindow : public QWidget {
public:
    // The bus a read goes through, made for each read on the GUI thread
    // (nullptr: there is no link to read through).
    using BusFactory = std::function<std::unique_ptr<ParameterBus>()>;

    enum Column { Code, Parameter, Value, ColumnCount };

    explicit FaultRecordWindow(BusFactory bus, QWidget* parent = nullptr);
    // Cancels a read under way and waits for its worker, which ends after the
    // transaction under way: destroy the window before the link it reads through.
    ~FaultRecordWindow() override;

    // Reads the record of the active table (VDX_data_main) now; nothing while
    // a read runs. The rows show the parameters at once, their values as they
    // come at the end of the read.
    void read();
    bool reading() const { return worker_.joinable(); }

    QTableWidget* table() const { return table_; }
    QLabel* statusLabel() const { return status_; }
    QPushButton* readButton() const { return readButton_; }
    // The lines of the last read that ended (empty before the first).
    const std::vector<FaultRecordLine>& lines() const { return lines_; }

private:
    void showSteps();
    void finish();

    BusFactory busFactory_;
    QTableWidget* table_;
    QLabel* status_;
    QPushButton* readButton_;

    // The read under way: planned on the GUI thread, run by the worker, taken
    // back by the GUI thread once the worker has ended (finish, queued by it).
    VDX_data recordTable_{};  // the table the read was planned from
    std::vector<FaultRecordStep> steps_;
    std::unique_ptr<ParameterBus> bus_;
    std::vector<std::optional<uint16_t>> values_;  // written by the worker until it ends
    TransferReport report_;                        // written by the worker until it ends
    std::atomic<bool> cancel_{false};
    std::thread worker_;
    std::vector<FaultRecordLine> lines_;
    CallInbox inbox_;  // the worker's end; dropped with the window
};

}  // namespace vdx
