// The parameter page as the user sees it: widgets, columns and glyphs, data
// requests, double clicks on headers and the value column, reset, the marks
// of rows not read and of doubtful values, and the file operations through
// the page (dialogs, the question before a partial save and the status line
// included). The program runs once
// per language (VDX_TEST_LANGUAGE): the page is built once.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "link/modbus.h"
#include "models/catalogue.h"
#include "models/rules.h"
#include "ui/colors.h"
#include "ui/gui_ImageButton.h"
#include "ui/gui_list.h"
#include "ui/list_view.h"
#include "values/list_rows.h"
#include "values/review.h"
#include "values/param_file.h"
#include "values/transfer_report.h"
#include "support/languages.h"
#include "support/log_capture.h"
#include "ui/pictures.h"
#include "support/stdout_capture.h"
#include "ui/gui_setValue.h"
#include "values/value_text.h"

namespace {

// Reads the palette and not the painted pixels, so it works for a widget that is not on screen
// too.
QColor fillColour(QWidget* w) {
    return w->palette().color(QPalette::Window);
}

// The length is passed along, so the conversion does not depend on a terminating zero.
QString text(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Runs `action` once the application's modal widget satisfies `ready`.
void whenModal(const std::function<bool(QWidget*)>& ready, const std::function<void(QWidget*)>& action) {
    // Lives on the heap because it has to outlast this call: the caller goes on to click a button,
    // the dialog blocks in an event loop of its own, and the timer fires in there.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, ready, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !ready(modal))
            return;
        // Stopped before the action runs. The action may open another modal box with its own event
        // loop, in which this timer would otherwise fire again.
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

// Types a name into a file dialog's name box, as the user would, and accepts the dialog. The dialog fills its
// list of files in the background and may put the name of a file selected earlier back into the box meanwhile;
// the name is typed again until the dialog means the files expected, and the dialog is accepted right after, with
// no event in between. A dialog that never means them is rejected, and the test fails instead of waiting on a
// question about another file.
void acceptFileName(QFileDialog* dialog, const QString& directory, const QString& name, const QStringList& expected) {
    // The names in expected are full paths, as selectedFiles reports them, so the directory has to
    // be set before anything is compared.
    dialog->setDirectory(directory);
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // QFAIL only leaves this function. The dialog is rejected first, since the caller's click
    // would otherwise go on waiting in the dialog's event loop.
    if (edit == nullptr) {
        dialog->reject();
        QFAIL("the file dialog has no name box");
    }
    // The number of tries is bounded, so a dialog that never agrees ends in a failed test and not
    // in an endless wait.
    for (int tries = 0; tries < 200; ++tries) {
        // A file still selected in the dialog's list (from its last use) would
        // be meant before the name typed, as it is for a user who clicked it.
        for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>()) view->clearSelection();
        edit->setText(name);
        if (dialog->selectedFiles() == expected) {
            // QFileDialog's own accept is protected while QDialog's is public. The function is
            // virtual, so the file dialog's version with its question about overwriting still
            // runs.
            static_cast<QDialog*>(dialog)->accept();
            return;
        }
        // Gives the dialog's background listing time to go on before the next try.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Read before the reject, so that the message names what the dialog meant at that moment.
    const QString meant = dialog->selectedFiles().join(QLatin1Char(' '));
    dialog->reject();
    QFAIL(qPrintable(QStringLiteral("the file dialog means %1").arg(meant)));
}

// Answers the modal message box named `objectName` with the button whose role
// or standard button `pick` finds, once, and remembers what it said; stops
// looking when it goes out of scope.
class BoxAnswer {
public:
    // The timer's handler captures this, so the object must stay where it was made. The two
    // factory functions below return it without a move, which QTimer would not allow anyway.
    BoxAnswer(const QString& objectName, std::function<QAbstractButton*(QMessageBox*)> pick)
        : objectName_(objectName), pick_(std::move(pick)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Other modal widgets are left alone. Because of the name check several BoxAnswer
            // objects can wait at the same time, each for its own box.
            if (box == nullptr || box->objectName() != objectName_)
                return;
            // Stopped before the click, so one object answers one box; a second box of the same
            // name needs a second object.
            timer_.stop();
            seen = true;
            text = box->text();
            informative = box->informativeText();
            // What the box says is copied out before the click below closes it, and the test reads
            // it after the page's call has returned.
            defaultButton = box->defaultButton() != nullptr ? box->defaultButton()->text() : QString();
            // Stays NoButton for a default button the page added with its own text; defaultButton
            // is the one to compare then.
            defaultStandard = box->standardButton(box->defaultButton());
            pick_(box)->click();
        });
        timer_.start();
    }
    // The box has to offer the given standard button, since the result is clicked without a check.
    static BoxAnswer standard(const QString& objectName, QMessageBox::StandardButton button) {
        return BoxAnswer(objectName, [button](QMessageBox* box) { return box->button(button); });
    }
    static BoxAnswer byText(const QString& objectName, const QString& text) {
        return BoxAnswer(objectName, [text](QMessageBox* box) -> QAbstractButton* {
            for (QAbstractButton* b : box->buttons())
                if (b->text() == text)
                    return b;
            // With no button of that text the first one is clicked, so the box still closes and
            // the test fails at its checks and does not hang.
            return box->buttons().first();
        });
    }
    // Stays false when the box never came up, so tests check it before or along with the texts.
    bool seen = false;
    QString text;
    QString informative;
    QString defaultButton;
    QMessageBox::StandardButton defaultStandard = QMessageBox::NoButton;

private:
    QString objectName_;
    std::function<QAbstractButton*(QMessageBox*)> pick_;
    QTimer timer_;
};

}  // namespace

// The slots run in the order declared and share one page, the program's global table and list
// rows, and one temporary directory. init puts values, groups and selection back before each slot;
// a filter or callback that a slot sets must be undone by that slot.
class GuiListTest : public QObject {
    Q_OBJECT

private:
    // Owns the page and, through Qt's parent links, the widgets and file dialogs under it.
    std::unique_ptr<QWidget> form_;
    QWidget* page_ = nullptr;
    // What Gui_list prints and logs while it builds. The build happens once in initTestCase, so
    // the output is kept here for the slot that checks it.
    QStringList buildLines_;
    QStringList buildLog_;
    // Starts as true so that the check fails unless initTestCase has really looked at the two
    // dialogs.
    bool dialogsBeforeUse_ = true;
    // Kept for the whole run, so each slot uses file names of its own.
    QTemporaryDir dir_;
    // The language is fixed for the whole run and picks the expected texts, pictures and widths.
    const bool chinese_ = vdxtest::programLanguage() == "cn";

    // A view of the program's own table: writing through it changes what the page, the dialog and
    // the file functions see.
    std::span<VDX_code> table() const { return VDX_data_main.VDX_code; }
    vdx::ListView1Model* model() const { return lv1->itemModel(); }
    QString cell(int item, int column) const { return model()->index(item, column).data().toString(); }

