#pragma once
// The log pane: a dock with the diagnostic log lines the program writes to
// standard error, handed over by the log feed in batches as they come (a
// queued call on the GUI thread; nothing runs while no line comes), filtered
// by level, with copy (the lines selected, or all shown) and clear. While the
// pane is not shown the lines wait in the feed and come in one batch when it
// is shown again.

#include <QAbstractListModel>
#include <QDockWidget>
#include <QSortFilterProxyModel>
#include <QString>

#include <cstddef>
#include <deque>
#include <vector>

#include "common/log_feed.h"
#include "common/queued_call.h"

class QComboBox;
class QLabel;
class QListView;
class QPushButton;

namespace vdx {

// Every line taken, oldest first, at most `limit` (the oldest go first);
// Qt::UserRole gives a line's severity (logSeverity).
class LogLineModel : public QAbstractListModel {
public:
    explicit LogLineModel(std::size_t limit, QObject* parent = nullptr);
    // Appends `lines` as one insertion, then drops the oldest beyond the limit as one removal.
    void append(std::vector<LogLine> lines);
    void clear();
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const std::size_t limit_;
    std::deque<LogLine> lines_;
};

// Lets through the lines of a level at least as severe as the one set.
class LogLevelFilter : public QSortFilterProxyModel {
public:
    explicit LogLevelFilter(QObject* parent = nullptr);
    void setMinimumLevel(QtMsgType level);
    QtMsgType minimumLevel() const { return minimum_; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QtMsgType minimum_ = QtDebugMsg;
};

class LogPane : public QDockWidget {
public:
    static constexpr std::size_t kLineLimit = 10000;

    // Takes the feed's lines (those waiting first) while shown; `feed`
    // (opened by the caller, keeping at least kLineLimit lines) must outlive the pane.
    explicit LogPane(LogFeed& feed, QWidget* parent = nullptr);
    ~LogPane() override;

    // While shown: lists the lines the feed has handed over and not yet
    // listed, now (the event loop does it soon anyway).
    void takeWaiting();
    // Shows only lines of `level` or more severe (debug shows all).
    void setMinimumLevel(QtMsgType level);
    // The lines selected, or every line shown when none is, one a line.
    QString selectedText() const;
    // Puts selectedText() on the clipboard.
    void copy();
    void clear();

    QListView* list() const { return list_; }
    QComboBox* levelBox() const { return level_; }
    QPushButton* copyButton() const { return copy_; }
    QPushButton* clearButton() const { return clear_; }
    // Shown when the feed pushed lines out before they were taken.
    QLabel* droppedLabel() const { return dropped_; }
    const LogLevelFilter* filter() const { return filter_; }

private:
    // Takes the feed's batches while the pane is shown (`shown`), leaves them in the feed otherwise.
    void follow(bool shown);
    void append(std::vector<LogLine> lines, uint64_t pushedOut);

    LogFeed& feed_;
    bool following_ = false;  // connected to the feed: the pane is shown
    bool wasHidden_ = true;   // the next batch is the first since the pane was shown (again)
    uint64_t missed_ = 0;     // lines the feed pushed out while the pane was shown
    LogLineModel* model_;
    LogLevelFilter* filter_;
    QListView* list_;
    QComboBox* level_;
    QPushButton* copy_;
    QPushButton* clear_;
    QLabel* dropped_;
    CallInbox inbox_;  // the feed's batches; dropped with the pane
};

}  // namespace vdx
