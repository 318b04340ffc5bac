// Rows of the parameter list: column texts, open and closed groups, the
// visible-row index, value texts and reset.
#include <gtest/gtest.h>

#include <random>

#include "models/catalogue.h"
#include "models/rules.h"
#include "values/list_rows.h"
#include "support/languages.h"
#include "support/log_capture.h"

using namespace vdx;

namespace {

// A header row carries a group number but no serial, type or limits; those keep their defaults.
VDX_code header(uint16_t group, std::string_view name = "Group") {
    VDX_code r;
    r.FirstMenu = true;
    r.GroupAddr = group;
    r.Name = name;
    return r;
}

// Limits are raw integers, and types says how they are shown: -5 with "0.1" reads "-0.5".
// FirstMenu keeps its default, which is what makes this a parameter row and not a header.
VDX_code param(uint16_t group, uint16_t serial, std::string_view types = "", int32_t min = 0, int32_t max = 100,
               std::string_view unit = "", std::string_view name = "Name") {
    VDX_code r;
    r.GroupAddr = group;
    r.SerialAddr = serial;
    r.Types = types;
    r.MinValue = min;
    r.MaxValue = max;
    r.Unit = unit;
    r.Name = name;
    return r;
}

// Item numbers of the visible rows as tempData indexes, by the index.
std::vector<int> visibleRows(const TempDataList& list) {
    std::vector<int> rows;
    // The loop stays inside visibleCount(), so each lookup is a hit and found needs no check here.
    for (int32_t item = 0; item < list.visibleCount(); ++item) rows.push_back(list.lookup(item).index);
    return rows;
}

}  // namespace