    // Equals the number of list items while the groups are all closed.
    int headerCount() const {
        int n = 0;
        for (const VDX_code& r : table()) n += r.FirstMenu ? 1 : 0;
        return n;
    }
    // tempData index of the n-th header.
    std::size_t headerRow(int n) const {
        // The && keeps n from counting down on parameter rows, so n = 0 gives the first header.
        // With too few headers the result is 0.
        for (std::size_t i = 0; i < table().size(); ++i)
            if (table()[i].FirstMenu && n-- == 0)
                return i;
        return 0;
    }
    // Counts up to the next header or the end of the table, so a header directly followed by
    // another one gives 0.
    std::size_t groupSize(std::size_t header) const {
        std::size_t n = 0;
        for (std::size_t i = header + 1; i < table().size() && !table()[i].FirstMenu; ++i) ++n;
        return n;
    }
    // The first parameter row of an integer type.
    std::size_t numericRow() const {
        // Rows with an empty Types have no decimals, so a stored 1 is shown as plain 1, which the
        // reset test relies on.
        for (std::size_t i = 0; i < table().size(); ++i)
            if (!table()[i].FirstMenu && table()[i].Types.empty())
                return i;
        return 0;
    }
    // Takes x as given, so a caller can aim at a column border; y is the middle of the item.
    QPoint itemPoint(int item, int x) const {
        // Scrolled into view first, because visualRect counts from the viewport and a click
        // outside of it would miss the row.
        lv1->scrollTo(model()->index(item, 0));
        return QPoint(x, lv1->visualRect(model()->index(item, 0)).center().y());
    }
    QStringList doubleClick(QPoint p) {
        // Captures only this double click, so callers can compare the line it prints on its own.
        StdoutCapture capture;
        QTest::mouseDClick(lv1->viewport(), Qt::LeftButton, Qt::NoModifier, p);
        return capture.lines();
    }
    // Resets the table alone. The texts in tempData stay until renewValueTexts or Gui_list_update
    // runs.
    void clearValues() {
        for (VDX_code& r : table()) {
            r.CurrentValue = 0;
            r.CurrentValueValid = false;
        }
    }
    QByteArray readFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        // Opened without the Text flag, so line ends reach the disk as given, which the tests on
        // line ends depend on. A failed QVERIFY leaves this helper only, not the slot that called
        // it.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Parameter rows of group P0 (the first group) that match `pick`, in order.
    std::vector<std::size_t> p0Rows(const std::function<bool(const VDX_code&)>& pick) const {
        // Starts after the first header and stops at the next one, so the header itself is never
        // among the rows.
        std::vector<std::size_t> rows;
        for (std::size_t i = headerRow(0) + 1; i < table().size() && !table()[i].FirstMenu; ++i)
            if (pick(table()[i]))
                rows.push_back(i);
        return rows;
    }
    // A numeric row with plain limits and a maximum below the top of its word.
    static bool plainNumber(const VDX_code& r) {
        // Leaves out limits that refer to another parameter. A maximum below 65535 lets tests
        // store MaxValue + 1 in 16 bits without wrapping to 0.
        return vdx::typeKind(r.Types) == vdx::TypeKind::Numeric && !r.Signed && !vdx::minReference(r.MinValue) &&
               !vdx::maxReference(r.MaxValue) && r.MinValue >= 0 && r.MaxValue < 65535;
    }
    // A read all's report in which `rows` failed for "no reply".
    static vdx::TransferReport notReadReport(const std::vector<std::size_t>& rows) {
        // The transfer as a whole ends as completed although its rows failed. The code text is the
        // same for each step, so only the row index tells the steps apart.
        vdx::TransferReport report(vdx::TransferKind::Read);
        for (const std::size_t i : rows)
            report.add({i, "P0.00", vdx::StepOutcome::Failed, vdx::LinkError::Timeout, 0, "no reply"});
        report.finish(vdx::TransferEnd::Completed);
        return report;
    }

private slots:
    // The order matters: language and model names first, then the model with its rows, then the
    // dialog, and the page last, which is built from all of them.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY(vdx::setLanguage(vdxtest::programLanguage()));  // as --lang does, before the page is built
        vdx::nameModelTables();
        QVERIFY(vdx::lookupModel("LX210"));
        vdx::fillNames();
        // The dialog has to exist before the first init, which hides ValueSetForm, and before a
        // double click on the value column opens it.
        Gui_setValue();
        form_ = std::make_unique<QWidget>();
        form_->resize(1280, 700);
        page_ = new QWidget(form_.get());
        page_->setGeometry(0, 60, 1280, 700);
        {
            // The block ends the captures right after the build, so later output goes its normal
            // way.
            LogCapture log;
            StdoutCapture capture;
            Gui_list(form_.get(), page_);
            buildLines_ = capture.lines();
            buildLog_ = log.take();
        }
        // Noted at once: later slots make both dialogs, after which the pointers no longer tell
        // whether the build did.
        dialogsBeforeUse_ = SaveDialog1 != nullptr || OpenDialog1 != nullptr;
        form_->show();
        // Clicks and item rectangles need a window that is on screen and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }
    void cleanupTestCase() {
        clearValues();
        form_.reset();
    }
    // Values are cleared before the rebuild, which closes the groups and empties the value texts.
    // A filter is not reset here, since a rebuild keeps it.
    void init() {
        clearValues();
        Gui_list_update();
        lv1->clearSelection();
        ValueSetForm->hide();
    }

    // The build prints one line with the time in nanoseconds, the same in milliseconds and the
    // number of table rows.
    void buildPrintsTheRebuildTime() {
        QCOMPARE(buildLines_.size(), 1);
        const QRegularExpression line(QStringLiteral("^t: (\\d+) ns,  (\\d+) ms (\\d+)$"));
        const QRegularExpressionMatch m = line.match(buildLines_.first());
        QVERIFY2(m.hasMatch(), qPrintable(buildLines_.first()));
        // Whole milliseconds with the rest cut off: 2500000 ns has to be printed as 2 ms.
        QCOMPARE(m.captured(2).toLongLong(), m.captured(1).toLongLong() / 1000000);
        QCOMPARE(m.captured(3).toInt(), int(table().size()));
        // the save dialog's previous initial directory: none
        QCOMPARE(buildLog_, QStringList{QString()});
        QVERIFY(!dialogsBeforeUse_);  // made at their first use
    }

    void sidePanelWidgets() {
        QCOMPARE(pnlListSide->parentWidget(), page_);
        QCOMPARE(pnlListSide->geometry(), QRect(965, 25, 300, 562));
        QVERIFY(pnlListSide->autoFillBackground());
        QCOMPARE(fillColour(pnlListSide), vdx::colorFromBgr(15196127));
        QCOMPARE(img_ListSide->geometry(), QRect(0, 0, 300, 562));
        QVERIFY(img_ListSide->proportional());
        QVERIFY(img_ListSide->transparent());
        QCOMPARE(img_ListSide->picture().size(), QSize(300, 562));
        const QImage side = vdx::decodePicture(chinese_ ? listSidePanel_cnBytes : listSidePanelBytes);
        // Converted to the widget's own format first, because images of different formats do not
        // compare as equal.
        QCOMPARE(img_ListSide->picture(), side.convertToFormat(img_ListSide->picture().format()));

        QCOMPARE(img_Connect->parentWidget(), pnlListSide);
        QCOMPARE(img_Connect->geometry(), QRect(254, 26, 37, 36));
        // isHidden asks for the widget's own state; isVisible would also be false merely because a
        // parent is not shown.
        QVERIFY(img_Connect->isHidden());

        QCOMPARE(chk_EEPROM->parentWidget(), pnlListSide);
        QCOMPARE(chk_EEPROM->pos(), QPoint(16, 268));
        QCOMPARE(chk_EEPROM->text(), QStringLiteral("EEPROM"));
        QVERIFY(!chk_EEPROM->isChecked());

        struct Button {
            vdx::ImageButton* button;
            const char* name;
            QPoint pos;
            QSize size;
        };
        // Only the upload button differs between the languages, 126 pixels wide in English and 120
        // in Chinese.
        const Button buttons[] = {
            {btn_Reset2, "btn_Reset2", {15, 31}, {91, 29}},
            {btn_Upload, "btn_Upload", {15, 72}, {chinese_ ? 120 : 126, 29}},
            {btn_Download, "btn_Download", {165, 72}, {120, 29}},
            {btn_Save, "btn_Save", {15, 372}, {120, 29}},
        };
        for (const Button& b : buttons) {
            QCOMPARE(b.button->parentWidget(), pnlListSide);
            QCOMPARE(b.button->geometry(), QRect(b.pos, b.size));
            // Each strip holds three pictures of the button side by side in the count the button
            // reports, while the geometry above is that of one.
            QCOMPARE(b.button->frameCount(), 3);
            // the picture of the button's name in the language: "btn_Upload_cnBytes" in Chinese
            const std::string picture = std::string(b.name) + (chinese_ ? "_cnBytes" : "Bytes");
            const QImage strip = vdx::decodePicture(vdx::pictureBytes(picture));
            // Checked before the comparison, since two null images would count as equal.
            QVERIFY2(!strip.isNull(), picture.c_str());
            QCOMPARE(b.button->picture(), strip.convertToFormat(b.button->picture().format()));
        }

        QCOMPARE(edit_FilePath->parentWidget(), pnlListSide);
        QCOMPARE(edit_FilePath->geometry(), QRect(15, 140, 190, 40));
        QCOMPARE(btn_OpenFile->geometry(), QRect(210, 140, 80, 30));
        QCOMPARE(btn_OpenFile->text(), chinese_ ? QStringLiteral("打开文件") : QStringLiteral("Open File"));

        QCOMPARE(pnlListView->parentWidget(), page_);
        QCOMPARE(pnlListView->geometry(), QRect(30, 25, 930, 560));
        QCOMPARE(fillColour(pnlListView), vdx::colorFromBgr(15196127));
    }

    void fileDialogs() {
        // The first call makes the dialog and sets the global; later calls have to return the same
        // object.
        QFileDialog* const save = vdx::saveDialog();
        QFileDialog* const open = vdx::openDialog();
        QCOMPARE(save, SaveDialog1);
        QCOMPARE(open, OpenDialog1);
        QCOMPARE(vdx::saveDialog(), save);  // made once
        QCOMPARE(SaveDialog1->parentWidget(), form_.get());
        QCOMPARE(SaveDialog1->windowTitle(), QStringLiteral("Save"));
        QCOMPARE(SaveDialog1->nameFilters(),
                 (QStringList{QStringLiteral("text file(*.ini) (*.txt)"), QStringLiteral("All files(*.*) (*)")}));
        QCOMPARE(SaveDialog1->acceptMode(), QFileDialog::AcceptSave);
        // Overwriting has to be confirmed. The slot that saves over an existing file waits for
        // that question.
        QVERIFY(!SaveDialog1->testOption(QFileDialog::DontConfirmOverwrite));
        // The save dialog starts in the parent of the working directory, the open dialog in the
        // directory itself; cleanPath resolves the dots before comparing.
        QCOMPARE(QDir::cleanPath(SaveDialog1->directory().absolutePath()),
                 QDir::cleanPath(QDir::current().absoluteFilePath(QStringLiteral(".."))));

        QCOMPARE(OpenDialog1->parentWidget(), form_.get());
        QCOMPARE(OpenDialog1->windowTitle(), QStringLiteral("open"));
        QCOMPARE(OpenDialog1->nameFilters(),
                 (QStringList{QString::fromUtf8("文本文件(*.txt)"), QString::fromUtf8("所有文件(*.*) (*)")}));
        // More than one file can be chosen, although only the first is loaded.
        QCOMPARE(OpenDialog1->fileMode(), QFileDialog::ExistingFiles);
        QCOMPARE(QDir::cleanPath(OpenDialog1->directory().absolutePath()), QDir::cleanPath(QDir::currentPath()));

        // The input alternates label and pattern. A label that already holds its pattern stays as
        // it is, b with *.y becomes b (*.y), and a last label without a pattern is dropped.
        QCOMPARE(vdx::fileDialogFilters(QStringLiteral("a(*.x)|*.x|b|*.y|odd")),
                 (QStringList{QStringLiteral("a(*.x)"), QStringLiteral("b (*.y)")}));
    }

