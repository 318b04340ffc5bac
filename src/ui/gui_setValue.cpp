/*
 * Edits one parameter at a time in a single window that is reused for each of them. Gui_setValue
 * makes the widgets once and must run first, as SetValue does nothing without them. Each SetValue
 * call hides the parameter-specific widgets, drops the previous connections, places what
 * layoutValueDialog asks for and binds the buttons to the new row. OK hands the input to
 * commitNumber or commitOptions, and the row's new text goes back to the list through the
 * setCurrentString callback.
 */
#include "ui/gui_setValue.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

#include "common/logging.h"
#include "models/rules.h"
#include "ui/colors.h"
#include "ui/key_preview.h"
#include "values/keycodes.h"
#include "values/value_text.h"

QWidget* ValueSetForm = nullptr;
QLabel* err_text = nullptr;
TErrFont err_font;
QLineEdit* edit_text = nullptr;
QPushButton* btn_OK = nullptr;
QPushButton* btn_Cancel = nullptr;
QPushButton* btn_clean_up = nullptr;
QComboBox *setValue_set0 = nullptr, *setValue_set1 = nullptr, *setValue_set2 = nullptr, *setValue_set3 = nullptr,
          *setValue_set4 = nullptr, *setValue_set5 = nullptr, *setValue_set6 = nullptr, *setValue_set7 = nullptr,
          *setValue_set8 = nullptr, *setValue_set9 = nullptr, *setValue_set10 = nullptr, *setValue_set11 = nullptr,
          *setValue_set12 = nullptr, *setValue_set13 = nullptr, *setValue_set14 = nullptr, *setValue_set15 = nullptr;
QLabel *setValue_test0 = nullptr, *setValue_test1 = nullptr, *setValue_test2 = nullptr, *setValue_test3 = nullptr,
       *setValue_test4 = nullptr, *setValue_test5 = nullptr, *setValue_test6 = nullptr, *setValue_test7 = nullptr,
       *setValue_test8 = nullptr, *setValue_test9 = nullptr, *setValue_test10 = nullptr, *setValue_test11 = nullptr,
       *setValue_test12 = nullptr, *setValue_test13 = nullptr, *setValue_test14 = nullptr, *setValue_test15 = nullptr;

// The members are references to the global pointers, so the table can be set up while these are
// still null and sees the widgets Gui_setValue assigns later. The table being const does not stop
// such an assignment: only the references are fixed, not the pointers behind them.
const std::array<setValue_display, 16> setValue_display_s = {{
    {setValue_set0, setValue_test0},
    {setValue_set1, setValue_test1},
    {setValue_set2, setValue_test2},
    {setValue_set3, setValue_test3},
    {setValue_set4, setValue_test4},
    {setValue_set5, setValue_test5},
    {setValue_set6, setValue_test6},
    {setValue_set7, setValue_test7},
    {setValue_set8, setValue_test8},
    {setValue_set9, setValue_test9},
    {setValue_set10, setValue_test10},
    {setValue_set11, setValue_test11},
    {setValue_set12, setValue_test12},
    {setValue_set13, setValue_test13},
    {setValue_set14, setValue_test14},
    {setValue_set15, setValue_test15},
}};

namespace {

constexpr int kFormWidth = 400;
constexpr int kFieldLeft = 10;
constexpr int kFieldWidth = 380;
constexpr int kFieldHeight = 24;

// The handlers SetValue bound last; each call replaces them.
struct BoundHandlers {
    // Connected for number parameters only; for option lists the handle is left disconnected, and
    // disconnecting it again does nothing.
    QMetaObject::Connection liveCheck;
    QMetaObject::Connection commit;
    QMetaObject::Connection cancel;
    QMetaObject::Connection clear;

