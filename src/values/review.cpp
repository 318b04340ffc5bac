/*
 * Holds for each table row the values known from the default, the drive, an open file and an edit,
 * and derives from them the tooltip, the filtered list, the comparison and the order of writes.
 * Reads, opened files, edits and write reports each change part of a row's state, and a row is
 * matched by its index alone, so the table, the list rows and the state must keep the same order.
 * For a write, compareValues lists the differences, tickedValues picks from them and limitOrder
 * sorts a set of values by simulating the writes on a copy of the table. Indexes beyond the state
 * are skipped or read as an empty row.
 */
#include "values/review.h"

#include <algorithm>
#include <unordered_map>

#include "common/captions.h"
#include "models/rules.h"
#include "values/value_check.h"
#include "values/value_text.h"

namespace vdx {

namespace {
// operator[] returns a reference, so the row it gives for an index out of range must outlive the
// call.
const RowReview kEmptyRow{};

// Bytes outside A to Z, those of multi-byte UTF-8 characters included, come back unchanged and so
// match only themselves.
char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The list row's code and name without the tree glyphs before them.
std::string_view codeAndName(const TTempItem& item) {
    // Headers and parameters carry different glyph prefixes. The prefix is cut so that a search
    // text can't match the tree drawing, and a code without it is taken whole.
    std::string_view code = item.Code;
    const std::string_view glyphs = item.FirstMenu ? kHeaderGlyphs : kParameterGlyphs;
    if (code.starts_with(glyphs))
        code.remove_prefix(glyphs.size());
    return code;
}

// The address of a key as parameterFileKey writes it ("0xF003"), else nothing.
std::optional<uint16_t> keyAddress(std::string_view key) {
    // The form is strict: "0xF003" gives 61443, while "0xf003" or "F003" gives nothing and
    // compareValues then keeps the key by its text.
    if (key.size() != 6 || key[0] != '0' || key[1] != 'x')
        return std::nullopt;
    unsigned address = 0;
    for (const char c : key.substr(2)) {
        if (c >= '0' && c <= '9')
            address = address * 16 + static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F')
            address = address * 16 + static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
    }
    // Exactly four hex digits were read, at most 0xFFFF, so the cast drops nothing.
    return static_cast<uint16_t>(address);
}
}  // namespace

std::string reviewTip(const RowReview& row, const VDX_code& tableRow) {
    std::string tip;
    // The line break goes before each line but the first, so the tip has no empty line at either
    // end.
    const auto line = [&tip](const QString& text) {
        if (!tip.empty())
            tip += '\n';
        tip += text.toStdString();
    };
    const auto shown = [&tableRow](uint16_t value) { return QString::fromStdString(printedValue(tableRow, value)); };
    // Each mark is true only when its own optional holds a value, which is what allows the
    // dereferences here and below.
    if (row.differsFromDefault())
        line(captionFor("Default: %1", "出厂值：%1").arg(shown(*row.factoryDefault)));
    if (row.differsFromFile())
        line(captionFor("File: %1", "文件：%1").arg(shown(*row.file)));
    if (row.notWritten())
        line(captionFor("Edited, not written: %1", "已修改，未写入：%1").arg(shown(*row.edited)));
    // A failed write usually keeps the edit, so this line may follow an "Edited, not written" line
    // for the same row.
    switch (row.lastWrite) {
        case LastWrite::None: break;
        case LastWrite::Verified: line(captionFor("Written and verified", "已写入并校验")); break;
        case LastWrite::Written: line(captionFor("Written (not verified)", "已写入（未校验）")); break;
        case LastWrite::Failed:
            line(captionFor("Write failed: %1", "写入失败：%1").arg(QString::fromStdString(row.writeWords)));
            break;
        case LastWrite::NotAllowed:
            line(captionFor("Not written: %1", "未写入：%1").arg(QString::fromStdString(row.writeWords)));
            break;
    }
    return tip;
}

const RowReview& ReviewState::operator[](std::size_t i) const {
    return i < rows_.size() ? rows_[i] : kEmptyRow;
}

// The factory defaults go too, so setDefault has to be called again after a reset.
void ReviewState::reset(std::size_t rows) {
    rows_.assign(rows, RowReview{});
}

void ReviewState::setDefault(std::size_t i, std::optional<uint16_t> value) {
    if (i < rows_.size())
        rows_[i].factoryDefault = value;
}

void ReviewState::takeReadResults(std::span<const ReadStep> steps, std::span<const std::optional<uint16_t>> results) {
    // A run that stopped early gives fewer results than steps; result k belongs to step k, and the
    // steps beyond the results leave their rows alone.
    const std::size_t n = std::min(steps.size(), results.size());
    for (std::size_t k = 0; k < n; ++k) {
        if (!results[k] || steps[k].row >= rows_.size())
            continue;
        RowReview& row = rows_[steps[k].row];
        row.drive = results[k];
        row.edited.reset();
    }
}

std::size_t ReviewState::takeFile(std::span<const VDX_code> table, const ParameterPairs& pairs) {
    std::size_t set = 0;
    const std::size_t n = std::min(table.size(), rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Cleared before any skip, so that no value of a previously opened file survives in a row
        // the new file does not name, or in one beyond the table.
        rows_[i].file.reset();
        if (i >= n || pairs.empty() || table[i].FirstMenu)
            continue;
        const auto it = pairs.find(parameterFileKey(table[i]));
        if (it == pairs.end())
            continue;
        rows_[i].file = it->second;
        ++set;
    }
    return set;
}

void ReviewState::closeFile() {
    for (RowReview& row : rows_) row.file.reset();
}

bool ReviewState::edit(std::size_t i, uint16_t value) {
    if (i >= rows_.size())
        return false;
    RowReview& row = rows_[i];
    // An unknown drive value equals no number, so the edit is then kept. With 5000 in the drive,
    // an edit to 4000 is stored and a second one back to 5000 removes it.
    if (row.drive == value)
        row.edited.reset();
    else
        row.edited = value;
    // The outcome belonged to an earlier value, so it goes even when the edit returns to the
    // drive's value.
    row.lastWrite = LastWrite::None;
    row.writeWords.clear();
    return true;
}

void ReviewState::discardEdit(std::size_t i) {
    if (i < rows_.size())
        rows_[i].edited.reset();
}

std::vector<RowValue> ReviewState::edits() const {
    std::vector<RowValue> values;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].edited)
            values.push_back({i, *rows_[i].edited});
    return values;
}

