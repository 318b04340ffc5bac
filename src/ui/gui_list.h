#pragma once
// The parameter list page: the list of the active table's groups and
// parameters (lv1 over tempData), and its side panel with the transfer and
// file operations (reset, write all, read all, save, open), the Connect lamp
// and the "EEPROM" check box.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ui/list_view.h"
#include "values/review.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QFileDialog;
class QLineEdit;
class QObject;
class QPushButton;
class QWidget;

namespace vdx {
class ImageButton;
class ImageView;
}  // namespace vdx

// Builds the parameter list page on `page` (pnlList) of the main form `form`,
// then rebuilds the rows (Gui_list_update). Call once.
void Gui_list(QWidget* form, QWidget* page);

// Rebuilds tempData from the active table VDX_data_main: all groups closed,
// the value column empty; prints the elapsed-time line.
void Gui_list_update();

// The page's widgets, made by Gui_list.
extern QWidget* pnlListSide;              // side panel
extern vdx::ImageView* img_ListSide;      // side panel picture
extern vdx::ImageView* img_Connect;       // Connect lamp, shown and hidden by the status poller
extern QCheckBox* chk_EEPROM;             // write all to the function-code (permanent) addresses
extern vdx::ImageButton* btn_Reset2;      // reset
extern vdx::ImageButton* btn_Upload;      // write all
extern vdx::ImageButton* btn_Download;    // read all
extern vdx::ImageButton* btn_Save;        // save
extern QLineEdit* edit_FilePath;          // shows the opened file's name as its hint
extern QPushButton* btn_OpenFile;         // open
extern QPushButton* btn_Compare;          // compare with a file, then write the rows ticked
extern QPushButton* btn_CompareDefaults;  // compare with the model's factory defaults, then write the rows ticked
extern QPushButton* btn_Defaults;         // where the model's factory defaults come from
extern QPushButton* btn_WriteEdits;       // write the rows edited and not yet written
extern QPushButton* btn_ExportCsv;        // the parameter set as CSV
extern QFileDialog* SaveDialog1;          // made at its first use (saveDialog), owned by the main form
extern QFileDialog* OpenDialog1;          // made at its first use (openDialog), owned by the main form
extern QWidget* pnlListView;              // list panel
extern vdx::ListView1* lv1;
extern QCheckBox* chk_Verify;    // every write is read back (ticked unless the user turns it off)
extern QLineEdit* edit_Filter;   // the filter's text: code, name or value
extern QComboBox* cmb_Filter;    // the filter's category (its item data: a vdx::ReviewFilter)
extern QLabel* lbl_FilterCount;  // "n of m parameters shown" while a filter is on

// Pointer state of the list: x of the last press (viewport pixels), and the
// item number and tempData index of the last press that hit an item.
extern int32_t OnListView1_x;
extern int32_t OnListView1idx;
extern int32_t OnListView1tempData_Index;

// The status poller's Connect lamp (img_Connect): lit while the link answers.
void Gui_list_showConnect(bool shown);
// The link to the drive was lost, replaced or went silent (the pages went
// stale): every value read from the drive is drawn stale (grey, its marks
// greyed, a tooltip saying it is not current) until read again. A row edited
// and not written shows the edit, which stays current.
void Gui_list_showStale();

// Data request: fills the texts and the state image of item `item.Index`.
void OnListView1Data(vdx::ListView1* lv, QObject* sender, vdx::ListItem& item);
// Mouse press, any button, at (x, y) in the list view's client pixels.
void OnListView1MouseDown(vdx::ListView1* lv, QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                          int32_t x, int32_t y);
// Double click: opens or closes a group, or opens the value dialog from the value column.
void OnListView1DblClick(vdx::ListView1* lv);

