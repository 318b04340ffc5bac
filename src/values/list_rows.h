#pragma once
// The rows of the parameter list (TTempItem / tempData) without any widget:
// the column texts made once per rebuild, the open and closed groups, and the
// visible-row index that turns a list item number into a tempData index in
// constant time.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <optional>
#include <vector>

#include "models/vdx_types.h"
#include "values/transfer_report.h"

// One row of the parameter list, built from the table row of the same index.
struct TTempItem {
    bool FirstMenu = false;
    bool Checked = false;       // header rows: the group is open
    std::string Code;           // glyphs, group prefix or parameter code, and name (UTF-8)
    std::string CurrentString;  // "Current Value" column; empty while the value is not valid
    std::string MinString;
    std::string MaxString;
    std::string Unit;
    // Why the last read all did not read this row ("no reply", "cancelled");
    // empty when it did, or when no read all has run since the rebuild.
    std::string NotRead;
    // Why the value is doubtful (valueDoubt); empty when it is not.
    std::string Doubt;
    // The raw value, shown with the doubt mark when CurrentString is empty (an
    // option value that no option names).
    std::string DoubtNumber;
    // The drive's value was read before the link was lost, replaced or went
    // silent: another drive may answer now. Until read again.
    bool Stale = false;
};

namespace vdx {

// Glyph prefixes of the first column; the group code follows them.
inline constexpr std::string_view kHeaderGlyphs = "◆ ";       // 4 bytes
inline constexpr std::string_view kParameterGlyphs = "├─◆ ";  // 10 bytes

// Shows the hexadecimal group code at byte `at` of `code` as the keypad does:
// a leading "F" becomes "P", a leading "1F" becomes "PP".
void applyGroupCodeRule(std::string& code, std::size_t at);

// The list row of one table row: Code, and for a parameter row the Min, Max
// and Unit texts. CurrentString stays empty and the group closed.
TTempItem makeListRow(const VDX_code& row);

// The rebuild's elapsed-time line: "t: <ns> ns,  <ms> ms <rows>".
std::string rebuildTimeLine(int64_t nanoseconds, std::size_t rows);

// Text of a row's value for the "Current Value" column (PrintValue in the program).
using ValueTextFn = std::function<std::string(const VDX_code&)>;

// Result of mapping a list item number to a row.
struct TempDataLookup {
    int32_t count = 0;  // number of visible rows
    int index = 0;      // tempData index of the item; 0 when nothing matched
    bool found = false;
};

// The list rows and the visible-row index. Row i belongs to table row i.
// Every change of the open groups goes through this class, so the index
// stays current and a lookup never walks the rows.
class TempDataList {
public:
    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    const TTempItem& operator[](std::size_t i) const { return rows_[i]; }
    std::vector<TTempItem>::const_iterator begin() const { return rows_.begin(); }
    std::vector<TTempItem>::const_iterator end() const { return rows_.end(); }

    // Replaces every row with a fresh one per table row: texts made, all groups closed.
    void rebuild(std::span<const VDX_code> table);

    // Renews the "Current Value" text of row i; out-of-range rows are ignored.
    void setCurrentString(std::size_t i, std::string text);
    // Marks row i as not read by the last read all, for `why` (empty: read).
    void setNotRead(std::size_t i, std::string why);
    // Marks the value of row i as doubtful, for `why` (empty: not doubtful);
    // `number` is shown with the mark when the value text is empty.
    void setDoubt(std::size_t i, std::string why, std::string number = {});
    // Marks the drive's value of row i as no longer current (or current again).
    void setStale(std::size_t i, bool stale);

    // Opens a closed group or closes an open one; false (and no change) for a
    // parameter row or an index out of range.
    bool toggle(std::size_t i);

    // Closes every group (reset).
    void closeAll();

    // Shows only the rows `shown` (row indices in table order; those out of
    // range are left out), open groups and closed alike: a filtered list.
    // Nothing: every header and the rows of open groups again. A rebuild ends
    // the filter.
    void setShown(std::optional<std::vector<std::size_t>> shown);
    bool filtered() const { return shown_.has_value(); }

    // Number of visible rows: every header, and the parameter rows of open groups.
    int32_t visibleCount() const { return static_cast<int32_t>(visible_.size()); }

    // The visible-row mapping: item `item` (counted from 0) to its tempData index.
    TempDataLookup lookup(int32_t item) const;

    // Item number of row i when it is visible, else -1.
    int32_t itemOf(std::size_t i) const;

    // Goes up with every rebuild: a handler prepared for a row of an earlier
    // list can tell that its row is gone.
    uint64_t generation() const { return generation_; }

    // For tests and benchmarks: the same mapping by walking the rows, as the
    // index must always agree with it.
    TempDataLookup lookupByWalk(int32_t item) const;

private:
    void reindex();

    std::vector<TTempItem> rows_;
    std::vector<int> visible_;                       // item number -> row index
    std::vector<int32_t> item_;                      // row index -> item number, -1 when hidden
    std::optional<std::vector<std::size_t>> shown_;  // the filter's rows, when filtered
    uint64_t generation_ = 0;
};

// Renews the value text of every parameter row from its table row: the value
// text when valid, else empty; and its doubt (renewValueDoubts). Nothing
// happens unless both have as many rows.
void renewValueTexts(TempDataList& list, std::span<const VDX_code> table, const ValueTextFn& valueText);

// Renews the doubt of every parameter row from its table row (valueDoubt):
// a limit may refer to another row, so one changed value may change another
// row's doubt. Nothing happens unless both have as many rows.
void renewValueDoubts(TempDataList& list, std::span<const VDX_code> table);

// Reset: every group closed, every parameter row's value text empty and its
// marks (stale too) gone, and every table row's value 0 and not valid (header rows included).
void resetValues(TempDataList& list, std::span<VDX_code> table);

// After a read all: every row the report names as not read (failed, or not
// tried) is marked with its reason; every other row's mark goes. A row read is
// current again (no longer Stale).
void markReadOutcomes(TempDataList& list, const TransferReport& report);

// The link to the drive was lost, replaced or went silent: every parameter
// row's drive value is stale until read again.
void markStale(TempDataList& list);
// After a write run: a row whose value was read back is current again.
void markReadBack(TempDataList& list, const TransferReport& report);
// The tooltip line of a stale value.
std::string staleTip();

// Rows marked as not read by the last read all.
std::size_t notReadCount(const TempDataList& list);

// What the "Current Value" cell shows: the value text, or the raw number when
// the text is empty and the value is doubtful; " (?)" after a doubtful value;
// "(not read: no reply)" after it (or alone) for a row not read.
std::string valueCellText(const TTempItem& row);

// The tooltip of the "Current Value" cell: a line per mark, empty for none.
std::string valueCellTip(const TTempItem& row);

// Which mark a row's value cell carries; NotRead wins over Doubt.
enum class ValueMark { None, NotRead, Doubt };
ValueMark valueMark(const TTempItem& row);

}  // namespace vdx

// The rows of the parameter list page; the page, the value dialog and the
// transfer operations all work on this one list (GUI thread only).
extern vdx::TempDataList tempData;

// Maps list item `Index` to (visible-row count, tempData index); when no row
// matches it logs "tempData_Index错误" and gives index 0.
vdx::TempDataLookup tempData_get(int32_t Index);