    // Has to run before new handlers are connected. Otherwise one click on OK would also run the
    // handlers of parameters edited earlier and store the input in their rows.
    void release() {
        for (QMetaObject::Connection* c : {&liveCheck, &commit, &cancel, &clear}) QObject::disconnect(*c);
    }
};
BoundHandlers bound;

// Changes only the text role of the label's own palette, so its other colours stay. It ends with
// show() because SetValue hides the label: the message line appears with the first verdict.
void showVerdict(vdx::Verdict verdict) {
    err_font.color = vdx::colorFromBgr(vdx::verdictColour(verdict));
    err_text->setFont(err_font.font);
    QPalette palette = err_text->palette();
    palette.setColor(QPalette::WindowText, err_font.color);
    err_text->setPalette(palette);
    err_text->setText(QString::fromUtf8(vdx::verdictText(verdict)));
    err_text->show();
}

// The callback may be empty; the parameter is then changed all the same and only the list text is
// not renewed.
void renewListText(const SetValueListRow& list, const std::string& text) {
    if (list.setCurrentString)
        list.setCurrentString(text);
}

void placeButtons(int top) {
    btn_OK->move(50, top);
    btn_Cancel->move(150, top);
    btn_clean_up->move(250, top);
}

// Works on the frame, title bar included, because QWidget::move places the frame's corner. In a
// free area of 1920 x 1040 a frame of 400 x 300 gets its left edge at 760 and its top at 370.
void centreOnScreen(QWidget* form) {
    QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    QRect frame = form->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    form->move(frame.topLeft());
}

// 13 is Enter and 27 is Escape. Enter clicks OK instead of committing by itself, so it runs
// whichever commit handler SetValue bound last; Escape hides the window and stores nothing.
void onKey(const QKeyEvent& event) {
    vdx::printLine(vdx::keyEchoLine(event.key(), event.modifiers(), QStringLiteral("ValueSetForm快捷键触发")));
    switch (vdx::windowsVirtualKey(event.key(), event.modifiers())) {
        case 13: btn_OK->click(); break;
        case 27: ValueSetForm->hide(); break;
        default: break;
    }
}

}  // namespace

void Gui_setValue() {
    if (ValueSetForm != nullptr)
        return;
    ValueSetForm =
        new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                 Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // Closing this window must not count as closing the program's last window, which would end the
    // application.
    ValueSetForm->setAttribute(Qt::WA_QuitOnClose, false);
    ValueSetForm->setWindowTitle(QStringLiteral("ValueSet"));
    ValueSetForm->setWindowIcon(QApplication::windowIcon());
    ValueSetForm->resize(kFormWidth, 300);
    centreOnScreen(ValueSetForm);

    // Much taller than the window's first 300 pixels, since SetValue resizes only the window: the
    // panel still fills it for layouts up to 1100 pixels high.
    auto* panel = vdx::newFilledPanel(ValueSetForm, QRect(0, 0, kFormWidth, 1100), 13421772);

    err_font.font = QFont();
    err_font.font.setFamilies({QStringLiteral("黑体"), QStringLiteral("SimHei"), QStringLiteral("Noto Sans CJK SC")});
    err_font.font.setPointSize(15);
    err_font.font.setBold(true);
    err_font.color = vdx::colorFromBgr(255);
    err_text = new QLabel(QStringLiteral("err"), panel);
    err_text->setGeometry(kFieldLeft, 10, kFieldWidth, kFieldHeight);
    err_text->setFont(err_font.font);
    QPalette errPalette = err_text->palette();
    errPalette.setColor(QPalette::WindowText, err_font.color);
    err_text->setPalette(errPalette);

    btn_OK = new QPushButton(QStringLiteral("OK"), panel);
    btn_OK->setGeometry(50, 250, 80, 30);
    btn_Cancel = new QPushButton(QStringLiteral("Cancel"), panel);
    btn_Cancel->setGeometry(150, 250, 80, 30);
    btn_clean_up = new QPushButton(QStringLiteral("clean up"), panel);
    btn_clean_up->setGeometry(250, 250, 80, 30);

    edit_text = new QLineEdit(panel);
    edit_text->setGeometry(kFieldLeft, 175, kFieldWidth, kFieldHeight);

    // All sixteen pairs start at the same spot; SetValue hides them all, then moves and shows
    // those it needs.
    for (const setValue_display& pair : setValue_display_s) {
        pair.test = new QLabel(panel);
        pair.test->setGeometry(kFieldLeft, 25, kFieldWidth, kFieldHeight);
        pair.set = new QComboBox(panel);  // not editable: the user picks an item
        pair.set->setGeometry(kFieldLeft, 50, kFieldWidth, kFieldHeight);
    }

    vdx::installKeyPreview(ValueSetForm, onKey);
}