namespace vdx {

// The value column of a parameter row opens the value dialog for x in 411..699.
inline constexpr int32_t kValueColumnFirstX = 411;
inline constexpr int32_t kValueColumnLastX = 699;

// The save and open dialogs, made with their settings the first time they
// are asked for (a file dialog starts a directory-watching thread).
QFileDialog* saveDialog();
QFileDialog* openDialog();

// Repaints lv1 with its item count following the visible rows; every change
// of tempData's texts or open groups ends with it.
void listRepaint();

class ReviewState;
class Journal;
// What the page knows of each row beside its value (drive, file, edit, last write).
const ReviewState& reviewState();
// The journal that writes, read all and compare are recorded in; none: not recorded.
void setJournal(Journal* journal);
// Compare with file: the open dialog, then compareWithFile(path).
void compareWithFile();
// Reads the parameter file `path` as open does (nothing when it is no
// parameter file, or of another model and the user does not confirm), takes
// its values as the rows' file values, and lists what differs from the drive
// in the compare dialog; the rows the user ticks are written (writeSelected)
// to RAM or EEPROM.
void compareWithFile(const QString& path);
struct RowValue;
// Writes `values` to RAM or EEPROM through the write operation
// (values/write_operation.h): values their parameters do not allow are left
// out, the rest go in an order the drive's limits take, each read back when
// Verify is ticked (and after any failure), each journalled as it goes; the
// rows and the review take the outcomes, and a summary tells them.
void writeSelected(const std::vector<RowValue>& values, bool eeprom);

// --- factory defaults (values/factory_defaults.h) ---
// The folder the models' defaults are kept in (the program's data folder);
// the active model's are loaded from it at once and whenever the table
// changes. Empty: defaults are not kept between runs.
void setFactoryDefaultsFolder(const QString& folder);
// Gives the rows the active model's kept defaults (none when none are kept,
// or the file is bad: the status line says why).
void loadFactoryDefaults();
bool hasFactoryDefaults();
// Takes a parameter file's values, or the values read from the drive, as the
// active model's defaults: kept, given to the rows, told in the status line.
// False (and the defaults as they were) when there is nothing to take, the
// file is cut short, the file is of another model and the user does not
// confirm it, or the copy cannot be kept.
bool setFactoryDefaultsFromFile(const QString& path);
bool setFactoryDefaultsFromDrive();
void forgetFactoryDefaults();
// Asks where the defaults come from: a file, the values read, or none.
void chooseFactoryDefaults();
// Lists what differs from the defaults in the compare dialog (asking for
// defaults first when none are known); the rows ticked are written.
void compareWithDefaults();

// Writes the rows edited and not yet written (writeSelected), to EEPROM when its box is ticked.
void writeEditedRows();
// Writes the parameter set as CSV to `path`; the status line tells how it went.
void exportParametersCsv(const QString& path);

// Puts the focus in the filter bar with its text selected (Find, Ctrl+F), while the page is shown.
void focusListFilter();

// What runs after a parameter file was opened or saved (the program lists it
// among the recent files); none: nothing.
void setParameterFileUsed(std::function<void(const QString& path)> used);

// Shows the rows the filter bar lets through (all rows, groups as the user left
// them, when it is empty) and keeps the selected row where it was.
void applyListFilter();

// Where the page tells the outcome of its operations (the main window's
// status bar); `problem` when something did not go through. Set by the
// program; none: not told.
using PageStatusOutput = std::function<void(const QString& text, bool problem)>;
void setPageStatusOutput(PageStatusOutput output);

// Whether the last state read said the drive runs, for write all's question.
// Set by the program; none: taken as not running.
void setDriveRunningQuery(std::function<bool()> running);

// The five operations of the side panel, as its buttons run them. Read all
// and write all tell their outcome in the status line, mark the rows not read
// in the list, and show a summary that can be copied when a row failed or the
// drive stopped answering. Write all writes every parameter row with a valid
// value through the write operation, as writeSelected does, after asking
// (how many rows, RAM or EEPROM, and with No as the default when the drive
// runs).
void resetParameters();
void writeAllParameters();
void readAllParameters();
// Save and open show their dialog first; the ...File forms take the file
// chosen there. Save writes what the drive holds: with edits not yet
// written it asks first whether to save the drive's values or the values
// with the edits. When the last read all left rows not read, it asks whether
// to save only what was read; saveParametersToFile always leaves those rows
// out. The file names the active model. Open reads the file by the parameter
// file rules (values/param_file.h): a file that is no parameter file loads
// nothing, a file of another model loads nothing unless the user confirms,
// and the lines left out (a cut last line among them) are named in a
// warning. Both tell their outcome in the status line.
void saveParameters();
void saveParametersToFile(const QString& path, SavedValues which = SavedValues::Drive);
void openParameters();
void openParametersFromFile(const QString& path);

// The question save asks when `edited` rows are edited and not written: the
// drive's values (the default button), the values with the edits, or
// nothing (Cancel).
std::optional<SavedValues> askSaveWhichValues(std::size_t edited);
// The question save asks when `notRead` rows were not read: true to save
// only what was read, false to cancel.
bool askSaveOnlyWhatWasRead(std::size_t notRead);

// Name filters of a file dialog from "description|pattern|description|pattern".
QStringList fileDialogFilters(const QString& filter);

}  // namespace vdx
