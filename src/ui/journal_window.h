#pragma once
// The journal window: a tool window (not modal) that lists the changes (and
// the drive's faults appearing and clearing) the journal recorded, newest
// first, of one drive or all, over a range of days in local time, and exports
// the entries shown as CSV. A journal that is not
// open shows why in place of the list; a read-only one says so above it.

#include <QAbstractTableModel>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "values/journal.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

namespace vdx {

// The rows of the journal window: one entry a row, in the order given.
class JournalTableModel : public QAbstractTableModel {
public:
    enum Column { Time, Port, Station, Model, Code, Before, After, Target, Event, Outcome, ColumnCount };

    explicit JournalTableModel(QObject* parent = nullptr);

    void setEntries(std::vector<JournalEntry> entries);
    const std::vector<JournalEntry>& entries() const { return entries_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<JournalEntry> entries_;
    QStringList headers_;
};

// Whether `outcome` is one of a change that went through ("ok", "verified").
bool journalOutcomeSucceeded(const QString& outcome);

class JournalWindow : public QWidget {
public:
    // The newest entries the list shows at most.
    static constexpr int kDefaultRowLimit = 5000;

    // `journal` is owned by the caller and outlives the window.
    explicit JournalWindow(Journal& journal, QWidget* parent = nullptr);

    // Reads the drives and the entries again, keeping the filters; the main
    // program calls it after it records entries.
    void refresh();

    // Where "Export CSV…" writes: asked of `provider` instead of a file
    // dialog when set (an empty path cancels the export).
    void setSavePathProvider(std::function<QString()> provider);
    // Writes the entries shown to a file asked for; the outcome shows in
    // exportStatus().
    void exportCsv();

    // The newest entries the list shows at most (kDefaultRowLimit unless set).
    void setRowLimit(int limit);
    int rowLimit() const { return rowLimit_; }

    const std::vector<JournalEntry>& shownEntries() const { return model_->entries(); }

    QTableView* table() const { return table_; }
    JournalTableModel* model() const { return model_; }
    QComboBox* driveFilter() const { return driveFilter_; }
    QDateEdit* fromDate() const { return fromDate_; }
    QDateEdit* toDate() const { return toDate_; }
    QPushButton* refreshButton() const { return refreshButton_; }
    QPushButton* exportButton() const { return exportButton_; }
    // The journal's message (not open, read-only); hidden when all is well.
    QLabel* messageLabel() const { return message_; }
    // "Showing the newest 5000" when the limit is hit; hidden otherwise.
    QLabel* limitLabel() const { return limit_; }
    // The outcome of the last export: where it went, or why it failed.
    QLabel* exportStatus() const { return exportStatus_; }

private:
    void reloadDrives();
    void reloadRows();
    JournalFilter filter() const;
    QString askSavePath();

    Journal& journal_;
    std::function<QString()> savePathProvider_;
    std::vector<JournalDrive> drives_;  // the drives of the combo, after "All drives"
    int rowLimit_ = kDefaultRowLimit;
    bool toFollowsToday_ = true;  // the To day moves on with the calendar until the user picks one
    bool settingDates_ = false;

    JournalTableModel* model_;
    QTableView* table_;
    QComboBox* driveFilter_;
    QDateEdit* fromDate_;
    QDateEdit* toDate_;
    QPushButton* refreshButton_;
    QPushButton* exportButton_;
    QLabel* message_;
    QLabel* limit_;
    QLabel* exportStatus_;
};

}  // namespace vdx