TEST(ListRows, HeaderAndParameterTexts) {
    struct Case {
        VDX_code row;
        std::string code, min, max, unit;
    };
    // A limit outside -65536..131071 points at another parameter, offset by 131072. For example,
    // 192522 - 131072 = 61450 = 0xF00A: high byte F0 is the group, low byte 0x0A the serial, shown
    // in decimal as "P0-10". A minimum is offset the other way: -69614 + 131072 = 61458 = 0xF012,
    // so "P0-18". The unit column puts the type code in front of the unit, as in "0.01Hz", and is
    // empty when both are.
    const Case cases[] = {
        // headers: glyphs, group prefix (F → P, 1F → PP, others as hex), name; other columns empty
        {header(0xF3, "V/F"), "◆ P3 V/F", "", "", ""},
        {header(0x1F, "Management"), "◆ PP Management", "", "", ""},
        {header(0xA3), "◆ A3 Group", "", "", ""},
        {header(0xC1), "◆ C1 Group", "", "", ""},
        {header(0x0F), "◆ 0F Group", "", "", ""},
        {header(0xF0, ""), "◆ P0 ", "", "", ""},
        // the worked example: a reference to P0.10 as the maximum
        {param(0xF0, 8, "0.01", 0, 192522, "Hz", "Frequency"), "├─◆ P0.08 Frequency", "0.00", "P0-10", "0.01Hz"},
        {param(0x1F, 2, "", 0, 3), "├─◆ PP.02 Name", "0", "3", ""},
        {param(0xA5, 3, "", 0, 3, "%"), "├─◆ A5.03 Name", "0", "3", "%"},
        {param(0xB5, 20, "0.1", -5, 30000, "s"), "├─◆ B5.20 Name", "-0.5", "3000.0", "0.1s"},
        {param(0xF3, 0, "0.001", 1, 65535), "├─◆ P3.00 Name", "0.001", "65.535", "0.001"},
        {param(0xF3, 81, "0.0001", 0, 30000), "├─◆ P3.81 Name", "0.0000", "3.0000", "0.0001"},
        {param(0xF0, 1, "", 0, 1, "", ""), "├─◆ P0.01 ", "0", "1", ""},
        // borders of the limit references: -65536 and 131071 are plain limits
        {param(0xF0, 1, "", -65536, 131071), "├─◆ P0.01 Name", "-65536", "131071", ""},
        {param(0xF0, 1, "", -65537, 131072), "├─◆ P0.01 Name", "PF-255", "00-00", ""},
        // references: P0-18 and P0-14, and one to the 0x1F group keeps its digits
        {param(0xF0, 16, "0.01", -69614, 192526, "Hz"), "├─◆ P0.16 Name", "P0-18", "P0-14", "0.01Hz"},
        {param(0xF0, 16, "", 0x1F05 - 131072, 0x1F05 + 131072), "├─◆ P0.16 Name", "1F-05", "1F-05", ""},
        {param(0xF0, 16, "", 0xA503 - 131072, 0xC147 + 131072), "├─◆ P0.16 Name", "A5-03", "C1-71", ""},
        // option types: no limits, the type code as unit
        {param(0xF0, 3, "Dec", 0, 0), "├─◆ P0.03 Name", "", "", "Dec"},
        {param(0xF0, 4, "Hex", 0, 0), "├─◆ P0.04 Name", "", "", "Hex"},
        {param(0xF7, 29, "Bit", 0, 0, "x"), "├─◆ P7.29 Name", "", "", "Bitx"},
        // an unknown type code: empty limits, shown as it stands
        {param(0xF0, 5, "0.5", 0, 9, "V"), "├─◆ P0.05 Name", "", "", "0.5V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The row is built from the table entry alone, without the list or the rows around it.
        const TTempItem item = makeListRow(c.row);
        EXPECT_EQ(item.FirstMenu, c.row.FirstMenu);
        EXPECT_FALSE(item.Checked);
        EXPECT_EQ(item.Code, c.code);
        EXPECT_EQ(item.MinString, c.min);
        EXPECT_EQ(item.MaxString, c.max);
        EXPECT_EQ(item.Unit, c.unit);
        // The value text starts empty even though the row has limits; it is filled in later by a
        // separate step.
        EXPECT_TRUE(item.CurrentString.empty());
    }
}

TEST(ListRows, GroupCodeRuleWorksOnBytes) {
    struct Case {
        std::string in;
        std::size_t at;
        std::string out;
    };
    // The offset counts UTF-8 bytes, not characters: "◆ " takes 3 + 1 = 4 and "├─◆ " takes 9 + 1 =
    // 10. An F at that offset becomes P and a 1F becomes PP, while the bytes after them stay, so
    // "FF" gives "PF" and "1FF" gives "PPF". A text that ends at or before the offset, or right
    // after a lone 1, is left unchanged.
    const Case cases[] = {
        {"◆ F0 x", 4, "◆ P0 x"},        {"◆ 1F x", 4, "◆ PP x"}, {"◆ 1E x", 4, "◆ 1E x"},
        {"◆ A0 x", 4, "◆ A0 x"},        {"◆ FF x", 4, "◆ PF x"}, {"◆ 1FF x", 4, "◆ PPF x"},
        {"├─◆ F1.02", 10, "├─◆ P1.02"}, {"ab", 4, "ab"},         {"◆ 1", 4, "◆ 1"},
    };
    for (const Case& c : cases) {
        std::string code = c.in;
        applyGroupCodeRule(code, c.at);
        EXPECT_EQ(code, c.out) << c.in;
    }
}

TEST(ListRows, RebuildTimeLine) {
    EXPECT_EQ(rebuildTimeLine(1234567, 652), "t: 1234567 ns,  1 ms 652");
    // Milliseconds are cut off, not rounded: 999999 ns still shows 0 ms.
    EXPECT_EQ(rebuildTimeLine(999999, 307), "t: 999999 ns,  0 ms 307");
    EXPECT_EQ(rebuildTimeLine(0, 0), "t: 0 ns,  0 ms 0");
}

TEST(ListRows, VisibleRowsFollowTogglesAndRebuild) {
    // a parameter row before the first header is never visible
    VDX_code table[] = {param(0xF0, 9), header(0xF0),   param(0xF0, 0), param(0xF0, 1),
                        header(0xF1),   param(0xF1, 0), header(0x1F),   param(0x1F, 0)};
    TempDataList list;
    list.rebuild(table);
    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(visibleRows(list), (std::vector<int>{1, 4, 6})) << "only the headers after a rebuild";

    // The argument is the row's index in the table, not its place among the visible rows; the
    // result tells whether a group was toggled.
    EXPECT_TRUE(list.toggle(1));
    EXPECT_EQ(visibleRows(list), (std::vector<int>{1, 2, 3, 4, 6})) << "the group's rows right under it";
    EXPECT_TRUE(list.toggle(6));
    EXPECT_EQ(visibleRows(list), (std::vector<int>{1, 2, 3, 4, 6, 7})) << "the first group stays open";
    // itemOf is the reverse of lookup: row 7 stands sixth in {1, 2, 3, 4, 6, 7}, so its item is 5.
    // Rows that are hidden, in a closed group or before the first header, give -1.
    EXPECT_EQ(list.itemOf(7), 5);
    EXPECT_EQ(list.itemOf(5), -1);
    EXPECT_EQ(list.itemOf(0), -1);
    EXPECT_FALSE(list.toggle(2)) << "a parameter row is no group";
    EXPECT_FALSE(list.toggle(99));
    // A second toggle closes the group again and leaves the other open group alone.
    EXPECT_TRUE(list.toggle(1));
    EXPECT_EQ(visibleRows(list), (std::vector<int>{1, 4, 6, 7}));

    // Set a value first, so that the rebuild has something to empty.
    list.setCurrentString(7, "5");
    list.rebuild(table);
    EXPECT_EQ(visibleRows(list), (std::vector<int>{1, 4, 6})) << "a rebuild closes every group";
    EXPECT_EQ(list[7].CurrentString, "") << "and empties the values";

    list.toggle(4);
    list.closeAll();
    EXPECT_EQ(visibleRows(list), (std::vector<int>{1, 4, 6}));

    // Three rows are visible, items 0 to 2, so 3 is the first one past the end. A miss still
    // reports the visible count.
    const TempDataLookup beyond = list.lookup(3);
    EXPECT_FALSE(beyond.found);
    EXPECT_EQ(beyond.count, 3);
    EXPECT_FALSE(list.lookup(-1).found);
}

TEST(ListRows, AFilterShowsItsRowsWhateverTheGroupsAndEndsWithARebuild) {
    VDX_code table[] = {header(0xF0), param(0xF0, 0), param(0xF0, 1), header(0xF1), param(0xF1, 0)};
    TempDataList list;
    list.rebuild(table);
    // Opens the second group, so that row 4 would be visible if the filter did not decide.
    list.toggle(3);
    // The filter holds table indexes, here with a duplicate and an index past the five rows.
    list.setShown(std::vector<std::size_t>{0, 2, 2, 9});
    EXPECT_TRUE(list.filtered());
    EXPECT_EQ(visibleRows(list), (std::vector<int>{0, 2}))
        << "closed group's row shown, twice once, out of range left out";
    EXPECT_EQ(list.itemOf(2), 1);
    EXPECT_EQ(list.itemOf(4), -1) << "an open group's row the filter leaves out";
    // The toggle is remembered although it changes nothing on screen: once the filter is lifted,
    // the first group turns out to be open.
    list.toggle(0);
    EXPECT_EQ(visibleRows(list), (std::vector<int>{0, 2})) << "a toggle does not undo the filter";
    list.setShown(std::nullopt);
    EXPECT_EQ(visibleRows(list), (std::vector<int>{0, 1, 2, 3, 4})) << "the groups as they were left";
    // An empty filter shows no rows at all, unlike nullopt, which means no filter.
    list.setShown(std::vector<std::size_t>{});
    EXPECT_EQ(list.visibleCount(), 0);
    list.rebuild(table);
    EXPECT_FALSE(list.filtered());
    EXPECT_EQ(visibleRows(list), (std::vector<int>{0, 3}));
}

// Compares the visible-row index with a plain walk over the rows, for each model table in the
// catalogue and through a series of random toggles. The walk serves as the reference, so a change
// to how the index is updated must keep both in step.
TEST(ListRows, IndexAgreesWithTheWalkOnEveryTable) {
    nameModelTables();
    // A fixed seed gives the same toggles on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (const CatalogueEntry& entry : catalogue()) {
        SCOPED_TRACE(std::string(entry.tableName));
        TempDataList list;
        list.rebuild(entry.table->VDX_code);
        ASSERT_EQ(list.size(), entry.table->VDX_code.size());
        std::vector<std::size_t> headers;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].FirstMenu)
                headers.push_back(i);
        // Right after a rebuild every group is closed, so the visible rows are exactly the
        // headers.
        EXPECT_EQ(list.visibleCount(), static_cast<int32_t>(headers.size()));
        // Without the check for empty headers, the modulo below would divide by zero on a table
        // that has none.
        for (int step = 0; step < 40 && !headers.empty(); ++step) {
            list.toggle(headers[random() % headers.size()]);
            // Runs from -1 up to and including the count, so both lookups are also compared on a
            // miss at either end.
            for (int32_t item = -1; item <= list.visibleCount(); ++item) {
                const TempDataLookup a = list.lookup(item);
                const TempDataLookup b = list.lookupByWalk(item);
                ASSERT_EQ(a.count, b.count);
                ASSERT_EQ(a.found, b.found) << item;
                // The index is compared on hits alone; on a miss the two need only agree on found
                // and count.
                if (a.found) {
                    ASSERT_EQ(a.index, b.index) << item;
                }
            }
        }
    }
}

