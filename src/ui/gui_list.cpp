/*
 * Builds the parameter list page and carries values between the list, the drive, parameter files
 * and the factory defaults. Three stores are matched by row index: the active table in
 * VDX_data_main holds the values, tempData holds what the list shows of each row, and review holds
 * the marks (drive value, file value, edit, write outcome). A read, write or file load changes the
 * table first, then tempData and review, and finishes with applyListFilter, which works out the
 * visible rows and repaints. The list keeps no texts of its own but asks OnListView1Data for each
 * item. Transfers run through runWithProgress on a worker thread, and their results are taken over
 * on the GUI thread once it returns. Gui_list has to run first, and Gui_list_update has to follow
 * when the active table is replaced.
 */
#include "ui/gui_list.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "common/captions.h"
#include "common/language.h"
#include "common/logging.h"
#include "link/modbus.h"
#include "link/settings.h"
#include "models/catalogue.h"
#include "ui/colors.h"
#include "ui/compare_dialog.h"
#include "ui/file_folders.h"
#include "ui/gui_ImageButton.h"
#include "values/list_rows.h"
#include "values/param_bus.h"
#include "values/param_file.h"
#include "values/param_transfer.h"
#include "values/review.h"
#include "values/csv.h"
#include "values/factory_defaults.h"
#include "values/param_csv.h"
#include "values/journal.h"
#include "values/write_journal.h"
#include "values/write_operation.h"
#include "values/transfer_report.h"
#include "ui/pictures.h"
#include "ui/transfer_dialog.h"
#include "ui/widget_globals.h"
#include "ui/gui_setValue.h"
#include "values/value_text.h"

// These are null until Gui_list assigns them, so code that can also run without the page tests for
// null before it touches a widget.
QWidget* pnlListSide = nullptr;
vdx::ImageView* img_ListSide = nullptr;
vdx::ImageView* img_Connect = nullptr;
QCheckBox* chk_EEPROM = nullptr;
vdx::ImageButton* btn_Reset2 = nullptr;
vdx::ImageButton* btn_Upload = nullptr;
vdx::ImageButton* btn_Download = nullptr;
vdx::ImageButton* btn_Save = nullptr;
QLineEdit* edit_FilePath = nullptr;
QPushButton* btn_OpenFile = nullptr;
QPushButton* btn_Compare = nullptr;
QPushButton* btn_CompareDefaults = nullptr;
QPushButton* btn_Defaults = nullptr;
QPushButton* btn_WriteEdits = nullptr;
QPushButton* btn_ExportCsv = nullptr;
// Both dialogs are reached through saveDialog() and openDialog(), which create them on demand;
// reading these pointers directly can yield null.
QFileDialog* SaveDialog1 = nullptr;
QFileDialog* OpenDialog1 = nullptr;
QWidget* pnlListView = nullptr;
vdx::ListView1* lv1 = nullptr;
QCheckBox* chk_Verify = nullptr;
QLineEdit* edit_Filter = nullptr;
QComboBox* cmb_Filter = nullptr;
QLabel* lbl_FilterCount = nullptr;

// The double-click handler gets no position, so the mouse press leaves it here: the x coordinate,
// the list item, and the tempData row behind that item. Item and row differ as soon as a filter or
// a closed group hides rows.
int32_t OnListView1_x = 0;
int32_t OnListView1idx = 0;
int32_t OnListView1tempData_Index = 0;

namespace {

// Colours given as one number are packed as blue * 65536 + green * 256 + red. Here 231 * 65536 +
// 223 * 256 + 223 = 15196127. The QColor constants further down take red first.
constexpr uint32_t kPanelColour = 15196127;  // blue 0xE7, green 0xDF, red 0xDF
// Tints of the value cell, light enough for the list's black text.
constexpr uint32_t kNotReadTint = 14342136;  // red 0xF8, green 0xD7, blue 0xDA
constexpr uint32_t kDoubtTint = 11596799;    // red 0xFF, green 0xF3, blue 0xB0

// Empty until setPageStatusOutput is called; tellStatus then drops the message.
vdx::PageStatusOutput statusOutput;
std::function<bool()> driveRunning;                     // whether the last state read said the drive runs
std::function<void(const QString&)> parameterFileUsed;  // told of each parameter file opened or saved

// What the page knows of each row beside its value: drive, file, edit, last write.
vdx::ReviewState review;
// Borrowed, not owned: whoever calls setJournal keeps the object alive for as long as it is set
// here. Null means that runs go on without being recorded.
vdx::Journal* journal = nullptr;  // the journal of changes, when the program keeps one

// The factory defaults of the active model: the folder their files are kept
// in (none: not kept), and the values the rows take after every reset.
QString defaultsFolder;
// Kept apart from review because review.reset drops the marks, after which applyFactoryDefaults
// has to give the rows these values again. Empty means that no defaults are known for the active
// model.
vdx::ParameterPairs modelDefaults;

// Tints of the code column for the review marks, light enough for black text.
const QColor kWriteFailedTint(0xF8, 0xD0, 0xD0);
const QColor kNotWrittenTint(0xD8, 0xE6, 0xFF);
const QColor kVerifiedTint(0xD4, 0xF2, 0xD4);
const QColor kDiffersFromDefaultTint(0xEC, 0xE2, 0xF8);
// A value no longer current: grey text, and its marks' tints without their colour.
constexpr uint32_t kStaleValueColor = 0x909090;
// qGray weighs the channels as (11 * red + 16 * green + 5 * blue) / 32, so a greyed tint keeps
// roughly its brightness and black text stays readable on it. kVerifiedTint (212, 242, 212) gives
// 7264 / 32 = 227 for all three channels.
QColor greyed(const QColor& tint) {
    const int grey = qGray(tint.rgb());
    return QColor(grey, grey, grey);
}

// `problem` is handed on unchanged, so the output decides how a problem looks. It is true for
// failures and for results that need attention, false for plain confirmations.
void tellStatus(const QString& text, bool problem) {
    if (statusOutput)
        statusOutput(text, problem);
}

QWidget* newPanel(QWidget* parent, const QRect& bounds) {
    return vdx::newFilledPanel(parent, bounds, kPanelColour);
}

// The button is also the context object of the connection, so the connection ends with the button.
// The handler is a plain function pointer captured by value, which leaves nothing to keep alive.
vdx::ImageButton* newButton(QWidget* side, const char* name, int left, int top, void (*onClick)()) {
    vdx::ImageButton* button = vdx::NewImageButton(side, QString::fromLatin1(name));
    button->move(left, top);
    QObject::connect(button, &QAbstractButton::clicked, button, [onClick] { onClick(); });
    return button;
}

// Escape in a line edit empties it.
class EscapeClears : public QObject {
public:
    // The line edit is the parent, so the filter is deleted together with it and edit_ cannot
    // dangle while the filter is in use.
    explicit EscapeClears(QLineEdit* edit) : QObject(edit), edit_(edit) {}

protected:
    // Returning true swallows the key press, so the Escape that empties the text has no second
    // effect. With no text to clear, the key passes on and keeps its usual meaning.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == edit_ && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !edit_->text().isEmpty()) {
            edit_->clear();
            return true;
        }
        return false;
    }

private:
    QLineEdit* edit_;
};

// The settings a file dialog is made with.
struct FileDialogSettings {
    // Pairs of description and pattern separated by "|", in the form that fileDialogFilters
    // splits.
    QString filter;
    // Only the starting point: runFileDialog replaces it as soon as a folder is remembered for the
    // kind of file asked for.
    QString initialDir;
    QString title;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::ExistingFile;
};

FileDialogSettings saveDialogSettings() {
    return {QStringLiteral("text file(*.ini)|*.txt|All files(*.*)|*.*"), QStringLiteral("./../"),
            QStringLiteral("Save"), QFileDialog::AcceptSave, QFileDialog::AnyFile};
}

FileDialogSettings openDialogSettings() {
    return {QString::fromUtf8("文本文件(*.txt)|*.txt|所有文件(*.*)|*.*"), QStringLiteral("./"), QStringLiteral("open"),
            QFileDialog::AcceptOpen, QFileDialog::ExistingFiles};
}

// The main form that owns both file dialogs (set by Gui_list).
QPointer<QWidget> fileDialogOwner;

// The dialog becomes a child of the main form, so fileDialogOwner must be set before the first
// call. As a QPointer it turns null when the form goes, and a dialog made after that would simply
// have no parent.
QFileDialog* newFileDialog(const FileDialogSettings& settings) {
    auto* dialog = new QFileDialog(fileDialogOwner);
    dialog->setNameFilters(vdx::fileDialogFilters(settings.filter));
    dialog->setDirectory(settings.initialDir);
    dialog->setWindowTitle(settings.title);
    dialog->setAcceptMode(settings.mode);
    dialog->setFileMode(settings.fileMode);
    // Saving over an existing file asks first (QFileDialog's standard confirmation).
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    // A bare name is saved as NAME.txt, which the open dialog's filter shows.
    if (settings.mode == QFileDialog::AcceptSave)
        dialog->setDefaultSuffix(QStringLiteral("txt"));
    return dialog;
}