    void listViewSettings() {
        QCOMPARE(lv1->parentWidget(), pnlListView);
        QCOMPARE(lv1->geometry(), QRect(0, 0, 930, 560));
        QCOMPARE(lv1->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(lv1->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(lv1->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(lv1->showGrid());
        QVERIFY(lv1->frameShape() != QFrame::NoFrame);
        QCOMPARE(lv1->palette().color(QPalette::Base), vdx::colorFromBgr(16777215));
        const QStringList en = {"Function Code", "Current Value", "Min", "Max", "Unit"};
        const QStringList cn = {"功能码", "当前值", "最小值", "最大值", "单位"};
        // The value column therefore runs from 410 to 410 + 290 = 700, the borders the
        // double-click tests aim at.
        const int widths[] = {410, 290, 70, 70, 60};
        QCOMPARE(model()->columnCount(), 5);
        for (int c = 0; c < 5; ++c) {
            QCOMPARE(model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), (chinese_ ? cn : en)[c]);
            QCOMPARE(lv1->horizontalHeader()->sectionSize(c), widths[c]);
        }
        QCOMPARE(lv1->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        // Values are changed through the dialog alone, never typed into a cell.
        QVERIFY(!(model()->flags(model()->index(0, 1)) & Qt::ItemIsEditable));

        // the three state glyphs are the three 16 x 16 squares of the strip
        const QImage strip = vdx::decodePicture(treeGlyphsBytes);
        QCOMPARE(strip.size(), QSize(48, 16));
        for (int i = 0; i < 3; ++i) {
            // Glyph 0 marks a closed group, 1 an open one and 2 a parameter row, as the slots
            // below check.
            const QPixmap& glyph = model()->stateImage(i);
            QCOMPARE(glyph.size(), QSize(16, 16));
            QCOMPARE(glyph.toImage().convertToFormat(QImage::Format_ARGB32),
                     strip.copy(i * 16, 0, 16, 16).convertToFormat(QImage::Format_ARGB32));
        }
        // A strip cut wrongly into equal squares would pass the loop above if the glyphs looked
        // alike.
        QVERIFY(model()->stateImage(0).toImage() != model()->stateImage(1).toImage());
    }

    void rebuildShowsOnlyTheClosedHeaders() {
        QCOMPARE(lv1->itemCount(), headerCount());
        QCOMPARE(model()->rowCount(), headerCount());
        for (int item = 0; item < headerCount(); ++item) {
            // The item number in the list and the row number in the table differ as soon as a
            // group has parameters; headerRow leads from one to the other.
            const std::size_t row = headerRow(item);
            QCOMPARE(cell(item, 0), text(tempData[row].Code));
            // A header shows its name only; value, minimum, maximum and unit stay empty.
            for (int c = 1; c < 5; ++c) QCOMPARE(cell(item, c), QString());
            const QPixmap glyph = model()->index(item, 0).data(Qt::DecorationRole).value<QPixmap>();
            QCOMPARE(glyph.toImage(), model()->stateImage(0).toImage());
        }
        QCOMPARE(cell(0, 0), QStringLiteral("◆ P0 Basic function group"));  // LX210 has English names only
        // The PP group has to be in the list, but the test does not fix its place.
        bool sawPP = false;
        for (int item = 0; item < headerCount(); ++item)
            sawPP = sawPP || cell(item, 0).startsWith(QStringLiteral("◆ PP "));
        QVERIFY(sawPP);
    }

    // Opening a group puts its rows right below the header and closing takes them out again, so
    // the item numbers of what follows move by the size of the group.
    void doubleClickOpensAndClosesGroups() {
        const std::size_t first = headerRow(0);
        const int firstSize = int(groupSize(first));
        // With an empty group the loop below would check nothing.
        QVERIFY(firstSize > 0);

        QStringList out = doubleClick(itemPoint(0, 100));
        QCOMPARE(out, QStringList{QString::fromUtf8("双击ok 0")});
        QCOMPARE(lv1->itemCount(), headerCount() + firstSize);
        QCOMPARE(model()->index(0, 0).data(Qt::DecorationRole).value<QPixmap>().toImage(),
                 model()->stateImage(1).toImage());
        for (int k = 1; k <= firstSize; ++k) {
            // Holds while no group above is open: item k under the first header is the k-th table
            // row after it.
            const VDX_code& r = table()[first + std::size_t(k)];
            QCOMPARE(cell(k, 0), text(tempData[first + std::size_t(k)].Code));
            QVERIFY(cell(k, 0).startsWith(QStringLiteral("├─◆ ") + text(vdx::parameterCode(r)) + " "));
            // The second argument tells the minimum from the maximum, and the type sets how the
            // limit is written.
            QCOMPARE(cell(k, 2), text(vdx::limitText(r.MinValue, true, r.Types)));
            QCOMPARE(cell(k, 3), text(vdx::limitText(r.MaxValue, false, r.Types)));
            // The unit column joins step and unit, as in 0.01Hz.
            QCOMPARE(cell(k, 4), text(std::string(r.Types) + std::string(r.Unit)));
            QCOMPARE(model()->index(k, 0).data(Qt::DecorationRole).value<QPixmap>().toImage(),
                     model()->stateImage(2).toImage());
        }
        // Right after the last parameter comes the header of the next group.
        QCOMPARE(cell(firstSize + 1, 0), text(tempData[headerRow(1)].Code));

        // a second group opens below; the first stays open
        const int second = firstSize + 1;
        out = doubleClick(itemPoint(second, 50));
        QCOMPARE(out, QStringList{QString::fromUtf8("双击ok ") + QString::number(second)});
        QCOMPARE(lv1->itemCount(), headerCount() + firstSize + int(groupSize(headerRow(1))));
        QCOMPARE(cell(second + 1, 0), text(tempData[headerRow(1) + 1].Code));
        QCOMPARE(cell(1, 0), text(tempData[first + 1].Code));

        // closing the first moves the second back up
        doubleClick(itemPoint(0, 20));
        // Only the rows of the second group are left, so its header has moved up to item 1.
        QCOMPARE(lv1->itemCount(), headerCount() + int(groupSize(headerRow(1))));
        QCOMPARE(cell(1, 0), text(tempData[headerRow(1)].Code));
        QCOMPARE(cell(2, 0), text(tempData[headerRow(1) + 1].Code));
        // Double clicks on headers never brought up the value dialog.
        QVERIFY(ValueSetForm->isHidden());
    }

    // Both borders are outside: 411 and 699 open the dialog, 410 and 700 do not.
    void valueColumnBordersOpenTheDialog() {
        doubleClick(itemPoint(0, 100));  // open P0
        const std::size_t row = headerRow(0) + 1;
        struct Case {
            int x;
            bool opens;
        };
        const Case cases[] = {{410, false}, {700, false}, {20, false}, {411, true}, {699, true}, {550, true}};
        for (const Case& c : cases) {
            // Hidden before each click, so that a dialog left open by the case before does not
            // count as opened.
            ValueSetForm->hide();
            const QStringList out = doubleClick(itemPoint(1, c.x));
            QCOMPARE(out, QStringList{QString::fromUtf8("双击ok 1")});
            // The page keeps the last press in globals: its x, the item in the list and the row in
            // the table. The double click then works from these.
            QCOMPARE(OnListView1_x, c.x);
            QCOMPARE(OnListView1idx, 1);
            QCOMPARE(OnListView1tempData_Index, int(row));
            QVERIFY2(ValueSetForm->isVisible() == c.opens, qPrintable(QString::number(c.x)));
            if (c.opens)
                QCOMPARE(ValueSetForm->windowTitle(), text(tempData[row].Code));
            QCOMPARE(lv1->itemCount(), headerCount() + int(groupSize(headerRow(0))));  // a parameter row is no group
        }
        ValueSetForm->hide();
    }

    void dialogCommitRenewsTheListRow() {
        doubleClick(itemPoint(0, 100));
        // P0.01 of LX210 is a numeric row: type a value and press OK
        std::size_t row = headerRow(0) + 1;
        while (vdx::typeKind(table()[row].Types) != vdx::TypeKind::Numeric || table()[row].FirstMenu) ++row;
        // The item number counts from the first header, which is item 0, and holds as long as only
        // that group is open.
        const int item = int(row - headerRow(0));
        // Any x between 410 and 700 would do.
        doubleClick(itemPoint(item, 500));
        QVERIFY(ValueSetForm->isVisible());
        edit_text->setText(QStringLiteral("1"));
        btn_OK->click();
        QVERIFY(table()[row].CurrentValueValid);
        // One commit has to show in three places: the table's value, the text kept for the row,
        // and the cell the user sees.
        QCOMPARE(tempData[row].CurrentString, PrintValue(table()[row]));
        QCOMPARE(cell(item, 1), text(PrintValue(table()[row])));

        // after a rebuild the dialog's row is gone from the list: its setter changes nothing there
        doubleClick(itemPoint(item, 500));
        Gui_list_update();
        // The button still reaches the table's row, which loses its value, but the text setter
        // belongs to a list that has been rebuilt since.
        btn_clean_up->click();
        QVERIFY(!table()[row].CurrentValueValid);
        for (const TTempItem& r : tempData) QCOMPARE(r.CurrentString, std::string());
    }

    void doubleClickBelowTheItemsActsOnTheLastPressedRow() {
        // A single press is enough to set OnListView1idx; the double click below then has no item
        // of its own.
        QTest::mouseClick(lv1->viewport(), Qt::LeftButton, Qt::NoModifier, itemPoint(2, 100));
        QCOMPARE(OnListView1idx, 2);
        // Works only while the closed headers leave room at the bottom of the view, which the
        // check for -1 makes sure of.
        const QPoint below(100, lv1->viewport()->height() - 3);
        QCOMPARE(lv1->itemAt(below.x(), below.y()), -1);
        const QStringList out = doubleClick(below);
        QCOMPARE(out.size(), 1);
        QVERIFY(out.first().startsWith(QString::fromUtf8("双击ok ")));
        QCOMPARE(OnListView1_x, below.x());
        // Checked is the open mark of a header, so the double click has opened the group pressed
        // before.
        QVERIFY(tempData[headerRow(2)].Checked);
        QCOMPARE(lv1->itemCount(), headerCount() + int(groupSize(headerRow(2))));
    }

    // The view may ask for an item the list no longer has. The page has to log it, answer with a
    // row that exists and put the item count right.
    void dataRequestBeyondTheVisibleRows() {
        const int visible = headerCount();
        // Five items more than there are rows, so that visible + 2 is an item of the view without
        // a row behind it.
        lv1->setItemCount(visible + 5);
        LogCapture log;
        vdx::ListItem item;
        item.Index = visible + 2;
        OnListView1Data(lv1, nullptr, item);
        QCOMPARE(log.take(), QStringList{QString::fromUtf8("tempData_Index错误")});
        QCOMPARE(item.Caption, text(tempData[0].Code));  // row 0 stands in
        QCOMPARE(item.StateIndex, 0);
        // Waited for, since the count need not be corrected within the call itself.
        QTRY_COMPARE(lv1->itemCount(), visible);
    }

    void editEchoesEveryChange() {
        StdoutCapture capture;
        edit_FilePath->setText(QStringLiteral("a"));
        edit_FilePath->setText(QStringLiteral("a"));  // no change, no line
        QTest::keyClicks(edit_FilePath, QStringLiteral("bc"));
        edit_FilePath->clear();
        // Four changes in all: the first a, then b and c one by one, then the clear.
        QCOMPARE(capture.lines(), QStringList(4, QStringLiteral("edit OnChange")));
    }

    void resetForgetsValuesAndClosesGroups() {
        doubleClick(itemPoint(0, 100));
        // Headers get a value here too, so the reset has to clear them along with the parameters.
        for (VDX_code& r : table()) {
            r.CurrentValue = 1;
            r.CurrentValueValid = true;
        }
        // Writing to the table does not touch the texts, so they are renewed before the test looks
        // at them.
        vdx::renewValueTexts(tempData, table(), &PrintValue);
        const std::size_t numeric = numericRow();
        QCOMPARE(tempData[numeric].CurrentString, std::string("1"));
        btn_Reset2->click();
        QCOMPARE(lv1->itemCount(), headerCount());
        for (std::size_t i = 0; i < table().size(); ++i) {
            QVERIFY(!table()[i].CurrentValueValid);
            QCOMPARE(table()[i].CurrentValue, uint16_t(0));
            QCOMPARE(tempData[i].CurrentString, std::string());
        }
        const QString path = dir_.filePath(QStringLiteral("after_reset.txt"));
        vdx::saveParametersToFile(path);
        // Rows without a valid value are not written, which leaves only the model line.
        QCOMPARE(readFile(path), QByteArray("model=LX210\r\n"));
    }

    void rebuildEmptiesTheValueColumnOnly() {
        const std::size_t row = numericRow();
        table()[row].CurrentValue = 3;
        table()[row].CurrentValueValid = true;
        vdx::renewValueTexts(tempData, table(), &PrintValue);
        // Makes sure there was a text to lose, otherwise the check after the rebuild would prove
        // nothing.
        QVERIFY(!tempData[row].CurrentString.empty());
        Gui_list_update();
        QCOMPARE(tempData[row].CurrentString, std::string());
        QVERIFY(table()[row].CurrentValueValid);  // the table keeps the value
        // The rebuild empties the value text only; the limits still have theirs.
        QVERIFY(!tempData[row].MaxString.empty());
    }

    void readAllWithoutALinkRenewsTheTexts() {
        // The whole slot rests on there being no link. With one, the two buttons would start
        // transfers.
        QVERIFY(vdx::driveLink == nullptr);
        table()[1].CurrentValue = 7;
        table()[1].CurrentValueValid = true;
        LogCapture log;
        btn_Download->click();
        // Without a link the button still brings the texts in line with the table, and neither a
        // box nor a log line comes up.
        QCOMPARE(tempData[1].CurrentString, PrintValue(table()[1]));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY(log.take().isEmpty());
        btn_Upload->click();  // nothing to write to
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void saveAndOpenRestoreValuesAndTexts() {
        std::size_t n = 0;
        for (VDX_code& r : table()) {
            // Headers are skipped without counting. Of the parameters the first, fourth, seventh
            // and so on stay without a value, so the file has gaps to restore as well.
            if (r.FirstMenu || n++ % 3 == 0)
                continue;
            // n has already moved on, so the second parameter gets 2 * 977 = 1954. Larger products
            // wrap to 16 bits: 68 * 977 = 66436 becomes 900.
            r.CurrentValue = static_cast<uint16_t>(n * 977);
            r.CurrentValueValid = true;
        }
        std::vector<std::pair<uint16_t, bool>> saved;
        // Copied before the reset clears the table, as the measure for both loads below.
        for (const VDX_code& r : table()) saved.emplace_back(r.CurrentValue, r.CurrentValueValid);
        const QString path = dir_.filePath(QStringLiteral("set.txt"));
        vdx::saveParametersToFile(path);
        QVERIFY(readFile(path).startsWith("model=LX210\r\n0xF0"));
        QVERIFY(readFile(path).endsWith("\r\n"));

        btn_Reset2->click();
        vdx::openParametersFromFile(path);
        // The path appears as the hint of the empty box, not as its text.
        QCOMPARE(edit_FilePath->placeholderText(), path);
        QCOMPARE(edit_FilePath->text(), QString());
        for (std::size_t i = 0; i < table().size(); ++i) {
            if (table()[i].FirstMenu)
                continue;
            QCOMPARE(std::make_pair(table()[i].CurrentValue, table()[i].CurrentValueValid), saved[i]);
            // A row that had no value must come back with an empty text, not with a 0.
            QCOMPARE(tempData[i].CurrentString, saved[i].second ? PrintValue(table()[i]) : std::string());
        }

        // the same file with line feeds alone loads the same
        btn_Reset2->click();
        const QString lf = dir_.filePath(QStringLiteral("lf.txt"));
        // Replaced on the raw bytes, so the two files differ in nothing but their line ends.
        writeFile(lf, readFile(path).replace("\r\n", "\n"));
        vdx::openParametersFromFile(lf);
        for (std::size_t i = 0; i < table().size(); ++i)
            if (!table()[i].FirstMenu)
                QCOMPARE(std::make_pair(table()[i].CurrentValue, table()[i].CurrentValueValid), saved[i]);

        // a file that cannot be read changes nothing but the hint
        LogCapture log;
        vdx::openParametersFromFile(dir_.filePath(QStringLiteral("missing.txt")));
        // The failed open leaves one log line.
        QCOMPARE(log.take().size(), 1);
        QCOMPARE(edit_FilePath->placeholderText(), dir_.filePath(QStringLiteral("missing.txt")));
        QCOMPARE(table()[2].CurrentValueValid, saved[2].second);
    }

    // A file's values are edits of parameter rows only: parameter 0 of each
    // group shares its key with the group's header, which takes no value and
    // is never edited; the "Not written" filter shows every row that write
    // edited rows then writes.
    void aFileEditsParameterRowsOnlyAndTheFilterShowsEach() {
        std::size_t parameters = 0;
        for (VDX_code& r : table()) {
            r.CurrentValue = 1;
            // Headers get the number but not the valid mark, so none of them goes into the file.
            r.CurrentValueValid = !r.FirstMenu;
            parameters += r.FirstMenu ? 0 : 1;
        }
        const QString path = dir_.filePath(QStringLiteral("every.txt"));
        vdx::saveParametersToFile(path);
        btn_Reset2->click();
        vdx::openParametersFromFile(path);
        // A reference to the page's live state, so it already shows what the load above has
        // changed.
        const vdx::ReviewState& review = vdx::reviewState();
        for (std::size_t i = 0; i < table().size(); ++i) {
            if (!table()[i].FirstMenu)
                continue;
            QVERIFY2(!table()[i].CurrentValueValid, qPrintable(QString::fromStdString(tempData[i].Code)));
            QVERIFY2(!review[i].notWritten(), qPrintable(QString::fromStdString(tempData[i].Code)));
        }
        const std::vector<vdx::RowValue> edits = review.edits();
        // As many edits as parameter rows: each parameter counts once and no header is among them.
        QCOMPARE(edits.size(), parameters);
        // Looked up by its data, so the test does not depend on the order of the categories.
        cmb_Filter->setCurrentIndex(cmb_Filter->findData(static_cast<int>(vdx::ReviewFilter::NotWritten)));
        for (const vdx::RowValue& v : edits)
            QVERIFY2(tempData.itemOf(v.row) >= 0, qPrintable(QString::fromStdString(tempData[v.row].Code)));
        // Back to showing everything, since a rebuild in init would keep the filter for the next
        // slot.
        cmb_Filter->setCurrentIndex(0);
    }

    void signedValueSurvivesAFile() {
        std::size_t row = 0;
        while (row < table().size() && !(table()[row].Signed && !table()[row].FirstMenu)) ++row;
        // Checked before the row is used, because the search may run off the end of the table.
        QVERIFY(row < table().size());
        table()[row].CurrentValue = 0xFFFB;  // -5
        table()[row].CurrentValueValid = true;
        const QString path = dir_.filePath(QStringLiteral("signed.txt"));
        vdx::saveParametersToFile(path);
        // The file holds the raw 16-bit number without a sign, 65536 - 5 = 65531.
        QVERIFY(readFile(path).contains("=65531\r\n"));
        btn_Reset2->click();
        vdx::openParametersFromFile(path);
        QCOMPARE(table()[row].CurrentValue, uint16_t(0xFFFB));
        // The load has to bring the sign back in the text; only the minus is compared, since the
        // decimals depend on the row found.
        QVERIFY(QString::fromStdString(tempData[row].CurrentString).startsWith(QLatin1Char('-')));
    }

    void saveUnderABareNameAddsTxt() {
        table()[1].CurrentValue = 1;
        table()[1].CurrentValueValid = true;
        const QString withSuffix = dir_.filePath(QStringLiteral("bare.txt"));
        // Set up before the click, because btn_Save->click() does not return until the file dialog
        // is closed.
        whenModal([](QWidget* w) { return w == SaveDialog1; },
                  [&](QWidget*) { acceptFileName(SaveDialog1, dir_.path(), QStringLiteral("bare"), {withSuffix}); });
        btn_Save->click();
        QVERIFY(QFile::exists(withSuffix));
        QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("bare"))));
    }

    void saveDialogAsksBeforeReplacingAFile() {
        const QString path = dir_.filePath(QStringLiteral("existing.txt"));
        // Text the page would never save, so any overwriting shows at once.
        writeFile(path, "keep me");
        table()[1].CurrentValue = 1;
        table()[1].CurrentValueValid = true;
        bool asked = false;
        // first answer No: the file stays; then the dialog is cancelled
        whenModal([](QWidget* w) { return w == SaveDialog1; },
                  [&](QWidget*) {
                      // Set up before acceptFileName: accepting the dialog raises the question,
                      // and that call is blocked until the question is answered.
                      whenModal([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                                [&](QWidget* box) {
                                    asked = true;
                                    auto* b = static_cast<QMessageBox*>(box);
                                    b->button(QMessageBox::No)->click();
                                    // After No the file dialog is still open. The zero timer
                                    // rejects it once control is back in an event loop, so that
                                    // the click on Save can return.
                                    QTimer::singleShot(0, SaveDialog1, [] { SaveDialog1->reject(); });
                                });
                      acceptFileName(SaveDialog1, dir_.path(), QStringLiteral("existing.txt"),
                                     QStringList{dir_.filePath(QStringLiteral("existing.txt"))});
                  });
        btn_Save->click();
        QVERIFY(asked);
        QCOMPARE(readFile(path), QByteArray("keep me"));

        // then Yes: the file is replaced
        asked = false;
        whenModal([](QWidget* w) { return w == SaveDialog1; },
                  [&](QWidget*) {
                      whenModal([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                                [&](QWidget* box) {
                                    asked = true;
                                    static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
                                });
                      acceptFileName(SaveDialog1, dir_.path(), QStringLiteral("existing.txt"),
                                     QStringList{dir_.filePath(QStringLiteral("existing.txt"))});
                  });
        btn_Save->click();
        QVERIFY(asked);
        // Only row 1 holds a value, so the file is the model line and one pair.
        QCOMPARE(readFile(path), QByteArray("model=LX210\r\n0xF001=1\r\n"));
    }

    void openDialogTakesTheFirstFile() {
        const QString a = dir_.filePath(QStringLiteral("a.txt"));
        const QString b = dir_.filePath(QStringLiteral("b.txt"));
        // The two files give different numbers to the same key, so the value that ends up in the
        // table tells which one was loaded.
        writeFile(a, "0xF001=11\r\n");
        writeFile(b, "0xF001=22\r\n");
        whenModal([](QWidget* w) { return w == OpenDialog1; },
                  [&](QWidget*) {
                      // The quotes are how the name box takes more than one file.
                      acceptFileName(
                          OpenDialog1, dir_.path(), QStringLiteral("\"a.txt\" \"b.txt\""),
                          QStringList{dir_.filePath(QStringLiteral("a.txt")), dir_.filePath(QStringLiteral("b.txt"))});
                  });
        btn_OpenFile->click();
        QCOMPARE(table()[1].CurrentValue, uint16_t(11));
        QCOMPARE(edit_FilePath->placeholderText(), a);

        // cancelling the dialog changes nothing
        whenModal([](QWidget* w) { return w == OpenDialog1; }, [](QWidget*) { OpenDialog1->reject(); });
        // The second click ends in Cancel, and the hint still names the first file.
        btn_OpenFile->click();
        QCOMPARE(edit_FilePath->placeholderText(), a);
    }

    void valueCellShowsMarksWithTooltipAndTint() {
        const std::vector<std::size_t> numbers = p0Rows(plainNumber);
        const std::vector<std::size_t> hex =
            p0Rows([](const VDX_code& r) { return vdx::typeKind(r.Types) == vdx::TypeKind::Hex; });
        QVERIFY(numbers.size() >= 3);
        QVERIFY(!hex.empty());
        // One row for each case: failed to read, above its maximum, a valid number, and an option
        // value without an option.
        const std::size_t notRead = numbers[0], tooBig = numbers[1], fine = numbers[2], noOption = hex[0];
        // Fits the word, since plainNumber takes only rows with a maximum below 65535.
        table()[tooBig].CurrentValue = static_cast<uint16_t>(table()[tooBig].MaxValue + 1);
        table()[tooBig].CurrentValueValid = true;
        table()[noOption].CurrentValue = 4000;
        table()[noOption].CurrentValueValid = true;
        table()[fine].CurrentValue = static_cast<uint16_t>(table()[fine].MinValue);
        table()[fine].CurrentValueValid = true;
        // Leaves the mark with its reason, which the cell and its tooltip then quote.
        vdx::markReadOutcomes(tempData, notReadReport({notRead}));
        vdx::renewValueTexts(tempData, table(), &PrintValue);
        doubleClick(itemPoint(0, 100));  // open P0: item k is row k

        const auto tip = [this](std::size_t row) {
            return model()->index(int(row), 1).data(Qt::ToolTipRole).toString();
        };
        const auto tint = [this](std::size_t row) {
            return model()->index(int(row), 1).data(Qt::BackgroundRole).value<QColor>();
        };
        QCOMPARE(cell(int(notRead), 1), chinese_ ? QString::fromUtf8("（未读取：no reply）") : "(not read: no reply)");
        QCOMPARE(tip(notRead),
                 chinese_ ? QString::fromUtf8("未从变频器读取：no reply") : "Not read from the drive: no reply");
        const QString max = text(tempData[tooBig].MaxString);
        // A doubtful value is still shown as usual; the mark comes after it and the tooltip gives
        // the reason.
        QCOMPARE(cell(int(tooBig), 1), text(PrintValue(table()[tooBig])) + " (?)");
        QCOMPARE(tip(tooBig), chinese_ ? QString::fromUtf8("数值可疑：高于最大值 ") + max
                                       : "Doubtful value: above its maximum " + max);
        QCOMPARE(cell(int(noOption), 1), QStringLiteral("4000 (?)"));
        QCOMPARE(tip(noOption), chinese_ ? QString::fromUtf8("数值可疑：4000 不对应任何选项")
                                         : "Doubtful value: 4000 matches no option");
        QCOMPARE(cell(int(fine), 1), text(PrintValue(table()[fine])));
        QCOMPARE(tip(fine), QString());
        // No colour at all, not white, so an ordinary row keeps the list's own background.
        QVERIFY(!model()->index(int(fine), 1).data(Qt::BackgroundRole).isValid());
        QVERIFY(!model()->index(int(fine), 0).data(Qt::ToolTipRole).isValid());
        // two light tints under the list's own text colour
        QVERIFY(tint(notRead).isValid() && tint(tooBig).isValid());
        QVERIFY(tint(notRead) != tint(tooBig));
        // The tint stands for the kind of mark: both doubtful values share one, whatever their
        // reason.
        QCOMPARE(tint(tooBig), tint(noOption));
        QVERIFY(!model()->index(int(notRead), 1).data(Qt::ForegroundRole).isValid());
        // Lightness runs from 0 to 255. The marks set no text colour, so the tints must be light
        // enough for the list's usual text.
        for (const QColor& c : {tint(notRead), tint(tooBig)}) QVERIFY2(c.lightness() > 200, qPrintable(c.name()));
    }

    void theFilterNarrowsTheListAndKeepsTheSelectedRow() {
        // the filter shows matching rows of closed groups too, and says how many
        const std::size_t parameters = static_cast<std::size_t>(
            std::count_if(table().begin(), table().end(), [](const VDX_code& r) { return !r.FirstMenu; }));
        // The fourth parameter of P0; its group is closed, so only the filter can bring it into
        // view.
        const std::size_t row = p0Rows([](const VDX_code&) { return true; }).at(3);
        const QString code = QString::fromStdString(vdx::parameterCode(table()[row]));
        edit_Filter->setText(code);
        QVERIFY(tempData.filtered());
        const int item = tempData.itemOf(row);
        QVERIFY(item >= 0);
        // One is taken off the visible rows because the header shown above the match is not a
        // parameter.
        QCOMPARE(lbl_FilterCount->text(),
                 chinese_
                     ? QString::fromUtf8("显示 %1 / %2 个参数").arg(tempData.visibleCount() - 1).arg(parameters)
                     : QStringLiteral("%1 of %2 parameters shown").arg(tempData.visibleCount() - 1).arg(parameters));
        QCOMPARE(lv1->itemModel()->rowCount(), tempData.visibleCount());

        // the selected row stays selected while the filter still shows it ...
        lv1->selectRow(item);
        // One character less matches more rows, so the row may get another item number. The
        // selection has to follow the row, not the number.
        edit_Filter->setText(code.left(code.size() - 1));
        QVERIFY(tempData.itemOf(row) >= 0);
        QCOMPARE(lv1->itemIndex(), tempData.itemOf(row));
        // ... and is let go when it hides it
        cmb_Filter->setCurrentIndex(cmb_Filter->findData(static_cast<int>(vdx::ReviewFilter::Failed)));
        // Text and category apply together. Nothing has failed here, so no row is left, and no
        // header either.
        QCOMPARE(tempData.visibleCount(), 0);
        QCOMPARE(lv1->itemIndex(), -1);

        // Escape clears the text; the category All ends the filter: the groups as the user left them
        cmb_Filter->setCurrentIndex(0);
        edit_Filter->setFocus();
        QTest::keyClick(edit_Filter, Qt::Key_Escape);
        QCOMPARE(edit_Filter->text(), QString());
        // Ends only now, with both the text empty and the category back at 0.
        QVERIFY(!tempData.filtered());
        QCOMPARE(lbl_FilterCount->text(), QString());
        QCOMPARE(tempData.itemOf(row), -1);  // its group is closed

        // a rebuild (a new model, or the same again) keeps the filter's text and applies it anew
        edit_Filter->setText(code);
        Gui_list_update();
        QVERIFY(tempData.filtered());
        QVERIFY(tempData.itemOf(row) >= 0);
        // Cleared by the slot itself, because the rebuild in init would apply the text again.
        edit_Filter->clear();
    }

    void aCellCutOffShowsItsWholeTextAsTooltip() {
        // A view of its own with a small data handler, so the test does not depend on the texts of
        // a model.
        vdx::ListView1 view;
        view.setColumnWidth(1, 290);
        const QString longText = QStringLiteral("0: keypad, terminal and communication commands together (default)");
        const QString shortText = QStringLiteral("50.00");
        view.itemModel()->setDataHandler([&](vdx::ListItem& item) {
            item.Caption = QStringLiteral("P0.0%1").arg(item.Index);
            // Item 0 gets the short text, items 1 and 2 the long one, and item 2 a tooltip of its
            // own as well.
            item.SubItems = {item.Index == 0 ? shortText : longText, {}, {}, {}};
            if (item.Index == 2)
                item.ValueTip = QStringLiteral("Doubtful value");
        });
        view.setItemCount(3);
        const QAbstractItemModel* m = view.itemModel();
        // Makes sure the long text really is wider than the column in the font in use; without
        // that the next checks would mean nothing.
        QVERIFY(view.fontMetrics().horizontalAdvance(longText) > 290);
        // Text that fits gives nothing, cut text gives itself, a tooltip already there follows on
        // a new line, and an index outside the model gives nothing.
        QCOMPARE(view.cutTextTip(m->index(0, 1)), QString());
        QCOMPARE(view.cutTextTip(m->index(1, 1)), longText);
        QCOMPARE(view.cutTextTip(m->index(2, 1)), longText + QStringLiteral("\nDoubtful value"));
        QCOMPARE(view.cutTextTip(QModelIndex()), QString());
    }

    void dialogCommitTakesOverARowNotRead() {
        const std::size_t row = p0Rows(plainNumber).at(0);
        // The row begins as not read, so the slot can tell a refused commit from one that is
        // taken.
        vdx::markReadOutcomes(tempData, notReadReport({row}));
        doubleClick(itemPoint(0, 100));
        doubleClick(itemPoint(int(row), 500));
        QVERIFY(ValueSetForm->isVisible());
        // a value above the maximum is refused: nothing changes
        const int decimals = vdx::decimalsOf(table()[row].Types);
        edit_text->setText(text(vdx::decimalText(table()[row].MaxValue + 1, decimals)));
        btn_OK->click();
        QVERIFY(ValueSetForm->isVisible());
        // The refused number leaves the mark with its reason in place.
        QCOMPARE(tempData[row].NotRead, std::string("no reply"));
        // its maximum is taken, and the value is the user's now
        edit_text->setText(text(vdx::decimalText(table()[row].MaxValue, decimals)));
        btn_OK->click();
        QVERIFY(!ValueSetForm->isVisible());
        QVERIFY(table()[row].CurrentValueValid);
        QCOMPARE(int(table()[row].CurrentValue), table()[row].MaxValue);
        QCOMPARE(tempData[row].NotRead, std::string());
        // The count that makes Save ask its question has gone down with the mark.
        QCOMPARE(vdx::notReadCount(tempData), std::size_t(0));
        QCOMPARE(cell(int(row), 1), text(PrintValue(table()[row])));
    }

    void saveAfterAPartialReadAllAsksFirst() {
        std::vector<std::pair<QString, bool>> status;
        // The callback writes into a local list and is therefore taken out at the end of the slot.
        vdx::setPageStatusOutput([&](const QString& t, bool problem) { status.emplace_back(t, problem); });
        for (std::size_t i = 1; i <= 4; ++i) {
            // Rows 2 and 3 get valid values as well, so leaving them out of the file must come
            // from the not-read marks, not from missing values.
            table()[i].CurrentValue = 1;
            table()[i].CurrentValueValid = !table()[i].FirstMenu;
        }
        QVERIFY(!table()[2].FirstMenu && !table()[3].FirstMenu);
        vdx::markReadOutcomes(tempData, notReadReport({2, 3}));
        const QString path = dir_.filePath(QStringLiteral("partial.txt"));

        // the file dialog must not come up after Cancel
        bool fileDialogShown = false;
        // Watches for a file dialog that should not appear. Rejecting it also lets the click
        // return, so the test fails at its check and does not hang.
        QTimer guard;
        guard.setInterval(20);
        connect(&guard, &QTimer::timeout, this, [&] {
            if (SaveDialog1 != nullptr && QApplication::activeModalWidget() == SaveDialog1) {
                fileDialogShown = true;
                SaveDialog1->reject();
            }
        });
        guard.start();
        // Found by object name, which is the same in both languages.
        const auto isQuery = [](QWidget* w) { return w->objectName() == QStringLiteral("saveNotReadQuery"); };
        QString question;
        whenModal(isQuery, [&](QWidget* box) {
            question = static_cast<QMessageBox*>(box)->text();
            static_cast<QMessageBox*>(box)->button(QMessageBox::Cancel)->click();
        });
        btn_Save->click();
        // Has to stop before the second save, where the file dialog is wanted and would be
        // rejected.
        guard.stop();
        QCOMPARE(question, chinese_ ? QString::fromUtf8("2 行未从变频器读取。")
                                    : QStringLiteral("2 rows were not read from the drive."));
        QVERIFY(!fileDialogShown);
        QVERIFY(!QFile::exists(path));

        // "Save only what was read": the file dialog, then a file without the rows not read
        whenModal(isQuery, [&](QWidget* box) {
            auto* query = static_cast<QMessageBox*>(box);
            // Found by its role, since the text changes with the language.
            for (QAbstractButton* b : query->buttons())
                if (query->buttonRole(b) == QMessageBox::AcceptRole)
                    b->click();
        });
        // Waits alongside the helper above; each acts only once its own dialog is the modal one.
        whenModal([](QWidget* w) { return w == SaveDialog1; },
                  [&](QWidget*) {
                      acceptFileName(SaveDialog1, dir_.path(), QStringLiteral("partial.txt"),
                                     QStringList{dir_.filePath(QStringLiteral("partial.txt"))});
                  });
        btn_Save->click();
        const std::string key1 = vdx::parameterFileKey(table()[1]);
        const std::string key4 = vdx::parameterFileKey(table()[4]);
        // Rows 1 and 4 are left, in table order; rows 2 and 3 are missing although the table holds
        // a 1 for them.
        QCOMPARE(readFile(path).toStdString(), "model=LX210\r\n" + key1 + "=1\r\n" + key4 + "=1\r\n");
        // One message for two saves: the cancelled one reported nothing.
        QCOMPARE(status.size(), std::size_t(1));
        QCOMPARE(status[0].first, (chinese_ ? QString::fromUtf8("已将 2 个值保存到 %1；2 个未读取的行未保存")
                                            : QStringLiteral("2 values saved to %1; 2 rows not read left out"))
                                      .arg(path));
        vdx::setPageStatusOutput({});
    }

    void openTellsTheStatusLine() {
        std::vector<std::pair<QString, bool>> status;
        vdx::setPageStatusOutput([&](const QString& t, bool problem) { status.emplace_back(t, problem); });
        const std::vector<std::size_t> numbers = p0Rows(plainNumber);
        const std::size_t fine = numbers.at(0), tooBig = numbers.at(1);
        // Marked as not read, so the load can be seen to lift the mark.
        vdx::markReadOutcomes(tempData, notReadReport({fine}));
        const QString path = dir_.filePath(QStringLiteral("other_model.txt"));
        // Four lines: a foreign model, a good pair, a line that is no pair, and a value one above
        // its maximum.
        writeFile(path, QByteArray("model=NV45\r\n") + vdx::parameterFileKey(table()[fine]).c_str() + "=" +
                            QByteArray::number(table()[fine].MinValue) + "\r\nnonsense\r\n" +
                            vdx::parameterFileKey(table()[tooBig]).c_str() + "=" +
                            QByteArray::number(table()[tooBig].MaxValue + 1) + "\r\n");
        const QString otherModel = chinese_ ? QString::fromUtf8("%1 是 NV45 机型的文件，不是 LX210").arg(path)
                                            : QStringLiteral("%1 is a file of model NV45, not LX210").arg(path);

        // a file of another model: No, the default, loads nothing
        {
            // Only the question is answered here. After No, no list of lines left out may follow,
            // as nothing would close it.
            BoxAnswer no = BoxAnswer::standard(QStringLiteral("otherModelQuery"), QMessageBox::No);
            vdx::openParametersFromFile(path);
            QVERIFY(no.seen);
            QCOMPARE(no.text, otherModel);
            QCOMPARE(no.defaultStandard, QMessageBox::No);
        }
        // Neither pair was taken, the good one included: the answer applies to the whole file.
        QVERIFY(!table()[fine].CurrentValueValid && !table()[tooBig].CurrentValueValid);
        QCOMPARE(status.size(), std::size_t(1));
        QCOMPARE(status[0],
                 std::make_pair(
                     (chinese_ ? QString::fromUtf8("未载入任何值：") : QStringLiteral("Nothing loaded: ")) + otherModel,
                     true));

        // Yes: loaded, and the line left out is named
        {
            BoxAnswer yes = BoxAnswer::standard(QStringLiteral("otherModelQuery"), QMessageBox::Yes);
            // The second box comes after the first within the same call, so both helpers have to
            // be in place beforehand.
            BoxAnswer lines = BoxAnswer::standard(QStringLiteral("fileLinesReport"), QMessageBox::Ok);
            vdx::openParametersFromFile(path);
            QVERIFY(yes.seen && lines.seen);
            QCOMPARE(lines.informative, chinese_ ? QString::fromUtf8("第 3 行“nonsense”：不是“键=数值”")
                                                 : QStringLiteral("line 3 \"nonsense\": not KEY=number"));
        }
        QCOMPARE(status.size(), std::size_t(2));
        // The value above its maximum counts among the two loaded: it is taken and marked, and
        // only numbers that do not fit 16 bits are refused.
        QCOMPARE(status[1].first,
                 chinese_ ? QString::fromUtf8(
                                "已载入 2 个值，忽略 1 行，文件中的型号 NV45 ≠ 当前型号 LX210，1 个值可疑（标有 "
                                "?）；第 3 行“nonsense”：不是“键=数值”")
                          : QString::fromUtf8("2 values loaded, 1 lines ignored, model in file NV45 ≠ active LX210, 1 "
                                              "values doubtful (marked ?); line 3 \"nonsense\": not KEY=number"));
        QVERIFY(status[1].second);
        QCOMPARE(tempData[fine].NotRead, std::string());  // the file's value now
        // The load has to judge the value against the row's range, not just store it.
        QVERIFY(!tempData[tooBig].Doubt.empty());

        // a file of the active model, all of it taken: a plain report, no question
        const QString same = dir_.filePath(QStringLiteral("same_model.txt"));
        // No BoxAnswer is set up for this file, since neither the question nor the list of lines
        // may come up.
        writeFile(same, QByteArray("model=LX210\r\n") + vdx::parameterFileKey(table()[fine]).c_str() + "=" +
                            QByteArray::number(table()[fine].MinValue) + "\r\n");
        vdx::openParametersFromFile(same);
        QCOMPARE(status.size(), std::size_t(3));
        QCOMPARE(status[2], std::make_pair(chinese_ ? QString::fromUtf8("已载入 1 个值，忽略 0 行")
                                                    : QStringLiteral("1 values loaded, 0 lines ignored"),
                                           false));

        // a file that cannot be read: why, and nothing changed
        const QString missing = dir_.filePath(QStringLiteral("no_such_file.txt"));
        // Kept to show that the failed open below leaves the value alone.
        const uint16_t before = table()[fine].CurrentValue;
        {
            // Keeps the log line of the failed open out of the test's output.
            LogCapture log;
            vdx::openParametersFromFile(missing);
        }
        QCOMPARE(status.size(), std::size_t(4));
        // Only the beginning is compared; the reason that follows is not fixed here.
        QVERIFY2(status[3].first.startsWith(
                     (chinese_ ? QString::fromUtf8("无法打开 ") : QStringLiteral("Cannot open ")) + missing),
                 qPrintable(status[3].first));
        QVERIFY(status[3].second);
        QCOMPARE(table()[fine].CurrentValue, before);
        vdx::setPageStatusOutput({});
    }

    // Values above 65535 are refused and a cut last line is left out, each
    // named; a file with no KEY=number line loads nothing at all.
    void openNamesTheLinesItLeavesOut() {
        std::vector<std::pair<QString, bool>> status;
        vdx::setPageStatusOutput([&](const QString& t, bool problem) { status.emplace_back(t, problem); });
        QStringList used;
        // Collects the paths the page reports as used, to see which loads count.
        vdx::setParameterFileUsed([&](const QString& p) { used << p; });
        const std::vector<std::size_t> rows = p0Rows(plainNumber);
        const std::string key0 = vdx::parameterFileKey(table()[rows.at(0)]);
        const std::string key1 = vdx::parameterFileKey(table()[rows.at(1)]);
        const std::string key2 = vdx::parameterFileKey(table()[rows.at(2)]);
        // A value from before the load: it has to outlast the refused 99999, which would be 34463
        // if it were cut to 16 bits.
        table()[rows[1]].CurrentValue = 7;
        table()[rows[1]].CurrentValueValid = true;
        const QString cut = dir_.filePath(QStringLiteral("cut.txt"));
        // The last pair has no line end. Its 12 may be the start of a longer number, so it cannot
        // be trusted as complete.
        writeFile(cut,
                  QByteArray::fromStdString("model=LX210\r\n" + key0 + "=1\r\n" + key1 + "=99999\r\n" + key2 + "=12"));
        {
            BoxAnswer lines = BoxAnswer::standard(QStringLiteral("fileLinesReport"), QMessageBox::Ok);
            vdx::openParametersFromFile(cut);
            QVERIFY(lines.seen);
            QCOMPARE(lines.text, chinese_ ? QString::fromUtf8("%1：2 行未载入").arg(cut)
                                          : QStringLiteral("%1: 2 lines left out").arg(cut));
            // Both lines are named with their number, their text and the reason, in the order of
            // the file.
            const QStringList named =
                chinese_
                    ? QStringList{QString::fromUtf8("第 3 行“%1=99999”：数值超过 65535").arg(key1.c_str()),
                                  QString::fromUtf8("第 4 行“%1=12”：没有行尾，文件不完整").arg(key2.c_str())}
                    : QStringList{
                          QStringLiteral("line 3 \"%1=99999\": the value is above 65535").arg(key1.c_str()),
                          QStringLiteral("line 4 \"%1=12\": no line end, the file is cut short").arg(key2.c_str())};
            QCOMPARE(lines.informative.split(QLatin1Char('\n')), named);
        }
        QCOMPARE(int(table()[rows[0]].CurrentValue), 1);
        QCOMPARE(int(table()[rows[1]].CurrentValue), 7);  // refused, not taken modulo 65536
        QVERIFY(!table()[rows[2]].CurrentValueValid);     // the cut last line is left out
        QCOMPARE(status.size(), std::size_t(1));
        // The status line has room for the first reason only and counts the rest.
        QVERIFY2(status[0].first.endsWith(chinese_ ? QString::fromUtf8("数值超过 65535（另有 1 行）")
                                                   : QStringLiteral("the value is above 65535 (and 1 more lines)")),
                 qPrintable(status[0].first));
        QVERIFY(status[0].second);
        // A file loaded in part still counts as used.
        QCOMPARE(used, QStringList{cut});

        // a binary file: not a parameter file, nothing loaded, not listed among the recent files
        const QString binary = dir_.filePath(QStringLiteral("picture.png"));
        // The length is given because the bytes contain zeros, at which the text would otherwise
        // end.
        QByteArray bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        bytes += QByteArray::fromStdString("\n" + key0 + "=5 \n");  // a pair but for its trailing blank
        writeFile(binary, bytes);
        {
            BoxAnswer warning = BoxAnswer::standard(QStringLiteral("notParameterFile"), QMessageBox::Ok);
            vdx::openParametersFromFile(binary);
            QVERIFY(warning.seen);
            QCOMPARE(warning.text,
                     chinese_ ? QString::fromUtf8("%1 不是参数文件：没有“键=数值”的行").arg(binary)
                              : QStringLiteral("%1 is not a parameter file: no line is KEY=number").arg(binary));
        }
        // Still the 1 from the file before, not the 5 of the line that is almost a pair.
        QCOMPARE(int(table()[rows[0]].CurrentValue), 1);
        QCOMPARE(status.size(), std::size_t(2));
        QVERIFY(status[1].second);
        // Unchanged: a file that is refused as a whole is not reported as used.
        QCOMPARE(used, QStringList{cut});
        // Both callbacks refer to locals of this slot and are taken out before it ends.
        vdx::setParameterFileUsed({});
        vdx::setPageStatusOutput({});
    }

    // A file value above the limit another parameter of the same file sets is
    // marked and counted, as one outside its own range is.
    void openMarksValuesTheFilesOtherParametersDoNotAllow() {
        std::vector<std::pair<QString, bool>> status;
        vdx::setPageStatusOutput([&](const QString& t, bool problem) { status.emplace_back(t, problem); });
        const QString path = dir_.filePath(QStringLiteral("limits.txt"));
        // P0.10 maximum 50.00 Hz, P0.12 upper limit 30.00 Hz, P0.14 lower limit 40.00 Hz: each outside the other's
        // limit
        writeFile(path, "model=LX210\r\n0xF00A=5000\r\n0xF00C=3000\r\n0xF00E=4000\r\n");
        // The file gives 40.00 for the lower limit and 30.00 for the upper one, so the two
        // contradict each other. This can only be judged once all values are in.
        vdx::openParametersFromFile(path);
        // Searched by key. The header test is needed because a group's header shares its key with
        // one of the parameters.
        std::size_t lower = 0;
        while (vdx::parameterFileKey(table()[lower]) != "0xF00E" || table()[lower].FirstMenu) ++lower;
        // The reason names the other parameter as P0-12, not just a number.
        QVERIFY2(QString::fromStdString(tempData[lower].Doubt).contains(QStringLiteral("P0-12")),
                 tempData[lower].Doubt.c_str());
        QCOMPARE(status.size(), std::size_t(1));
        // Both sides of the contradiction are marked, the lower limit and the upper one.
        QVERIFY2(status[0].first.endsWith(chinese_ ? QString::fromUtf8("，2 个值可疑（标有 ?）")
                                                   : QStringLiteral(", 2 values doubtful (marked ?)")),
                 qPrintable(status[0].first));
        vdx::setPageStatusOutput({});
    }

    // Save with edits not written asks which values to save; the drive's
    // values leave out an edit whose row the drive has not given.
    void saveAsksAboutEditsNotWritten() {
        std::vector<std::pair<QString, bool>> status;
        vdx::setPageStatusOutput([&](const QString& t, bool problem) { status.emplace_back(t, problem); });
        const std::vector<std::size_t> rows = p0Rows(plainNumber);
        const std::size_t edited = rows.at(0), kept = rows.at(1);
        // Put straight into the table, so it stands for a value of the drive and not for an edit.
        table()[kept].CurrentValue = static_cast<uint16_t>(table()[kept].MinValue);
        table()[kept].CurrentValueValid = true;
        doubleClick(itemPoint(0, 100));
        // Goes through the dialog, because a commit there is what marks the row as edited and not
        // written.
        doubleClick(itemPoint(int(edited - headerRow(0)), 500));
        QVERIFY(ValueSetForm->isVisible());
        edit_text->setText(text(vdx::decimalText(table()[edited].MinValue, vdx::decimalsOf(table()[edited].Types))));
        btn_OK->click();
        QVERIFY(vdx::reviewState()[edited].notWritten());
        const std::string keptLine =
            vdx::parameterFileKey(table()[kept]) + "=" + std::to_string(table()[kept].MinValue);
        const std::string editedLine =
            vdx::parameterFileKey(table()[edited]) + "=" + std::to_string(table()[edited].MinValue);
        const QString drive =
            chinese_ ? QString::fromUtf8("保存变频器的值") : QStringLiteral("Save the drive's values");
        const QString withEdits =
            chinese_ ? QString::fromUtf8("保存包含修改的值") : QStringLiteral("Save with the edits");

        // Cancel: no file dialog
        bool fileDialogShown = false;
        // As long as this runs, any file dialog is closed and noted; it is stopped before the
        // saves that need one.
        QTimer guard;
        guard.setInterval(20);
        connect(&guard, &QTimer::timeout, this, [&] {
            if (SaveDialog1 != nullptr && QApplication::activeModalWidget() == SaveDialog1) {
                fileDialogShown = true;
                SaveDialog1->reject();
            }
        });
        guard.start();
        {
            BoxAnswer cancel = BoxAnswer::standard(QStringLiteral("saveEditsQuery"), QMessageBox::Cancel);
            btn_Save->click();
            QVERIFY(cancel.seen);
            QCOMPARE(cancel.text, chinese_ ? QString::fromUtf8("1 行已修改但未写入变频器。")
                                           : QStringLiteral("1 edited rows are not written to the drive."));
            // The default is to save the drive's values, so a plain Return does not put unwritten
            // edits into the file.
            QCOMPARE(cancel.defaultButton, drive);
        }
        guard.stop();
        QVERIFY(!fileDialogShown);

        // Each case gives the file name, the button to press, the whole text expected and the end
        // of the status line.
        const struct {
            const char* file;
            QString answer;
            std::string text;
            QString status;
        } cases[] = {
            {"drive.txt", drive, "model=LX210\r\n" + keptLine + "\r\n",
             chinese_ ? QString::fromUtf8("；保存的是变频器的值，1 处修改未保存")
                      : QStringLiteral("; the drive's values, 1 edits not saved")},
            {"edits.txt", withEdits,
             "model=LX210\r\n" + (edited < kept ? editedLine + "\r\n" + keptLine : keptLine + "\r\n" + editedLine) +
                 "\r\n",
             chinese_ ? QString::fromUtf8("；包含 1 处未写入变频器的修改")
                      : QStringLiteral("; with 1 edits not written to the drive")},
        };
        // Saving does not write to the drive, so the edit is still open the second time round and
        // the question comes again.
        for (const auto& c : cases) {
            const QString path = dir_.filePath(QString::fromLatin1(c.file));
            // Both helpers are set up before the click, since the question and the file dialog
            // come up one after the other inside it.
            BoxAnswer answer = BoxAnswer::byText(QStringLiteral("saveEditsQuery"), c.answer);
            whenModal([](QWidget* w) { return w == SaveDialog1; },
                      [&](QWidget*) { acceptFileName(SaveDialog1, dir_.path(), QString::fromLatin1(c.file), {path}); });
            // Emptied for each round, so the count below covers this save alone.
            status.clear();
            btn_Save->click();
            QVERIFY(answer.seen);
            // The first file lacks the edited row altogether, as the drive has given no value for
            // it; the second holds both rows in table order.
            QCOMPARE(readFile(path).toStdString(), c.text);
            QCOMPARE(status.size(), std::size_t(1));
            QVERIFY2(status[0].first.endsWith(c.status), qPrintable(status[0].first));
        }
        vdx::setPageStatusOutput({});
    }
};

// Supplies main with a QApplication; the moc file below belongs to the Q_OBJECT class declared
// here.
QTEST_MAIN(GuiListTest)
#include "gui_list_test.moc"
