#pragma once
// The value-setting dialog: built once at start-up by Gui_setValue, then only
// shown and hidden; SetValue prepares it for one parameter and binds its
// handlers to that parameter.

#include <QColor>
#include <QFont>

#include <array>
#include <functional>
#include <string>

#include "models/vdx_types.h"
#include "values/value_edit.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The font of the message line; Qt fonts carry no colour, so its colour, set
// per verdict, rides beside it.
struct TErrFont {
    QFont font;
    QColor color;
};

extern QWidget* ValueSetForm;
extern QLabel* err_text;
extern TErrFont err_font;
extern QLineEdit* edit_text;
extern QPushButton* btn_OK;
extern QPushButton* btn_Cancel;
extern QPushButton* btn_clean_up;
extern QComboBox *setValue_set0, *setValue_set1, *setValue_set2, *setValue_set3, *setValue_set4, *setValue_set5,
    *setValue_set6, *setValue_set7, *setValue_set8, *setValue_set9, *setValue_set10, *setValue_set11, *setValue_set12,
    *setValue_set13, *setValue_set14, *setValue_set15;
extern QLabel *setValue_test0, *setValue_test1, *setValue_test2, *setValue_test3, *setValue_test4, *setValue_test5,
    *setValue_test6, *setValue_test7, *setValue_test8, *setValue_test9, *setValue_test10, *setValue_test11,
    *setValue_test12, *setValue_test13, *setValue_test14, *setValue_test15;

// Option list and title of option group i, referring to the globals of number i.
struct setValue_display {
    QComboBox*& set;
    QLabel*& test;
};
extern const std::array<setValue_display, 16> setValue_display_s;

// Builds the dialog, hidden. Call once, after the application object exists.
void Gui_setValue();

// What SetValue needs of the list row (TTempItem) of the edited parameter.
struct SetValueListRow {
    vdx::ListRowTexts texts;  // Code (caption), MinString, MaxString, Unit (hint line)
    // Renews the list row's CurrentString (UTF-8) after OK or "clean up".
    std::function<void(const std::string& currentString)> setCurrentString;
};

// Prepares the dialog for `row` (a row of the active table, which outlives
// the dialog) and shows it; returns at once. The handlers it binds refer to
// `row` and `listRow` until the next call.
void SetValue(VDX_code& row, SetValueListRow listRow);
