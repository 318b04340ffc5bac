// The review of a comparison as the user works it: rows that may not be
// written stay unticked whatever is clicked, the write buttons follow the
// ticks, EEPROM asks first and RAM does not, and the caller gets the target
// and the ticks as left. The program runs once per language (VDX_TEST_LANGUAGE).
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "common/captions.h"
#include "support/languages.h"
#include "ui/compare_dialog.h"
#include "values/review.h"

namespace {

using vdx::CompareDialog;
using vdx::CompareRow;

// The row number and the other value differ from row to row because tickedValues() is later
// compared on exactly that pair; writableRow(7, "P0.07", 70) must come back as {7, 70}.
CompareRow writableRow(std::size_t row, const char* code, uint16_t other) {
    CompareRow r;
    r.row = row;
    r.code = code;
    r.name = "Frequency";
    r.driveValue = 1;
    r.driveText = "0.01";
    r.otherValue = other;
    r.otherText = "value " + std::to_string(other);
    r.unit = "Hz";
    r.writable = true;
    r.ticked = true;
    return r;
}

// Leaves row, driveValue and driveText at their defaults, as for a parameter the drive does not
// have. The reason passed in whyNot is what the tests expect as the tooltip of the row's cells.
CompareRow unwritableRow(const char* code, const char* whyNot) {
    CompareRow r;
    r.code = code;
    r.name = "Unknown";
    r.otherValue = 9;
    r.otherText = "9";
    r.writable = false;
    r.whyNot = whyNot;
    r.ticked = true;  // a careless caller: the dialog must not keep it
    return r;
}

// Rows 1 and 3 may not be written.
std::vector<CompareRow> mixedRows() {
    // The expected tick lists below depend on this order: table rows 0, 2 and 4 can be ticked, so
    // everything ticked reads {true, false, true, false, true}.
    return {writableRow(4, "P0.03", 30), unwritableRow("0xF7FF", "No such parameter"), writableRow(7, "P0.07", 70),
            unwritableRow("P1.02", "Out of range"), writableRow(9, "P0.09", 90)};
}

// Answers the first modal widget that satisfies `ready` with `action`, as
// often as one comes while it lives; counts the answers.
class ModalAnswer {
public:
    // Polls every 10 ms, because the click that opens a question does not return until the
    // question is answered. The timer still fires in the question's own event loop, so the answer
    // can come from there.
    ModalAnswer(std::function<bool(QWidget*)> ready, std::function<void(QWidget*)> action) {
        timer_.setInterval(10);
        // The lambda uses this object, which is sound because the connection ends with timer_, a
        // member of the same object.
        QObject::connect(&timer_, &QTimer::timeout, [this, ready = std::move(ready), action = std::move(action)] {
            QWidget* modal = QApplication::activeModalWidget();
            // The compare dialog is opened with open() and is therefore modal itself, so it can be
            // the widget found here. Without the `ready` check the action would be run on it.
            if (modal == nullptr || !ready(modal))
                return;
            ++answers_;
            action(modal);
        });
        timer_.start();
    }
    int answers() const { return answers_; }

private:
    QTimer timer_;
    int answers_ = 0;
};

// Answers the EEPROM question with `button`, keeping its text.
std::unique_ptr<ModalAnswer> answerQuestion(QMessageBox::StandardButton button, QString* text) {
    // Held by pointer because the QTimer member makes ModalAnswer impossible to copy or move. The
    // string behind `text` must outlive the returned object.
    return std::make_unique<ModalAnswer>([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                                         [button, text](QWidget* w) {
                                             auto* box = static_cast<QMessageBox*>(w);
                                             *text = box->text();
                                             // The text is read before this click, which closes
                                             // the box. The box must offer the button asked for,
                                             // since QMessageBox::button() returns null for one it
                                             // lacks.
                                             box->button(button)->click();
                                         });
}

// Clicks the check box of a row as the user would.
void clickTick(QTableWidget* table, int row) {
    // Asks the style where it draws the check box within the cell, as a click elsewhere in the
    // cell does not toggle the tick.
    QStyleOptionViewItem option;
    option.initFrom(table->viewport());
    option.rect = table->visualItemRect(table->item(row, CompareDialog::TickColumn));
    // Without this feature flag the style reserves no room for a check box and gives no usable
    // rectangle.
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, table);
    // visualItemRect() gives viewport coordinates, and the viewport is the widget that receives
    // the mouse events, so the click goes there and not to the table.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, box.center());
}

// The ticks as the caller gets them from tickedRows(), which returns unticked rows too.
// tableTicks() reads the check boxes on screen, and comparing the two shows whether the rows and
// the table have drifted apart.
std::vector<bool> ticks(const CompareDialog& dialog) {
    std::vector<bool> result;
    for (const CompareRow& row : dialog.tickedRows()) result.push_back(row.ticked);
    return result;
}

std::vector<bool> tableTicks(const CompareDialog& dialog) {
    std::vector<bool> result;
    for (int r = 0; r < dialog.table()->rowCount(); ++r)
        result.push_back(dialog.table()->item(r, CompareDialog::TickColumn)->checkState() == Qt::Checked);
    return result;
}

// The first arg() fills %1 and the second %2, so countText(3, 5) is "3 of 5 rows ticked" in
// English.
QString countText(int ticked, int rows) {
    return vdx::captionFor("%1 of %2 rows ticked", "已勾选 %1 行，共 %2 行").arg(ticked).arg(rows);
}

// Guards the comparisons with literal English sentences; the other checks hold in both languages.
bool english() {
    return !vdx::chineseCaptions();
}

}  // namespace

