// The typed text of the value-setting dialog against every row of every
// compiled table: the exact decimal scaling, the live check and the commit of
// a number entry, the text of the stored value read back, and for option rows
// the text and the selections of a raw value.
//
// Input: two bytes choose the row (little-endian, modulo the number of rows),
// the rest is the typed text.
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/catalogue.h"
#include "models/rules.h"
#include "values/value_edit.h"
#include "values/value_text.h"

using namespace vdx;

namespace {

// Filled once by LLVMFuzzerInitialize, before the first input, with pointers into the catalogue's
// tables. It must not be empty, as the row choice takes a remainder by its size. The order of the
// tables decides which row an input means, so a saved input can reach another row after the tables
// change.
std::vector<const VDX_code*> allRows;

// The typed text is a view without a closing zero, so it is printed by its length.
[[noreturn]] void fail(const VDX_code& row, std::string_view text, const char* what) {
    std::fprintf(stderr, "fuzz_value_text: %s\n  row %04X types \"%.*s\" signed %d min %d max %d\n  text \"%.*s\"\n",
                 what, static_cast<unsigned>(functionCodeAddress(row)), static_cast<int>(row.Types.size()),
                 row.Types.data(), row.Signed ? 1 : 0, row.MinValue, row.MaxValue, static_cast<int>(text.size()),
                 text.data());
    std::abort();
}

// Uses the names `row` and `text` from the place it stands in, so a function that checks anything
// must have both.
#define CHECK(cond)                                  \
    do {                                             \
        if (!(cond))                                 \
            fail(row, text, "check failed: " #cond); \
    } while (0)

// The scaled number of `text`, worked out another way: the digits as one
// string with the point moved, read into 128 bits.
struct Reference {
    bool negative = false;
    uint64_t whole = 0;  // saturated
    bool fraction = false;
    std::string text;
};

// Example: "-1.25" with 1 decimal gives the digits 125 and the point after 1; moved to 2 it splits
// them into 12 and 5, so the text is "-12.5" with a fraction. Nothing is returned for a second
// point, another character or no digit at all.
std::optional<Reference> reference(std::string_view text, int decimals) {
    std::size_t i = 0;
    bool minus = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        minus = text[i++] == '-';
    std::string digits;
    std::size_t point = std::string::npos;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            digits += c;
        else if (c == '.' && point == std::string::npos)
            point = digits.size();
        else
            return std::nullopt;
    }
    if (digits.empty())
        return std::nullopt;
    if (point == std::string::npos)
        point = digits.size();
    point += static_cast<std::size_t>(decimals);
    // Zeros fill the places the point has moved past: "7" with 2 decimals becomes 700.
    if (digits.size() < point)
        digits.append(point - digits.size(), '0');
    std::string whole = digits.substr(0, point);
    std::string rest = digits.substr(point);
    while (!whole.empty() && whole.front() == '0') whole.erase(0, 1);
    while (!rest.empty() && rest.back() == '0') rest.pop_back();

    Reference r;
    unsigned __int128 value = 0;
    // Leading zeros are gone, so the length tells the size: 30 digits stay below 10^30, well
    // within 128 bits, and longer numbers skip the loop and saturate.
    bool saturated = whole.size() > 30;
    for (std::size_t k = 0; !saturated && k < whole.size(); ++k)
        value = value * 10 + static_cast<unsigned>(whole[k] - '0');
    if (value > std::numeric_limits<uint64_t>::max())
        saturated = true;
    r.whole = saturated ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(value);
    r.fraction = !rest.empty();
    // A minus before zero is dropped: "-0.00" reads as plain 0.
    r.negative = minus && (!whole.empty() || r.fraction);
    r.text = (r.negative ? "-" : "") + (whole.empty() ? std::string("0") : whole) + (rest.empty() ? "" : "." + rest);
    return r;
}

bool plainMin(int32_t v) {
    return !minReference(v).has_value();
}
bool plainMax(int32_t v) {
    return !maxReference(v).has_value();
}

// Options of group `g` whose value matches `t` (titles left out).
bool groupHas(const OptGroup& group, int32_t t) {
    for (const OptS& o : group)
        if (o.Value != -1 && o.Value == t)
            return true;
    return false;
}

// `text` serves only the failure report; the value under test is `raw`, set on a copy so that the
// table's row stays as it is.
void checkOptions(const VDX_code& source, std::string_view text, uint16_t raw) {
    VDX_code row = source;
    row.CurrentValue = raw;
    row.CurrentValueValid = true;
    const TypeKind kind = typeKind(row.Types);
    const std::string shown = PrintValue(row);
    const ValueDialogLayout layout = layoutValueDialog(row, {});
    CHECK(layout.entry == EntryKind::Options);
    CHECK(layout.lists.size() == std::min(row.Opt.size(), kOptionSlots));
    std::vector<int> selections;
    bool everyGroupMatches = !row.Opt.empty() && row.Opt.size() <= kOptionSlots;
    for (std::size_t i = 0; i < layout.lists.size(); ++i) {
        const OptionListLayout& list = layout.lists[i];
        CHECK(list.items.size() == list.values.size());
        CHECK(list.selection >= -1 && list.selection < static_cast<int>(list.items.size()));
        CHECK((list.selection == -1) == list.items.empty());
        selections.push_back(list.selection);
        // A list with items has a selection even when no option matches, so the match is looked up
        // in the group's options themselves.
        if (!groupHas(row.Opt[i], optionGroupValue(kind, raw, i)))
            everyGroupMatches = false;
    }
    if (!everyGroupMatches)
        return;
    // Every group shows the raw value's own option: choosing those again
    // composes the raw value wherever the groups can hold it.
    const std::size_t groups = row.Opt.size();
    // Matching groups may still show only part of the value. Bit rows have room for one bit in
    // each group: three groups hold 0 to 7, so 9 is not expected back. From 16 groups on any raw
    // value fits, and testing that first keeps the shift in range.
    bool holds = false;
    if (kind == TypeKind::Hex)
        holds = groups == 1;
    else if (kind == TypeKind::Bit)
        holds = groups >= 16 || raw < (1u << groups);
    else if (kind == TypeKind::Dec) {
        // One decimal digit for each group: two groups give the limit 100, so 99 is held and 100
        // is not. The loop stops once the limit passes 65535, so many groups cannot overflow it.
        uint64_t limit = 1;
        for (std::size_t i = 0; i < groups && limit <= 0xFFFF; ++i) limit *= 10;
        holds = raw < limit;
    }
    if (holds)
        CHECK(composeSelection(row, selections) == raw);
    CHECK(!shown.empty());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    nameModelTables();
    for (const CatalogueEntry& entry : catalogue())
        for (const VDX_code& r : entry.table->VDX_code) allRows.push_back(&r);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const VDX_code& row = *allRows[(data[0] | (static_cast<std::size_t>(data[1]) << 8)) % allRows.size()];
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
    const TypeKind kind = typeKind(row.Types);
    const int decimals = entryDecimals(row.Types);
    CHECK(decimals >= 0 && decimals <= 4);

    // The exact scaling agrees with the reference reading.
    const std::optional<ScaledNumber> scaled = scaleDecimalText(text, decimals);
    const std::optional<Reference> ref = reference(text, decimals);
    // Both must accept or both refuse, so `ref` can be read below wherever `scaled` holds a
    // number.
    CHECK(scaled.has_value() == ref.has_value());
    if (scaled) {
        CHECK(scaled->negative == ref->negative);
        CHECK(scaled->whole == ref->whole);
        CHECK(scaled->fraction == ref->fraction);
        CHECK(scaled->text == ref->text);
        // Its own text reads back as the same number.
        const std::optional<ScaledNumber> again = scaleDecimalText(scaled->text, 0);
        CHECK(again && again->negative == scaled->negative && again->whole == scaled->whole &&
              again->fraction == scaled->fraction && again->text == scaled->text);
        // Truncating cuts toward zero, so 12.5 lies above its 12 and -12.5 below its -12; without
        // a fraction both are equal. A whole part beyond int64_t is excused from this.
        CHECK(scaled->compare(scaled->truncated()) == (scaled->fraction ? (scaled->negative ? -1 : 1) : 0) ||
              scaled->whole > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()));
    }

