/*
 * Turns typed text or chosen options into the 16-bit value of a parameter row, and lays out the
 * dialog that asks for them. Text goes through scaleDecimalText, which shifts the decimal point on
 * the digits without floating point; liveCheck judges the result against the row's limits and the
 * word's range, and commitNumber stores it only when that verdict is Ok. Options go from
 * layoutValueDialog, which lists and preselects them, to commitOptions, which adds the chosen ones
 * up. Both sides skip entries with the value -1, so a list position means the same option in each.
 * The row itself holds the state: CurrentValue with its CurrentValueValid flag.
 */
#include "values/value_edit.h"

#include <algorithm>
#include <limits>

#include "models/rules.h"
#include "values/value_text.h"

namespace vdx {

namespace {
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

// Bounds of the 16-bit word as the row reads it.
int64_t wordLow(bool isSigned) {
    return isSigned ? -32768 : 0;
}
int64_t wordHigh(bool isSigned) {
    return isSigned ? 32767 : 65535;
}

}  // namespace

// Drops the fraction, so rounds toward zero: -12.9 gives -12. Capping the magnitude at the int64
// maximum keeps both the cast and the negation from overflowing.
int64_t ScaledNumber::truncated() const {
    const int64_t magnitude = whole > static_cast<uint64_t>(kInt64Max) ? kInt64Max : static_cast<int64_t>(whole);
    return negative ? -magnitude : magnitude;
}

// Returns 1, 0 or -1 for above, equal or below, and counts the fraction that truncated() drops:
// 65535.5 is above 65535, and -0.5 is below 0.
int ScaledNumber::compare(int64_t bound) const {
    if (!negative) {
        if (bound < 0)
            return 1;
        const uint64_t b = static_cast<uint64_t>(bound);
        if (whole != b)
            return whole > b ? 1 : -1;
        return fraction ? 1 : 0;
    }
    if (bound >= 0)
        return -1;
    // Subtracting in unsigned arithmetic also works for the lowest int64, whose magnitude has no
    // signed counterpart.
    const uint64_t b = 0 - static_cast<uint64_t>(bound);  // magnitude of a negative bound
    if (whole != b)
        return whole > b ? -1 : 1;
    return fraction ? -1 : 0;
}

// Accepts an optional sign, digits and at most one point, with a digit on at least one side: "5."
// and ".5" pass; ".", "+", spaces and exponents give nothing. With 2 decimals "12.345" becomes
// whole 1234 with a fraction and the text "1234.5", while "5" becomes 500.
std::optional<ScaledNumber> scaleDecimalText(std::string_view text, int decimals) {
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::size_t intStart = pos;
    while (pos < text.size() && isDigit(text[pos])) ++pos;
    std::string whole(text.substr(intStart, pos - intStart));
    std::string_view fractionDigits;
    if (pos < text.size() && text[pos] == '.') {
        const std::size_t fracStart = ++pos;
        while (pos < text.size() && isDigit(text[pos])) ++pos;
        fractionDigits = text.substr(fracStart, pos - fracStart);
    }
    if (pos != text.size() || (whole.empty() && fractionDigits.empty()))
        return std::nullopt;

    // Move the point `decimals` places to the right, in the digits themselves.
    const std::size_t shift = static_cast<std::size_t>(std::max(decimals, 0));
    for (std::size_t i = 0; i < shift; ++i) whole += i < fractionDigits.size() ? fractionDigits[i] : '0';
    std::string rest(fractionDigits.substr(std::min(shift, fractionDigits.size())));

    // For a string of zeros the search returns npos, so min() erases the whole string. On the next
    // line npos + 1 wraps to 0, which empties the rest in the same way.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    rest.erase(std::min(rest.find_last_not_of('0') + 1, rest.size()));

    ScaledNumber out;
    for (char c : whole) {
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, since unsigned overflow would wrap to a small number that
        // could pass as valid. The number saturates instead, while the text still shows all the
        // digits.
        if (out.whole > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
            out.whole = std::numeric_limits<uint64_t>::max();
            break;
        }
        out.whole = out.whole * 10 + digit;
    }
    out.fraction = !rest.empty();
    // Zero has no sign, so "-0.00" yields the text "0"; compare() relies on this when it puts
    // every negative number below 0.
    out.negative = negative && (out.whole != 0 || out.fraction);
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on the operator+ chain.
    if (out.negative)
        out.text += '-';
    out.text += whole.empty() ? std::string_view("0") : std::string_view(whole);
    if (!rest.empty()) {
        out.text += '.';
        out.text += rest;
    }
    return out;
}

// liveCheck and commitNumber both scale by this count, so the number judged is the number stored.
int entryDecimals(std::string_view types) {
    return std::max(decimalsOf(types), 0);
}

std::string_view verdictText(Verdict verdict) {
    switch (verdict) {
        case Verdict::Null: return "Null";
        case Verdict::Err: return "err";
        case Verdict::Small: return "Data small!";
        case Verdict::Big: return "Big data!";
        case Verdict::Ok: return "OK";
    }
    // Reached only by a value that has no case above.
    return "err";
}

uint32_t verdictColour(Verdict verdict) {
    return verdict == Verdict::Ok ? 65280u : 255u;
}

Verdict liveCheck(const VDX_code& row, std::string_view text) {
    if (text.empty())
        return Verdict::Null;
    const std::optional<ScaledNumber> scaled = scaleDecimalText(text, entryDecimals(row.Types));
    if (!scaled)
        return Verdict::Err;
    // Clamped before narrowing, because a plain cast could wrap a huge entry into the row's
    // limits.
    const int32_t n = static_cast<int32_t>(std::clamp<int64_t>(scaled->truncated(), std::numeric_limits<int32_t>::min(),
                                                               std::numeric_limits<int32_t>::max()));
    // The row's limit is compared with the truncated number, the word's bound with the exact one.
    // On an unsigned row with minimum 0, "-0.4" truncates to 0 and passes the first test, but the
    // second makes it Small.
    if (row.MinValue > n || scaled->compare(wordLow(row.Signed)) < 0)
        return Verdict::Small;
    if (row.MaxValue < n || scaled->compare(wordHigh(row.Signed)) > 0)
        return Verdict::Big;
    return Verdict::Ok;
}

bool fitsWord(int64_t value, bool isSigned) {
    return value >= wordLow(isSigned) && value <= wordHigh(isSigned);
}

// Empty text clears the row, and a rejected entry leaves it as it was.
NumberCommit commitNumber(VDX_code& row, std::string_view text) {
    if (typeKind(row.Types) != TypeKind::Numeric)
        return {CommitOutcome::Unchanged, {}};
    if (text.empty()) {
        clearValue(row);
        return {CommitOutcome::Cleared, {}};
    }
    const std::optional<ScaledNumber> scaled = scaleDecimalText(text, entryDecimals(row.Types));
    if (!scaled)
        return {CommitOutcome::Rejected, "0 err"};
    // This message goes back with a stored value as well as with a rejected one.
    NumberCommit result{CommitOutcome::Rejected, scaled->text + " <nil>"};
    const int64_t value = scaled->truncated();
    // What the live check marks "Big data!" or "Data small!" is never stored:
    // a value its parameter does not allow must not reach the drive.
    if (!fitsWord(value, row.Signed) || liveCheck(row, text) != Verdict::Ok)
        return result;
    // A negative value is kept as its 16-bit two's complement: -5 is stored as 65531.
    row.CurrentValue = static_cast<uint16_t>(value);
    row.CurrentValueValid = true;
    result.outcome = CommitOutcome::Stored;
    return result;
}

// Each selection is a position among the group's options, not counting -1 entries. A missing,
// negative or too large position makes its group add 0.
uint16_t composeSelection(const VDX_code& row, std::span<const int> selections) {
    const TypeKind kind = typeKind(row.Types);
    std::vector<int32_t> chosen;
    for (std::size_t i = 0; i < row.Opt.size(); ++i) {
        if (i >= kOptionSlots) {
            logSurplusOptionGroup(i);
            continue;
        }
        const int k = i < selections.size() ? selections[i] : -1;
        int64_t value = 0;
        int seen = 0;
        for (const OptS& option : row.Opt[i]) {
            if (option.Value == -1)
                continue;
            if (seen++ == k) {
                value = option.Value;
                break;
            }
        }
        // Only the low 16 bits of the sum count, and the weight of group i
        // ("Dec" 10^i, "Bit" 2^i) holds 2^i, so the value modulo 2^(16-i)
        // gives the same sum without overflow for any option value.
        const int bits = kind == TypeKind::Hex ? 16 : 16 - static_cast<int>(i);
        // The zero of an unselected group is pushed too, so that the index in `chosen` stays the
        // group's index and gets the right weight. For group 3 of "Dec" or "Bit" the mask keeps 13
        // bits, so 8193 becomes 1.
        chosen.push_back(static_cast<int32_t>(value & ((int64_t{1} << bits) - 1)));
    }
    return static_cast<uint16_t>(composeOptionValue(kind, chosen) & 0xFFFF);
}

void commitOptions(VDX_code& row, std::span<const int> selections) {
    row.CurrentValue = composeSelection(row, selections);
    row.CurrentValueValid = true;
}

void clearValue(VDX_code& row) {
    row.CurrentValue = 0;
    row.CurrentValueValid = false;
}

// `y` runs down the dialog, 30 for each title and each list. One group with one title puts the
// title at 20, the list at 50 and the buttons at 80, with a height of 140.
ValueDialogLayout layoutValueDialog(const VDX_code& row, const ListRowTexts& list) {
    ValueDialogLayout layout;
    layout.caption = list.Code;
    const TypeKind kind = typeKind(row.Types);
    // An unknown type gets the number entry as well, though commitNumber leaves such a row
    // unchanged.
    if (kind != TypeKind::Hex && kind != TypeKind::Dec && kind != TypeKind::Bit) {
        layout.entry = EntryKind::Number;
        layout.hint = "Min:" + list.MinString + ",Max:" + list.MaxString + "。" + list.Unit;
        layout.editText = row.CurrentValueValid ? PrintValue(row) : std::string();
        layout.buttonsTop = 110;
        layout.height = 170;
        return layout;
    }

    layout.entry = EntryKind::Options;
    int y = 20;
    for (std::size_t i = 0; i < row.Opt.size(); ++i) {
        if (i >= kOptionSlots) {
            logSurplusOptionGroup(i);
            continue;
        }
        // Read without testing CurrentValueValid: a cleared row holds 0, so its lists preselect
        // the options for 0.
        const int32_t t = optionGroupValue(kind, row.CurrentValue, i);
        OptionListLayout group;
        for (const OptS& option : row.Opt[i]) {
            if (option.Value == -1) {
                group.titleShown = true;
                group.titleTop = y;
                // "%s%d:%s" of Types, i and the title; an empty title leaves the caption empty
                group.titleCaption = option.Name.empty()
                                         ? std::string()
                                         : std::string(row.Types) + std::to_string(i) + ":" + std::string(option.Name);
                y += 30;
                continue;
            }
            group.items.push_back(std::to_string(option.Value) + ":" + std::string(option.Name));
            group.values.push_back(option.Value);
            // There is no break, so among options with equal values the last one is selected.
            if (option.Value == t)
                group.selection = static_cast<int>(group.items.size()) - 1;
        }
        if (group.selection < 0 && !group.items.empty())
            group.selection = 0;
        group.listTop = y;
        y += 30;
        layout.lists.push_back(std::move(group));
    }
    layout.buttonsTop = y;
    layout.height = y + 60;
    return layout;
}

}  // namespace vdx
