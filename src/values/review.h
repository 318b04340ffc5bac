#pragma once
// Reviewing the parameters of a drive without any widget: per row, the values
// it has from each source (the factory default, the drive, an open parameter
// file, an edit not yet written) and what the last write made of it; the
// marks a list shows from them, the filter of the list, and the comparison of
// the drive's values with a file's or with the defaults, as a dialog lists it.
//
// Row i of a ReviewState belongs to row i of the table and of the list rows
// (TempDataList), so a list model maps an item to all three with one index.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "models/vdx_types.h"
#include "values/list_rows.h"
#include "values/param_file.h"
#include "values/param_transfer.h"
#include "values/transfer_report.h"

namespace vdx {

// What the last write of a row made of it.
enum class LastWrite {
    None,        // not written since the row was edited, read or the state was reset
    Verified,    // written and read back the same
    Written,     // written and confirmed by the drive, not read back
    Failed,      // refused, no reply, read back different, or applied despite an error: writeWords says which
    NotAllowed,  // never sent: the row does not allow the value (writeWords says why)
};

// The review state of one row.
struct RowReview {
    std::optional<uint16_t> factoryDefault;  // the table's default, when known
    std::optional<uint16_t> drive;           // last read from the drive (read all, or a write's read-back)
    std::optional<uint16_t> file;            // the value of the open parameter file
    std::optional<uint16_t> edited;          // edited, not yet written
    LastWrite lastWrite = LastWrite::None;
    std::string writeWords;  // why the last write failed (UTF-8, for a tooltip); empty unless Failed or NotAllowed

    // The value the row stands for: the edit, else the drive's value.
    std::optional<uint16_t> value() const { return edited ? edited : drive; }

    // --- the marks ---
    // value() and the default are both known and differ.
    bool differsFromDefault() const { return factoryDefault && value() && *value() != *factoryDefault; }
    // value() and the file's value are both known and differ.
    bool differsFromFile() const { return file && value() && *value() != *file; }
    // Edited, not written.
    bool notWritten() const { return edited.has_value(); }
    bool verified() const { return lastWrite == LastWrite::Verified; }
    // The last write failed, or its value was left out as not allowed.
    bool writeFailed() const { return lastWrite == LastWrite::Failed || lastWrite == LastWrite::NotAllowed; }
};

// The tooltip of a row's marks in the language in use, a line per mark (empty
// for none), the values as `tableRow` shows them: "Default: 50.00", "File:
// 60.00", "Edited, not written: 40.00", "Written and verified", "Written (not
// verified)", "Write failed: exception 3 (illegal data value)", "Not
// written: not allowed: above its maximum 50.00".
std::string reviewTip(const RowReview& row, const VDX_code& tableRow);

// The review state of every row of a table.
class ReviewState {
public:
    ReviewState() = default;
    explicit ReviewState(std::size_t rows) : rows_(rows) {}

    std::size_t size() const { return rows_.size(); }
    // Row i; a row out of range reads as an empty row.
    const RowReview& operator[](std::size_t i) const;
    std::span<const RowReview> rows() const { return rows_; }

    // Every row empty, `rows` of them (a new model, or a reset).
    void reset(std::size_t rows);

    // The factory default of row i (nothing: unknown). Rows out of range are ignored.
    void setDefault(std::size_t i, std::optional<uint16_t> value);

    // After read all: each row read takes the value read as its drive value,
    // and its edit goes (the table now shows the drive's value). Rows not read
    // keep what they had.
    void takeReadResults(std::span<const ReadStep> steps, std::span<const std::optional<uint16_t>> results);

    // An opened parameter file's values: each parameter row whose key the
    // file names (parameterFileKey) takes the value as its file value, every
    // other row (headers too) has none. Returns the rows given a value.
    std::size_t takeFile(std::span<const VDX_code> table, const ParameterPairs& pairs);
    // The file is closed: no row has a file value.
    void closeFile();

    // An edit of row i to `value`: not written until a write says so. An edit
    // back to the drive's value is no edit. The row's last write outcome goes.
    // False (and no change) for a row out of range.
    bool edit(std::size_t i, uint16_t value);
    // The edit of row i goes.
    void discardEdit(std::size_t i);
    // The edits not written, in table order, as write selected takes them.
    std::vector<RowValue> edits() const;