// The list row texts of tempData row i, and a setter that renews its value
// text only while that row still belongs to the same list.
SetValueListRow listRowForDialog(std::size_t i) {
    const TTempItem& row = tempData[i];
    SetValueListRow listRow;
    listRow.texts = vdx::ListRowTexts{row.Code, row.MinString, row.MaxString, row.Unit};
    // The setter can be called long after this function has returned, so it captures the row index
    // and the list's generation instead of a reference into tempData. After a rebuild the same
    // index may mean another parameter; the generations then differ and only the repaint takes
    // place.
    listRow.setCurrentString = [i, generation = tempData.generation()](const std::string& text) {
        if (tempData.generation() == generation) {
            tempData.setCurrentString(i, text);
            tempData.setNotRead(i, std::string());  // the value is the user's now
            // The edit recorded below is taken from the table's CurrentValue, so the caller must
            // have stored the new value in the table before it calls this setter with the text.
            vdx::renewValueDoubts(tempData, VDX_data_main.VDX_code);
            if (i < VDX_data_main.VDX_code.size())
                review.edit(i, VDX_data_main.VDX_code[i].CurrentValue);
        }
        vdx::listRepaint();
    };
    return listRow;
}

// The list's top-level window, so that message boxes and progress dialogs are modal to the whole
// window. Null once the list is gone, which gives a dialog without a parent.
QWidget* dialogParent() {
    return lv1 != nullptr ? lv1->window() : nullptr;
}

// Runs `dialog` from the remembered folder of `kind` (else where it was) and
// remembers the folder of the file chosen; the file, or empty when cancelled.
QString runFileDialog(QFileDialog* dialog, vdx::FileFolder kind) {
    // The open dialog is one object shared by Open and Compare, each with a folder of its own, so
    // the folder is set again before every run. With none remembered, the dialog stays where it
    // was last used.
    if (const QString folder = vdx::dialogFolder(kind); !folder.isEmpty())
        dialog->setDirectory(folder);
    if (dialog->exec() != QDialog::Accepted)
        return {};
    // value(0) gives an empty string for an empty selection, which callers treat like a cancel.
    // When several files are marked, the first one is used.
    const QString path = dialog->selectedFiles().value(0);
    vdx::rememberDialogFolder(kind, path);
    return path;
}

// The page's globals go back to null when their widget goes, so that a late
// repaint request (PrintValue's) finds no list rather than a dangling one.
using vdx::clearOnDestroy;

}  // namespace

// `form` only becomes the owner of the file dialogs; the widgets go on `page`. Gui_list_update
// comes last because it reads the filter widgets and sets the list's item count, so these must
// exist and have their handlers by then.
void Gui_list(QWidget* form, QWidget* page) {
    pnlListSide = newPanel(page, QRect(965, 25, 300, 562));

    img_ListSide = new vdx::ImageView(pnlListSide);
    img_ListSide->setGeometry(0, 0, 300, 562);
    img_ListSide->setProportional(true);
    img_ListSide->setTransparent(true);
    img_ListSide->loadPicture(vdx::chineseCaptions() ? listSidePanel_cnBytes : listSidePanelBytes);

    img_Connect = vdx::NewImage(pnlListSide);
    img_Connect->move(254, 26);
    // Hidden until Gui_list_showConnect(true) is called.
    img_Connect->hide();

    chk_EEPROM = new QCheckBox(QStringLiteral("EEPROM"), pnlListSide);
    chk_EEPROM->move(16, 268);
    chk_EEPROM->adjustSize();
    // Starts unticked, so writes go to the drive's RAM unless the user asks for permanent storage.
    // Write all and Write edited rows read this box; the compare dialog offers its own choice
    // between RAM and EEPROM.
    chk_EEPROM->setChecked(false);

    // Every write is read back unless the user turns it off.
    chk_Verify = new QCheckBox(vdx::captionFor("Verify", "校验"), pnlListSide);
    chk_Verify->setObjectName(QStringLiteral("chk_Verify"));
    chk_Verify->move(120, 268);
    chk_Verify->adjustSize();
    chk_Verify->setChecked(true);
    chk_Verify->setToolTip(vdx::captionFor("Read every value back after writing it", "写入后读回每个值进行校验"));

    btn_Reset2 = newButton(pnlListSide, "btn_Reset2", 15, 31, &vdx::resetParameters);
    btn_Upload = newButton(pnlListSide, "btn_Upload", 15, 72, &vdx::writeAllParameters);
    btn_Download = newButton(pnlListSide, "btn_Download", 165, 72, &vdx::readAllParameters);

    // The save dialog's settings: its previous initial directory (none) goes to
    // the log before "./../" is set. Both file dialogs are made the first time
    // they are needed: each brings a directory-watching thread with it.
    fileDialogOwner = form;
    qInfo().noquote() << QString();

    btn_Save = newButton(pnlListSide, "btn_Save", 15, 372, &vdx::saveParameters);

    edit_FilePath = new QLineEdit(pnlListSide);
    edit_FilePath->setGeometry(15, 140, 190, 40);
    QObject::connect(edit_FilePath, &QLineEdit::textChanged, edit_FilePath,
                     [](const QString&) { vdx::printLine(QStringLiteral("edit OnChange")); });

    btn_OpenFile = new QPushButton(vdx::captionFor("Open File", "打开文件"), pnlListSide);
    btn_OpenFile->setGeometry(210, 140, 80, 30);
    QObject::connect(btn_OpenFile, &QPushButton::clicked, btn_OpenFile, [] { vdx::openParameters(); });

    // The safer path beside Open: what differs from a file, then only the rows ticked are written.
    btn_Compare = new QPushButton(vdx::captionFor("Compare with file...", "与文件比较..."), pnlListSide);
    btn_Compare->setObjectName(QStringLiteral("btn_Compare"));
    btn_Compare->setGeometry(15, 412, 190, 30);
    // The lambda picks the overload without a path, which asks for the file first.
    QObject::connect(btn_Compare, &QPushButton::clicked, btn_Compare, [] { vdx::compareWithFile(); });
    btn_CompareDefaults = new QPushButton(vdx::compareDefaultsTitle(), pnlListSide);
    btn_CompareDefaults->setObjectName(QStringLiteral("btn_CompareDefaults"));
    btn_CompareDefaults->setGeometry(15, 446, 190, 30);
    QObject::connect(btn_CompareDefaults, &QPushButton::clicked, btn_CompareDefaults,
                     [] { vdx::compareWithDefaults(); });
    btn_Defaults = new QPushButton(vdx::captionFor("Defaults...", "出厂值..."), pnlListSide);
    btn_Defaults->setObjectName(QStringLiteral("btn_Defaults"));
    btn_Defaults->setGeometry(210, 446, 80, 30);
    btn_Defaults->setToolTip(
        vdx::captionFor("Where the factory defaults of this model come from", "本机型出厂值的来源"));
    QObject::connect(btn_Defaults, &QPushButton::clicked, btn_Defaults, [] { vdx::chooseFactoryDefaults(); });
    btn_WriteEdits = new QPushButton(vdx::captionFor("Write edited rows", "写入已修改的行"), pnlListSide);
    btn_WriteEdits->setObjectName(QStringLiteral("btn_WriteEdits"));
    btn_WriteEdits->setGeometry(15, 480, 190, 30);
    QObject::connect(btn_WriteEdits, &QPushButton::clicked, btn_WriteEdits, [] { vdx::writeEditedRows(); });
    btn_ExportCsv = new QPushButton(vdx::captionFor("Export CSV...", "导出 CSV..."), pnlListSide);
    btn_ExportCsv->setObjectName(QStringLiteral("btn_ExportCsv"));
    btn_ExportCsv->setGeometry(15, 514, 190, 30);
    // The extension is added when the chosen name lacks it, whatever its case: "set1" becomes
    // "set1.csv", while "SET1.CSV" stays as typed. An empty path means that the dialog was
    // cancelled.
    QObject::connect(btn_ExportCsv, &QPushButton::clicked, btn_ExportCsv, [] {
        const QString path = QFileDialog::getSaveFileName(
            dialogParent(), vdx::captionFor("Export the parameters as CSV", "导出参数为 CSV"),
            vdx::dialogFolder(vdx::FileFolder::ParameterCsv), QStringLiteral("CSV (*.csv)"));
        vdx::rememberDialogFolder(vdx::FileFolder::ParameterCsv, path);
        if (!path.isEmpty())
            vdx::exportParametersCsv(
                path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".csv"));
    });

    // The filter bar above the list: text over code, name and value, and a category.
    edit_Filter = new QLineEdit(page);
    edit_Filter->setObjectName(QStringLiteral("edit_Filter"));
    edit_Filter->setGeometry(30, 1, 330, 22);
    edit_Filter->setPlaceholderText(
        vdx::captionFor("Filter: code, name or value (Ctrl+F)", "筛选：功能码、名称或数值 (Ctrl+F)"));
    edit_Filter->setClearButtonEnabled(true);
    cmb_Filter = new QComboBox(page);
    cmb_Filter->setObjectName(QStringLiteral("cmb_Filter"));
    cmb_Filter->setGeometry(370, 1, 200, 22);
    // Each entry carries its ReviewFilter value as item data, and applyListFilter casts that back.
    // The order and the language of the entries can therefore change without touching the filter.
    for (const vdx::ReviewFilter category :
         {vdx::ReviewFilter::All, vdx::ReviewFilter::DiffersFromDefault, vdx::ReviewFilter::DiffersFromFile,
          vdx::ReviewFilter::NotWritten, vdx::ReviewFilter::Failed})
        cmb_Filter->addItem(QString::fromStdString(vdx::reviewFilterName(category)), static_cast<int>(category));
    lbl_FilterCount = new QLabel(page);
    lbl_FilterCount->setObjectName(QStringLiteral("lbl_FilterCount"));
    lbl_FilterCount->setGeometry(580, 1, 380, 22);
    // Connected only after the combo box has been filled, because adding its first entry changes
    // the current index and would already start a filter run.
    QObject::connect(edit_Filter, &QLineEdit::textChanged, edit_Filter, [](const QString&) { vdx::applyListFilter(); });
    QObject::connect(cmb_Filter, &QComboBox::currentIndexChanged, cmb_Filter, [](int) { vdx::applyListFilter(); });
    edit_Filter->installEventFilter(new EscapeClears(edit_Filter));

    pnlListView = newPanel(page, QRect(30, 25, 930, 560));
    auto* layout = new QVBoxLayout(pnlListView);
    layout->setContentsMargins(0, 0, 0, 0);
    lv1 = new vdx::ListView1(pnlListView);
    layout->addWidget(lv1);
    vdx::ListView1Model* model = lv1->itemModel();
    model->setCaptions({vdx::captionFor("Function Code", "功能码"), vdx::captionFor("Current Value", "当前值"),
                        vdx::captionFor("Min", "最小值"), vdx::captionFor("Max", "最大值"),
                        vdx::captionFor("Unit", "单位")});
    QHeaderView* header = lv1->horizontalHeader();
    // One width for each column; the array needs at least kColumns entries. The widths add up to
    // 900 of the panel's 930 pixels. The double-click handler recognises the value column by the
    // separate constants kValueColumnFirstX and kValueColumnLastX, so check those when changing
    // the first two widths.
    const int widths[] = {410, 290, 70, 70, 60};
    for (int c = 0; c < vdx::ListView1Model::kColumns; ++c) header->resizeSection(c, widths[c]);
    header->setSectionResizeMode(0, QHeaderView::Fixed);  // 410 is its minimum and maximum width
    model->setStateImages(vdx::cutStateImages(vdx::decodePicture(treeGlyphsBytes)));
    // The list asks for an item's texts, tints and tooltips when it needs them, so changing
    // tempData or review takes effect with the next repaint and nothing has to be copied into the
    // model.
    model->setDataHandler([model](vdx::ListItem& item) { OnListView1Data(lv1, model, item); });
    lv1->setOnMouseDown([](Qt::MouseButton button, Qt::KeyboardModifiers shift, int32_t x, int32_t y) {
        OnListView1MouseDown(lv1, lv1, button, shift, x, y);
    });
    // Depends on the mouse press that comes before a double click: the handler set above has by
    // then stored the row and the x coordinate.
    lv1->setOnDblClick([] {
        OnListView1DblClick(lv1);
        vdx::printLine(QString::fromUtf8("双击ok ") + QString::number(lv1->itemIndex()));
    });

    // Each widget global set above needs its own call here. One left out would keep pointing at a
    // deleted widget, and the null tests in the functions below would no longer protect it.
    clearOnDestroy(pnlListSide);
    clearOnDestroy(img_ListSide);
    clearOnDestroy(img_Connect);
    clearOnDestroy(chk_EEPROM);
    clearOnDestroy(chk_Verify);
    clearOnDestroy(edit_Filter);
    clearOnDestroy(cmb_Filter);
    clearOnDestroy(lbl_FilterCount);
    clearOnDestroy(btn_Reset2);
    clearOnDestroy(btn_Upload);
    clearOnDestroy(btn_Download);
    clearOnDestroy(btn_Save);
    clearOnDestroy(edit_FilePath);
    clearOnDestroy(btn_OpenFile);
    clearOnDestroy(btn_Compare);
    clearOnDestroy(btn_CompareDefaults);
    clearOnDestroy(btn_Defaults);
    clearOnDestroy(btn_WriteEdits);
    clearOnDestroy(btn_ExportCsv);
    clearOnDestroy(pnlListView);
    clearOnDestroy(lv1);
    vdx::setPrintValueRepaint([] { vdx::listRepaint(); });

    Gui_list_update();
}

