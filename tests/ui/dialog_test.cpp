/*
 * Drives the value-entry dialog with real key presses and button clicks and checks what it shows
 * and what it stores. Gui_setValue builds a single dialog, reached through globals such as
 * ValueSetForm and edit_text, and the tests share it. A typical test makes a VDX_code row and a
 * ListRow, passes both to SetValue, works the widgets, then compares the row's value and validity
 * with the text that came back through the ListRow callback. The dialog's handlers stay bound to
 * the row of the last SetValue call, so a test has to call SetValue for its own row before it
 * presses a button.
 */
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include <string>

#include "ui/colors.h"
#include "support/stdout_capture.h"
#include "ui/gui_setValue.h"
#include "values/value_fixtures.h"
#include "values/value_text.h"

using namespace fixtures;

namespace {
// A list row that records what the dialog writes into it.
struct ListRow {
    // A start text the dialog would not write itself: clean up writes an empty string, so an empty
    // start could not be told from a write.
    std::string current = "untouched";
    // Zero proves that nothing reached the list, even where the text alone would look the same.
    int writes = 0;
    // The callback captures this, so the ListRow must stay alive and in place as long as a button
    // or key may commit. The texts end up in the window title and in the limits line, independent
    // of the limits in the VDX_code row.
    SetValueListRow forDialog(std::string code = "├─◆ P0.14 Maximum output frequency", std::string min = "0.00",
                              std::string max = "P0-10", std::string unit = "0.01Hz") {
        return SetValueListRow{{std::move(code), std::move(min), std::move(max), std::move(unit)},
                               [this](const std::string& text) {
                                   current = text;
                                   ++writes;
                               }};
    }
};

// Position within the parent only. Sizes are checked once after the build, and the later tests
// look at where SetValue has moved the widgets.
QPoint topLeft(QWidget* w) {
    return w->geometry().topLeft();
}
}  // namespace