// The rows of the active table, in each language: GetParam() is "en" or "cn".
class ListRowsInLanguage : public ::testing::TestWithParam<std::string_view> {
protected:
    // Built with the fixture, before the test body runs, and kept until the fixture is destroyed,
    // so the whole body runs in the language of its parameter.
    const vdxtest::LanguageScope language_{GetParam()};
};
INSTANTIATE_TEST_SUITE_P(Languages, ListRowsInLanguage, ::testing::ValuesIn(vdxtest::kLanguages),
                         vdxtest::LanguageName());

TEST_P(ListRowsInLanguage, RowsOfTheActiveTable) {
    nameModelTables();
    // The order matters: lookupModel makes the model's table the active one, fillNames puts names
    // into it, and rebuild then copies them into the row texts. A rebuild before fillNames would
    // not show those names.
    ASSERT_TRUE(lookupModel("LX210"));
    fillNames();
    tempData.rebuild(VDX_data_main.VDX_code);
    ASSERT_EQ(tempData.size(), VDX_data_main.VDX_code.size());
    EXPECT_EQ(tempData[0].Code, "◆ P0 Basic function group");  // LX210 has no Chinese twin: English names
    // Makes sure the table really holds a 0x1F header; otherwise the loop could pass without ever
    // meeting the PP prefix.
    bool sawPP = false;
    for (std::size_t i = 0; i < tempData.size(); ++i) {
        const VDX_code& row = VDX_data_main.VDX_code[i];
        // Headers get the group prefix alone, parameters the full code, and both are followed by
        // one space even when the name is empty.
        const std::string prefix = std::string(row.FirstMenu ? "◆ " : "├─◆ ") +
                                   (row.FirstMenu ? groupPrefix(row.GroupAddr) : parameterCode(row)) + " ";
        ASSERT_EQ(tempData[i].Code, prefix + std::string(row.Name)) << i;
        sawPP = sawPP || (row.GroupAddr == 0x1F && row.FirstMenu);
    }
    EXPECT_TRUE(sawPP);

    // a table with a Chinese twin shows the names of the language
    ASSERT_TRUE(lookupModel("NV45"));
    fillNames();
    tempData.rebuild(VDX_data_main.VDX_code);
    EXPECT_EQ(tempData[0].Code, GetParam() == "cn" ? "◆ P0 基本功能组" : "◆ P0 Basic function group");
    // tempData is shared by the whole program, so it is emptied here and later tests do not start
    // with these rows.
    tempData.rebuild({});
}

