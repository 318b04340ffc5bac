/*
 * Builds the column texts of the parameter list and maps visible item numbers to row indices and
 * back. rebuild makes the rows from a table; it, toggle, closeAll and setShown end in reindex,
 * which refills both directions of the mapping, so lookup and itemOf are plain array reads. The
 * free functions carry a table's values or a transfer's outcome into the rows through the setters,
 * and the cell functions turn those marks into words when asked. List row i stands for table row i
 * throughout, so a change of table needs a rebuild before its values are renewed.
 */
#include "values/list_rows.h"

#include <QDebug>

#include <cstdio>

#include "common/captions.h"
#include "models/rules.h"
#include "values/value_check.h"

vdx::TempDataList tempData;

namespace vdx {

// Group 0xF3 is printed "F3" and becomes "P3"; 0x1F becomes "PP"; 0x0F stays "0F", because only
// the first digit, or a first "1F", counts. Characters are replaced one for one, so the name
// behind the code does not move.
void applyGroupCodeRule(std::string& code, std::size_t at) {
    if (at >= code.size())
        return;
    if (code[at] == 'F') {
        code[at] = 'P';
    } else if (code[at] == '1' && at + 1 < code.size() && code[at + 1] == 'F') {
        code[at] = 'P';
        code[at + 1] = 'P';
    }
}

TTempItem makeListRow(const VDX_code& row) {
    TTempItem item;
    item.FirstMenu = row.FirstMenu;
    char buf[32];
    if (row.FirstMenu) {
        std::snprintf(buf, sizeof buf, "%02X ", static_cast<unsigned>(row.GroupAddr));
        item.Code.reserve(kHeaderGlyphs.size() + 8 + row.Name.size());
        item.Code.append(kHeaderGlyphs).append(buf).append(row.Name);
        // The offset is in bytes, as size() counts them, so the rule lands on the first
        // hexadecimal digit and not inside a glyph.
        applyGroupCodeRule(item.Code, kHeaderGlyphs.size());
        return item;
    }
    // The group is hexadecimal but the serial number decimal: group 0x1F, serial 5 gives "1F.05 ",
    // which the rule below turns into "PP.05 ".
    std::snprintf(buf, sizeof buf, "%02X.%02u ", static_cast<unsigned>(row.GroupAddr),
                  static_cast<unsigned>(row.SerialAddr));
    item.Code.reserve(kParameterGlyphs.size() + 12 + row.Name.size());
    item.Code.append(kParameterGlyphs).append(buf).append(row.Name);
    applyGroupCodeRule(item.Code, kParameterGlyphs.size());
    item.MinString = limitText(row.MinValue, true, row.Types);
    item.MaxString = limitText(row.MaxValue, false, row.Types);
    item.Unit.reserve(row.Types.size() + row.Unit.size());
    item.Unit.append(row.Types).append(row.Unit);
    return item;
}

std::string rebuildTimeLine(int64_t nanoseconds, std::size_t rows) {
    return "t: " + std::to_string(nanoseconds) + " ns,  " + std::to_string(nanoseconds / 1000000) + " ms " +
           std::to_string(rows);
}

// The new rows are made in full before the old ones are replaced, so an exception while making
// them leaves the list and its index as they were.
void TempDataList::rebuild(std::span<const VDX_code> table) {
    std::vector<TTempItem> fresh;
    fresh.reserve(table.size());
    for (const VDX_code& row : table) fresh.push_back(makeListRow(row));
    rows_ = std::move(fresh);
    ++generation_;
    // The filter holds indices of the old rows, which would pick unrelated rows of the new table.
    shown_.reset();
    reindex();
}

void TempDataList::setCurrentString(std::size_t i, std::string text) {
    if (i < rows_.size())
        rows_[i].CurrentString = std::move(text);
}

void TempDataList::setNotRead(std::size_t i, std::string why) {
    if (i < rows_.size())
        rows_[i].NotRead = std::move(why);
}

void TempDataList::setDoubt(std::size_t i, std::string why, std::string number) {
    if (i >= rows_.size())
        return;
    rows_[i].Doubt = std::move(why);
    // Tests the doubt just stored, so this line must follow the one above; a number without a
    // doubt is dropped.
    rows_[i].DoubtNumber = rows_[i].Doubt.empty() ? std::string() : std::move(number);
}

void TempDataList::setStale(std::size_t i, bool stale) {
    if (i < rows_.size())
        rows_[i].Stale = stale;
}

// Under a filter the group's state changes but the visible rows do not; the new state shows once
// the filter is taken off.
bool TempDataList::toggle(std::size_t i) {
    if (i >= rows_.size() || !rows_[i].FirstMenu)
        return false;
    rows_[i].Checked = !rows_[i].Checked;
    reindex();
    return true;
}

void TempDataList::closeAll() {
    for (TTempItem& row : rows_)
        if (row.FirstMenu)
            row.Checked = false;
    reindex();
}

// The count is filled in even when nothing matches. The sign is tested before the cast, which
// would turn -1 into a huge index.
TempDataLookup TempDataList::lookup(int32_t item) const {
    TempDataLookup result;
    result.count = visibleCount();
    if (item >= 0 && item < result.count) {
        result.index = visible_[static_cast<std::size_t>(item)];
        result.found = true;
    }
    return result;
}

int32_t TempDataList::itemOf(std::size_t i) const {
    return i < item_.size() ? item_[i] : -1;
}

// Goes by the groups' Checked state alone, so it gives the mapping of an unfiltered list.
TempDataLookup TempDataList::lookupByWalk(int32_t item) const {
    TempDataLookup result;
    bool open = false;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const TTempItem& row = rows_[i];
        if (row.FirstMenu)
            open = row.Checked;
        else if (!open)
            continue;
        // The walk goes on after the match, because count has to end as the total of visible rows.
        if (result.count == item && !result.found) {
            result.index = static_cast<int>(i);
            result.found = true;
        }
        ++result.count;
    }
    return result;
}

