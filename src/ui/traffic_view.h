#pragma once
// The traffic view: a dock that lists the link's transactions, one line per
// try, newest last, taken from the link's record ring in batches on a timer.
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

#include "link/traffic_log.h"

class QLabel;
class QPushButton;
class QTableView;
class QTimer;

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
    // How often the view takes what is new, in ms.
    static constexpr int kPollMs = 250;

    explicit TrafficView(QWidget* parent = nullptr);

    // The ring the records come from (null: none); the next poll takes every
    // record it holds. Must outlive the view or be replaced.
    void setSource(const TrafficLog* log);

    // Takes what is new from the source now (the timer calls it); nothing while paused.
    void poll();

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
    // "1234 lines", "Paused: 56 new lines", and records the ring no longer held.
    QLabel* countLabel() const { return count_; }
    // The selected line's bytes in hex.
    QLabel* detailLabel() const { return detail_; }
    // Where the last save went, or why it failed.
    QLabel* saveStatus() const { return saveStatus_; }

private:
    void showCount();
    void showDetail();
    QString askSavePath();

    const TrafficLog* log_ = nullptr;
    uint64_t seen_ = 0;    // the newest seq taken from the ring
    uint64_t missed_ = 0;  // records the ring had overwritten before they were taken
    bool paused_ = false;
    bool followsNewest_ = true;  // the list shows its newest line: it keeps to it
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
    QTimer* timer_;
};

}  // namespace vdx