// Has to run whenever the active table is replaced. The order matters: tempData is rebuilt first
// because review takes its size from it, the marks are cleared before the defaults are given to
// the rows, and the filter comes after both because it reads them.
void Gui_list_update() {
    QElapsedTimer timer;
    timer.start();
    tempData.rebuild(VDX_data_main.VDX_code);
    // Taken before anything else runs, so the logged time covers the rebuild alone.
    const qint64 ns = timer.nsecsElapsed();
    vdx::printLine(QString::fromStdString(vdx::rebuildTimeLine(ns, tempData.size())));
    review.reset(tempData.size());
    vdx::loadFactoryDefaults();
    vdx::applyListFilter();
    // The owner-data list would take every row here and drop to the visible
    // rows at its first data request; the count goes there directly.
    vdx::listRepaint();
}

void Gui_list_showConnect(bool shown) {
    if (img_Connect != nullptr)
        img_Connect->setVisible(shown);
}

// Only marks the rows; the values stay in place, and OnListView1Data draws them grey until they
// are marked current again, for example by a write's read-back.
void Gui_list_showStale() {
    vdx::markStale(tempData);
    vdx::listRepaint();
}

// item.Index is the position in the visible list, not a row of the table. tempData_get translates
// it and also reports the present number of visible items. A header row gets its texts but no
// review marks.
void OnListView1Data(vdx::ListView1* lv, QObject* /*sender*/, vdx::ListItem& item) {
    const vdx::TempDataLookup found = tempData_get(item.Index);
    // The list's count can lag behind tempData. The correction is posted because this runs inside
    // the list's own data request; the callback asks for the count again when it runs, so it does
    // not apply an outdated number.
    if (lv != nullptr && lv->itemCount() != found.count)
        lv->postItemCount([] { return tempData.visibleCount(); });
    // With no rows at all, found.index refers to nothing and must not be used; the item stays as
    // it came.
    if (tempData.empty())
        return;
    const TTempItem& row = tempData[static_cast<std::size_t>(found.index)];
    // Selects one of the images cut from treeGlyphsBytes: 0 or 1 for a header, following its
    // Checked flag, and 2 for a parameter row.
    item.StateIndex = row.FirstMenu ? (row.Checked ? 1 : 0) : 2;
    item.Caption = QString::fromStdString(row.Code);
    item.SubItems = {QString::fromStdString(vdx::valueCellText(row)), QString::fromStdString(row.MinString),
                     QString::fromStdString(row.MaxString), QString::fromStdString(row.Unit)};
    item.ValueTip = QString::fromStdString(vdx::valueCellTip(row));
    switch (vdx::valueMark(row)) {
        case vdx::ValueMark::None: break;
        case vdx::ValueMark::NotRead: item.ValueBackground = vdx::colorFromBgr(kNotReadTint); break;
        case vdx::ValueMark::Doubt: item.ValueBackground = vdx::colorFromBgr(kDoubtTint); break;
    }
    const std::size_t i = static_cast<std::size_t>(found.index);
    // The sizes are tested because the list, the marks and the table are separate containers; an
    // index valid in tempData need not be valid in the other two.
    if (!row.FirstMenu && i < review.size() && i < VDX_data_main.VDX_code.size()) {
        const vdx::RowReview& marks = review[i];
        // The code column shows one tint only, and the first match wins: failed write, edit not
        // written, verified, differs from default. A row that was verified and also differs from
        // its default is shown as verified.
        if (marks.writeFailed())
            item.CaptionBackground = kWriteFailedTint;
        else if (marks.notWritten())
            item.CaptionBackground = kNotWrittenTint;
        else if (marks.verified())
            item.CaptionBackground = kVerifiedTint;
        else if (marks.differsFromDefault())
            item.CaptionBackground = kDiffersFromDefaultTint;
        item.CaptionTip = QString::fromStdString(vdx::reviewTip(marks, VDX_data_main.VDX_code[i]));
    }
    // A value read before the link was lost or replaced: grey, its marks greyed,
    // and a tooltip that says so. An edit not written is the user's, and current.
    const bool edited = i < review.size() && review[i].notWritten();
    // Comes after the tints are chosen, because it greys whichever ones were set. The note about
    // the stale value is put in front of a tooltip already there, on a line of its own.
    if (!row.FirstMenu && row.Stale && !edited) {
        const QString tip = QString::fromStdString(vdx::staleTip());
        item.ValueForeground = vdx::colorFromBgr(kStaleValueColor);
        item.ValueTip = item.ValueTip.isEmpty() ? tip : tip + QLatin1Char('\n') + item.ValueTip;
        item.CaptionTip = item.CaptionTip.isEmpty() ? tip : tip + QLatin1Char('\n') + item.CaptionTip;
        for (std::optional<QColor>* tint : {&item.ValueBackground, &item.CaptionBackground})
            if (*tint)
                *tint = greyed(**tint);
    }
}