// Qt Test runs the slots in the order declared here, and all of them work on the same global
// dialog.
class ValueDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::blue);
        // Set to a real picture because a null icon has cache key 0: without it the later
        // comparison of the two keys would hold for two missing icons.
        QApplication::setWindowIcon(QIcon(pixmap));
        Gui_setValue();
        QVERIFY(ValueSetForm != nullptr);
    }

    // Has to stay ahead of the slots that call SetValue, which shows the dialog, changes its title
    // and size and moves its widgets.
    void builtOnceWithItsWidgets() {
        QCOMPARE(ValueSetForm->isVisible(), false);
        QCOMPARE(ValueSetForm->windowTitle(), QStringLiteral("ValueSet"));
        QCOMPARE(ValueSetForm->size(), QSize(400, 300));
        const Qt::WindowFlags flags = ValueSetForm->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QCOMPARE(ValueSetForm->windowModality(), Qt::NonModal);
        // Equal cache keys mean the very same icon, not just one that looks alike.
        QCOMPARE(ValueSetForm->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());

        auto* panel = err_text->parentWidget();
        QCOMPARE(panel->parentWidget(), ValueSetForm);
        // Taller than the 400 x 300 window on purpose of the layout: sixteen option groups need
        // 1040 pixels, and the panel still has to cover them.
        QCOMPARE(panel->geometry(), QRect(0, 0, 400, 1100));
        QCOMPARE(panel->palette().color(QPalette::Window), QColor(0xCC, 0xCC, 0xCC));

        QCOMPARE(err_text->geometry(), QRect(10, 10, 380, 24));
        QCOMPARE(err_text->text(), QStringLiteral("err"));
        QCOMPARE(err_font.font.family(), QStringLiteral("黑体"));
        QCOMPARE(err_font.font.pointSize(), 15);
        QVERIFY(err_font.font.bold());
        QCOMPARE(err_text->palette().color(QPalette::WindowText), QColor(255, 0, 0));

        QCOMPARE(btn_OK->geometry(), QRect(50, 250, 80, 30));
        QCOMPARE(btn_OK->text(), QStringLiteral("OK"));
        QCOMPARE(btn_Cancel->geometry(), QRect(150, 250, 80, 30));
        QCOMPARE(btn_Cancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(btn_clean_up->geometry(), QRect(250, 250, 80, 30));
        QCOMPARE(btn_clean_up->text(), QStringLiteral("clean up"));
        QCOMPARE(edit_text->geometry(), QRect(10, 175, 380, 24));
        QCOMPARE(edit_text->text(), QString());

        // Each widget can be reached by its own global and by its place in setValue_display_s. The
        // tests below use both ways, so entry i has to be the same pair under either name.
        QComboBox* const sets[] = {setValue_set0,  setValue_set1,  setValue_set2,  setValue_set3,
                                   setValue_set4,  setValue_set5,  setValue_set6,  setValue_set7,
                                   setValue_set8,  setValue_set9,  setValue_set10, setValue_set11,
                                   setValue_set12, setValue_set13, setValue_set14, setValue_set15};
        QLabel* const tests[] = {setValue_test0,  setValue_test1,  setValue_test2,  setValue_test3,
                                 setValue_test4,  setValue_test5,  setValue_test6,  setValue_test7,
                                 setValue_test8,  setValue_test9,  setValue_test10, setValue_test11,
                                 setValue_test12, setValue_test13, setValue_test14, setValue_test15};
        for (int i = 0; i < 16; ++i) {
            QVERIFY(sets[i] != nullptr && tests[i] != nullptr);
            QCOMPARE(setValue_display_s[static_cast<std::size_t>(i)].set, sets[i]);
            QCOMPARE(setValue_display_s[static_cast<std::size_t>(i)].test, tests[i]);
            // After the build all sixteen pairs lie on top of each other; SetValue spreads out the
            // ones it needs.
            QCOMPARE(tests[i]->geometry(), QRect(10, 25, 380, 24));
            QCOMPARE(tests[i]->text(), QString());
            QCOMPARE(sets[i]->geometry(), QRect(10, 50, 380, 24));
            // Not editable, so a group can only take one of the options in its list.
            QVERIFY(!sets[i]->isEditable());
        }
        // built once: a second call keeps the same dialog
        QWidget* const form = ValueSetForm;
        Gui_setValue();
        QCOMPARE(ValueSetForm, form);
    }

    // The row stores hundredths: 5000 is shown as 50.00, and typed text is scaled by 100 before it
    // is compared with the limits 0 and 60000.
    void numberEntryLayoutAndLiveCheck() {
        VDX_code row = numeric("0.01", false, 0, 60000, 5000, true);
        ListRow list;
        // QLineEdit signals a change only when the text differs. Emptying it first makes sure that
        // SetValue's 50.00 is a change and sets off the live check tested below.
        edit_text->clear();
        SetValue(row, list.forDialog());

        QVERIFY(ValueSetForm->isVisible());
        QCOMPARE(ValueSetForm->windowTitle(), QStringLiteral("├─◆ P0.14 Maximum output frequency"));
        QCOMPARE(ValueSetForm->size(), QSize(400, 170));
        // The limits come from the list row's texts, hence Max:P0-10 and not the number 60000 the
        // row itself holds.
        QCOMPARE(setValue_test0->text(), QStringLiteral("Min:0.00,Max:P0-10。0.01Hz"));
        QVERIFY(setValue_test0->isVisible());
        QCOMPARE(topLeft(setValue_test0), QPoint(10, 50));
        QVERIFY(edit_text->isVisible());
        // Number entry is stacked in steps of 30: verdict at 20, limits at 50, edit at 80, buttons
        // at 110, and the window ends 60 below the buttons' top.
        QCOMPARE(topLeft(edit_text), QPoint(10, 80));
        QCOMPARE(edit_text->text(), QStringLiteral("50.00"));
        QCOMPARE(topLeft(btn_OK), QPoint(50, 110));
        QCOMPARE(topLeft(btn_Cancel), QPoint(150, 110));
        QCOMPARE(topLeft(btn_clean_up), QPoint(250, 110));
        // The limits line borrows the label of pair 0; its list and the other fifteen pairs stay
        // hidden.
        for (std::size_t i = 0; i < 16; ++i) {
            QVERIFY(!setValue_display_s[i].set->isVisible());
            QCOMPARE(setValue_display_s[i].test->isVisible(), i == 0);
        }
        // putting the value in the edit ran the live check
        QVERIFY(err_text->isVisible());
        QCOMPARE(topLeft(err_text), QPoint(10, 20));
        QCOMPARE(err_text->text(), QStringLiteral("OK"));
        QCOMPARE(err_text->palette().color(QPalette::WindowText), QColor(0, 255, 0));

        // One text to type, with the verdict and the colour the live check has to give for it.
        struct Step {
            const char* typed;
            const char* verdict;
            QColor colour;
        };
        // In hundredths, 700 becomes 70000 and passes the maximum of 60000, -1 becomes -100 and
        // falls below 0, and 0.29 becomes 29 and fits.
        const Step steps[] = {
            {"700", "Big data!", QColor(255, 0, 0)}, {"-1", "Data small!", QColor(255, 0, 0)},
            {"abc", "err", QColor(255, 0, 0)},       {"", "Null", QColor(255, 0, 0)},
            {"0.29", "OK", QColor(0, 255, 0)},
        };
        for (const Step& s : steps) {
            // keyClicks adds to what is there, so the old text must go first. For the empty step
            // this clear is itself the change that gives Null.
            edit_text->clear();
            QTest::keyClicks(edit_text, QString::fromUtf8(s.typed));
            QCOMPARE(err_text->text(), QString::fromUtf8(s.verdict));
            QCOMPARE(err_text->palette().color(QPalette::WindowText), s.colour);
            // Changing the colour must leave the label's font as it was.
            QCOMPARE(err_text->font().pointSize(), 15);
        }
        QCOMPARE(row.CurrentValue, 5000);  // typing changes nothing yet
        QCOMPARE(list.writes, 0);
        ValueSetForm->hide();
    }

    // Two decimals are kept and the rest is cut, not rounded: 12.345 scales to 1234.5, is stored
    // as 1234 and goes back to the list as 12.34.
    void enterCommitsFromTheEdit() {
        VDX_code row = numeric("0.01", false, 0, 60000, 5000, true);
        ListRow list;
        SetValue(row, list.forDialog());
        edit_text->setText(QStringLiteral("12.345"));
        edit_text->setFocus();
        // Started after the dialog is set up, so that only what the key press prints is compared.
        StdoutCapture out;
        QTest::keyClick(edit_text, Qt::Key_Return);
        const QStringList lines = out.lines();
        // The first line is the echo of the key, 13 for Return and 0 for no modifier; the second
        // is the scaled number before its fraction is cut.
        QCOMPARE(lines, QStringList({QStringLiteral("13 0 ValueSetForm快捷键触发"), QStringLiteral("1234.5 <nil>")}));
        QCOMPARE(row.CurrentValue, 1234);
        QVERIFY(row.CurrentValueValid);
        QCOMPARE(list.current, std::string("12.34"));
        QVERIFY(!ValueSetForm->isVisible());
    }

    // The row holds 16 bits without a sign, so -5 is stored as 65536 - 5 = 65531, which is 0xFFFB,
    // while the list still gets -5.
    void okStoresASignedValueAsItsTwosComplement() {
        VDX_code row = numeric("", true, -100, 100, 0, false);
        ListRow list;
        SetValue(row, list.forDialog());
        // The row starts without a valid value and so opens with an empty edit, not with 0.
        QCOMPARE(edit_text->text(), QString());
        QTest::keyClicks(edit_text, QStringLiteral("-5"));
        StdoutCapture out;
        btn_OK->click();
        QCOMPARE(out.lines(), QStringList({QStringLiteral("-5 <nil>")}));
        QCOMPARE(row.CurrentValue, 0xFFFB);
        QCOMPARE(list.current, std::string("-5"));
        QVERIFY(!ValueSetForm->isVisible());
    }

    // In binary floating point 0.29 * 100 comes out just below 29, and cutting the fraction would
    // store 28. Opening and confirming without a change has to give back 29.
    void reopeningAndOkStoresTheSameValue() {
        VDX_code row = numeric("0.01", false, 0, 60000, 29, true);
        ListRow list;
        SetValue(row, list.forDialog());
        QCOMPARE(edit_text->text(), QStringLiteral("0.29"));
        btn_OK->click();
        QCOMPARE(row.CurrentValue, 29);
        QCOMPARE(list.current, std::string("0.29"));
    }

    // What the dialog marks "Big data!" or "Data small!" is never stored, nor
    // what is no number: OK keeps the dialog open with the mark in view.
    void numberThatDoesNotFitIsNeverStored_data() {
        // Qt Test runs the slot of the same name without _data once for each row added here.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("verdict");
        // Cut to 16 bits, 70000 would become 4464, which lies within 10 to 65000. The range
        // therefore has to be checked before the number is narrowed.
        QTest::newRow("above the word") << "70000"
                                        << "Big data!";
        // Fits the 16-bit word but passes the row's maximum of 65000.
        QTest::newRow("above the maximum, within the word") << "65535"
                                                            << "Big data!";
        // Stored as a word this would be 65535, so the sign has to be looked at first.
        QTest::newRow("below the word") << "-1"
                                        << "Data small!";
        // One below the row's minimum of 10.
        QTest::newRow("below the minimum, within the word") << "9"
                                                            << "Data small!";
        // The leading 12 lies in range but must not be taken on its own.
        QTest::newRow("not a number") << "12a"
                                      << "err";
    }
    void numberThatDoesNotFitIsNeverStored() {
        QFETCH(QString, typed);
        QFETCH(QString, verdict);
        // Starts with a valid value other than 0, so that a store as well as a reset would show.
        VDX_code row = numeric("", false, 10, 65000, 1234, true);
        ListRow list;
        SetValue(row, list.forDialog());
        edit_text->setText(typed);
        // setText has already run the live check and shown the verdict. Hiding the label again
        // proves that OK brings it back by itself.
        err_text->hide();
        btn_OK->click();
        QCOMPARE(row.CurrentValue, 1234);
        QVERIFY(row.CurrentValueValid);
        QCOMPARE(list.writes, 0);
        QVERIFY(ValueSetForm->isVisible());
        QVERIFY(err_text->isVisible());
        QCOMPARE(err_text->text(), verdict);
        ValueSetForm->hide();
    }

    // The same refusal by way of Return: 50.01 scales to 5001, one above the maximum of 5000.
    void enterOnAValueOutOfRangeKeepsTheDialogOpen() {
        VDX_code row = numeric("0.01", false, 0, 5000, 1234, true);
        ListRow list;
        SetValue(row, list.forDialog());
        edit_text->setText(QStringLiteral("50.01"));
        edit_text->setFocus();
        QTest::keyClick(edit_text, Qt::Key_Return);
        QCOMPARE(row.CurrentValue, 1234);
        QCOMPARE(list.writes, 0);
        QVERIFY(ValueSetForm->isVisible());
        QCOMPARE(err_text->text(), QStringLiteral("Big data!"));
        ValueSetForm->hide();
    }

    // Null is the one verdict other than OK that does not block the commit: empty text stores 0,
    // marks the value as invalid, empties the list's text and closes the dialog.
    void emptyTextMakesTheValueInvalid() {
        VDX_code row = numeric("0.1", false, 0, 1000, 50, true);
        ListRow list;
        SetValue(row, list.forDialog());
        edit_text->clear();
        QCOMPARE(err_text->text(), QStringLiteral("Null"));
        btn_OK->click();
        QCOMPARE(row.CurrentValue, 0);
        QVERIFY(!row.CurrentValueValid);
        QCOMPARE(list.current, std::string());
        QVERIFY(!ValueSetForm->isVisible());
    }

    // The edit holds a valid new number when Escape is pressed, so the unchanged row shows that
    // leaving throws the number away.
    void escapeHidesWithoutChange() {
        VDX_code row = numeric("0.01", false, 0, 60000, 5000, true);
        ListRow list;
        SetValue(row, list.forDialog());
        edit_text->setText(QStringLiteral("1"));
        edit_text->setFocus();
        StdoutCapture out;
        QTest::keyClick(edit_text, Qt::Key_Escape);
        QCOMPARE(out.lines(), QStringList({QStringLiteral("27 0 ValueSetForm快捷键触发")}));
        QVERIFY(!ValueSetForm->isVisible());
        QCOMPARE(row.CurrentValue, 5000);
        QCOMPARE(list.writes, 0);
    }

    void cancelAndCleanUp() {
        VDX_code row = numeric("0.01", false, 0, 60000, 5000, true);
        ListRow list;
        SetValue(row, list.forDialog());
        edit_text->setText(QStringLiteral("1"));
        btn_Cancel->click();
        QVERIFY(!ValueSetForm->isVisible());
        QCOMPARE(row.CurrentValue, 5000);
        QCOMPARE(list.writes, 0);

        // Cancel has hidden the dialog, so it is opened anew. Clean up does not look at the edit,
        // which shows 50.00 here.
        SetValue(row, list.forDialog());
        btn_clean_up->click();
        QVERIFY(!ValueSetForm->isVisible());
        QCOMPARE(row.CurrentValue, 0);
        QVERIFY(!row.CurrentValueValid);
        QCOMPARE(list.current, std::string());
        // The one write is clean up's; Cancel before it added none.
        QCOMPARE(list.writes, 1);

        // the window's close button only hides it
        SetValue(row, list.forDialog());
        QWidget* const form = ValueSetForm;
        QVERIFY(ValueSetForm->close());
        QVERIFY(!ValueSetForm->isVisible());
        QCOMPARE(ValueSetForm, form);
        // The globals go on pointing at the dialog and its widgets, so closing must not delete it.
        QVERIFY(!ValueSetForm->testAttribute(Qt::WA_DeleteOnClose));
        // Closing the dialog must not count as closing the program's last window either.
        QVERIFY(!ValueSetForm->testAttribute(Qt::WA_QuitOnClose));
        QCOMPARE(list.writes, 1);
    }

    // The second number adds up the modifiers held: 1 for Shift, 2 for Alt, 4 for Ctrl. Ctrl+Alt+Q
    // thus gives 4 for Ctrl alone, then 6 for Alt and for Q.
    void everyKeyIsEchoedOnceAndGoesOn() {
        VDX_code row = numeric("", false, 0, 100, 0, false);
        ListRow list;
        SetValue(row, list.forDialog());
        edit_text->setFocus();
        StdoutCapture out;
        QTest::keyClick(edit_text, Qt::Key_7);
        QTest::keyClick(edit_text, Qt::Key_A, Qt::ShiftModifier);
        // a key the focused button ignores travels to its parents: still one line
        btn_Cancel->setFocus();
        QTest::keyClick(btn_Cancel, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
        // modifier keys are keys of their own, pressed before the key they modify
        QCOMPARE(out.lines(),
                 QStringList(
                     {QStringLiteral("55 0 ValueSetForm快捷键触发"), QStringLiteral("16 1 ValueSetForm快捷键触发"),
                      QStringLiteral("65 1 ValueSetForm快捷键触发"), QStringLiteral("17 4 ValueSetForm快捷键触发"),
                      QStringLiteral("18 6 ValueSetForm快捷键触发"), QStringLiteral("81 6 ValueSetForm快捷键触发")}));
        QCOMPARE(edit_text->text().toUpper(), QStringLiteral("7A"));  // the keys reached the edit
        ValueSetForm->hide();
    }

    // The value 42 is split into decimal digits, group 0 for the units and group 1 for the tens,
    // so the lists open at 2 and 4.
    void decWithTwoGroups() {
        VDX_code row = option("Dec", kTwoDigits, 42, true);
        ListRow list;
        SetValue(row, list.forDialog("├─◆ P0.03 Motor control method", "", "", "Dec"));
        QVERIFY(ValueSetForm->isVisible());
        QCOMPARE(ValueSetForm->size(), QSize(400, 200));
        QVERIFY(!edit_text->isVisible());
        QVERIFY(!err_text->isVisible());
        // Option groups take 60 pixels each, label at 20 + 60 * i and list at 50 + 60 * i. Two
        // groups put the buttons at 140 and the window's height at 200.
        QCOMPARE(topLeft(setValue_test0), QPoint(10, 20));
        QCOMPARE(topLeft(setValue_set0), QPoint(10, 50));
        QCOMPARE(topLeft(setValue_test1), QPoint(10, 80));
        QCOMPARE(topLeft(setValue_set1), QPoint(10, 110));
        QCOMPARE(topLeft(btn_OK), QPoint(50, 140));
        QCOMPARE(setValue_test0->text(), QStringLiteral("Dec0:units"));
        QCOMPARE(setValue_test1->text(), QStringLiteral("Dec1:tens"));
        QCOMPARE(setValue_set0->count(), 10);
        QCOMPARE(setValue_set0->currentText(), QStringLiteral("2:two"));
        QCOMPARE(setValue_set1->currentText(), QStringLiteral("4:four"));
        for (std::size_t i = 2; i < 16; ++i) {
            QVERIFY(!setValue_display_s[i].set->isVisible());
            QVERIFY(!setValue_display_s[i].test->isVisible());
        }
        // the live check of an earlier number entry is no longer bound
        edit_text->setText(QStringLiteral("x"));
        QVERIFY(!err_text->isVisible());

        setValue_set0->setCurrentIndex(3);
        setValue_set1->setCurrentIndex(1);
        setValue_set1->setFocus();
        StdoutCapture out;
        // Enter on the keypad has to commit like Return, and is echoed with the same 13 and no
        // modifier.
        QTest::keyClick(setValue_set1, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(out.lines(), QStringList({QStringLiteral("13 0 ValueSetForm快捷键触发")}));
        // Units 3 and tens 1 make 1 * 10 + 3.
        QCOMPARE(row.CurrentValue, 13);
        QVERIFY(row.CurrentValueValid);
        QCOMPARE(list.current, std::string("Dec0,3:three|Dec1,1:one|"));
        QVERIFY(!ValueSetForm->isVisible());
    }

    // Each group is one bit. The value 5 is binary 101, so groups 0 and 2 open at their second
    // option; sixteen groups put the buttons at 20 + 16 * 60 = 980.
    void bitWithSixteenGroups() {
        VDX_code row = option("Bit", kP7_29, 5, true);
        ListRow list;
        SetValue(row, list.forDialog("├─◆ P7.29 Monitor selection", "", "", "Bit"));
        QCOMPARE(ValueSetForm->size(), QSize(400, 1040));
        for (std::size_t i = 0; i < 16; ++i) {
            const int n = static_cast<int>(i);
            QVERIFY(setValue_display_s[i].test->isVisible());
            QVERIFY(setValue_display_s[i].set->isVisible());
            QCOMPARE(topLeft(setValue_display_s[i].test), QPoint(10, 20 + 60 * n));
            QCOMPARE(topLeft(setValue_display_s[i].set), QPoint(10, 50 + 60 * n));
            QCOMPARE(setValue_display_s[i].test->text(), QStringLiteral("Bit%1:Monitor bit").arg(n));
            QCOMPARE(setValue_display_s[i].set->count(), 2);
            QCOMPARE(setValue_display_s[i].set->currentIndex(), (i == 0 || i == 2) ? 1 : 0);
        }
        QCOMPARE(topLeft(btn_clean_up), QPoint(250, 980));
        // Bit 2 goes off, bit 15 comes on and bit 0 stays, which gives 0x8001.
        setValue_set2->setCurrentIndex(0);
        setValue_set15->setCurrentIndex(1);
        btn_OK->click();
        QCOMPARE(row.CurrentValue, 0x8001);
        // The first two entries are 28 characters long, 13 and 15.
        QCOMPARE(list.current.substr(0, 28), std::string("Bit0,1:Valid|Bit1,0:Invalid|"));
    }

    void optionListsAreRefilledPerCall() {
        VDX_code bits = option("Bit", kP7_29, 0, true);
        VDX_code hex = option("Hex", kP0_04, 1, true);
        ListRow list;
        SetValue(bits, list.forDialog());
        SetValue(hex, list.forDialog());
        // Three options and not five: the two of the Bit row before have to be removed before the
        // lists are filled again.
        QCOMPARE(setValue_set0->count(), 3);
        QCOMPARE(setValue_set0->currentText(), QStringLiteral("1:Terminal command channel (LED on)"));
        QCOMPARE(setValue_test0->text(), QString());  // the group's title is empty
        QVERIFY(setValue_test0->isVisible());
        QVERIFY(!setValue_set1->isVisible());
        // A single group: buttons at 80, height 140.
        QCOMPARE(ValueSetForm->size(), QSize(400, 140));
        ValueSetForm->hide();
    }

    // SetValue is called twice without closing in between. Handlers added to the old ones, not put
    // in their place, would write the 30 into the first row too.
    void handlersAreBoundAnewPerCall() {
        VDX_code first = numeric("", false, 0, 100, 10, true);
        VDX_code second = numeric("", false, 0, 100, 20, true);
        ListRow firstList;
        ListRow secondList;
        SetValue(first, firstList.forDialog());
        SetValue(second, secondList.forDialog());
        QCOMPARE(edit_text->text(), QStringLiteral("20"));
        edit_text->setText(QStringLiteral("30"));
        btn_OK->click();
        QCOMPARE(first.CurrentValue, 10);
        QCOMPARE(firstList.writes, 0);
        QCOMPARE(second.CurrentValue, 30);
        QCOMPARE(secondList.current, std::string("30"));

        // after hiding, the last call's handlers stay bound
        SetValue(first, firstList.forDialog());
        btn_Cancel->click();
        // click works on a button that is hidden as well, so this shows which row the handlers
        // still belong to.
        btn_clean_up->click();
        QVERIFY(!first.CurrentValueValid);
        QVERIFY(second.CurrentValueValid);
    }

    void optionListsRepaintTheList() {
        int repaints = 0;
        // The callback refers to a local counter and must be taken out again before this slot
        // returns.
        vdx::setPrintValueRepaint([&repaints] { ++repaints; });
        VDX_code row = option("Hex", kPA_28, 0, true);
        ListRow list;
        SetValue(row, list.forDialog());
        setValue_set0->setCurrentIndex(1);
        setValue_set1->setCurrentIndex(1);
        btn_OK->click();
        // Taken out ahead of the checks, since a QCOMPARE that fails leaves the slot at once.
        vdx::setPrintValueRepaint({});
        QCOMPARE(row.CurrentValue, 2);
        QCOMPARE(list.current, std::string());  // 2 matches no option of either group
        // Counted from before SetValue, so opening the dialog, picking twice and committing cause
        // one repaint in all.
        QCOMPARE(repaints, 1);
    }
};

// Supplies main with a QApplication. The moc file has to be included below because the Q_OBJECT
// class is declared in a source file.
QTEST_MAIN(ValueDialogTest)
#include "dialog_test.moc"