    const Verdict verdict = liveCheck(row, text);
    CHECK((verdict == Verdict::Null) == text.empty());
    CHECK((verdict == Verdict::Err) == (!text.empty() && !scaled));

    VDX_code edited = row;
    const NumberCommit commit = commitNumber(edited, text);
    if (kind != TypeKind::Numeric) {
        CHECK(commit.outcome == CommitOutcome::Unchanged);
        CHECK(edited.CurrentValue == row.CurrentValue && edited.CurrentValueValid == row.CurrentValueValid);
        if (kind != TypeKind::Unknown) {
            // A readable number gives its low 16 bits, so a scaled 70000 tests 4464 and -1 tests
            // 65535; other text gives the input's size.
            const uint16_t raw = scaled ? static_cast<uint16_t>(scaled->truncated()) : static_cast<uint16_t>(size);
            checkOptions(row, text, raw);
        }
        return 0;
    }
    if (text.empty()) {
        CHECK(commit.outcome == CommitOutcome::Cleared && !edited.CurrentValueValid && edited.CurrentValue == 0);
        return 0;
    }
    if (!scaled) {
        CHECK(commit.outcome == CommitOutcome::Rejected && commit.echo == "0 err");
        return 0;
    }
    // Comes before the outcome: a readable number is echoed this way even when it is refused.
    CHECK(commit.echo == scaled->text + " <nil>");
    const int64_t value = scaled->truncated();
    CHECK(commit.outcome ==
          (fitsWord(value, row.Signed) && verdict == Verdict::Ok ? CommitOutcome::Stored : CommitOutcome::Rejected));

