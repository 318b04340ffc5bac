#include "ui/gui_list.h"

#include <QCheckBox>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "common/captions.h"
#include "common/language.h"
#include "common/logging.h"
#include "link/modbus.h"
#include "models/catalogue.h"
#include "ui/colors.h"
#include "ui/gui_ImageButton.h"
#include "values/list_rows.h"
#include "values/param_bus.h"
#include "values/param_file.h"
#include "values/param_transfer.h"
#include "values/transfer_report.h"
#include "ui/pictures.h"
#include "ui/transfer_dialog.h"
#include "ui/widget_globals.h"
#include "ui/gui_setValue.h"
#include "values/value_text.h"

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
QFileDialog* SaveDialog1 = nullptr;
QFileDialog* OpenDialog1 = nullptr;
QWidget* pnlListView = nullptr;
vdx::ListView1* lv1 = nullptr;

int32_t OnListView1_x = 0;
int32_t OnListView1idx = 0;
int32_t OnListView1tempData_Index = 0;

namespace {

constexpr uint32_t kPanelColour = 15196127;  // blue 0xE7, green 0xDF, red 0xDF
// Tints of the value cell, light enough for the list's black text.
constexpr uint32_t kNotReadTint = 14342136;  // red 0xF8, green 0xD7, blue 0xDA
constexpr uint32_t kDoubtTint = 11596799;    // red 0xFF, green 0xF3, blue 0xB0

vdx::PageStatusOutput statusOutput;

void tellStatus(const QString& text, bool problem) {
    if (statusOutput)
        statusOutput(text, problem);
}

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QWidget* newPanel(QWidget* parent, const QRect& bounds) {
    return vdx::newFilledPanel(parent, bounds, kPanelColour);
}

vdx::ImageButton* newButton(QWidget* side, const char* name, int left, int top, void (*onClick)()) {
    vdx::ImageButton* button = vdx::NewImageButton(side, QString::fromLatin1(name));
    button->move(left, top);
    QObject::connect(button, &QAbstractButton::clicked, button, [onClick] { onClick(); });
    return button;
}

// The settings a file dialog is made with.
struct FileDialogSettings {
    QString filter;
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
    listRow.setCurrentString = [i, generation = tempData.generation()](const std::string& text) {
        if (tempData.generation() == generation) {
            tempData.setCurrentString(i, text);
            tempData.setNotRead(i, std::string());  // the value is the user's now
            vdx::renewValueDoubts(tempData, VDX_data_main.VDX_code);
        }
        vdx::listRepaint();
    };
    return listRow;
}

QWidget* dialogParent() {
    return lv1 != nullptr ? lv1->window() : nullptr;
}

// The page's globals go back to null when their widget goes, so that a late
// repaint request (PrintValue's) finds no list rather than a dangling one.
using vdx::clearOnDestroy;

}  // namespace

void Gui_list(QWidget* form, QWidget* page) {
    pnlListSide = newPanel(page, QRect(965, 25, 300, 562));

    img_ListSide = new vdx::ImageView(pnlListSide);
    img_ListSide->setGeometry(0, 0, 300, 562);
    img_ListSide->setProportional(true);
    img_ListSide->setTransparent(true);
    img_ListSide->loadPicture(vdx::chineseCaptions() ? listSidePanel_cnBytes : listSidePanelBytes);

    img_Connect = vdx::NewImage(pnlListSide);
    img_Connect->move(254, 26);
    img_Connect->hide();

    chk_EEPROM = new QCheckBox(QStringLiteral("EEPROM"), pnlListSide);
    chk_EEPROM->move(16, 268);
    chk_EEPROM->adjustSize();
    chk_EEPROM->setChecked(false);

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
    const int widths[] = {410, 290, 70, 70, 60};
    for (int c = 0; c < vdx::ListView1Model::kColumns; ++c) header->resizeSection(c, widths[c]);
    header->setSectionResizeMode(0, QHeaderView::Fixed);  // 410 is its minimum and maximum width
    model->setStateImages(vdx::cutStateImages(vdx::decodePicture(treeGlyphsBytes)));
    model->setDataHandler([model](vdx::ListItem& item) { OnListView1Data(lv1, model, item); });
    lv1->setOnMouseDown([](Qt::MouseButton button, Qt::KeyboardModifiers shift, int32_t x, int32_t y) {
        OnListView1MouseDown(lv1, lv1, button, shift, x, y);
    });
    lv1->setOnDblClick([] {
        OnListView1DblClick(lv1);
        vdx::printLine(QString::fromUtf8("双击ok ") + QString::number(lv1->itemIndex()));
    });

    clearOnDestroy(pnlListSide);
    clearOnDestroy(img_ListSide);
    clearOnDestroy(img_Connect);
    clearOnDestroy(chk_EEPROM);
    clearOnDestroy(btn_Reset2);
    clearOnDestroy(btn_Upload);
    clearOnDestroy(btn_Download);
    clearOnDestroy(btn_Save);
    clearOnDestroy(edit_FilePath);
    clearOnDestroy(btn_OpenFile);
    clearOnDestroy(pnlListView);
    clearOnDestroy(lv1);
    vdx::setPrintValueRepaint([] { vdx::listRepaint(); });

    Gui_list_update();
}