// Every test opens a dialog of its own, so no ticks carry over from one to the next. The language,
// set once in initTestCase(), is shared.
class CompareDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CompareDialog> shown(std::vector<CompareRow> rows, CompareDialog::EepromCount count = {}) {
        // An empty `count` leaves the dialog to its default count. A null result means the window
        // never appeared; QVERIFY cannot be used here because it returns without a value, so the
        // callers check the pointer first.
        auto dialog = std::make_unique<CompareDialog>(vdx::compareFileTitle(QStringLiteral("pump.txt")),
                                                      std::move(rows), nullptr, std::move(count));
        // open() returns at once, where exec() would block the test before it could click
        // anything.
        dialog->open();
        if (!QTest::qWaitForWindowExposed(dialog.get()))
            return nullptr;
        return dialog;
    }

private slots:
    // Must come before the first dialog is built, since captions are chosen by language. If this
    // fails, Qt Test runs none of the tests.
    void initTestCase() { QVERIFY(vdx::setLanguage(vdxtest::programLanguage())); }

    void rowsShowTheirTextsAndUnwritableOnesGreyedWithTheReason() {
        auto dialog = shown(mixedRows());
        QVERIFY(dialog);
        QTableWidget* table = dialog->findChild<QTableWidget*>(QStringLiteral("compareTable"));
        QCOMPARE(table, dialog->table());
        QCOMPARE(table->rowCount(), 5);
        QCOMPARE(table->columnCount(), int(CompareDialog::ColumnCount));
        QCOMPARE(table->item(2, CompareDialog::CodeColumn)->text(), QStringLiteral("P0.07"));
        QCOMPARE(table->item(2, CompareDialog::DriveColumn)->text(), QStringLiteral("0.01"));
        QCOMPARE(table->item(2, CompareDialog::OtherColumn)->text(), QStringLiteral("value 70"));
        QCOMPARE(table->item(2, CompareDialog::UnitColumn)->text(), QStringLiteral("Hz"));
        QVERIFY(!table->item(1, CompareDialog::DriveColumn)->text().isEmpty());  // the drive's value not known

        // every row starts ticked except the ones that may not be written, whatever the caller said
        QCOMPARE(ticks(*dialog), (std::vector<bool>{true, false, true, false, true}));
        QCOMPARE(tableTicks(*dialog), ticks(*dialog));
        QCOMPARE(dialog->countLabel()->text(), countText(3, 5));

        // Compares an unwritable row (3) with a writable one (2) in every column, so the reason
        // shows wherever the mouse rests on the row.
        for (int c = 0; c < CompareDialog::ColumnCount; ++c) {
            QTableWidgetItem* bad = table->item(3, c);
            QVERIFY(!bad->flags().testFlag(Qt::ItemIsEnabled));
            QVERIFY(!bad->flags().testFlag(Qt::ItemIsUserCheckable));
            QCOMPARE(bad->toolTip(), QStringLiteral("Out of range"));
            QTableWidgetItem* good = table->item(2, c);
            QVERIFY(good->flags().testFlag(Qt::ItemIsEnabled));
            QVERIFY(!good->flags().testFlag(Qt::ItemIsEditable));
            QVERIFY(good->toolTip().isEmpty());
        }
        QVERIFY(table->item(2, CompareDialog::TickColumn)->flags().testFlag(Qt::ItemIsUserCheckable));
        // The other unwritable row has its own reason, which shows that the tooltips are not mixed
        // up between rows.
        QCOMPARE(table->item(1, CompareDialog::TickColumn)->toolTip(), QStringLiteral("No such parameter"));
        if (english())
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Compare with file: pump.txt"));
    }

    void unwritableRowsCannotBeTickedBySelectAllNorByClicking() {
        auto dialog = shown(mixedRows());
        QVERIFY(dialog);
        auto* selectAll = dialog->findChild<QPushButton*>(QStringLiteral("selectAll"));
        auto* selectNone = dialog->findChild<QPushButton*>(QStringLiteral("selectNone"));
        QVERIFY(selectAll && selectNone);

        // Starts from nothing ticked, so that a tick wrongly accepted on row 1 or 3 stands out.
        QTest::mouseClick(selectNone, Qt::LeftButton);
        QCOMPARE(ticks(*dialog), std::vector<bool>(5, false));
        QCOMPARE(dialog->countLabel()->text(), countText(0, 5));

        // a click on an unwritable row's box does nothing; on a writable one it ticks and unticks
        clickTick(dialog->table(), 1);
        clickTick(dialog->table(), 3);
        QCOMPARE(ticks(*dialog), std::vector<bool>(5, false));
        // Also proves that clickTick() really hits the check box; otherwise the clicks without
        // effect on rows 1 and 3 would prove nothing.
        clickTick(dialog->table(), 2);
        QCOMPARE(ticks(*dialog), (std::vector<bool>{false, false, true, false, false}));
        QCOMPARE(dialog->countLabel()->text(), countText(1, 5));
        clickTick(dialog->table(), 2);
        QCOMPARE(ticks(*dialog), std::vector<bool>(5, false));

        QTest::mouseClick(selectAll, Qt::LeftButton);
        QCOMPARE(ticks(*dialog), (std::vector<bool>{true, false, true, false, true}));
        QCOMPARE(tableTicks(*dialog), ticks(*dialog));
        QCOMPARE(dialog->countLabel()->text(), countText(3, 5));
    }

    void writeButtonsFollowTheTicks() {
        auto dialog = shown(mixedRows());
        QVERIFY(dialog);
        auto* ram = dialog->findChild<QPushButton*>(QStringLiteral("writeRam"));
        auto* eeprom = dialog->findChild<QPushButton*>(QStringLiteral("writeEeprom"));
        QVERIFY(ram && eeprom);
        QVERIFY(ram->isEnabled() && eeprom->isEnabled());

        QTest::mouseClick(dialog->selectNoneButton(), Qt::LeftButton);
        QVERIFY(!ram->isEnabled());
        QVERIFY(!eeprom->isEnabled());

        // One ticked row is enough to enable both buttons, and unticking it disables them again.
        clickTick(dialog->table(), 4);
        QVERIFY(ram->isEnabled() && eeprom->isEnabled());
        clickTick(dialog->table(), 4);
        QVERIFY(!ram->isEnabled() && !eeprom->isEnabled());

        // nothing writable at all: nothing to select, nothing to write
        auto none = shown({unwritableRow("0xF7FF", "No such parameter")});
        QVERIFY(none);
        QVERIFY(!none->writeRamButton()->isEnabled());
        QVERIFY(!none->writeEepromButton()->isEnabled());
        QVERIFY(!none->selectAllButton()->isEnabled());
        // A row that cannot be ticked still counts in the total: 0 of 1.
        QCOMPARE(none->countLabel()->text(), countText(0, 1));
    }

    void eepromAsksFirstAndCancelKeepsTheDialogOpen() {
        std::vector<std::vector<bool>> counted;
        auto dialog = shown(mixedRows(), [&counted](std::span<const CompareRow> rows) {
            std::vector<bool> t;
            // Copies the ticks during the call, because the span refers to rows it does not own.
            for (const CompareRow& row : rows) t.push_back(row.ticked);
            counted.push_back(t);
            // 17 differs from the two rows left ticked, so finding it in the question proves that
            // the number comes from this function.
            return std::size_t{17};
        });
        QVERIFY(dialog);
        QSignalSpy accepted(dialog.get(), &QDialog::accepted);
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        clickTick(dialog->table(), 0);  // rows 2 and 4 stay ticked
        const std::vector<bool> left{false, false, true, false, true};

        QString question;
        {
            // The block ends the life of this answerer before the next question comes; otherwise
            // it could cancel the one meant to get Ok.
            auto answer = answerQuestion(QMessageBox::Cancel, &question);
            QTest::mouseClick(dialog->writeEepromButton(), Qt::LeftButton);
            QCOMPARE(answer->answers(), 1);
        }
        QVERIFY(question.contains(QStringLiteral("17")));
        if (english())
            QCOMPARE(question, QStringLiteral("This makes 17 EEPROM writes. Go on?"));
        // The count was asked for once, with the ticks as the user left them: row 0 already off.
        QCOMPARE(counted, (std::vector<std::vector<bool>>{left}));
        QVERIFY(dialog->isVisible());
        QCOMPARE(finished.count(), 0);
        QCOMPARE(ticks(*dialog), left);

        {
            auto answer = answerQuestion(QMessageBox::Ok, &question);
            QTest::mouseClick(dialog->writeEepromButton(), Qt::LeftButton);
            QCOMPARE(answer->answers(), 1);
        }
        QVERIFY(!dialog->isVisible());
        // The result code tells the caller which memory to write. The accepted signal alone
        // cannot, as the RAM button emits it too.
        QCOMPARE(dialog->result(), int(CompareDialog::WriteEeprom));
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(ticks(*dialog), left);
        // The pairs hold the row number given to writableRow() and the other side's value, not the
        // index in the table: table rows 2 and 4 give {7, 70} and {9, 90}.
        QCOMPARE(vdx::tickedValues(dialog->tickedRows()), (std::vector<vdx::RowValue>{{7, 70}, {9, 90}}));
    }

    void eepromCountDefaultsToTheRowsTicked() {
        auto dialog = shown(mixedRows());
        QVERIFY(dialog);
        QString question;
        {
            auto answer = answerQuestion(QMessageBox::Ok, &question);
            QTest::mouseClick(dialog->writeEepromButton(), Qt::LeftButton);
            QCOMPARE(answer->answers(), 1);
        }
        // With no count function given, the number is that of the ticked rows, 3, and not all 5
        // rows shown.
        QVERIFY(question.contains(QStringLiteral("3")));
        if (english())
            QCOMPARE(question, QStringLiteral("This makes 3 EEPROM writes. Go on?"));
        QCOMPARE(dialog->result(), int(CompareDialog::WriteEeprom));
    }

    void ramAcceptsWithoutAsking() {
        bool counted = false;
        auto dialog = shown(mixedRows(), [&counted](std::span<const CompareRow>) {
            counted = true;
            return std::size_t{1};
        });
        QVERIFY(dialog);
        QSignalSpy accepted(dialog.get(), &QDialog::accepted);
        QTest::mouseClick(dialog->selectNoneButton(), Qt::LeftButton);
        clickTick(dialog->table(), 4);
        QString question;
        // No question should come. If one did, this would cancel it and the checks below would
        // fail, instead of the click waiting for an answer forever.
        auto answer = answerQuestion(QMessageBox::Cancel, &question);
        QTest::mouseClick(dialog->writeRamButton(), Qt::LeftButton);
        QCOMPARE(answer->answers(), 0);
        // The count function belongs to the EEPROM question, so a RAM write must not call it.
        QVERIFY(!counted);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(CompareDialog::WriteRam));
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(vdx::tickedValues(dialog->tickedRows()), (std::vector<vdx::RowValue>{{9, 90}}));
    }

    void closeRejects() {
        auto dialog = shown(mixedRows());
        QVERIFY(dialog);
        QSignalSpy rejected(dialog.get(), &QDialog::rejected);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("compareClose")), Qt::LeftButton);
        QCOMPARE(dialog->result(), int(CompareDialog::Closed));
        QCOMPARE(rejected.count(), 1);
    }

    void emptyListSaysNoDifferencesAndWritesNothing() {
        auto dialog = shown({});
        QVERIFY(dialog);
        QCOMPARE(dialog->table()->rowCount(), 0);
        QVERIFY(!dialog->writeRamButton()->isEnabled());
        QVERIFY(!dialog->writeEepromButton()->isEnabled());
        QVERIFY(!dialog->selectAllButton()->isEnabled());
        // Holds in either language: the label must say something even when there are no rows to
        // count.
        QVERIFY(!dialog->countLabel()->text().isEmpty());
        if (english())
            QCOMPARE(dialog->countLabel()->text(), QStringLiteral("No differences."));
    }
};

// Creates the QApplication the widgets need and runs the private slots in the order they are
// declared. The moc file is included below because the Q_OBJECT class is defined in this source
// file, not in a header.
QTEST_MAIN(CompareDialogTest)
#include "compare_dialog_test.moc"
