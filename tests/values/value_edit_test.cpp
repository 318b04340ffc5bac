/*
 * Follows a value between the dialog and the 16-bit word a parameter row stores. Typed text is
 * first scaled as exact decimal digits, then judged against the row's limits and the word's range,
 * and at commit it is stored, rejected or used to clear the row. Picked options take another path:
 * each group's choice is weighted by the row's type and the sum is cut to 16 bits. The layout
 * tests go the opposite way, from a stored word to the edit text or the preselected options, and
 * fix the pixel positions. Rows and most option groups come from the fixtures.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "values/value_edit.h"
#include "support/log_capture.h"
#include "values/value_fixtures.h"

using namespace fixtures;
using vdx::CommitOutcome;
using vdx::Verdict;

// Scaling moves the decimal point in the digits instead of multiplying a double: 0.29 * 100 in
// binary floating point is just below 29 and would truncate to 28.
TEST(Scaling, ExactDecimalDigits) {
    struct Case {
        const char* text;
        int decimals;
        std::optional<std::string> scaled;  // nothing: not a number
        int64_t truncated;
    };
    // The scaled text loses needless zeros ("007.50" with one decimal is "75") but keeps the
    // fraction and its sign: "-0.001" with two decimals stays "-0.1", though it truncates to 0.
    // Numbers too long for int64_t saturate when truncated, at the same magnitude on both sides,
    // so the lower end is -max and not min.
    const Case cases[] = {
        {"0.29", 2, "29", 29},
        {"12.345", 2, "1234.5", 1234},
        {"-12.345", 2, "-1234.5", -1234},
        {"50", 2, "5000", 5000},
        {"5", 1, "50", 50},
        {".5", 1, "5", 5},
        {"5.", 1, "50", 50},
        {"+7", 0, "7", 7},
        {"-0", 0, "0", 0},
        {"-0.001", 2, "-0.1", 0},
        {"007.50", 1, "75", 75},
        {"0.1", 0, "0.1", 0},
        {"1.0001", 4, "10001", 10001},
        {"655.35", 2, "65535", 65535},
        {"-327.68", 2, "-32768", -32768},
        {"0.000000000000000000000000000001", 4, "0.00000000000000000000000001", 0},
        {"99999999999999999999999", 0, "99999999999999999999999", std::numeric_limits<int64_t>::max()},
        {"-99999999999999999999999", 0, "-99999999999999999999999", -std::numeric_limits<int64_t>::max()},
        // anything else is not a number
        {"", 0, std::nullopt, 0},
        {".", 0, std::nullopt, 0},
        {"-", 0, std::nullopt, 0},
        {"+", 0, std::nullopt, 0},
        {"-.", 2, std::nullopt, 0},
        {"1e3", 0, std::nullopt, 0},
        {" 5", 0, std::nullopt, 0},
        {"5 ", 0, std::nullopt, 0},
        {"1,5", 1, std::nullopt, 0},
        {"5.5.5", 1, std::nullopt, 0},
        {"--5", 0, std::nullopt, 0},
        {"0x10", 0, std::nullopt, 0},
        {"inf", 0, std::nullopt, 0},
        {"nan", 0, std::nullopt, 0},
        {"\xEF\xBC\x91", 0, std::nullopt, 0},  // a full-width digit one
        {"abc", 0, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto scaled = vdx::scaleDecimalText(c.text, c.decimals);
        // This must stop the test on a mismatch, since the lines below dereference both optionals.
        // For texts that are not numbers the truncated column is a filler that is not compared.
        ASSERT_EQ(scaled.has_value(), c.scaled.has_value());
        if (!scaled)
            continue;
        EXPECT_EQ(scaled->text, *c.scaled);
        EXPECT_EQ(scaled->truncated(), c.truncated);
    }
}

// compare gives -1, 0 or 1 for the number below, at or above the bound, and counts the fraction:
// -32768.5 is below -32768, although truncating it would make the two equal.
TEST(Scaling, ComparesExactlyWithBounds) {
    // Dereferences without a check, so it may be given number texts only.
    auto scaled = [](const char* text) { return *vdx::scaleDecimalText(text, 0); };
    EXPECT_EQ(scaled("-32768.5").compare(-32768), -1);
    EXPECT_EQ(scaled("-32768").compare(-32768), 0);
    EXPECT_EQ(scaled("-32767.9").compare(-32768), 1);
    EXPECT_EQ(scaled("32767.5").compare(32767), 1);
    EXPECT_EQ(scaled("-0.5").compare(0), -1);
    EXPECT_EQ(scaled("-0").compare(0), 0);
    EXPECT_EQ(scaled("0.5").compare(0), 1);
    EXPECT_EQ(scaled("5").compare(-3), 1);
    // Truncation would saturate this number to -max, which is one above min, and the answer would
    // come out as 1. The comparison therefore has to work on the digits.
    EXPECT_EQ(scaled("-99999999999999999999999").compare(std::numeric_limits<int64_t>::min()), -1);
}

TEST(LiveCheck, Verdicts) {
    // A reference is stored as a number far outside the word: this one is 61458 - 131072 = -69614,
    // and refMax is 61454 + 131072 = 192526. As plain limits they can exclude no 16-bit value.
    constexpr int32_t refMin = 0xF012 - 0x20000;  // lower limit taken from P0.18
    constexpr int32_t refMax = 0xF00E + 0x20000;  // upper limit taken from P0.14
    struct Case {
        VDX_code row;
        const char* text;
        Verdict verdict;
    };
    // Two tests with different rounding meet here. The row's limits see the truncated number, so
    // "-100.01" at "0.1" becomes -1000.1, then -1000, and passes. The word's range sees the exact
    // one, so "655.351" at "0.01" is 65535.1 and too big, and "-0.5" in an unsigned row is too
    // small although it truncates to 0.
    const Case cases[] = {
        {numeric("", false, 0, 65000), "", Verdict::Null},
        {numeric("", false, 0, 65000), "abc", Verdict::Err},
        {numeric("", false, 0, 65000), "1e3", Verdict::Err},
        {numeric("", false, 0, 65000), "-", Verdict::Err},
        {numeric("", false, 0, 65000), "65000", Verdict::Ok},
        {numeric("", false, 0, 65000), "65001", Verdict::Big},
        {numeric("", false, 0, 65000), "65535", Verdict::Big},
        {numeric("", false, 0, 65000), "-1", Verdict::Small},
        {numeric("", false, 0, 65000), "-0.5", Verdict::Small},
        {numeric("", false, 0, 65000), "0", Verdict::Ok},
        // references take part as stored: only the 16-bit range acts
        {numeric("0.01", false, refMin, refMax), "655.35", Verdict::Ok},
        {numeric("0.01", false, refMin, refMax), "655.351", Verdict::Big},
        {numeric("0.01", false, refMin, refMax), "655.36", Verdict::Big},
        {numeric("0.01", false, refMin, refMax), "-0.001", Verdict::Small},
        {numeric("0.01", false, refMin, refMax), "0", Verdict::Ok},
        {numeric("0.01", false, refMin, refMax), "99999999999999999999", Verdict::Big},
        {numeric("0.01", false, refMin, refMax), "-99999999999999999999", Verdict::Small},
        // signed: the limits, then -32768 .. 32767
        {numeric("0.1", true, -1000, 1000), "-100", Verdict::Ok},
        {numeric("0.1", true, -1000, 1000), "-100.01", Verdict::Ok},  // -1000.1 truncates to -1000
        {numeric("0.1", true, -1000, 1000), "-100.1", Verdict::Small},
        {numeric("0.1", true, -1000, 1000), "100.1", Verdict::Big},
        {numeric("", true, refMin, refMax), "-32768", Verdict::Ok},
        {numeric("", true, refMin, refMax), "-32769", Verdict::Small},
        {numeric("", true, refMin, refMax), "-32768.5", Verdict::Small},
        {numeric("", true, refMin, refMax), "32767", Verdict::Ok},
        {numeric("", true, refMin, refMax), "32767.5", Verdict::Big},
        {numeric("", true, refMin, refMax), "32768", Verdict::Big},
        {numeric("", true, -5, 5), "-5", Verdict::Ok},
        {numeric("", true, -4, 5), "-5", Verdict::Small},
        // the scaled number meets the limits: 5 of "0.1" is 50
        {numeric("0.1", false, 0, 49), "5", Verdict::Big},
        {numeric("0.1", false, 0, 50), "5", Verdict::Ok},
        {numeric("0.1", false, 51, 100), "5", Verdict::Small},
        // a plain limit past the word: the word decides
        {numeric("", false, -65536, 131071), "70000", Verdict::Big},
        // a type code outside the eight: read with scale 1
        {numeric("weird", false, 0, 10), "5", Verdict::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row.Types) + " '" + c.text + "'");
        EXPECT_EQ(vdx::liveCheck(c.row, c.text), c.verdict);
    }
}

TEST(LiveCheck, TextsAndColours) {
    EXPECT_EQ(vdx::verdictText(Verdict::Null), "Null");
    EXPECT_EQ(vdx::verdictText(Verdict::Err), "err");
    EXPECT_EQ(vdx::verdictText(Verdict::Small), "Data small!");
    EXPECT_EQ(vdx::verdictText(Verdict::Big), "Big data!");
    EXPECT_EQ(vdx::verdictText(Verdict::Ok), "OK");
    // Empty input shares the colour of the real errors; just Ok has a colour of its own.
    for (Verdict v : {Verdict::Null, Verdict::Err, Verdict::Small, Verdict::Big})
        EXPECT_EQ(vdx::verdictColour(v), 255u);
    EXPECT_EQ(vdx::verdictColour(Verdict::Ok), 65280u);
}

// A commit stores the scaled number truncated toward zero, as a two's complement word: "0.29" at
// "0.01" stores 29, and -5 in a signed row stores 0xFFFB. A rejected text leaves both the value
// and its valid flag alone, while an empty one resets both.
TEST(CommitNumber, StoresRejectsAndClears) {
    struct Case {
        VDX_code row;
        const char* text;
        CommitOutcome outcome;
        uint16_t value;  // CurrentValue afterwards
        bool valid;      // CurrentValueValid afterwards
        // The scaled number before truncation, so "-0.05" at "0.1" echoes "-0.5" although 0 is
        // stored. Rejected numbers are echoed too; text that is no number gives "0 err", and
        // clearing or an unchanged row gives nothing.
        const char* echo;
    };
    // every row starts valid with 1234, so an unchanged row is visible
    const Case cases[] = {
        {numeric("0.01", false, 0, 60000, 1234, true), "12.345", CommitOutcome::Stored, 1234, true, "1234.5 <nil>"},
        {numeric("0.01", false, 0, 60000, 1234, true), "0.29", CommitOutcome::Stored, 29, true, "29 <nil>"},
        {numeric("0.01", false, 0, 60000, 1234, true), "50", CommitOutcome::Stored, 5000, true, "5000 <nil>"},
        {numeric("", true, -100, 100, 1234, true), "-5", CommitOutcome::Stored, 0xFFFB, true, "-5 <nil>"},
        {numeric("", true, -32768, 32767, 1234, true), "-32768", CommitOutcome::Stored, 0x8000, true, "-32768 <nil>"},
        {numeric("", true, -32768, 32767, 1234, true), "32767", CommitOutcome::Stored, 0x7FFF, true, "32767 <nil>"},
        {numeric("0.1", true, -100, 100, 1234, true), "-0.05", CommitOutcome::Stored, 0, true, "-0.5 <nil>"},
        // marked "Big data!" or "Data small!" though it fits the word: never stored
        {numeric("", false, 0, 65000, 1234, true), "65535", CommitOutcome::Rejected, 1234, true, "65535 <nil>"},
        {numeric("", false, 0, 65000, 1234, true), "65001", CommitOutcome::Rejected, 1234, true, "65001 <nil>"},
        {numeric("", false, 0, 65000, 1234, true), "65535.9", CommitOutcome::Rejected, 1234, true, "65535.9 <nil>"},
        {numeric("", true, -100, 100, 1234, true), "-101", CommitOutcome::Rejected, 1234, true, "-101 <nil>"},
        {numeric("0.01", false, 500, 60000, 1234, true), "4.99", CommitOutcome::Rejected, 1234, true, "499 <nil>"},
        // does not fit the word, or is not a number: never stored
        {numeric("", false, 0, 65000, 1234, true), "65536", CommitOutcome::Rejected, 1234, true, "65536 <nil>"},
        {numeric("", false, 0, 65000, 1234, true), "-1", CommitOutcome::Rejected, 1234, true, "-1 <nil>"},
        {numeric("", true, -100, 100, 1234, true), "32768", CommitOutcome::Rejected, 1234, true, "32768 <nil>"},
        {numeric("", true, -100, 100, 1234, true), "-32769", CommitOutcome::Rejected, 1234, true, "-32769 <nil>"},
        {numeric("0.01", false, 0, 60000, 1234, true), "abc", CommitOutcome::Rejected, 1234, true, "0 err"},
        {numeric("0.01", false, 0, 60000, 1234, true), "1e2", CommitOutcome::Rejected, 1234, true, "0 err"},
        {numeric("0.01", false, 0, 60000, 1234, true), "99999999999999999999999", CommitOutcome::Rejected, 1234, true,
         "9999999999999999999999900 <nil>"},
        // empty text: the value is no longer valid
        {numeric("0.01", false, 0, 60000, 1234, true), "", CommitOutcome::Cleared, 0, false, ""},
        // no number entry for these types
        {option("Hex", kP0_04, 1234, true), "5", CommitOutcome::Unchanged, 1234, true, ""},
        {numeric("weird", false, 0, 60000, 1234, true), "5", CommitOutcome::Unchanged, 1234, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row.Types) + " '" + c.text + "'");
        // commitNumber changes the row in place, so it gets a copy of the const case.
        VDX_code row = c.row;
        const vdx::NumberCommit result = vdx::commitNumber(row, c.text);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.echo, c.echo);
        EXPECT_EQ(row.CurrentValue, c.value);
        EXPECT_EQ(row.CurrentValueValid, c.valid);
    }
}

// The type sets the weight of group g: 10^g for Dec, 2^g for Bit and 1 for Hex. So {3, 1} in a Dec
// row is 3 + 10 = 13, {1, 0, 1} in a Bit row is 1 + 4 = 5, and the four Hex choices {1, 2, 0, 3}
// simply add up to 6.
TEST(ComposeSelection, ChosenOptionsMakeTheValue) {
    struct Case {
        const char* types;
        OptGroupList groups;
        // Positions in each group's options, counted from 0 without the title, and not the option
        // values themselves.
        std::vector<int> selections;
        uint16_t value;
    };
    const Case cases[] = {
        {"Dec", kTwoDigits, {3, 1}, 13},
        {"Dec", kTwoDigits, {9, 9}, 99},
        {"Dec", kP0_03, {1, 1}, 12},    // item 1 of group 0 is option 2, item 1 of group 1 option 1
        {"Bit", kP7_29, {1, 0, 1}, 5},  // groups without a selection add nothing
        {"Bit", kP7_29, std::vector<int>(16, 1), 0xFFFF},
        {"Hex", kP0_04, {2}, 2},
        {"Hex", kFourHex, {1, 2, 0, 3}, 6},
        {"Hex", kPA_28, {1, 1}, 2},
        // the sum wraps at 16 bits
        {"Dec", kFiveDigits, {9, 9, 9, 9, 9}, static_cast<uint16_t>(99999 % 65536)},
        // no selection, or one past the options: nothing added
        {"Dec", kTwoDigits, {-1, 4}, 40},
        {"Dec", kTwoDigits, {10, 4}, 40},
        {"Hex", kP0_04, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.types) + " " + std::to_string(c.value));
        EXPECT_EQ(vdx::composeSelection(option(c.types, c.groups), c.selections), c.value);
    }
}

TEST(ComposeSelection, LargeOptionValuesWrapWithoutOverflow) {
    // values outside the tables' ranges still give the low 16 bits of the sum
    static constexpr OptS big[] = {{"", -1}, {"big", 2147483647}};
    static constexpr OptS hexA[] = {{"", -1}, {"a", 40000}};
    static constexpr OptGroup sixteenDec[] = {big, big, big, big, big, big, big, big,
                                              big, big, big, big, big, big, big, big};
    // Puts the large option under the highest weight, 10^15, where the product no longer fits 64
    // bits. 10^15 is 2^15 * 5^15, and an odd multiple of 2^15 keeps just bit 15 in the low word,
    // hence 32768.
    static constexpr OptGroup onlyLast[] = {kUnits, kUnits, kUnits, kUnits, kUnits, kUnits, kUnits, kUnits,
                                            kUnits, kUnits, kUnits, kUnits, kUnits, kUnits, kUnits, big};
    static constexpr OptGroup twoHex[] = {hexA, hexA};
    // Position 0 is the option 40000 in both groups; 80000 - 65536 leaves 14464.
    EXPECT_EQ(vdx::composeSelection(option("Hex", twoHex), std::vector<int>{0, 0}), 80000 % 65536);
    // 2147483647 * 10^15 mod 65536 = 32768; the lower groups choose 0
    EXPECT_EQ(vdx::composeSelection(option("Dec", onlyLast), std::vector<int>(16, 0)), 32768);
    uint64_t expected = 0;
    // The arithmetic must be unsigned, because these products overflow and signed overflow is
    // undefined. The weight runs from 1 to 10^15 over the sixteen groups.
    uint64_t weight = 1;
    for (int i = 0; i < 16; ++i, weight *= 10)
        expected += 2147483647ull * weight;  // wraps modulo 2^64, whose low 16 bits are those wanted
    EXPECT_EQ(vdx::composeSelection(option("Dec", sixteenDec), std::vector<int>(16, 0)),
              static_cast<uint16_t>(expected));
}

TEST(ComposeSelection, CommitAndClear) {
    // Starts at 42 and not valid, so the next checks show that a commit replaces the old value
    // rather than adding to it, and sets the valid flag itself.
    VDX_code row = option("Dec", kTwoDigits, 42, false);
    vdx::commitOptions(row, std::vector<int>{3, 1});
    EXPECT_EQ(row.CurrentValue, 13);
    EXPECT_TRUE(row.CurrentValueValid);
    // Clearing resets the number as well as the flag, the same state that committing an empty text
    // leaves.
    vdx::clearValue(row);
    EXPECT_EQ(row.CurrentValue, 0);
    EXPECT_FALSE(row.CurrentValueValid);
}

TEST(ComposeSelection, GroupsPastTheSlotsAreLoggedAndLeftOut) {
    // Has to exist before the call whose log line it is to catch.
    LogCapture log;
    std::vector<int> selections(17, 1);
    // The value alone cannot show that the seventeenth group was dropped, since bit 16 would be
    // lost in the 16-bit word anyway. The single log line is what proves it.
    EXPECT_EQ(vdx::composeSelection(option("Bit", kSeventeenBits), selections), 0xFFFF);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("超出定时组件个数 16")});
}

namespace {
// The dialog takes its caption and its hint from these ready-made texts; the hint is not worked
// out again from the row's limits.
const vdx::ListRowTexts kListRow{"├─◆ P0.14 Maximum output frequency", "0.00", "P0-10", "0.01Hz"};
}

TEST(Layout, NumberEntry) {
    // 0x2F00A is 0x20000 + 0xF00A, a maximum taken from group 0xF0, serial 10, which the list row
    // shows as "P0-10".
    const vdx::ValueDialogLayout valid =
        vdx::layoutValueDialog(numeric("0.01", false, 0, 0x2F00A, 5000, true), kListRow);
    EXPECT_EQ(valid.entry, vdx::EntryKind::Number);
    EXPECT_EQ(valid.caption, kListRow.Code);
    EXPECT_EQ(valid.hint, "Min:0.00,Max:P0-10。0.01Hz");
    // Message, hint, edit and buttons follow each other 30 apart, and the height is the top of the
    // buttons plus 60.
    EXPECT_EQ(valid.messageTop, 20);
    EXPECT_EQ(valid.hintTop, 50);
    EXPECT_EQ(valid.editTop, 80);
    EXPECT_EQ(valid.buttonsTop, 110);
    EXPECT_EQ(valid.height, 170);
    EXPECT_EQ(valid.editText, "50.00");
    EXPECT_TRUE(valid.lists.empty());

    // The stored 5000 is ignored when the row is not valid, so the edit starts empty instead of
    // showing a number that was not read.
    const auto never = vdx::layoutValueDialog(numeric("0.01", false, 0, 0x2F00A, 5000, false), kListRow);
    EXPECT_EQ(never.editText, "");
    // a type code outside the eight is laid out as a number entry
    EXPECT_EQ(vdx::layoutValueDialog(numeric("weird", false, 0, 5, 5, true), kListRow).entry, vdx::EntryKind::Number);
}

// A titled group takes 60, half for the title and half for the list. With n such groups the
// buttons start at 20 + 60n and the height is 80 + 60n, here 140 and 200.
TEST(Layout, DecWithTwoGroups) {
    const vdx::ValueDialogLayout layout = vdx::layoutValueDialog(option("Dec", kTwoDigits, 42), kListRow);
    EXPECT_EQ(layout.entry, vdx::EntryKind::Options);
    ASSERT_EQ(layout.lists.size(), 2u);
    EXPECT_EQ(layout.lists[0].titleTop, 20);
    EXPECT_EQ(layout.lists[0].listTop, 50);
    EXPECT_EQ(layout.lists[1].titleTop, 80);
    EXPECT_EQ(layout.lists[1].listTop, 110);
    EXPECT_EQ(layout.buttonsTop, 140);
    EXPECT_EQ(layout.height, 200);
    // The caption joins type, group index and title; the items below join option value and name in
    // the same way.
    EXPECT_EQ(layout.lists[0].titleCaption, "Dec0:units");
    EXPECT_EQ(layout.lists[1].titleCaption, "Dec1:tens");
    EXPECT_EQ(layout.lists[0].items.front(), "0:zero");
    EXPECT_EQ(layout.lists[0].items.back(), "9:nine");
    // selection is a position in the list, so the digit has to be looked up through values. 42
    // splits into 2 for the units and 4 for the tens.
    EXPECT_EQ(layout.lists[0].values[static_cast<std::size_t>(layout.lists[0].selection)], 2);
    EXPECT_EQ(layout.lists[1].values[static_cast<std::size_t>(layout.lists[1].selection)], 4);

    // a value that was never read preselects the options matching 0
    const auto never = vdx::layoutValueDialog(option("Dec", kP0_03, 0, false), kListRow);
    EXPECT_EQ(never.lists[0].selection, 0);  // no option 0 in group 0: first item
    // Group 1 does have an option 0, so here the match decides and not the fallback to the first
    // item.
    EXPECT_EQ(never.lists[1].values[static_cast<std::size_t>(never.lists[1].selection)], 0);
    EXPECT_EQ(never.lists[0].items[1], "2:VF Control");
}

TEST(Layout, BitWithSixteenGroups) {
    const vdx::ValueDialogLayout layout = vdx::layoutValueDialog(option("Bit", kP7_29, 5), kListRow);
    ASSERT_EQ(layout.lists.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const vdx::OptionListLayout& group = layout.lists[i];
        EXPECT_TRUE(group.titleShown);
        EXPECT_EQ(group.titleTop, 20 + 60 * static_cast<int>(i));
        EXPECT_EQ(group.listTop, 50 + 60 * static_cast<int>(i));
        EXPECT_EQ(group.titleCaption, "Bit" + std::to_string(i) + ":Monitor bit");
        EXPECT_EQ(group.items, (std::vector<std::string>{"0:Invalid", "1:Valid"}));
        // 5 is binary 101, so bits 0 and 2 are set and those two groups choose "1:Valid".
        EXPECT_EQ(group.selection, (i == 0 || i == 2) ? 1 : 0);
    }
    EXPECT_EQ(layout.buttonsTop, 980);
    EXPECT_EQ(layout.height, 1040);
}

TEST(Layout, HexShapes) {
    // an empty title shows an empty caption and still takes its line
    const auto single = vdx::layoutValueDialog(option("Hex", kP0_04, 2), kListRow);
    ASSERT_EQ(single.lists.size(), 1u);
    EXPECT_TRUE(single.lists[0].titleShown);
    // With an empty title the "Hex0:" prefix is left out as well, unlike the titled groups below.
    EXPECT_EQ(single.lists[0].titleCaption, "");
    EXPECT_EQ(single.lists[0].listTop, 50);
    EXPECT_EQ(single.lists[0].selection, 2);
    EXPECT_EQ(single.height, 140);

    // every group preselects the option equal to the whole value
    const auto four = vdx::layoutValueDialog(option("Hex", kFourHex, 3), kListRow);
    // Hex groups do not split the value into digits: 3 selects the option 3 in all four.
    ASSERT_EQ(four.lists.size(), 4u);
    for (const auto& group : four.lists) {
        EXPECT_EQ(group.selection, 3);
        // The distance from the first element gives the group's index, which the caption must
        // carry.
        EXPECT_EQ(group.titleCaption, "Hex" + std::to_string(&group - four.lists.data()) + ":Quadrant");
    }

    // no option matches: the first item is chosen
    const auto none = vdx::layoutValueDialog(option("Hex", kFourHex, 9), kListRow);
    for (const auto& group : none.lists) EXPECT_EQ(group.selection, 0);
}

TEST(Layout, GroupsPastTheSlotsAreLoggedAndLeftOut) {
    LogCapture log;
    const auto layout = vdx::layoutValueDialog(option("Bit", kSeventeenBits, 0), kListRow);
    EXPECT_EQ(layout.lists.size(), 16u);
    // The same height as with exactly sixteen groups, 80 + 60 * 16, so the dropped group leaves no
    // empty space behind.
    EXPECT_EQ(layout.height, 1040);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("超出定时组件个数 16")});
}

TEST(Layout, GroupWithoutTitleOrOptions) {
    // outside the table invariants, yet laid out without harm
    static constexpr OptS noTitle[] = {{"x", 1}, {"y", 2}};
    // A title with nothing to choose from, the opposite of noTitle, whose first entry is not -1
    // and therefore counts as an option.
    static constexpr OptS onlyTitle[] = {{"t", -1}};
    static constexpr OptGroup groups[] = {noTitle, onlyTitle};
    const auto layout = vdx::layoutValueDialog(option("Hex", groups, 2), kListRow);
    ASSERT_EQ(layout.lists.size(), 2u);
    EXPECT_FALSE(layout.lists[0].titleShown);
    // Without a title the list moves up into the title's line and the group takes 30 instead of
    // 60, so the second group starts at 50.
    EXPECT_EQ(layout.lists[0].listTop, 20);
    EXPECT_EQ(layout.lists[0].selection, 1);
    EXPECT_EQ(layout.lists[1].titleTop, 50);
    EXPECT_EQ(layout.lists[1].listTop, 80);
    // -1 means there is nothing to choose, which differs from a value that matches no option: that
    // falls back to item 0.
    EXPECT_EQ(layout.lists[1].selection, -1);
    EXPECT_EQ(layout.height, 170);
    // Feeding the layout's selections back gives the stored value again: position 1 is "y" with 2,
    // as no title shifts the count, and -1 adds nothing.
    EXPECT_EQ(vdx::composeSelection(option("Hex", groups), std::vector<int>{1, -1}), 2);
}
