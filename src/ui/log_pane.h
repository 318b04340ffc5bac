#pragma once
// The log pane: a dock with the diagnostic log lines the program writes to
// standard error, taken from the log feed in batches on a timer, filtered by
// level, with copy (the lines selected, or all shown) and clear.

#include <QAbstractListModel>
#include <QDockWidget>
#include <QSortFilterProxyModel>
#include <QString>

#include <cstddef>
#include <deque>
#include <vector>

#include "common/log_feed.h"

class QComboBox;
class QLabel;
class QListView;
class QPushButton;
class QTimer;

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
    static constexpr int kPollMs = 250;
    static constexpr std::size_t kLineLimit = 10000;

    // `feed` (opened by the caller) must outlive the pane.
    explicit LogPane(LogFeed& feed, QWidget* parent = nullptr);

    // Takes what the feed has now (the timer calls it).
    void poll();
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
    LogFeed& feed_;
    LogLineModel* model_;
    LogLevelFilter* filter_;
    QListView* list_;
    QComboBox* level_;
    QPushButton* copy_;
    QPushButton* clear_;
    QLabel* dropped_;
    QTimer* timer_;
};

}  // namespace vdx