TEST(ListRows, TempDataGetLogsAMissAndGivesRowZero) {
    VDX_code table[] = {header(0xF0), param(0xF0, 0), header(0xF1), param(0xF1, 0)};
    tempData.rebuild(table);
    LogCapture log;
    // Both groups are closed, so item 1 is the second header, which is row 2 of the table.
    TempDataLookup hit = tempData_get(1);
    EXPECT_TRUE(hit.found);
    EXPECT_EQ(hit.index, 2);
    EXPECT_EQ(hit.count, 2);
    EXPECT_TRUE(log.take().isEmpty());
    // The first item past the end, one far past it and a negative one.
    for (int32_t miss : {2, 100, -1}) {
        const TempDataLookup r = tempData_get(miss);
        EXPECT_FALSE(r.found);
        // Index 0 is also a valid row, so a caller can tell a miss from a hit only by found.
        EXPECT_EQ(r.index, 0);
        EXPECT_EQ(r.count, 2);
        // Expects exactly one message for each miss; take() must also empty the capture, or the
        // next round would see two.
        EXPECT_EQ(log.take(), QStringList{QStringLiteral("tempData_Index错误")});
    }
    tempData.rebuild({});
    EXPECT_EQ(tempData_get(0).index, 0);
    EXPECT_EQ(log.take(), QStringList{QStringLiteral("tempData_Index错误")}) << "an empty list misses too";
}

