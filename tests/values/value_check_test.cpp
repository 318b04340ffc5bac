// Values outside what their row allows: numbers beyond a limit (a plain one
// or another parameter's value), option values no option names, and that no
// value the value dialog can make from a table's options is ever called doubtful.
#include <gtest/gtest.h>

#include "models/catalogue.h"
#include "models/rules.h"
#include "support/languages.h"
#include "values/value_check.h"
#include "values/value_edit.h"
#include "values/value_text.h"

using namespace vdx;

namespace {

// The entry valued -1 is the group's title and no option, so this group names the values 0, 1 and
// 2.
constexpr OptS kSource[] = {{"Source", -1}, {"Keypad", 0}, {"Terminal", 1}, {"Communication", 2}};
constexpr OptS kDigit0[] = {{"Units", -1}, {"Off", 0}, {"On", 1}};
constexpr OptS kDigit1[] = {{"Tens", -1}, {"A", 0}, {"B", 1}, {"C", 2}};
constexpr OptS kTitleOnly[] = {{"Reserved", -1}};
constexpr OptGroup kHexGroups[] = {OptGroup(kSource)};
// In a Dec row group 0 names the units digit and group 1 the tens: 21 reads as "On" and "C", while
// 12 has the units digit 2, which kDigit0 does not name.
constexpr OptGroup kDecGroups[] = {OptGroup(kDigit0), OptGroup(kDigit1)};
// Group g stands for bit g. The middle group has a title but no options, so bit 1 may be 0 or 1: 7
// passes, while 8 sets bit 3, past the three groups.
constexpr OptGroup kBitGroups[] = {OptGroup(kDigit0), OptGroup(kTitleOnly), OptGroup(kDigit0)};

// Limits are given as stored words, before the decimals of the type apply: 5000 with "0.01" is
// shown as 50.00.
VDX_code param(uint16_t group, uint16_t serial, std::string_view types, int32_t min, int32_t max,
               bool isSigned = false) {
    VDX_code r;
    r.GroupAddr = group;
    r.SerialAddr = serial;
    r.Types = types;
    r.MinValue = min;
    r.MaxValue = max;
    r.Signed = isSigned;
    return r;
}

// Both limits are 0, yet a Hex row holding 2 is expected to raise no doubt: option rows are judged
// by their options, not by MinValue and MaxValue.
VDX_code options(std::string_view types, OptGroupList groups) {
    VDX_code r = param(0xF0, 2, types, 0, 0);
    r.Opt = groups;
    return r;
}

// Works on a copy, so a case can give table[2] another value while the table that valueDoubt
// searches stays as it is.
VDX_code with(VDX_code r, uint16_t value, bool valid = true) {
    r.CurrentValue = value;
    r.CurrentValueValid = valid;
    return r;
}

}  // namespace