void Gui_list_update() {
    QElapsedTimer timer;
    timer.start();
    tempData.rebuild(VDX_data_main.VDX_code);
    const qint64 ns = timer.nsecsElapsed();
    vdx::printLine(QString::fromStdString(vdx::rebuildTimeLine(ns, tempData.size())));
    // The owner-data list would take every row here and drop to the visible
    // rows at its first data request; the count goes there directly.
    vdx::listRepaint();
}

void Gui_list_showConnect(bool shown) {
    if (img_Connect != nullptr)
        img_Connect->setVisible(shown);
}

void OnListView1Data(vdx::ListView1* lv, QObject* /*sender*/, vdx::ListItem& item) {
    const vdx::TempDataLookup found = tempData_get(item.Index);
    if (lv != nullptr && lv->itemCount() != found.count)
        lv->postItemCount([] { return tempData.visibleCount(); });
    if (tempData.empty())
        return;
    const TTempItem& row = tempData[static_cast<std::size_t>(found.index)];
    item.StateIndex = row.FirstMenu ? (row.Checked ? 1 : 0) : 2;
    item.Caption = fromUtf8(row.Code);
    item.SubItems = {fromUtf8(vdx::valueCellText(row)), fromUtf8(row.MinString), fromUtf8(row.MaxString),
                     fromUtf8(row.Unit)};
    item.ValueTip = fromUtf8(vdx::valueCellTip(row));
    switch (vdx::valueMark(row)) {
        case vdx::ValueMark::None: break;
        case vdx::ValueMark::NotRead: item.ValueBackground = vdx::colorFromBgr(kNotReadTint); break;
        case vdx::ValueMark::Doubt: item.ValueBackground = vdx::colorFromBgr(kDoubtTint); break;
    }
}

void OnListView1MouseDown(vdx::ListView1* lv, QObject* /*sender*/, Qt::MouseButton /*button*/,
                          Qt::KeyboardModifiers /*shift*/, int32_t x, int32_t y) {
    const int item = lv->itemAt(x, y);
    OnListView1_x = x;
    if (item < 0)
        return;
    OnListView1tempData_Index = tempData_get(item).index;
    OnListView1idx = item;
    const QRect icon = lv->iconRect(item);
    if (y >= icon.top() && y <= icon.bottom()) {
        if (item == 0)
            lv->viewport()->repaint();
        else
            lv->viewport()->update();
    }
}

void OnListView1DblClick(vdx::ListView1* /*lv*/) {
    const int32_t i = OnListView1tempData_Index;
    if (i >= 0 && static_cast<std::size_t>(i) < tempData.size()) {
        const std::size_t row = static_cast<std::size_t>(i);
        if (tempData[row].FirstMenu) {
            tempData.toggle(row);
        } else if (OnListView1_x >= vdx::kValueColumnFirstX && OnListView1_x <= vdx::kValueColumnLastX &&
                   row < VDX_data_main.VDX_code.size()) {
            SetValue(VDX_data_main.VDX_code[row], listRowForDialog(row));
        }
    }
    vdx::listRepaint();
}

