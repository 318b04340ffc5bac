#pragma once
// The review of a comparison before writing: the rows whose value differs
// between the drive and a parameter file (or the factory defaults), each with
// a check box, and the buttons that write the ticked rows' other values to the
// drive's RAM or EEPROM. The dialog writes nothing itself: the caller runs
// exec(), looks at result() and takes tickedRows() (for tickedValues()).
//
// A row that may not be written is shown greyed, with its reason as the
// tooltip of its cells, and can never be ticked.

#include <QDialog>
#include <QString>

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "values/review.h"

class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace vdx {

// "Compare with file: NAME" and "Compare with defaults" in the language in use.
QString compareFileTitle(const QString& fileName);
QString compareDefaultsTitle();

class CompareDialog : public QDialog {
public:
    // What exec() returns and result() holds afterwards. Both writes also emit
    // accepted(); Close and Escape reject.
    enum Outcome : int {
        Closed = QDialog::Rejected,
        WriteRam = QDialog::Accepted,
        WriteEeprom = QDialog::Accepted + 1,
    };

    // The columns of the table.
    enum Column : int { TickColumn, CodeColumn, NameColumn, DriveColumn, OtherColumn, UnitColumn, ColumnCount };

    // How many EEPROM writes writing the ticked rows makes, from all the rows
    // with their ticks as they are now (e.g. through tickedValues,
    // planWrites and eepromWriteCount).
    using EepromCount = std::function<std::size_t(std::span<const CompareRow> rows)>;

    // The rows as compareValues gives them. A row not writable is unticked
    // whatever it says. Without `eepromCount` the count is the rows ticked.
    CompareDialog(const QString& title, std::vector<CompareRow> rows, QWidget* parent = nullptr,
                  EepromCount eepromCount = {});

    // The heading of the other value's column ("File", "Default"); "Other" unless set.
    void setOtherHeading(const QString& heading);

    // All the rows, in the order given, with the ticks as the user left them.
    const std::vector<CompareRow>& tickedRows() const { return rows_; }
    std::size_t tickedCount() const;

    // Ticks every writable row; unticks every row.
    void selectAll();
    void selectNone();

    void done(int result) override;

    QTableWidget* table() const { return table_; }
    QLabel* countLabel() const { return countLabel_; }
    QPushButton* selectAllButton() const { return selectAll_; }
    QPushButton* selectNoneButton() const { return selectNone_; }
    QPushButton* writeRamButton() const { return writeRam_; }
    QPushButton* writeEepromButton() const { return writeEeprom_; }
    QPushButton* closeButton() const { return close_; }

private:
    void fillTable();
    void setTicked(std::size_t row, bool ticked);
    void tickChanged(QTableWidgetItem* item);
    void showCount();
    void writeEeprom();

    std::vector<CompareRow> rows_;
    EepromCount eepromCount_;
    bool filling_ = false;  // the table is being changed by the dialog, not by the user
    QTableWidget* table_;
    QLabel* countLabel_;
    QPushButton* selectAll_;
    QPushButton* selectNone_;
    QPushButton* writeRam_;
    QPushButton* writeEeprom_;
    QPushButton* close_;
};

}  // namespace vdx
