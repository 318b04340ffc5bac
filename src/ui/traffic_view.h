#pragma once
// The traffic view: a dock that lists the link's transactions, one line per
// try, newest last, handed over by the link's traffic log in batches as they
// come (a queued call on the GUI thread; nothing runs while nothing comes).
// While the view is not shown the records wait in the log (its newest, as
// many as the list keeps), and come in one batch when it is shown again.
// Pause keeps the list still (recording goes on), Clear empties it, Bytes
// shows the request and reply in hex as columns, the selected line's bytes
// show below the list, and Save as text writes the lines listed to a file.

#include <QAbstractTableModel>
#include <QDockWidget>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "common/queued_call.h"
#include "link/traffic_log.h"

class QLabel;
class QPushButton;
class QTableView;

namespace vdx {

// The rows of the traffic view: a copy of the records taken, oldest first,
// at most `limit` (the oldest go first). Rows come and go in batches: one
// insertion per append, one removal per trim, never a row at a time.
class TrafficTableModel : public QAbstractTableModel {
public:
    enum Column {
        Seq,
        Time,
        Station,
        Function,
        Address,
        CountOrValue,
        Outcome,
        Turnaround,
        Try,
        Request,
        Reply,
        ColumnCount
    };

    explicit TrafficTableModel(std::size_t limit = TrafficLog::kDefaultCapacity, QObject* parent = nullptr);

    // Appends `records` (oldest first) as one insertion, then drops the
    // oldest rows beyond the limit as one removal.
    void append(const std::vector<TrafficRecord>& records);
    void clear();

    const std::deque<TrafficRecord>& records() const { return records_; }
    const TrafficRecord& record(int row) const { return records_[static_cast<std::size_t>(row)]; }
    std::size_t limit() const { return limit_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const std::size_t limit_;
    std::deque<TrafficRecord> records_;
    QStringList headers_;
};

class TrafficView : public QDockWidget {
public:
    explicit TrafficView(QWidget* parent = nullptr);
    ~TrafficView() override;

    // The log the records come from (null: none), every record it holds
    // first. Must outlive the view or be replaced.
    void setSource(TrafficLog* log);

    // While shown: lists the records the log has handed over and not yet
    // listed, now (the event loop does it soon anyway); while paused they
    // wait in the view.
    void takeWaiting();

    void setPaused(bool paused);
    bool paused() const { return paused_; }
    // Empties the list; what is recorded after it comes in as before.
    void clear();
    // Shows the request and reply bytes as columns.
    void setBytesShown(bool shown);

    // Where Save as text writes: asked of `provider` instead of a file
    // dialog when set (an empty path cancels).
    void setSavePathProvider(std::function<QString()> provider);
    // Writes the lines listed to a file asked for; the outcome shows in saveStatus().
    void saveAsText();

    TrafficTableModel* model() const { return model_; }
    QTableView* table() const { return table_; }
    QPushButton* pauseButton() const { return pause_; }
    QPushButton* clearButton() const { return clear_; }
    QPushButton* bytesButton() const { return bytes_; }
    QPushButton* saveButton() const { return save_; }
    // "1234 lines", "Paused: 56 new lines", and records no longer kept.
    QLabel* countLabel() const { return count_; }
    // The selected line's bytes in hex.
    QLabel* detailLabel() const { return detail_; }
    // Where the last save went, or why it failed.
    QLabel* saveStatus() const { return saveStatus_; }

private:
    // Takes the log's batches while the view is shown (`shown`), leaves them in the log otherwise.
    void follow(bool shown);
    // A batch from the log, and how many it pushed out before.
    void take(std::vector<TrafficRecord> records, uint64_t pushedOut);
    void list(const std::vector<TrafficRecord>& records);
    void showCount();
    void showDetail();
    QString askSavePath();

    TrafficLog* log_ = nullptr;
    bool following_ = false;  // connected to log_: the view is shown
    bool wasHidden_ = false;  // the next batch is the first since the view was shown again
    uint64_t missed_ = 0;     // records pushed out before they were shown
    bool paused_ = false;
    bool followsNewest_ = true;       // the list shows its newest line: it keeps to it
    std::deque<TrafficRecord> held_;  // come while paused: the newest, as many as the log keeps
    uint64_t heldInAll_ = 0;          // come while paused, those no longer held too
    std::function<QString()> savePathProvider_;

    TrafficTableModel* model_;
    QTableView* table_;
    QPushButton* pause_;
    QPushButton* clear_;
    QPushButton* bytes_;
    QPushButton* save_;
    QLabel* count_;
    QLabel* detail_;
    QLabel* saveStatus_;
    CallInbox inbox_;  // the log's batches; dropped with the view
};

}  // namespace vdx