void ReviewState::takeWriteReport(const TransferReport& report) {
    for (const StepReport& step : report.steps()) {
        if (step.row >= rows_.size())
            continue;
        RowReview& row = rows_[step.row];
        const WriteCheck check = writeCheck(step);
        // A step that was not tried says nothing about the row, so its edit, drive value and
        // earlier outcome all stay.
        if (check == WriteCheck::NotTried)
            continue;
        // When the run can't tell what the drive holds, the value known before is kept rather than
        // cleared.
        if (const std::optional<uint16_t> now = driveValueAfter(step))
            row.drive = now;
        if (check == WriteCheck::Verified || check == WriteCheck::Written) {
            row.lastWrite = check == WriteCheck::Verified ? LastWrite::Verified : LastWrite::Written;
            row.writeWords.clear();
            // Only an edit of the very value written ends. If the step wrote 4000 and the row's
            // edit is 4500 by now, that edit is still unwritten and stays.
            if (row.edited == step.value)
                row.edited.reset();
        } else {
            row.lastWrite = check == WriteCheck::NotAllowed ? LastWrite::NotAllowed : LastWrite::Failed;
            row.writeWords = report.rowWords(step);
            // Applied means the drive holds the value despite an error: nothing is left to write,
            // yet the row keeps its Failed mark and the reason.
            if (check == WriteCheck::Applied && row.edited == step.value)
                row.edited.reset();
        }
    }
}

std::string reviewFilterName(ReviewFilter category) {
    switch (category) {
        case ReviewFilter::All: return captionFor("All", "全部").toStdString();
        case ReviewFilter::DiffersFromDefault: return captionFor("Differs from default", "与出厂值不同").toStdString();
        case ReviewFilter::DiffersFromFile: return captionFor("Differs from file", "与文件不同").toStdString();
        case ReviewFilter::NotWritten: return captionFor("Not written", "未写入").toStdString();
        case ReviewFilter::Failed: return captionFor("Write failed", "写入失败").toStdString();
    }
    return {};
}

bool passesFilter(const RowReview& row, ReviewFilter category) {
    switch (category) {
        case ReviewFilter::All: return true;
        case ReviewFilter::DiffersFromDefault: return row.differsFromDefault();
        case ReviewFilter::DiffersFromFile: return row.differsFromFile();
        case ReviewFilter::NotWritten: return row.notWritten();
        case ReviewFilter::Failed: return row.writeFailed();
    }
    return false;
}