TEST(ValueCheck, DoubtfulValues) {
    const vdxtest::LanguageScope english("en");
    // P0.14, the maximum frequency, limits P0.16 (refMax), and P0.18 its minimum (refMin)
    VDX_code table[] = {
        with(param(0xF0, 14, "0.01", 5000, 60000), 4000),
        with(param(0xF0, 18, "0.01", 0, 60000), 1000),
        param(0xF0, 16, "0.01", kLimitReferenceOffset * -1 + 0xF012, kLimitReferenceOffset + 0xF00E),
        param(0xF0, 20, "0.01", kLimitReferenceOffset * -1 + 0xF013, kLimitReferenceOffset + 0xF015),  // no such rows
        param(0xF0, 22, "0.01", kLimitReferenceOffset * -1 + 0xF017, kLimitReferenceOffset + 0xF017),
        param(0xF0, 23, "0.01", 0, 60000),  // no value
    };
    struct Case {
        const char* what;
        VDX_code row;
        const char* doubt;
    };
    // Values are raw words. In a signed row 0xFC17 is 64535 - 65536 = -1001, one below the limit
    // -1000, and 0xFC18 is the limit itself. A referenced limit is the other row's current value:
    // 0xF00E means group 0xF0, serial 14, whose value 4000 gives "P0-14 = 40.00", though that
    // row's own minimum is 5000.
    const Case cases[] = {
        {"within", with(param(0xF0, 1, "0.01", 0, 5000), 5000), ""},
        {"above", with(param(0xF0, 1, "0.01", 0, 5000), 5001), "above its maximum 50.00"},
        {"below", with(param(0xF0, 1, "", 10, 20), 9), "below its minimum 10"},
        {"a word too big", with(param(0xF0, 1, "0.1", 0, 30000), 65535), "above its maximum 3000.0"},
        {"signed below", with(param(0xB5, 1, "0.1", -1000, 1000, true), 0xFC17), "below its minimum -100.0"},
        {"signed within", with(param(0xB5, 1, "0.1", -1000, 1000, true), 0xFC18), ""},
        {"above a referenced maximum", with(table[2], 4001), "above its maximum P0-14 = 40.00"},
        {"at a referenced maximum", with(table[2], 4000), ""},
        {"below a referenced minimum", with(table[2], 999), "below its minimum P0-18 = 10.00"},
        {"a limit naming no row is not checked", with(table[3], 65535), ""},
        {"a limit naming a row without a value is not checked", with(table[4], 65535), ""},
        {"not valid", with(param(0xF0, 1, "", 10, 20), 9, false), ""},
        {"unknown type", with(param(0xF0, 1, "0.5", 10, 20), 9), ""},
        {"an option", with(options("Hex", kHexGroups), 2), ""},
        {"no such option", with(options("Hex", kHexGroups), 4000), "4000 matches no option"},
        {"digits that options name", with(options("Dec", kDecGroups), 21), ""},
        {"a digit no option names", with(options("Dec", kDecGroups), 12), "Dec0 = 2: no such option"},
        {"digits past the groups", with(options("Dec", kDecGroups), 121), "121 goes past the option groups"},
        {"bits that options name; a group without options takes any", with(options("Bit", kBitGroups), 7), ""},
        {"bits past the groups", with(options("Bit", kBitGroups), 8), "8 goes past the option groups"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(valueDoubt(c.row, table), c.doubt) << c.what;
    }
    // 99 is above the maximum 20, but a row with FirstMenu set is not checked.
    VDX_code header = with(param(0xF0, 0, "", 10, 20), 99);
    header.FirstMenu = true;
    EXPECT_EQ(valueDoubt(header, table), "");

    // The message follows the language in force at the call; the parameter code and the scaled
    // number stay the same.
    const vdxtest::LanguageScope chinese("cn");
    EXPECT_EQ(valueDoubt(with(table[2], 4001), table), "高于最大值 P0-14 = 40.00");
    EXPECT_EQ(valueDoubt(with(options("Hex", kHexGroups), 4000), table), "4000 不对应任何选项");
}

// Whatever the dialog composes from a table's options, and a number at either
// plain limit, is never doubtful.
TEST(ValueCheck, NothingTheDialogMakesIsDoubtful) {
    nameModelTables();
    for (const CatalogueEntry& entry : catalogue()) {
        SCOPED_TRACE(std::string(entry.tableName));
        const std::span<const VDX_code> table = entry.table->VDX_code;
        std::size_t checked = 0;
        for (const VDX_code& original : table) {
            if (original.FirstMenu)
                continue;
            VDX_code r = original;
            r.CurrentValueValid = true;
            const TypeKind kind = typeKind(r.Types);
            if (kind == TypeKind::Numeric) {
                for (const int32_t limit : {r.MinValue, r.MaxValue}) {
                    // A reference is no number to store, and a limit outside the 16-bit word would
                    // turn into another number in the cast below, so neither can be tried as a
                    // value.
                    if (minReference(limit) || maxReference(limit) || !fitsWord(limit, r.Signed))
                        continue;
                    r.CurrentValue = static_cast<uint16_t>(limit);
                    EXPECT_EQ(valueDoubt(r, table), "") << parameterCode(r) << " at " << limit;
                    ++checked;
                }
            } else if (kind != TypeKind::Unknown) {
                const std::size_t groups = std::min(r.Opt.size(), kOptionSlots);
                for (std::size_t g = 0; g < groups; ++g) {
                    // One entry of the group is its title, so a group of four entries has the
                    // picks 0 to 2; a title alone gives none.
                    for (int pick = 0; pick + 1 < int(r.Opt[g].size()); ++pick) {
                        // One group is varied at a time while the others stay on their first
                        // option, which keeps the number of values small but still reaches every
                        // option of the first kOptionSlots groups.
                        std::vector<int> selections(groups, 0);
                        selections[g] = pick;
                        r.CurrentValue = composeSelection(r, selections);
                        EXPECT_EQ(valueDoubt(r, table), "") << parameterCode(r) << " value " << r.CurrentValue;
                        ++checked;
                    }
                }
            }
        }
        // Guards against passing on nothing: a table whose rows were all skipped would otherwise
        // meet no expectation.
        EXPECT_GT(checked, 0u);
    }
}