    if (verdict == Verdict::Ok) {
        // Accepted: within the row's limits and its 16-bit word.
        CHECK(commit.outcome == CommitOutcome::Stored);
        CHECK(fitsWord(value, row.Signed));
        CHECK(!plainMin(row.MinValue) || value >= row.MinValue);
        CHECK(!plainMax(row.MaxValue) || value <= row.MaxValue);
    } else {
        CHECK(verdict == Verdict::Small || verdict == Verdict::Big);
        // Refused although the truncated number is inside every bound: only a
        // cut-off fraction past a word bound may do that.
        const bool inside = fitsWord(value, row.Signed) && value >= row.MinValue && value <= row.MaxValue;
        if (inside)
            CHECK(scaled->fraction && (value == (row.Signed ? -32768 : 0) || value == (row.Signed ? 32767 : 65535)));
    }
    if (commit.outcome != CommitOutcome::Stored)
        return 0;
    CHECK(edited.CurrentValueValid);
    // The word is read by the row's sign: -5 is kept as 65531 and must come back as -5.
    CHECK(rawValue(edited.CurrentValue, row.Signed) == value);

    // The stored value's text reads back as the same raw value.
    const std::string shown = PrintValue(edited);
    CHECK(!shown.empty());
    // Starts from the table's row, not from `edited`, so that the value has to come from the text.
    VDX_code reread = row;
    const NumberCommit back = commitNumber(reread, shown);
    CHECK(back.outcome == CommitOutcome::Stored);
    CHECK(reread.CurrentValue == edited.CurrentValue);
    const std::optional<ScaledNumber> shownScaled = scaleDecimalText(shown, decimals);
    CHECK(shownScaled && !shownScaled->fraction);
    if (verdict == Verdict::Ok)
        CHECK(liveCheck(row, shown) == Verdict::Ok);
    const ValueDialogLayout layout = layoutValueDialog(edited, {});
    CHECK(layout.entry == EntryKind::Number && layout.editText == shown);
    return 0;
}
