#pragma once
// Value editing without widgets: exact decimal scaling of typed text, the live
// range check, storing a typed number or a composed option value, and the
// layout of the value-setting dialog for one parameter.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "models/vdx_types.h"

namespace vdx {

// A typed decimal number times the scale factor of a type, held exactly.
struct ScaledNumber {
    bool negative = false;  // only for a value other than zero
    uint64_t whole = 0;     // magnitude truncated toward zero; saturates at UINT64_MAX
    bool fraction = false;  // non-zero digits below the units were cut off
    std::string text;       // exact decimal text: "1234.5", "-5", "29"

    // Truncated toward zero, saturated to the int64 range.
    int64_t truncated() const;
    // -1, 0 or 1 as the exact scaled number is below, at or above `bound`.
    int compare(int64_t bound) const;
};

// Reads `text` as an optional sign, digits and an optional point with digits
// (at least one digit in all) and multiplies it by 10^decimals exactly, in
// decimal. Any other text (blanks, exponents, "inf") gives nothing.
std::optional<ScaledNumber> scaleDecimalText(std::string_view text, int decimals);

// Decimal places a typed number is scaled by for a Types text: those of the
// numeric types, 0 for any other type.
int entryDecimals(std::string_view types);

// Verdicts of the live check, first match wins in this order.
enum class Verdict { Null, Err, Small, Big, Ok };

std::string_view verdictText(Verdict verdict);  // "Null", "err", "Data small!", "Big data!", "OK"
uint32_t verdictColour(Verdict verdict);        // 255 (red) or 65280 (green), low byte red

// Checks the typed text of a number entry against the row's MinValue and
// MaxValue (as stored; references are not looked up) and its 16-bit range.
Verdict liveCheck(const VDX_code& row, std::string_view text);

// Whether a value taken from a typed number fits the row's 16-bit word.
bool fitsWord(int64_t value, bool isSigned);

enum class CommitOutcome {
    Stored,     // the value is in CurrentValue and valid
    Cleared,    // empty text: the value is no longer valid
    Rejected,   // not a number, outside the row's limits or its word (liveCheck not Ok): row unchanged
    Unchanged,  // a type without a number entry: row unchanged
};

struct NumberCommit {
    CommitOutcome outcome = CommitOutcome::Unchanged;
    // Standard-output line of the commit (the scaled number and "<nil>", or
    // "0 err" for a text that is not a number); empty when nothing was read.
    std::string echo;
};

// OK on a number entry: stores the typed number, truncated toward zero, as
// the row's raw value (a negative one as its two's complement), when the live
// check finds it Ok; a number it marks "Big data!" or "Data small!" is
// rejected.
NumberCommit commitNumber(VDX_code& row, std::string_view text);

// The value of an option type composed from the selection index of each
// option list (selection k of list i is the k-th option of group i; a list
// without a valid selection adds nothing), wrapped to 16 bits. Groups past
// the dialog's slots are logged and left out.
uint16_t composeSelection(const VDX_code& row, std::span<const int> selections);

// OK on option lists: stores composeSelection and makes the value valid.
void commitOptions(VDX_code& row, std::span<const int> selections);

// "clean up": value 0, not valid.
void clearValue(VDX_code& row);

// The list row texts the dialog shows (from TTempItem of the same index).
struct ListRowTexts {
    std::string Code;
    std::string MinString;
    std::string MaxString;
    std::string Unit;
};

// Title text and option list of one option group.
struct OptionListLayout {
    bool titleShown = false;
    int titleTop = 0;
    std::string titleCaption;        // "%s%d:%s" of Types, i and the title; empty for an empty title
    std::vector<std::string> items;  // "%d:%s" of each option's Value and Name
    std::vector<int32_t> values;     // Value of each item
    int selection = -1;              // the item matching the current value, else 0; -1 for no items
    int listTop = 0;
};

enum class EntryKind { Number, Options };

// Where SetValue puts each widget of the dialog, and what it shows.
struct ValueDialogLayout {
    EntryKind entry = EntryKind::Number;
    std::string caption;  // the list row's Code
    // Number entry: message line, hint (title text 0), edit, buttons.
    int messageTop = 20;
    int hintTop = 50;
    std::string hint;  // "Min:%s,Max:%s。%s"
    int editTop = 80;
    std::string editText;  // PrintValue when valid, else empty
    // Option entry: one entry per shown group (at most 16).
    std::vector<OptionListLayout> lists;
    int buttonsTop = 0;
    int height = 0;  // client height of the dialog
};

// Lays the dialog out for `row` (number entry unless Types is "Hex", "Dec" or
// "Bit"); logs the groups past the slots.
ValueDialogLayout layoutValueDialog(const VDX_code& row, const ListRowTexts& list);

}  // namespace vdx