    // After a write run: each row tried takes its outcome and the drive value
    // the run knows (driveValueAfter: the value read back, else the value the
    // drive confirmed). A verified or confirmed write ends an edit of that
    // value; a failed one keeps the edit and takes the reason as writeWords,
    // unless the drive holds the value all the same (applied despite the
    // error: the edit ends, the row stays marked failed). A value not allowed
    // keeps its edit and is marked NotAllowed. Rows not tried keep their
    // state.
    void takeWriteReport(const TransferReport& report);

private:
    std::vector<RowReview> rows_;
};

// --- what Save writes ---

// The values a saved file holds: what the drive holds, or those values with
// the edits not yet written.
enum class SavedValues { Drive, WithEdits };

// A copy of `table` with the values Save writes. WithEdits: the table as it
// is (an edited row holds its edit). Drive: each row with an edit holds the
// drive's value instead, and is not valid when that value is not known.
std::vector<VDX_code> savedValues(std::span<const VDX_code> table, const ReviewState& state, SavedValues which);

// --- the filter ---

enum class ReviewFilter { All, DiffersFromDefault, DiffersFromFile, NotWritten, Failed };

// The name of a category for the filter's choice, in the language in use:
// "All", "Differs from default", "Differs from file", "Not written", "Write failed".
std::string reviewFilterName(ReviewFilter category);

// Whether a row's state passes the category.
bool passesFilter(const RowReview& row, ReviewFilter category);

// The rows the list shows, in table order: each parameter row whose code,
// name or value text (the list row's Code and CurrentString) holds `text`
// (ASCII letters in any case; empty holds anywhere) and whose state passes
// `category`; a header row when a row of its group is shown. A header whose
// code or name holds the text lets its whole group pass the text. State rows
// missing (a state smaller than the list) read as empty rows.
std::vector<std::size_t> filterRows(const TempDataList& rows, const ReviewState& state, std::string_view text,
                                    ReviewFilter category);

// Whether `haystack` holds `needle`, ASCII letters compared in any case.
bool containsText(std::string_view haystack, std::string_view needle);

// --- the comparison ---

// One value to compare with the drive: a parameter-file key ("0xF003") and value.
struct OtherValue {
    std::string key;
    uint16_t value = 0;
};

// The values of a parameter file's text, in file order, a key given twice kept twice.
std::vector<OtherValue> fileValues(std::string_view text, bool complete = true);
// The same of a file already read.
std::vector<OtherValue> fileValues(const ParameterFileText& file);
// The factory defaults of the rows that have one, in table order (header rows never).
std::vector<OtherValue> defaultValues(std::span<const VDX_code> table, const ReviewState& state);

// One row of the comparison, as the dialog lists it.
struct CompareRow {
    std::optional<std::size_t> row;  // the table row; none when the model has no row of the key
    std::string code;                // "P0.03", or the key as given when no row has it
    std::string name;                // UTF-8
    std::optional<uint16_t> driveValue;
    std::string driveText;  // the value text (PrintValue); empty when the drive's value is not known
    uint16_t otherValue = 0;
    std::string otherText;  // the value text of the other value; the number when no row has the key
    std::string unit;
    bool writable = false;
    std::string whyNot;   // why it may not be written (UTF-8, language in use); empty when writable
    bool ticked = false;  // ticked for writing: by default every writable row, and never another
};

// The rows whose other value differs from the drive's value (or the drive's
// value is not known), in table order, then the keys no row has in the order
// given. A value is not writable when no row of the model has its key, when
// its key is given more than once (the last value is shown), or when the row
// does not allow it (valueDoubt: out of range, no such option). Header rows
// are never compared; a key of a header and of parameter 0 of its group is
// the parameter's.
std::vector<CompareRow> compareValues(std::span<const VDX_code> table, const ReviewState& state,
                                      std::span<const OtherValue> other);

// The ticked writable rows' values, for planWrites.
std::vector<RowValue> tickedValues(std::span<const CompareRow> rows);

// The order to write `values` in, so that a drive that checks each write
// against the limits other parameters set (limit references: the upper limit
// frequency below the maximum frequency) takes every one: in the order given,
// each value goes as soon as the values the drive holds by then allow it
// (valueDoubt), `table` holding the drive's values before the writes. Values
// that no order makes acceptable follow at the end in the order given.
std::vector<RowValue> limitOrder(std::span<const VDX_code> table, std::span<const RowValue> values);

}  // namespace vdx