void OnListView1MouseDown(vdx::ListView1* lv, QObject* /*sender*/, Qt::MouseButton /*button*/,
                          Qt::KeyboardModifiers /*shift*/, int32_t x, int32_t y) {
    const int item = lv->itemAt(x, y);
    OnListView1_x = x;
    if (item < 0)
        return;
    // Translated to a tempData row right away, while the item number still fits the list on
    // screen; a later filter change may give the same number to another row.
    OnListView1tempData_Index = tempData_get(item).index;
    OnListView1idx = item;
    const QRect icon = lv->iconRect(item);
    // Only the height is compared, so a press at any x on the row's icon height asks for the
    // redraw.
    if (y >= icon.top() && y <= icon.bottom()) {
        // repaint() draws at once, while update() queues the drawing for the event loop.
        if (item == 0)
            lv->viewport()->repaint();
        else
            lv->viewport()->update();
    }
}

// A header opens or closes its group. A parameter row opens the value dialog, but only when the
// press was inside the value column; elsewhere on the row nothing is changed.
void OnListView1DblClick(vdx::ListView1* /*lv*/) {
    const int32_t i = OnListView1tempData_Index;
    // The index dates from the last press, and the list may have been rebuilt with fewer rows
    // since, so it is checked again before use.
    if (i >= 0 && static_cast<std::size_t>(i) < tempData.size()) {
        const std::size_t row = static_cast<std::size_t>(i);
        if (tempData[row].FirstMenu) {
            tempData.toggle(row);
        } else if (OnListView1_x >= vdx::kValueColumnFirstX && OnListView1_x <= vdx::kValueColumnLastX &&
                   row < VDX_data_main.VDX_code.size()) {
            SetValue(VDX_data_main.VDX_code[row], listRowForDialog(row));
        }
    }
    // Opening or closing a group changes the number of visible rows, which listRepaint passes to
    // the list.
    vdx::listRepaint();
}