bool containsText(std::string_view haystack, std::string_view needle) {
    if (needle.empty())
        return true;
    // Without this check the unsigned subtraction below would wrap around and the loop would read
    // past the end of the text.
    if (needle.size() > haystack.size())
        return false;
    const char first = lowerAscii(needle.front());
    // The last place where the needle still fits: 5 bytes searched for 3 gives 2, so places 0 to 2
    // are tried and at + k stays inside the haystack.
    const std::size_t last = haystack.size() - needle.size();
    for (std::size_t at = 0; at <= last; ++at) {
        if (lowerAscii(haystack[at]) != first)
            continue;
        std::size_t k = 1;
        while (k < needle.size() && lowerAscii(haystack[at + k]) == lowerAscii(needle[k])) ++k;
        if (k == needle.size())
            return true;
    }
    return false;
}

std::vector<std::size_t> filterRows(const TempDataList& rows, const ReviewState& state, std::string_view text,
                                    ReviewFilter category) {
    std::vector<std::size_t> shown;
    shown.reserve(rows.size());
    // With nothing to filter every row is shown, including headers of groups without parameters,
    // which the loop below would drop.
    if (text.empty() && category == ReviewFilter::All) {
        for (std::size_t i = 0; i < rows.size(); ++i) shown.push_back(i);
        return shown;
    }
    std::optional<std::size_t> header;  // the group's header, until a row of the group is shown
    bool headerShown = false;
    bool headerMatches = false;  // the header holds the text: the whole group passes it
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TTempItem& item = rows[i];
        if (item.FirstMenu) {
            header = i;
            headerShown = false;
            // An empty text is not counted as a match here; it passes each row in the text check
            // below anyway.
            headerMatches = !text.empty() && containsText(codeAndName(item), text);
            continue;
        }
        // The category is checked for each row even when the header holds the text, since a header
        // match only replaces the text check.
        if (!passesFilter(state[i], category))
            continue;
        if (!headerMatches && !containsText(codeAndName(item), text) && !containsText(item.CurrentString, text))
            continue;
        // The header is added just before the first shown row of its group, which keeps table
        // order and leaves out groups with no shown row. With headers at 0 and 3 and only row 2
        // passing, the result is 0, 2.
        if (header && !headerShown) {
            shown.push_back(*header);
            headerShown = true;
        }
        shown.push_back(i);
    }
    return shown;
}

// Order and repeated keys are passed on as parameterPairList gives them, because compareValues
// counts the repeats.
std::vector<OtherValue> fileValues(std::string_view text, bool complete) {
    std::vector<OtherValue> values;
    for (auto& [key, value] : parameterPairList(text, complete)) values.push_back({std::move(key), value});
    return values;
}

std::vector<OtherValue> fileValues(const ParameterFileText& file) {
    std::vector<OtherValue> values;
    values.reserve(file.pairs.size());
    for (const FilePair& pair : file.pairs) values.push_back({pair.key, pair.value});
    return values;
}

std::vector<VDX_code> savedValues(std::span<const VDX_code> table, const ReviewState& state, SavedValues which) {
    std::vector<VDX_code> rows(table.begin(), table.end());
    // The table already holds the edits, so the copy needs no change.
    if (which == SavedValues::WithEdits)
        return rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RowReview& review = state[i];
        if (!review.edited)
            continue;
        // When the drive's value is unknown the row is marked not valid, and the 0 stored below is
        // only a filler.
        rows[i].CurrentValueValid = review.drive.has_value();
        rows[i].CurrentValue = review.drive.value_or(0);
    }
    return rows;
}

// The keys are written as in a parameter file, so compareValues can treat the defaults like an
// opened file.
std::vector<OtherValue> defaultValues(std::span<const VDX_code> table, const ReviewState& state) {
    std::vector<OtherValue> values;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (!table[i].FirstMenu && state[i].factoryDefault)
            values.push_back({parameterFileKey(table[i]), *state[i].factoryDefault});
    return values;
}