void TempDataList::setShown(std::optional<std::vector<std::size_t>> shown) {
    shown_ = std::move(shown);
    reindex();
}

// Has to run after every change of rows_, Checked or shown_; until then visible_ may hold indices
// that no longer fit the rows.
void TempDataList::reindex() {
    visible_.clear();
    item_.assign(rows_.size(), -1);
    if (shown_) {
        for (std::size_t i : *shown_) {
            // An entry already given an item number is skipped, so a repeated index shows once:
            // {2, 5, 2} makes row 2 item 0 and row 5 item 1.
            if (i < rows_.size() && item_[i] < 0) {
                item_[i] = static_cast<int32_t>(visible_.size());
                visible_.push_back(static_cast<int>(i));
            }
        }
        return;
    }
    // With header 0 closed, parameters 1 and 2, header 3 open and parameter 4, visible_ becomes
    // {0, 3, 4} and item_ {0, -1, -1, 1, 2}. Parameter rows before the first header stay hidden.
    bool open = false;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const TTempItem& row = rows_[i];
        if (row.FirstMenu)
            open = row.Checked;
        else if (!open)
            continue;
        item_[i] = static_cast<int32_t>(visible_.size());
        visible_.push_back(static_cast<int>(i));
    }
}

void renewValueTexts(TempDataList& list, std::span<const VDX_code> table, const ValueTextFn& valueText) {
    if (list.size() != table.size())
        return;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const VDX_code& row = table[i];
        if (row.FirstMenu)
            continue;
        // An empty valueText function is allowed and clears the texts, where calling it would
        // throw.
        list.setCurrentString(i, row.CurrentValueValid && valueText ? valueText(row) : std::string());
    }
    renewValueDoubts(list, table);
}

void renewValueDoubts(TempDataList& list, std::span<const VDX_code> table) {
    if (list.size() != table.size())
        return;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const VDX_code& row = table[i];
        if (row.FirstMenu)
            continue;
        list.setDoubt(i, valueDoubt(row, table), std::to_string(row.CurrentValue));
    }
}

// Code, limits and unit stay, since they come from the table's fixed columns. A filter stays too:
// closeAll only rebuilds the index.
void resetValues(TempDataList& list, std::span<VDX_code> table) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].FirstMenu)
            list.setCurrentString(i, std::string());
        list.setNotRead(i, std::string());
        list.setDoubt(i, std::string());
        list.setStale(i, false);
    }
    list.closeAll();
    for (VDX_code& row : table) {
        row.CurrentValue = 0;
        row.CurrentValueValid = false;
    }
}

void markReadOutcomes(TempDataList& list, const TransferReport& report) {
    // Clearing first removes the reasons of an earlier read from rows this report does not name. A
    // row that failed keeps its stale mark, as its old value is still the one shown.
    for (std::size_t i = 0; i < list.size(); ++i) list.setNotRead(i, std::string());
    for (const StepReport& step : report.steps()) {
        if (step.outcome != StepOutcome::Done)
            list.setNotRead(step.row, report.rowWords(step));
        else
            list.setStale(step.row, false);
    }
}

void markStale(TempDataList& list) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!list[i].FirstMenu)
            list.setStale(i, true);
}

void markReadBack(TempDataList& list, const TransferReport& report) {
    for (const StepReport& step : report.steps())
        if (step.readBack)
            list.setStale(step.row, false);
}

std::string staleTip() {
    return captionFor("Not current: read before the link to the drive was lost or replaced. Read all to refresh it.",
                      "非当前值：在与变频器的连接断开或更换之前读取。请重新读取全部参数。")
        .toStdString();
}

std::size_t notReadCount(const TempDataList& list) {
    std::size_t n = 0;
    for (const TTempItem& row : list) n += row.NotRead.empty() ? 0 : 1;
    return n;
}

// Without a value text, with raw number 7, a doubt and the reason "no reply", the English cell
// reads "7 (?) (not read: no reply)".
std::string valueCellText(const TTempItem& row) {
    std::string text = row.CurrentString;
    if (!row.Doubt.empty())
        text = (text.empty() ? row.DoubtNumber : text) + " (?)";
    if (!row.NotRead.empty()) {
        const std::string mark =
            captionFor("(not read: %1)", "（未读取：%1）").arg(QString::fromStdString(row.NotRead)).toStdString();
        text = text.empty() ? mark : text + " " + mark;
    }
    return text;
}

std::string valueCellTip(const TTempItem& row) {
    std::string tip;
    if (!row.NotRead.empty())
        tip = captionFor("Not read from the drive: %1", "未从变频器读取：%1")
                  .arg(QString::fromStdString(row.NotRead))
                  .toStdString();
    if (!row.Doubt.empty()) {
        if (!tip.empty())
            tip += '\n';
        tip += captionFor("Doubtful value: %1", "数值可疑：%1").arg(QString::fromStdString(row.Doubt)).toStdString();
    }
    return tip;
}

ValueMark valueMark(const TTempItem& row) {
    if (!row.NotRead.empty())
        return ValueMark::NotRead;
    return row.Doubt.empty() ? ValueMark::None : ValueMark::Doubt;
}

}  // namespace vdx

// On a miss found stays false, the only sign that index 0 is a fallback and not a match on row 0;
// count is still right.
vdx::TempDataLookup tempData_get(int32_t Index) {
    vdx::TempDataLookup result = tempData.lookup(Index);
    if (!result.found) {
        qInfo().noquote() << "tempData_Index错误";
        result.index = 0;
    }
    return result;
}