TEST(ListRows, ValueTextsAndReset) {
    VDX_code table[] = {header(0xF0), param(0xF0, 0), param(0xF0, 1), header(0xF1), param(0xF1, 0)};
    table[0].CurrentValueValid = true;  // a header given a value by a file
    table[0].CurrentValue = 4;
    table[1].CurrentValueValid = true;
    table[1].CurrentValue = 12;
    // A value without the valid flag must not be shown, yet the reset still has to clear it.
    table[4].CurrentValue = 99;  // not valid
    TempDataList list;
    list.rebuild(table);
    // Puts in an old text that only a real renewal can remove.
    list.setCurrentString(4, "stale");
    // The "v" shows that the text came from this function and not from some built-in formatting.
    const ValueTextFn text = [](const VDX_code& r) { return "v" + std::to_string(r.CurrentValue); };

    // Four table rows against five in the list: rows could no longer be matched by index, so the
    // call changes nothing.
    renewValueTexts(list, std::span<const VDX_code>(table, 4), text);
    EXPECT_EQ(list[1].CurrentString, "") << "nothing happens when the sizes differ";

    renewValueTexts(list, table, text);
    EXPECT_EQ(list[0].CurrentString, "") << "header rows show no value";
    EXPECT_EQ(list[1].CurrentString, "v12");
    EXPECT_EQ(list[2].CurrentString, "");
    EXPECT_EQ(list[4].CurrentString, "") << "an invalid value empties the text";

    list.toggle(0);
    list.toggle(3);
    // Resets both sides together: the list loses its value texts and open groups, the table its
    // values and valid flags, headers included.
    resetValues(list, table);
    EXPECT_EQ(list.visibleCount(), 2) << "reset closes every group";
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(list[i].CurrentString, "") << i;
        EXPECT_EQ(table[i].CurrentValue, 0) << i;
        EXPECT_FALSE(table[i].CurrentValueValid) << i;
    }
    EXPECT_EQ(list[1].Code, "├─◆ P0.00 Name") << "the other texts stay";
}