std::vector<CompareRow> compareValues(std::span<const VDX_code> table, const ReviewState& state,
                                      std::span<const OtherValue> other) {
    // Each key: the last value given, how often it is given, its first place,
    // and whether it names a row. Keys as parameterFileKey writes them are
    // found by address, any other (naming no row) by its text.
    struct Given {
        uint16_t value = 0;
        int times = 0;
        std::size_t first = 0;
        bool named = false;
    };
    std::unordered_map<uint16_t, Given> byAddress;
    // The keys are views into the strings of `other`, which outlives the map.
    std::unordered_map<std::string_view, Given> byText;
    byAddress.reserve(other.size());
    // try_emplace inserts only when the key is new, so `first` keeps the earliest place and later
    // calls return the same entry. A key at places 2 and 5 with values 10 and 20 ends with value
    // 20, times 2 and first 2.
    const auto givenAt = [&](std::size_t k) -> Given& {
        const std::optional<uint16_t> address = keyAddress(other[k].key);
        return address ? byAddress.try_emplace(*address, Given{0, 0, k}).first->second
                       : byText.try_emplace(other[k].key, Given{0, 0, k}).first->second;
    };
    for (std::size_t k = 0; k < other.size(); ++k) {
        Given& g = givenAt(k);
        g.value = other[k].value;
        ++g.times;
    }

    std::vector<CompareRow> out;
    out.reserve(other.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const VDX_code& row = table[i];
        if (row.FirstMenu)
            continue;
        const auto it = byAddress.find(functionCodeAddress(row));
        if (it == byAddress.end())
            continue;
        // Set before the values are compared; otherwise a key whose value equals the drive's would
        // be listed below as naming no parameter.
        it->second.named = true;
        const Given& g = it->second;
        const std::optional<uint16_t> drive = state[i].drive;
        // An unknown drive value never equals the given one, so such a row is listed.
        if (drive == g.value)
            continue;
        CompareRow c;
        c.row = i;
        c.code = parameterCode(row);
        c.name = std::string(row.Name);
        c.driveValue = drive;
        if (drive)
            c.driveText = printedValue(row, *drive);
        c.otherValue = g.value;
        c.otherText = printedValue(row, g.value);
        c.unit = std::string(row.Unit);
        // A repeated key is refused for the repetition alone, even when its last value would be
        // allowed, as the file does not say which one is meant.
        if (g.times > 1) {
            c.whyNot = captionFor("given %1 times in the file", "文件中出现 %1 次").arg(g.times).toStdString();
        } else {
            // The row is checked as if it held the other value, on a copy because the table is
            // read-only here; limits taken from other parameters come from `table`.
            VDX_code candidate = row;
            candidate.CurrentValue = g.value;
            candidate.CurrentValueValid = true;
            c.whyNot = valueDoubt(candidate, table);
        }
        c.writable = c.whyNot.empty();
        c.ticked = c.writable;
        out.push_back(std::move(c));
    }
    // The maps have no useful order, so the leftover keys are found by walking `other` again.
    for (std::size_t k = 0; k < other.size(); ++k) {
        const Given& g = givenAt(k);
        // A repeated key is listed once, at its first place; keys that matched a row were dealt
        // with above.
        if (g.first != k || g.named)
            continue;
        CompareRow c;
        c.code = other[k].key;
        c.otherValue = g.value;
        // No row means no format or unit to apply, so the plain number is shown. `row` stays empty
        // and `writable` false, which keeps the entry out of tickedValues.
        c.otherText = std::to_string(g.value);
        c.whyNot = captionFor("no such parameter in this model", "本机型无此参数").toStdString();
        if (g.times > 1)
            c.whyNot += captionFor("; given %1 times in the file", "；文件中出现 %1 次").arg(g.times).toStdString();
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<RowValue> tickedValues(std::span<const CompareRow> rows) {
    std::vector<RowValue> values;
    // A tick alone is not enough: `writable` is checked again, and `row` must be set before it is
    // dereferenced.
    for (const CompareRow& c : rows)
        if (c.ticked && c.writable && c.row)
            values.push_back({*c.row, c.otherValue});
    return values;
}

std::vector<RowValue> limitOrder(std::span<const VDX_code> table, std::span<const RowValue> values) {
    // A simulated drive: each value placed is stored here, so the following checks see the limits
    // as they would be after that write.
    std::vector<VDX_code> drive(table.begin(), table.end());
    std::vector<bool> placed(values.size(), false);
    std::vector<RowValue> order;
    order.reserve(values.size());
    // Passes repeat until one places nothing. Take a maximum of 5000 and the values upper limit
    // 6000, then maximum 6000: the first pass refuses the upper limit and places the maximum, the
    // second places the upper limit. Each further pass needs a value placed in the one before, so
    // the loop ends.
    for (bool progress = true; progress;) {
        progress = false;
        for (std::size_t k = 0; k < values.size(); ++k) {
            const RowValue& v = values[k];
            if (placed[k] || v.row >= drive.size())
                continue;
            VDX_code candidate = drive[v.row];
            candidate.CurrentValue = v.value;
            candidate.CurrentValueValid = true;
            if (!valueDoubt(candidate, drive).empty())
                continue;
            drive[v.row] = candidate;
            placed[k] = true;
            order.push_back(v);
            progress = true;
        }
    }
    // Values still refused, and those whose row is outside the table, are added here, so the
    // result holds each given entry exactly once.
    for (std::size_t k = 0; k < values.size(); ++k)
        if (!placed[k])
            order.push_back(values[k]);
    return order;
}

}  // namespace vdx