namespace vdx {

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

void listRepaint() {
    if (lv1 == nullptr)
        return;
    lv1->setItemCount(tempData.visibleCount());
    lv1->viewport()->update();
}

void resetParameters() {
    resetValues(tempData, VDX_data_main.VDX_code);
    listRepaint();
}

void setPageStatusOutput(PageStatusOutput output) {
    statusOutput = std::move(output);
}

namespace {
// The outcome of read all or write all: the status line, and the summary when
// a row failed or the drive stopped answering.
void tellTransfer(const TransferReport& report) {
    if (report.rows() == 0)
        return;
    tellStatus(report.statusText(), report.needsSummary() || report.end() != TransferEnd::Completed);
    if (report.needsSummary())
        showTransferSummary(dialogParent(), report);
}
}  // namespace

void writeAllParameters() {
    if (transferRunning())
        return;
    if (driveLink == nullptr || !driveLink->hasClient())
        return;
    // The box is read once: the progress dialog is modal, so it cannot change during the run.
    const bool eeprom = chk_EEPROM != nullptr && chk_EEPROM->isChecked();
    const std::vector<WriteStep> plan = planWriteAll(VDX_data_main.VDX_code, eeprom);
    if (plan.empty())
        return;
    LinkBus bus(*driveLink);
    TransferReport report(TransferKind::Write);
    runWithProgress(
        dialogParent(), writeAllCaptions(), static_cast<int>(plan.size()),
        [&bus, &plan, &report](const TransferControl& control) { runWriteAll(bus, plan, control, report); });
    tellTransfer(report);
}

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
            runWithProgress(dialogParent(), readAllCaptions(), static_cast<int>(plan.size()),
                            [&bus, &plan, &results, &report](const TransferControl& control) {
                                results = runReadAll(bus, plan, control, report);
                            });
        }
        applyReadResults(table, plan, results);  // what was read before a cancel is kept
        markReadOutcomes(tempData, report);
    }
    renewValueTexts(tempData, VDX_data_main.VDX_code, &PrintValue);
    listRepaint();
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
    return box.clickedButton() == save;
}

void saveParameters() {
    const std::size_t notRead = notReadCount(tempData);
    if (notRead > 0 && !askSaveOnlyWhatWasRead(notRead))
        return;
    if (saveDialog()->exec() != QDialog::Accepted)
        return;
    const QString path = SaveDialog1->selectedFiles().value(0);
    if (!path.isEmpty())
        saveParametersToFile(path);
}

void saveParametersToFile(const QString& path) {
    const std::span<const VDX_code> table = VDX_data_main.VDX_code;
    // rows of the list that the last read all did not read; the list belongs to this table when it is as long
    const bool sameList = tempData.size() == table.size();
    const std::size_t notRead = sameList ? notReadCount(tempData) : 0;
    const std::string text =
        parameterFileText(table, [sameList](std::size_t row) { return sameList && !tempData[row].NotRead.empty(); });
    const QString error = writeParameterFile(path, text);
    if (!error.isEmpty()) {
        tellStatus(captionFor("Cannot save %1: %2", "无法保存 %1：%2").arg(path, error), true);
        return;
    }
    const auto values = static_cast<long long>(std::count(text.begin(), text.end(), '\n')) - 1;
    QString status = captionFor("%1 values saved to %2", "已将 %1 个值保存到 %2").arg(values).arg(path);
    if (notRead > 0)
        status += captionFor("; %1 rows not read left out", "；%1 个未读取的行未保存").arg(notRead);
    tellStatus(status, false);
}

void openParameters() {
    if (openDialog()->exec() != QDialog::Accepted)
        return;
    const QString path = OpenDialog1->selectedFiles().value(0);
    if (!path.isEmpty())
        openParametersFromFile(path);
}

void openParametersFromFile(const QString& path) {
    if (edit_FilePath != nullptr)
        edit_FilePath->setPlaceholderText(path);
    const ParameterFileLoad load = openParameterFile(path, VDX_data_main.VDX_code);
    const std::string_view active = VDX_data_main.VDX_model_name;
    if (!load.ok()) {
        tellStatus(openReportText(path, load, active), true);
        return;
    }
    for (const std::size_t row : load.rows) tempData.setNotRead(row, std::string());  // the file's values now
    renewValueTexts(tempData, VDX_data_main.VDX_code, &PrintValue);
    listRepaint();
    std::size_t doubtful = 0;
    for (const std::size_t row : load.rows) doubtful += row < tempData.size() && !tempData[row].Doubt.empty() ? 1 : 0;
    const bool otherModel = load.model && !load.model->empty() && !active.empty() && *load.model != active;
    tellStatus(openReportText(path, load, active, doubtful), load.linesIgnored > 0 || otherModel || doubtful > 0);
}

QStringList fileDialogFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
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