namespace vdx {

// When the main form is destroyed the dialog goes with it and clearOnDestroy sets the global back
// to null, so this function never returns a deleted dialog; openDialog works the same way.
QFileDialog* saveDialog() {
    if (SaveDialog1 == nullptr) {
        SaveDialog1 = newFileDialog(saveDialogSettings());
        clearOnDestroy(SaveDialog1);
    }
    return SaveDialog1;
}

QFileDialog* openDialog() {
    if (OpenDialog1 == nullptr) {
        OpenDialog1 = newFileDialog(openDialogSettings());
        clearOnDestroy(OpenDialog1);
    }
    return OpenDialog1;
}

void focusListFilter() {
    // isVisible() is false while another page is in front, so the shortcut does not move the focus
    // to a field the user cannot see.
    if (edit_Filter != nullptr && edit_Filter->isVisible()) {
        edit_Filter->setFocus(Qt::ShortcutFocusReason);
        edit_Filter->selectAll();
    }
}

void setParameterFileUsed(std::function<void(const QString& path)> used) {
    parameterFileUsed = std::move(used);
}

// The common way to refresh the list. It sets the item count before asking for a redraw, because
// filtering and opening groups change how many rows there are. Without a list it does nothing, so
// it may be called before the page is built or after it is gone.
void listRepaint() {
    if (lv1 == nullptr)
        return;
    lv1->setItemCount(tempData.visibleCount());
    lv1->viewport()->update();
}

const ReviewState& reviewState() {
    return review;
}

void setJournal(Journal* j) {
    journal = j;
}

// Run after every change to values or marks, not just when the filter widgets change: a row that
// has just been written may no longer belong to "not written", for example. Without the filter
// widgets it falls back to showing all rows.
void applyListFilter() {
    const QString text = edit_Filter != nullptr ? edit_Filter->text().trimmed() : QString();
    const auto category =
        cmb_Filter != nullptr ? static_cast<ReviewFilter>(cmb_Filter->currentData().toInt()) : ReviewFilter::All;
    // The selected row stays selected, at the same place in the view, when the filter still shows it.
    int selectedRow = -1, offset = 0;
    if (lv1 != nullptr && lv1->itemIndex() >= 0) {
        // Remembered as a tempData row because item numbers shift when the filter changes. The
        // offset is the distance from the top visible item, with rowAt's -1 for "no row" raised to
        // 0.
        selectedRow = tempData.lookup(lv1->itemIndex()).index;
        offset = lv1->itemIndex() - std::max(0, lv1->rowAt(0));
    }
    // nullopt switches filtering off altogether, and filtered() is then false. That is different
    // from a filter that matches no row, which is still active and has its count shown.
    if (text.isEmpty() && category == ReviewFilter::All)
        tempData.setShown(std::nullopt);
    else
        tempData.setShown(filterRows(tempData, review, text.toStdString(), category));
    if (lbl_FilterCount != nullptr) {
        std::size_t parameters = 0, shown = 0;
        for (std::size_t i = 0; i < tempData.size(); ++i) {
            if (tempData[i].FirstMenu)
                continue;
            ++parameters;
            // itemOf is negative for a row that is not in the view. Headers were skipped above, so
            // both numbers count parameters only.
            shown += tempData.filtered() && tempData.itemOf(i) >= 0 ? 1 : 0;
        }
        lbl_FilterCount->setText(
            tempData.filtered()
                ? captionFor("%1 of %2 parameters shown", "显示 %1 / %2 个参数").arg(shown).arg(parameters)
                : QString());
    }
    // The list needs its new item count before a row is selected below, since the item number
    // found there belongs to the new view.
    listRepaint();
    if (lv1 == nullptr)
        return;
    const int item = selectedRow >= 0 ? tempData.itemOf(static_cast<std::size_t>(selectedRow)) : -1;
    if (item >= 0) {
        lv1->selectRow(item);
        // Puts the row back at its old distance from the top. Selected item 40 with item 32 at the
        // top gives an offset of 8; if the row is item 12 after filtering, the view starts at 4.
        // For item 5 the result would be -3 and is raised to 0.
        lv1->verticalScrollBar()->setValue(std::max(0, item - offset));
    } else {
        // The selected row is filtered out or nothing was selected. Clearing avoids leaving the
        // highlight on whatever row now has the old item number.
        lv1->clearSelection();
    }
}

// Works on the table and the list in memory; the drive link is not used here. The defaults are
// applied after review.reset because the reset drops them with the other marks, and before the
// filter because one category depends on them.
void resetParameters() {
    resetValues(tempData, VDX_data_main.VDX_code);
    review.reset(tempData.size());
    applyFactoryDefaults(review, VDX_data_main.VDX_code, modelDefaults);
    applyListFilter();
}

void setPageStatusOutput(PageStatusOutput output) {
    statusOutput = std::move(output);
}

void setDriveRunningQuery(std::function<bool()> running) {
    driveRunning = std::move(running);
}

namespace {
// Where the journal's entries of this page come from: the link's port and station, the active model.
JournalSource journalSource() {
    // Put together anew for each run, so a change of port, station or model shows in the next
    // entries. The model name is passed with its length and so needs no terminating zero.
    return {Modbusini.Address, Modbusini.InverterAddress,
            QString::fromLatin1(VDX_data_main.VDX_model_name.data(),
                                static_cast<qsizetype>(VDX_data_main.VDX_model_name.size()))};
}

// Records a run as a whole (read all, compare) in the journal.
void recordRun(JournalEvent event, const QString& outcome) {
    // The journal is optional: without one, or with one that cannot be written, the run itself is
    // not held up.
    if (journal == nullptr || !journal->isWritable())
        return;
    journal->record(runJournalEntry(journalSource(), event, outcome));
}

// The outcome of read all or write all: the status line, and the summary when
// a row failed or the drive stopped answering.
void tellTransfer(const TransferReport& report) {
    // A report without rows means that nothing was attempted, for instance because no drive is
    // connected, and the status line keeps its last message.
    if (report.rows() == 0)
        return;
    // A run that ended early is reported as a problem even when none of the rows handled so far
    // failed.
    tellStatus(report.statusText(), report.needsSummary() || report.end() != TransferEnd::Completed);
    if (report.needsSummary())
        showTransferSummary(dialogParent(), report);
}
}  // namespace

namespace {
// After a write run: the rows take the drive's actual values (a refused write
// keeps the drive's), and the review its outcomes. The journal has had each
// write as it went.
void takeWriteOutcomes(const TransferReport& report) {
    // The table comes first because the value texts are made from it. The filter comes last, since
    // the outcomes can move rows in or out of the category shown.
    applyWriteResults(VDX_data_main.VDX_code, report);
    markReadBack(tempData, report);  // a value read back is current again
    review.takeWriteReport(report);
    renewValueTexts(tempData, VDX_data_main.VDX_code, &PrintValue);
    applyListFilter();
}

// The table holding what the drive holds as far as the page knows (read all,
// or a write's read-back): what the write operation checks limits against.
std::vector<VDX_code> driveTable() {
    // The active table also contains edits that have not been written, so it cannot stand for the
    // drive. One entry per row is passed on, and a row whose drive value is unknown is passed as
    // an empty optional.
    std::vector<std::optional<uint16_t>> drive;
    drive.reserve(review.size());
    for (const RowReview& r : review.rows()) drive.push_back(r.drive);
    return withDriveValues(VDX_data_main.VDX_code, drive);
}

// Runs the write operation of `plan` on the link from the transfer's worker
// thread, then the rows, the review, the status line and the summary take its
// outcome.
void runPlan(const std::vector<VDX_code>& drive, const WritePlan& plan, TransferKind kind, JournalEvent event) {
    // driveLink must not be null here; writeAllParameters and writeSelected check it before
    // calling. The settings are collected before the worker starts because widgets may only be
    // used on the GUI thread. Without the Verify box, the read-back stays on.
    WriteRun run;
    run.kind = kind;
    run.verify = chk_Verify == nullptr || chk_Verify->isChecked();
    run.source = journalSource();
    run.event = event;
    // Only the path is passed to the worker, which opens the journal for itself. An empty path
    // means that this run is not recorded.
    const QString journalPath = journal != nullptr && journal->isWritable() ? journal->path() : QString();
    TransferReport report(kind, run.verify);
    QString journalProblem;
    LinkBus bus(*driveLink);
    if (plan.steps.empty()) {
        report = runWrites(bus, drive, plan, run);  // values not allowed only: nothing is sent
    } else {
        // The work function refers to local variables of this function, which relies on
        // runWithProgress returning only after the work is finished. The same holds for `report`,
        // which is used right after it.
        runWithProgress(dialogParent(), writeAllCaptions(), static_cast<int>(plan.steps.size()),
                        [&](const TransferControl& control) {
                            // Each write is on record before the next request leaves, so the
                            // entries are made here, on this thread's own connection to the
                            // journal file (a Qt SQL connection belongs to its thread); a
                            // hand-over to the GUI thread would have to be waited for.
                            Journal own;
                            // Stays empty when the journal cannot be opened. The writes then go
                            // ahead without being recorded, and the reason is shown at the end.
                            std::optional<JournalWrites> writes;
                            if (!journalPath.isEmpty()) {
                                if (own.open(journalPath))
                                    writes.emplace(own);
                                else
                                    journalProblem = own.message();
                            }
                            // A copy of the settings, since the journal pointer refers to an
                            // object that lives only inside this work function.
                            WriteRun here = run;
                            here.journal = writes ? &*writes : nullptr;
                            report = runWrites(bus, drive, plan, here, control);
                            if (writes && !writes->message().isEmpty())
                                journalProblem = writes->message();
                        });
    }
    // Done however the run ended: rows written before a cancel have changed in the drive, and the
    // list has to show that.
    takeWriteOutcomes(report);
    tellTransfer(report);
    // Comes after tellTransfer so that the journal's problem is the message left in the status
    // line, not overwritten by the result of the transfer.
    if (!journalProblem.isEmpty())
        tellStatus(journalProblem, true);
}

// Write all's question before anything is sent: how many rows, RAM or
// EEPROM, the values left out, and a warning with No as the default when the
// last state read said the drive runs. True to write.
bool askWriteAll(const WritePlan& plan) {
    // With no query set, the drive counts as not running, and the box is a plain question with Yes
    // as its default.
    const bool running = driveRunning && driveRunning();
    const QString text = (plan.eeprom ? captionFor("Write %1 rows to the drive's EEPROM (stored permanently)?",
                                                   "将 %1 行写入变频器的 EEPROM（永久保存）？")
                                      : captionFor("Write %1 rows to the drive's RAM?", "将 %1 行写入变频器的 RAM？"))
                             .arg(plan.steps.size());
    QStringList more;
    if (running)
        more << captionFor("The drive is running: the values change while the motor turns.",
                           "变频器正在运行：参数将在电机运转时改变。");
    if (!plan.notAllowed.empty())
        more << captionFor("Values left out, not allowed by their parameters: %1.", "参数不允许、不写入的值：%1 个。")
                    .arg(plan.notAllowed.size());
    QMessageBox box(running ? QMessageBox::Warning : QMessageBox::Question, captionFor("Write all", "写入全部"), text,
                    QMessageBox::Yes | QMessageBox::No, dialogParent());
    box.setObjectName(QStringLiteral("writeAllQuery"));
    if (!more.isEmpty())
        box.setInformativeText(more.join(QStringLiteral("\n\n")));
    box.setDefaultButton(running ? QMessageBox::No : QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}
}  // namespace

void writeAllParameters() {
    // Event handling goes on while a transfer shows its progress, so another request can arrive
    // during a run. It is ignored here, because two runs would share the link and change the same
    // rows.
    if (transferRunning())
        return;
    if (driveLink == nullptr || !driveLink->hasClient())
        return;
    // The box is read once: the progress dialog is modal, so it cannot change during the run.
    const bool eeprom = chk_EEPROM != nullptr && chk_EEPROM->isChecked();
    // The plan is made before the question and the same plan is then run, so the number of rows
    // the user confirms is the number of steps in the run.
    const std::vector<VDX_code> drive = driveTable();
    const WritePlan plan = planWrites(drive, validRowValues(VDX_data_main.VDX_code), eeprom);
    if (plan.steps.empty() && plan.notAllowed.empty())
        return;
    // When every value was left out as not allowed there is nothing to confirm. runPlan is still
    // called, so that those values appear in the report.
    if (!plan.steps.empty() && !askWriteAll(plan)) {
        tellStatus(captionFor("Write all: nothing written", "写入全部：未写入"), false);
        return;
    }
    runPlan(drive, plan, TransferKind::Write, JournalEvent::WriteAll);
}

namespace {
QString activeModelName() {
    return QString::fromLatin1(VDX_data_main.VDX_model_name.data(),
                               static_cast<qsizetype>(VDX_data_main.VDX_model_name.size()));
}

// Shows the compare dialog of `rows` and writes the rows the user ticks.
void reviewAndWrite(const QString& title, const QString& otherHeading, const std::vector<CompareRow>& rows) {
    // The callback tells the dialog how many EEPROM writes the ticked rows would take. It makes a
    // trial plan each time, since the number follows from the steps of the plan and need not equal
    // the number of ticks.
    CompareDialog dialog(title, rows, dialogParent(), [](std::span<const CompareRow> shown) {
        const std::vector<RowValue> values = tickedValues(shown);
        return eepromWriteCount(planWrites(driveTable(), values, true).steps);
    });
    dialog.setOtherHeading(otherHeading);
    // Only the two write results lead on to writing; closing or cancelling the dialog leaves the
    // drive and the table as they are.
    const int outcome = dialog.exec();
    if (outcome != CompareDialog::WriteRam && outcome != CompareDialog::WriteEeprom)
        return;
    writeSelected(tickedValues(dialog.tickedRows()), outcome == CompareDialog::WriteEeprom);
}

// A warning the user must see, with the lines the reader left out below it.
void showFileWarning(const QString& title, const QString& text, const std::vector<FileLineNote>& notes,
                     const QString& objectName) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, dialogParent());
    box.setObjectName(objectName);
    if (!notes.empty()) {
        box.setInformativeText(fileLineNoteTexts(notes).join(QLatin1Char('\n')));
        // The informative text has the notes in their short form; from the eleventh note on, the
        // complete list is added as expandable details, so the box does not grow with the file.
        if (notes.size() > 10)
            box.setDetailedText(fileLineNoteTexts(notes, notes.size()).join(QLatin1Char('\n')));
    }
    box.exec();
}

// The question before a file of another model is used: No unless the user means it.
bool confirmOtherModel(const QString& title, const QString& why, const QString& question) {
    QMessageBox box(QMessageBox::Warning, title, why, QMessageBox::Yes | QMessageBox::No, dialogParent());
    box.setObjectName(QStringLiteral("otherModelQuery"));
    box.setInformativeText(question);
    box.setDefaultButton(QMessageBox::No);
    // Closing the box or pressing Escape counts as No, just like the default button.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// Reads the parameter file `path` to use it (open, compare): the file as the
// reader takes it, or nothing, with the reason in the status line and a
// warning, when it cannot be read or is no parameter file, and when it is of
// another model and the user does not confirm `question` (of the active model).
std::optional<ParameterFileText> readFileToUse(const QString& path, const QString& title, const QString& question,
                                               const QString& nothingDone) {
    // Checks in three stages, each with its own message: the file can be read, it has the shape of
    // a parameter file, and it belongs to the active model or the user accepts it anyway. Lines
    // the reader left out do not reject the file; they stay in its notes for the caller to show.
    const ParameterFileRead read = readParameterFile(path);
    if (!read.ok()) {
        qInfo().noquote() << path << read.error;
        // openReportText takes a load result, so an otherwise empty one is made just to carry the
        // read error.
        ParameterFileLoad failed;
        failed.error = read.error;
        tellStatus(openReportText(path, failed, VDX_data_main.VDX_model_name), true);
        return std::nullopt;
    }
    ParameterFileText file = readParameterText(read.text, read.complete);
    if (!file.pairShaped) {
        const QString why = notAParameterFileText(QDir::toNativeSeparators(path));
        tellStatus(nothingDone + captionFor(": ", "：") + why, true);
        showFileWarning(title, why, {}, QStringLiteral("notParameterFile"));
        return std::nullopt;
    }
    const std::string_view active = VDX_data_main.VDX_model_name;
    if (const FileModel owner = fileModel(file, VDX_data_main.VDX_code, active); owner.other) {
        const QString why = otherModelText(QDir::toNativeSeparators(path), owner, active);
        if (!confirmOtherModel(title, why, question.arg(activeModelName()))) {
            tellStatus(nothingDone + captionFor(": ", "：") + why, true);
            return std::nullopt;
        }
    }
    return file;
}

std::size_t writableCount(const std::vector<CompareRow>& rows) {
    return static_cast<std::size_t>(
        std::count_if(rows.begin(), rows.end(), [](const CompareRow& r) { return r.writable; }));
}
}  // namespace

void compareWithFile() {
    if (transferRunning())
        return;
    const QString path = runFileDialog(openDialog(), FileFolder::Compare);
    if (!path.isEmpty())
        compareWithFile(path);
}

// The table's values are not changed by the comparison; they change only through a write started
// from the dialog. The file's values do go into review, so the marks and the "differs from file"
// category still work after the dialog is closed.
void compareWithFile(const QString& path) {
    const std::span<VDX_code> table = VDX_data_main.VDX_code;
    const std::optional<ParameterFileText> file =
        readFileToUse(path, captionFor("Compare with file", "与文件比较"),
                      captionFor("Compare its values of the parameters %1 has?", "比较其中 %1 具有的参数的值？"),
                      captionFor("Nothing compared", "未比较"));
    if (!file)
        return;
    // Lines left out do not stop the comparison. The user is told first, because a parameter on
    // such a line will be absent from the differences.
    if (!file->notes.empty()) {
        const QString named = captionFor("%1: %2 lines left out", "%1：%2 行未载入")
                                  .arg(QDir::toNativeSeparators(path))
                                  .arg(file->notes.size());
        tellStatus(named + captionFor("; ", "；") + fileLineNoteText(file->notes.front()), true);
        showFileWarning(captionFor("Compare with file", "与文件比较"), named, file->notes,
                        QStringLiteral("fileLinesReport"));
    }
    // The file's values become the rows' file values, for the marks and the filter.
    review.takeFile(table, file->pairMap());
    applyListFilter();
    const std::vector<CompareRow> rows = compareValues(table, review, fileValues(*file));
    // Recorded before the dialog opens, so the comparison has its entry whether or not anything is
    // written. The writes are recorded separately as a selected write.
    recordRun(
        JournalEvent::Compare,
        QStringLiteral("%1: %2 rows differ, %3 may be written").arg(path).arg(rows.size()).arg(writableCount(rows)));
    reviewAndWrite(compareFileTitle(QFileInfo(path).fileName()), captionFor("File", "文件"), rows);
}

// Asks no further question: the caller's ticks or button press count as the decision, and so does
// the choice of EEPROM. The plan is made from the drive values known at this moment, not from
// those at the time the rows were chosen.
void writeSelected(const std::vector<RowValue>& values, bool eeprom) {
    if (transferRunning() || driveLink == nullptr || !driveLink->hasClient()) {
        tellStatus(captionFor("Not written: the drive is not connected", "未写入：变频器未连接"), true);
        return;
    }
    const std::vector<VDX_code> drive = driveTable();
    const WritePlan plan = planWrites(drive, values, eeprom);
    if (plan.steps.empty() && plan.notAllowed.empty())
        return;
    runPlan(drive, plan, TransferKind::WriteSelected, JournalEvent::WriteSelected);
}

void writeEditedRows() {
    // Covers more than values typed in the dialog: openParametersFromFile records each row it
    // loads as an edit too, so this button also sends a freshly opened file.
    const std::vector<RowValue> edits = review.edits();
    if (edits.empty()) {
        tellStatus(captionFor("No edited rows to write", "没有已修改的行需要写入"), false);
        return;
    }
    writeSelected(edits, chk_EEPROM != nullptr && chk_EEPROM->isChecked());
}

namespace {

// Where the active model's defaults are kept; empty when they are not kept.
QString activeDefaultsPath() {
    return defaultsFolder.isEmpty() ? QString() : factoryDefaultsPath(defaultsFolder, VDX_data_main.VDX_model_name);
}

// Takes `defaults` as the active model's: kept in its file (when a folder is
// set), given to the rows; the status line tells how it went.
bool takeFactoryDefaults(FactoryDefaults defaults) {
    // Expects `defaults.source` to be filled in by the caller; it is stored with the values and
    // shown in the status line. Returns false, with the reason in the status line, when nothing
    // was changed.
    if (!defaults.ok()) {
        tellStatus(captionFor("Factory defaults not changed: %1", "出厂值未更改：%1").arg(defaults.error), true);
        return false;
    }
    const std::span<const VDX_code> table = VDX_data_main.VDX_code;
    // The file is written before the values in memory are replaced. If storing fails, the old
    // defaults stay in use, and the page does not show values that would be gone after the next
    // load.
    if (const QString path = activeDefaultsPath(); !path.isEmpty()) {
        const QString error =
            storeFactoryDefaults(path, table, defaults.pairs, VDX_data_main.VDX_model_name, defaults.source);
        if (!error.isEmpty()) {
            tellStatus(captionFor("Factory defaults not changed: %1", "出厂值未更改：%1").arg(error), true);
            return false;
        }
    }
    // This empties defaults.pairs, so whatever needs the pairs has to come before it; source,
    // ignored and notes are still usable below.
    modelDefaults = std::move(defaults.pairs);
    const std::size_t given = applyFactoryDefaults(review, table, modelDefaults);
    applyListFilter();
    // arg() fills the markers by number, not by position, which is why the Chinese text can have
    // %3 before %2.
    QString text = captionFor("Factory defaults of %1: %2 values from %3", "%1 的出厂值：来自 %3 的 %2 个值")
                       .arg(activeModelName())
                       .arg(given)
                       .arg(defaults.source);
    if (defaults.ignored > 0)
        text += captionFor(", %1 values of no parameter of this model ignored", "，忽略 %1 个非本机型参数的值")
                    .arg(defaults.ignored);
    if (!defaults.notes.empty())
        text += captionFor("; ", "；") + fileLineNoteTexts(defaults.notes, 1).join(QStringLiteral(" "));
    tellStatus(text, !defaults.notes.empty());
    return true;
}

// Counts parameters with a known drive value; headers are left out. At 0 the button that takes the
// defaults from the drive stays disabled.
std::size_t rowsWithDriveValue() {
    std::size_t n = 0;
    for (std::size_t i = 0; i < VDX_data_main.VDX_code.size(); ++i)
        n += !VDX_data_main.VDX_code[i].FirstMenu && review[i].drive ? 1 : 0;
    return n;
}

}  // namespace

// Takes effect at once for the active model. For a model chosen later, Gui_list_update loads the
// file again from this folder. With an empty folder, defaults the user sets live in memory only
// and are dropped at the next load.
void setFactoryDefaultsFolder(const QString& folder) {
    defaultsFolder = folder;
    loadFactoryDefaults();
    applyListFilter();
}

void loadFactoryDefaults() {
    // Cleared first, so that a missing or unusable file leaves no defaults at all rather than
    // those of the model shown before.
    modelDefaults.clear();
    const QString path = activeDefaultsPath();
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        FactoryDefaults defaults = readFactoryDefaults(path, VDX_data_main.VDX_code, VDX_data_main.VDX_model_name);
        // A stored file that belongs to another model is refused without asking, by treating that
        // finding as an error. A file the user picks is handled differently:
        // setFactoryDefaultsFromFile lets the user accept it.
        if (defaults.ok() && !defaults.otherModel.isEmpty())
            defaults.error = defaults.otherModel;
        if (defaults.ok())
            modelDefaults = std::move(defaults.pairs);
        else
            tellStatus(captionFor("Factory defaults of %1 not used: %2", "未使用 %1 的出厂值：%2")
                           .arg(activeModelName(), defaults.error),
                       true);
    }
    // Also needed when nothing was loaded: applying an empty set is how the rows lose their
    // previous defaults, as in forgetFactoryDefaults.
    applyFactoryDefaults(review, VDX_data_main.VDX_code, modelDefaults);
}