TEST(ListRows, ValueCellShowsItsMarks) {
    // The marks and tips are worded in the current language, so the expected English texts need it
    // fixed.
    const vdxtest::LanguageScope english("en");
    struct Case {
        const char* current;
        const char* notRead;
        const char* doubt;
        // The raw value, shown in the cell only when there is no current text: with 4000 matching
        // no option the cell reads "4000 (?)", while "60.01" is shown instead of 6001.
        const char* number;
        const char* cell;
        const char* tip;
        // A row has one mark; when it is both unread and doubtful, NotRead wins, though the cell
        // and the tip still tell both.
        ValueMark mark;
    };
    const Case cases[] = {
        {"50.00", "", "", "", "50.00", "", ValueMark::None},
        {"", "", "", "", "", "", ValueMark::None},
        {"", "no reply", "", "", "(not read: no reply)", "Not read from the drive: no reply", ValueMark::NotRead},
        {"43.21", "exception 2 (illegal data address)", "", "", "43.21 (not read: exception 2 (illegal data address))",
         "Not read from the drive: exception 2 (illegal data address)", ValueMark::NotRead},
        {"60.01", "", "above its maximum 60.00", "6001", "60.01 (?)", "Doubtful value: above its maximum 60.00",
         ValueMark::Doubt},
        {"", "", "4000 matches no option", "4000", "4000 (?)", "Doubtful value: 4000 matches no option",
         ValueMark::Doubt},
        {"", "cancelled", "4000 matches no option", "4000", "4000 (?) (not read: cancelled)",
         "Not read from the drive: cancelled\nDoubtful value: 4000 matches no option", ValueMark::NotRead},
    };
    for (const Case& c : cases) {
        TempDataList list;
        VDX_code table[] = {param(0xF0, 1)};
        list.rebuild(table);
        list.setCurrentString(0, c.current);
        list.setNotRead(0, c.notRead);
        list.setDoubt(0, c.doubt, c.number);
        EXPECT_EQ(valueCellText(list[0]), c.cell) << c.cell;
        EXPECT_EQ(valueCellTip(list[0]), c.tip) << c.cell;
        EXPECT_EQ(valueMark(list[0]), c.mark) << c.cell;
    }
    TempDataList list;
    VDX_code table[] = {param(0xF0, 1)};
    list.rebuild(table);
    list.setNotRead(0, "no reply");
    // The language changes after the reason was stored, yet the wording follows it: the sentence
    // is built when the cell is asked for. The reason itself stays as it was given.
    const vdxtest::LanguageScope chinese("cn");
    EXPECT_EQ(valueCellText(list[0]), "（未读取：no reply）");
    EXPECT_EQ(valueCellTip(list[0]), "未从变频器读取：no reply");
}