void SetValue(VDX_code& row, SetValueListRow listRow) {
    if (ValueSetForm == nullptr)
        return;
    VDX_code* const param = &row;
    // The OK and "clean up" handlers run after this function has returned, so they share ownership
    // of the list row's data instead of referring to the argument.
    auto list = std::make_shared<SetValueListRow>(std::move(listRow));

    // 1. hide what only some parameters use
    edit_text->hide();
    err_text->hide();
    for (const setValue_display& pair : setValue_display_s) {
        pair.test->hide();
        pair.set->hide();
    }
    // Done before any widget is filled: setting the text of edit_text below would otherwise
    // trigger the live check of the previous parameter.
    bound.release();

    const vdx::ValueDialogLayout layout = vdx::layoutValueDialog(row, list->texts);
    ValueSetForm->setWindowTitle(QString::fromStdString(layout.caption));

    if (layout.entry == vdx::EntryKind::Number) {
        // Bound before the starting text is set, so that a text differing from the one left in the
        // field is judged at once and not only after the first key.
        bound.liveCheck = QObject::connect(edit_text, &QLineEdit::textChanged, edit_text, [param](const QString& text) {
            showVerdict(vdx::liveCheck(*param, text.toUtf8().toStdString()));
        });
        err_text->move(kFieldLeft, layout.messageTop);
        // The title label of option group 0 doubles as the hint line of a number.
        setValue_test0->setText(QString::fromStdString(layout.hint));
        setValue_test0->move(kFieldLeft, layout.hintTop);
        setValue_test0->show();
        edit_text->move(kFieldLeft, layout.editTop);
        edit_text->show();
        placeButtons(layout.buttonsTop);
        edit_text->setText(QString::fromStdString(layout.editText));

        bound.commit = QObject::connect(btn_OK, &QPushButton::clicked, btn_OK, [param, list] {
            const std::string text = edit_text->text().toUtf8().toStdString();
            const vdx::NumberCommit result = vdx::commitNumber(*param, text);
            if (!result.echo.empty())
                vdx::printLine(QString::fromStdString(result.echo));
            // Stored prints the value afresh from the row, so the list shows the stored form and
            // not the typed text. Cleared empties the list text and Unchanged leaves it alone;
            // these outcomes go on to hide the dialog, while Rejected returns before that.
            switch (result.outcome) {
                case vdx::CommitOutcome::Stored: renewListText(*list, PrintValue(*param)); break;
                case vdx::CommitOutcome::Cleared: renewListText(*list, std::string()); break;
                case vdx::CommitOutcome::Rejected:
                    // never stored: keep the dialog open with the reason in view
                    showVerdict(vdx::liveCheck(*param, text));
                    return;
                case vdx::CommitOutcome::Unchanged: break;
            }
            ValueSetForm->hide();
        });
    } else {
        // The group number picks the widget pair, so a layout may have at most 16 lists. Pairs
        // beyond its size stay hidden.
        for (std::size_t i = 0; i < layout.lists.size(); ++i) {
            const vdx::OptionListLayout& group = layout.lists[i];
            const setValue_display& pair = setValue_display_s[i];
            if (group.titleShown) {
                const QString title = QString::fromStdString(group.titleCaption);
                pair.test->setText(title);
                // A title cut off by the label's width shows whole as its tooltip.
                const bool cut = pair.test->fontMetrics().horizontalAdvance(title) > pair.test->contentsRect().width();
                // The empty text removes a tooltip left by an earlier parameter.
                pair.test->setToolTip(cut ? title : QString());
                pair.test->move(kFieldLeft, group.titleTop);
                pair.test->show();
            }
            // Removes the previous parameter's options, which would otherwise stay ahead of the
            // new ones and shift every index.
            pair.set->clear();
            for (const std::string& item : group.items) {
                const QString option = QString::fromStdString(item);
                pair.set->addItem(option);
                pair.set->setItemData(pair.set->count() - 1, option, Qt::ToolTipRole);
            }
            pair.set->setCurrentIndex(group.selection);
            pair.set->move(kFieldLeft, group.listTop);
            pair.set->show();
        }
        placeButtons(layout.buttonsTop);

        const std::size_t groups = layout.lists.size();
        // Only the number of groups is captured, because the layout is gone when OK is clicked.
        // The selections are collected in the order of layout.lists, with -1 for a list where
        // nothing is picked. There is no rejected outcome here: OK closes the dialog each time.
        bound.commit = QObject::connect(btn_OK, &QPushButton::clicked, btn_OK, [param, list, groups] {
            std::vector<int> selections;
            for (std::size_t i = 0; i < groups; ++i) selections.push_back(setValue_display_s[i].set->currentIndex());
            vdx::commitOptions(*param, selections);
            renewListText(*list, PrintValue(*param));
            ValueSetForm->hide();
        });
    }
    ValueSetForm->resize(kFormWidth, layout.height);

    // Centred again because the height changes with the parameter.
    centreOnScreen(ValueSetForm);
    bound.cancel = QObject::connect(btn_Cancel, &QPushButton::clicked, btn_Cancel, [] { ValueSetForm->hide(); });
    // Clears the value whatever the input holds, without the number check.
    bound.clear = QObject::connect(btn_clean_up, &QPushButton::clicked, btn_clean_up, [param, list] {
        vdx::clearValue(*param);
        renewListText(*list, std::string());
        ValueSetForm->hide();
    });
    ValueSetForm->show();
    // Also brings the window forward when it was already open behind another one, so that the keys
    // reach it.
    ValueSetForm->raise();
    ValueSetForm->activateWindow();
}