bool hasFactoryDefaults() {
    return !modelDefaults.empty();
}

bool setFactoryDefaultsFromFile(const QString& path) {
    FactoryDefaults defaults = readFactoryDefaults(path, VDX_data_main.VDX_code, VDX_data_main.VDX_model_name);
    // The question is asked only for a file that could be read. One with an error goes straight to
    // takeFactoryDefaults, which reports it and changes nothing.
    if (defaults.ok() && !defaults.otherModel.isEmpty() &&
        !confirmOtherModel(captionFor("Factory defaults", "出厂值"), defaults.otherModel,
                           captionFor("Take its values of the parameters %1 has as the factory defaults?",
                                      "将其中 %1 具有的参数的值作为出厂值？")
                               .arg(activeModelName()))) {
        tellStatus(captionFor("Factory defaults not changed: %1", "出厂值未更改：%1").arg(defaults.otherModel), true);
        return false;
    }
    // The file's name without its folder is what later messages show as the origin of the values.
    defaults.source = QFileInfo(path).fileName();
    return takeFactoryDefaults(std::move(defaults));
}

bool setFactoryDefaultsFromDrive() {
    FactoryDefaults defaults = defaultsFromDriveValues(VDX_data_main.VDX_code, review);
    defaults.source = captionFor("the drive, read %1", "变频器（读取于 %1）")
                          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    return takeFactoryDefaults(std::move(defaults));
}