TEST(ListRows, ReadOutcomesAndDoubtsMarkRowsUntilReset) {
    const vdxtest::LanguageScope english("en");
    VDX_code table[] = {header(0xF0), param(0xF0, 0, "", 0, 100), param(0xF0, 1, "", 0, 100), header(0xF1),
                        param(0xF1, 0, "", 0, 100)};
    table[1].CurrentValue = 101;  // outside its range: valid, read or not
    table[1].CurrentValueValid = true;
    table[2].CurrentValue = 7;
    table[2].CurrentValueValid = true;
    TempDataList list;
    list.rebuild(table);
    const ValueTextFn text = [](const VDX_code& r) { return std::to_string(r.CurrentValue); };
    // Besides the texts this also renews the doubts, which is why row 1 has one below without a
    // call to renewValueDoubts.
    renewValueTexts(list, table, text);
    EXPECT_EQ(list[1].Doubt, "above its maximum 100");
    EXPECT_EQ(valueCellText(list[1]), "101 (?)");
    EXPECT_EQ(list[2].Doubt, "");

    // a read all: P0.00 read, P0.01 refused, P1.00 never tried after a cancel
    TransferReport report(TransferKind::Read);
    // The first field is the row's index in the list, and it is what ties a step to its row; the
    // code next to it is text.
    report.add({1, "P0.00", StepOutcome::Done});
    report.add({2, "P0.01", StepOutcome::Failed, LinkError::Exception, 2, "exception 2 (illegal data address)"});
    report.add({4, "P1.00", StepOutcome::NotTried});
    // The way the transfer ended supplies the reason for rows never tried, here "cancelled".
    report.finish(TransferEnd::Cancelled);
    markReadOutcomes(list, report);
    EXPECT_EQ(notReadCount(list), 2u);
    EXPECT_EQ(list[1].NotRead, "");
    EXPECT_EQ(valueCellText(list[2]), "7 (not read: exception 2 (illegal data address))") << "the earlier value stays";
    EXPECT_EQ(valueCellText(list[4]), "(not read: cancelled)");

    // the next read all replaces the marks
    TransferReport again(TransferKind::Read);
    // Only P0.01 appears in this report, yet the mark on P1.00 goes too: old marks are cleared
    // from the whole list, not just from the rows reported.
    again.add({2, "P0.01", StepOutcome::Done});
    markReadOutcomes(list, again);
    EXPECT_EQ(notReadCount(list), 0u);

    // Brings the two marks back, so that the reset further down has something to clear.
    markReadOutcomes(list, report);
    table[1].CurrentValue = 100;  // the value dialog put it right
    // Checks the values against their limits again without touching the texts. The maximum itself
    // is allowed, so 100 of 100 raises no doubt.
    renewValueDoubts(list, table);
    EXPECT_EQ(list[1].Doubt, "");
    resetValues(list, table);
    EXPECT_EQ(notReadCount(list), 0u);
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(valueCellText(list[i]), "") << i;
        EXPECT_EQ(valueMark(list[i]), ValueMark::None) << i;
    }
}

// A lost or replaced link makes every drive value stale; only reading the
// row again (read all, or a write's read-back) makes it current, and a reset
// forgets it.
TEST(ListRows, StaleValuesStayStaleUntilReadAgain) {
    VDX_code table[] = {header(0xF0), param(0xF0, 0, "", 0, 100), param(0xF0, 1, "", 0, 100),
                        param(0xF0, 2, "", 0, 100)};
    TempDataList list;
    list.rebuild(table);
    // Rows are marked even though none has a value yet; the mark depends on the kind of row, not
    // on its content.
    markStale(list);
    EXPECT_FALSE(list[0].Stale) << "a header has no value";
    for (std::size_t i = 1; i < list.size(); ++i) EXPECT_TRUE(list[i].Stale) << i;

    TransferReport read(TransferKind::Read);
    read.add({1, "P0.00", StepOutcome::Done});
    read.add({2, "P0.01", StepOutcome::Failed, LinkError::Timeout, 0, "no reply"});
    read.add({3, "P0.02", StepOutcome::NotTried});
    // Only a step that was done clears the mark; a failed or untried one leaves it standing.
    markReadOutcomes(list, read);
    EXPECT_FALSE(list[1].Stale);
    EXPECT_TRUE(list[2].Stale) << "not read: still the old drive's";
    EXPECT_TRUE(list[3].Stale);

    TransferReport write(TransferKind::WriteSelected);
    // Done and written, but with no readBack value, so nothing shows what the drive now holds.
    StepReport unverified{2, "P0.01", StepOutcome::Done};
    unverified.value = 5;
    unverified.written = true;  // confirmed, not read back
    StepReport verified{3, "P0.02", StepOutcome::Done};
    verified.value = 6;
    verified.written = true;
    verified.readBack = 6;
    write.add(unverified);
    write.add(verified);
    // Looks for a value read back, not for success: both writes are Done, but only P0.02 has a
    // readBack and becomes current.
    markReadBack(list, write);
    EXPECT_TRUE(list[2].Stale);
    EXPECT_FALSE(list[3].Stale);

    // Marks the rows again, since some were already current and would prove nothing about the
    // reset.
    markStale(list);
    resetValues(list, table);
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_FALSE(list[i].Stale) << i;
}