void forgetFactoryDefaults() {
    // The file goes first. If it cannot be removed, the defaults stay in use, because the next
    // load would bring them back anyway. A file that does not exist is no failure.
    if (const QString path = activeDefaultsPath(); !path.isEmpty() && QFileInfo::exists(path) && !QFile::remove(path)) {
        tellStatus(captionFor("Cannot remove %1", "无法删除 %1").arg(QDir::toNativeSeparators(path)), true);
        return;
    }
    modelDefaults.clear();
    applyFactoryDefaults(review, VDX_data_main.VDX_code, modelDefaults);
    applyListFilter();
    tellStatus(captionFor("No factory defaults for %1", "%1 没有出厂值").arg(activeModelName()), false);
}

void chooseFactoryDefaults() {
    if (transferRunning() || VDX_data_main.VDX_code.empty())
        return;
    const QString model = activeModelName();
    QString text;
    if (hasFactoryDefaults()) {
        // modelDefaults holds only the values, so the stored file is read again to learn where
        // they came from. Without a source in it, or without a stored file, the text shows "?".
        const FactoryDefaults kept =
            readFactoryDefaults(activeDefaultsPath(), VDX_data_main.VDX_code, VDX_data_main.VDX_model_name);
        text = captionFor("The factory defaults of %1 are %2 values from %3.", "%1 的出厂值：来自 %3 的 %2 个值。")
                   .arg(model)
                   .arg(modelDefaults.size())
                   .arg(kept.source.isEmpty() ? QStringLiteral("?") : kept.source);
    } else {
        text = captionFor("No factory defaults are known for %1.", "尚无 %1 的出厂值。").arg(model);
    }
    text += QStringLiteral("\n\n");
    text += captionFor(
        "Factory defaults are taken from a parameter file saved from a drive of this model right after "
        "a factory reset, or from the values just read from such a drive.",
        "出厂值取自本机型变频器恢复出厂设置后立即保存的参数文件，或取自刚从该变频器读取的值。");
    QMessageBox box(QMessageBox::Question, captionFor("Factory defaults", "出厂值"), text, QMessageBox::NoButton,
                    dialogParent());
    box.setObjectName(QStringLiteral("factoryDefaultsBox"));
    QPushButton* fromFile = box.addButton(captionFor("Choose file...", "选择文件..."), QMessageBox::ActionRole);
    QPushButton* fromDrive =
        box.addButton(captionFor("Use the values read", "使用已读取的值"), QMessageBox::ActionRole);
    // Disabled until at least one parameter has a value read from the drive, as there would be
    // nothing to take.
    fromDrive->setEnabled(rowsWithDriveValue() > 0);
    QPushButton* forget = nullptr;
    if (hasFactoryDefaults())
        forget = box.addButton(captionFor("Forget them", "清除"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    // Enter leaves everything as it is; the defaults change only when one of the other buttons is
    // chosen on purpose.
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    QAbstractButton* const clicked = box.clickedButton();
    if (clicked == fromFile) {
        const QString path =
            QFileDialog::getOpenFileName(dialogParent(), captionFor("Factory defaults of %1", "%1 的出厂值").arg(model),
                                         dialogFolder(FileFolder::Defaults), QStringLiteral("*.txt;;*"));
        rememberDialogFolder(FileFolder::Defaults, path);
        if (!path.isEmpty())
            setFactoryDefaultsFromFile(path);
    } else if (clicked == fromDrive) {
        // Asked a second time, with No as the default, because the program cannot tell whether the
        // drive was really reset. Values from a drive already set up would otherwise pass as its
        // factory state and distort every later comparison.
        const auto answer = QMessageBox::question(
            dialogParent(), captionFor("Factory defaults", "出厂值"),
            captionFor("Take the %1 values read from the drive as the factory defaults of %2? Only do this right after "
                       "a factory reset of the drive.",
                       "将从变频器读取的 %1 个值作为 %2 的出厂值？仅在变频器恢复出厂设置后立即这样做。")
                .arg(rowsWithDriveValue())
                .arg(model),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer == QMessageBox::Yes)
            setFactoryDefaultsFromDrive();
    } else if (forget != nullptr && clicked == forget) {
        forgetFactoryDefaults();
    }
}

void compareWithDefaults() {
    if (transferRunning() || VDX_data_main.VDX_code.empty())
        return;
    // The user gets the chance to supply defaults first. The comparison goes on only if some are
    // known afterwards, so cancelling that box also ends this action quietly.
    if (!hasFactoryDefaults()) {
        chooseFactoryDefaults();
        if (!hasFactoryDefaults())
            return;
    }
    const std::span<const VDX_code> table = VDX_data_main.VDX_code;
    const std::vector<CompareRow> rows = compareValues(table, review, defaultValues(table, review));
    recordRun(JournalEvent::Compare, QStringLiteral("factory defaults: %1 rows differ, %2 may be written")
                                         .arg(rows.size())
                                         .arg(writableCount(rows)));
    reviewAndWrite(compareDefaultsTitle(), captionFor("Default", "出厂值"), rows);
}

void exportParametersCsv(const QString& path) {
    // An empty text means success, the same convention that writeParameterFile and
    // storeFactoryDefaults use.
    const QString error = writeCsvFile(path, parameterSetCsv(VDX_data_main.VDX_code, tempData, review));
    if (!error.isEmpty()) {
        tellStatus(error, true);
        return;
    }
    tellStatus(captionFor("Parameters exported to %1", "参数已导出到 %1").arg(path), false);
}

// Plans the reads, runs them on the worker thread and takes the results into the table, the list
// and the marks. Without a connected drive the report has no rows: the list is still refreshed,
// but no result is announced.
void readAllParameters() {
    if (transferRunning())
        return;
    const std::span<VDX_code> table = VDX_data_main.VDX_code;
    TransferReport report(TransferKind::Read);
    if (driveLink != nullptr && driveLink->hasClient()) {
        const std::vector<ReadStep> plan = planReadAll(table);
        std::vector<std::optional<uint16_t>> results;
        if (!plan.empty()) {
            LinkBus bus(*driveLink);
            // Fetched before the worker starts, so the whole run uses one block size even if the
            // setting changes meanwhile.
            const int block = Modbusini.ReadBlock;  // the port window's fast read; 0: one by one
            runWithProgress(dialogParent(), readAllCaptions(), static_cast<int>(plan.size()),
                            [&bus, &plan, &results, &report, block](const TransferControl& control) {
                                // The control is handed in as const, so the block size is set on a
                                // copy.
                                TransferControl blocks = control;
                                blocks.readBlock = block;
                                results = runReadAll(bus, plan, blocks, report);
                            });
        }
        applyReadResults(table, plan, results);  // what was read before a cancel is kept
        markReadOutcomes(tempData, report);
        // Results are matched to rows through the plan, so the plan and the results of the same
        // run must be passed together.
        review.takeReadResults(plan, results);
        recordRun(JournalEvent::ReadAll, report.statusText());
    }
    renewValueTexts(tempData, VDX_data_main.VDX_code, &PrintValue);
    applyListFilter();
    tellTransfer(report);
}

bool askSaveOnlyWhatWasRead(std::size_t notRead) {
    QMessageBox box(QMessageBox::Warning, captionFor("Save", "保存"),
                    captionFor("%1 rows were not read from the drive.", "%1 行未从变频器读取。").arg(notRead),
                    QMessageBox::Cancel, dialogParent());
    box.setObjectName(QStringLiteral("saveNotReadQuery"));
    box.setInformativeText(captionFor("Their values are left out of the file.", "这些行的值不会保存到文件中。"));
    QPushButton* save =
        box.addButton(captionFor("Save only what was read", "只保存已读取的值"), QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    // Compares with the one button that means yes, so Cancel, Escape and closing the box all count
    // as no.
    return box.clickedButton() == save;
}

std::optional<SavedValues> askSaveWhichValues(std::size_t edited) {
    QMessageBox box(
        QMessageBox::Question, captionFor("Save", "保存"),
        captionFor("%1 edited rows are not written to the drive.", "%1 行已修改但未写入变频器。").arg(edited),
        QMessageBox::Cancel, dialogParent());
    box.setObjectName(QStringLiteral("saveEditsQuery"));
    box.setInformativeText(captionFor("Save the values the drive holds, or those values with the edits?",
                                      "保存变频器中的值，还是包含修改的值？"));
    QPushButton* drive =
        box.addButton(captionFor("Save the drive's values", "保存变频器的值"), QMessageBox::AcceptRole);
    QPushButton* withEdits =
        box.addButton(captionFor("Save with the edits", "保存包含修改的值"), QMessageBox::ActionRole);
    // Enter saves what the drive holds; including edits the drive has never received takes a
    // deliberate click.
    box.setDefaultButton(drive);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == drive)
        return SavedValues::Drive;
    if (box.clickedButton() == withEdits)
        return SavedValues::WithEdits;
    // Cancelled: saveParameters then stops before any file is chosen.
    return std::nullopt;
}

namespace {
// The parameter rows edited and not written (a header row is never saved).
std::size_t editedParameters() {
    // Whether a row is a header is known only from the table, so each edit is looked up there,
    // with a bounds test because the edits come from a separate container.
    const std::vector<RowValue> edits = review.edits();
    return static_cast<std::size_t>(std::count_if(edits.begin(), edits.end(), [](const RowValue& e) {
        return e.row < VDX_data_main.VDX_code.size() && !VDX_data_main.VDX_code[e.row].FirstMenu;
    }));
}
}  // namespace

void saveParameters() {
    // Without edits there is nothing to choose between, so the question is skipped and the drive's
    // values are saved.
    SavedValues which = SavedValues::Drive;
    if (const std::size_t edited = editedParameters(); edited > 0) {
        const std::optional<SavedValues> answer = askSaveWhichValues(edited);
        if (!answer)
            return;
        which = *answer;
    }
    // Both questions come before the file dialog, so a cancel in either leaves no file chosen and
    // no folder remembered. The answer about unread rows is not passed on, because
    // saveParametersToFile works out the same rows again for itself.
    const std::size_t notRead = notReadCount(tempData);
    if (notRead > 0 && !askSaveOnlyWhatWasRead(notRead))
        return;
    const QString path = runFileDialog(saveDialog(), FileFolder::ParameterSave);
    if (!path.isEmpty())
        saveParametersToFile(path, which);
}

void saveParametersToFile(const QString& path, SavedValues which) {
    const std::span<const VDX_code> table = VDX_data_main.VDX_code;
    // rows of the list that the last read all did not read; the list belongs to this table when it is as long
    const bool sameList = tempData.size() == table.size();
    const std::size_t notRead = sameList ? notReadCount(tempData) : 0;
    const std::size_t edited = editedParameters();
    const std::vector<VDX_code> values = savedValues(table, review, which);
    // The function given here returns true for a row to leave out: one whose NotRead text says why
    // it was not read.
    const std::string text = parameterFileText(VDX_data_main.VDX_model_name, values, [sameList](std::size_t row) {
        return sameList && !tempData[row].NotRead.empty();
    });
    const QString error = writeParameterFile(path, text);
    if (!error.isEmpty()) {
        tellStatus(captionFor("Cannot save %1: %2", "无法保存 %1：%2").arg(path, error), true);
        return;
    }
    // One line of the text is not a value, so it is taken off the line count: 121 line ends are
    // reported as 120 values.
    const auto count = static_cast<long long>(std::count(text.begin(), text.end(), '\n')) - 1;
    QString status = captionFor("%1 values saved to %2", "已将 %1 个值保存到 %2").arg(count).arg(path);
    if (notRead > 0)
        status += captionFor("; %1 rows not read left out", "；%1 个未读取的行未保存").arg(notRead);
    if (edited > 0)
        status +=
            which == SavedValues::Drive
                ? captionFor("; the drive's values, %1 edits not saved", "；保存的是变频器的值，%1 处修改未保存")
                      .arg(edited)
                : captionFor("; with %1 edits not written to the drive", "；包含 %1 处未写入变频器的修改").arg(edited);
    tellStatus(status, false);
    // Reached only after the file has been written, so a failed save is not passed on as a file in
    // use.
    if (parameterFileUsed)
        parameterFileUsed(path);
}

void openParameters() {
    const QString path = runFileDialog(openDialog(), FileFolder::ParameterOpen);
    if (!path.isEmpty())
        openParametersFromFile(path);
}

// Loads the file into the table only; nothing is sent to the drive. Each loaded row is recorded
// both as the file's value and as an edit, so it is tinted as not written and is sent by Write
// edited rows.
void openParametersFromFile(const QString& path) {
    if (edit_FilePath != nullptr)
        edit_FilePath->setPlaceholderText(path);
    const std::optional<ParameterFileText> file =
        readFileToUse(path, captionFor("Open", "打开"),
                      captionFor("Load its values of the parameters %1 has?", "载入其中 %1 具有的参数的值？"),
                      captionFor("Nothing loaded", "未载入任何值"));
    if (!file)
        return;
    const ParameterFileLoad load = loadParameterText(*file, VDX_data_main.VDX_code);
    const std::string_view active = VDX_data_main.VDX_model_name;
    for (const std::size_t row : load.rows) tempData.setNotRead(row, std::string());  // the file's values now
    // The file's values are the file's, and edits of the rows until written.
    ParameterPairs pairs;
    // The pairs are made from the table after loading, so review compares against the values as
    // the table took them. Only the rows in load.rows take part; the other rows keep their values
    // and get no edit.
    for (const std::size_t row : load.rows) {
        const VDX_code& r = VDX_data_main.VDX_code[row];
        pairs[parameterFileKey(r)] = r.CurrentValue;
        review.edit(row, r.CurrentValue);
    }
    review.takeFile(VDX_data_main.VDX_code, pairs);
    renewValueTexts(tempData, VDX_data_main.VDX_code, &PrintValue);
    applyListFilter();
    std::size_t doubtful = 0;
    for (const std::size_t row : load.rows) doubtful += row < tempData.size() && !tempData[row].Doubt.empty() ? 1 : 0;
    // A file counts as another model's only when both names are known and differ.
    // kOldFixedModelName is left out of the test, so a file with that name is not flagged on
    // account of it.
    const bool otherModel = load.model && !load.model->empty() && *load.model != kOldFixedModelName &&
                            !active.empty() && *load.model != active;
    // Shown as a problem when lines were ignored, the model differs or a value is in doubt, even
    // though the load itself succeeded.
    tellStatus(openReportText(path, load, active, doubtful), load.linesIgnored > 0 || otherModel || doubtful > 0);
    if (!load.notes.empty())
        showFileWarning(captionFor("Open", "打开"),
                        captionFor("%1: %2 lines left out", "%1：%2 行未载入")
                            .arg(QDir::toNativeSeparators(path))
                            .arg(load.notes.size()),
                        load.notes, QStringLiteral("fileLinesReport"));
    if (parameterFileUsed)
        parameterFileUsed(path);
}

// Turns "description|pattern|description|pattern" into the form Qt expects, with the pattern in
// brackets at the end. "文本文件(*.txt)|*.txt" already ends that way and is kept; "All files(*.*)|*.*"
// becomes "All files(*.*) (*)".
QStringList fileDialogFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Advances by whole pairs, so a description left at the end without a pattern is dropped, and
    // an empty text gives no filters.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        // "*.*" means every file; on this system that is "*".
        const QString pattern = parts[i + 1] == QLatin1String("*.*") ? QStringLiteral("*") : parts[i + 1];
        if (description.endsWith(QLatin1Char('(') + pattern + QLatin1Char(')')))
            filters << description;
        else
            filters << description + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return filters;
}

}  // namespace vdx
