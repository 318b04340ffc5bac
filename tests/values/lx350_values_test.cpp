/*
 * Checks the value texts and dialog lists of NV45 rows in English and in Chinese. Each test names
 * the tables, selects NV45 and fills in the names before it looks up rows in VDX_data_main, so the
 * texts come in the fixture's language. It then sets raw words on copies of those rows and
 * compares what PrintValue() and layoutValueDialog() return. English is compared word for word,
 * Chinese by its shape and the presence of Chinese characters.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

#include "models/catalogue.h"
#include "models/rules.h"
#include "values/value_edit.h"
#include "values/value_text.h"
#include "support/languages.h"

// The option texts of the active NV45 table, in each language.
namespace {
// Header rows are skipped because a header can carry the same group and serial as parameter 0. The
// pointer leads into the shared table and is nullptr when no row fits, so callers assert it first.
VDX_code* findRow(uint16_t group, uint16_t serial) {
    for (VDX_code& row : VDX_data_main.VDX_code)
        if (!row.FirstMenu && row.GroupAddr == group && row.SerialAddr == serial)
            return &row;
    return nullptr;
}

// The pattern is anchored: it must cover the whole text, so a stray part before or after it fails.
bool matches(const std::string& text, const char* pattern) {
    return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(pattern)))
        .match(QString::fromStdString(text))
        .hasMatch();
}

// GetParam() is "en" or "cn".
class ActiveTableValues : public ::testing::TestWithParam<std::string_view> {
protected:
    // Held as a member, so the language is set before the test body calls fillNames() and stays
    // until the fixture is destroyed.
    const vdxtest::LanguageScope language_{GetParam()};
    const bool chinese_ = GetParam() == "cn";
};
INSTANTIATE_TEST_SUITE_P(Languages, ActiveTableValues, ::testing::ValuesIn(vdxtest::kLanguages),
                         vdxtest::LanguageName());
}  // namespace

TEST_P(ActiveTableValues, OptionTextsOfNV45) {
    vdx::nameModelTables();
    ASSERT_TRUE(vdx::lookupModel("NV45"));
    vdx::fillNames();
    VDX_code* p0_03 = findRow(0xF0, 3);
    VDX_code* p0_04 = findRow(0xF0, 4);
    VDX_code* p0_14 = findRow(0xF0, 14);
    ASSERT_TRUE(p0_03 && p0_04 && p0_14);

    // A copy, so the values set below do not reach the shared table.
    VDX_code row = *p0_04;
    row.CurrentValueValid = true;
    row.CurrentValue = 2;
    const std::string hex = PrintValue(row);
    // A value without an option text gives an empty string, not the bare number.
    row.CurrentValue = 7;
    EXPECT_EQ(PrintValue(row), "");

    row = *p0_03;
    row.CurrentValueValid = true;
    // Each decimal digit picks from its own list: 12 has the ones digit 2 (Dec0) and the tens
    // digit 1 (Dec1).
    row.CurrentValue = 12;
    const std::string dec = PrintValue(row);
    const vdx::ValueDialogLayout layout = vdx::layoutValueDialog(row, {});
    ASSERT_EQ(layout.lists.size(), 2u);

    if (chinese_) {
        EXPECT_TRUE(matches(hex, "2:[^|。]*[\\x{4e00}-\\x{9fff}][^|。]*。")) << hex;
        EXPECT_TRUE(matches(dec, "Dec0,2:[^|]*[\\x{4e00}-\\x{9fff}][^|]*\\|Dec1,1:[^|]*[\\x{4e00}-\\x{9fff}][^|]*\\|"))
            << dec;
        EXPECT_TRUE(matches(layout.lists[0].titleCaption, "Dec0:.*[\\x{4e00}-\\x{9fff}].*"))
            << layout.lists[0].titleCaption;
    } else {
        EXPECT_EQ(hex, "2:Communication command channel (LED flashes)。");
        EXPECT_EQ(dec, "Dec0,2:VF Control|Dec1,1:Synchronous motor|");
        EXPECT_EQ(layout.lists[0].titleCaption, "Dec0:motor control mode selection");
        EXPECT_EQ(layout.lists[1].titleCaption, "Dec1:motor type selection");
    }
    EXPECT_EQ(layout.lists[0].items.size(), 3u);
    EXPECT_EQ(layout.lists[1].items.size(), 2u);

    row = *p0_14;
    row.CurrentValueValid = true;
    row.CurrentValue = 5000;
    EXPECT_EQ(PrintValue(row), "50.00");
}

TEST_P(ActiveTableValues, MoreRowsOfNV45) {
    vdx::nameModelTables();
    ASSERT_TRUE(vdx::lookupModel("NV45"));
    vdx::fillNames();
    VDX_code* p7_29 = findRow(0xF7, 29);
    VDX_code* pa_28 = findRow(0xFA, 28);
    VDX_code* p5_16 = findRow(0xF5, 16);
    VDX_code* p0_09 = findRow(0xF0, 9);
    ASSERT_TRUE(p7_29 && pa_28 && p5_16 && p0_09);

    VDX_code row = *p7_29;
    row.CurrentValueValid = true;
    // 5 is binary 101, so bits 0 and 2 are set and the other fourteen are clear.
    row.CurrentValue = 5;
    const std::string bits = PrintValue(row);
    const vdx::ValueDialogLayout layout = vdx::layoutValueDialog(row, {});
    ASSERT_EQ(layout.lists.size(), 16u);
    EXPECT_EQ(layout.height, 1040);
    EXPECT_EQ(layout.lists[0].selection, 1);
    EXPECT_EQ(layout.lists[1].selection, 0);
    EXPECT_EQ(layout.lists[2].selection, 1);

    row = *pa_28;
    row.CurrentValueValid = true;
    row.CurrentValue = 1;
    const std::string hex = PrintValue(row);

    if (chinese_) {
        EXPECT_TRUE(matches(bits, "(Bit\\d+,[01]:[^|]*[\\x{4e00}-\\x{9fff}][^|]*\\|){16}")) << bits;
        EXPECT_TRUE(matches(hex, "1:[^。]*[\\x{4e00}-\\x{9fff}][^。]*。1:[^。]*[\\x{4e00}-\\x{9fff}][^。]*。")) << hex;
    } else {
        std::string expected;
        for (int i = 0; i < 16; ++i)
            expected += "Bit" + std::to_string(i) + ((i == 0 || i == 2) ? ",1:Valid|" : ",0:Invalid|");
        EXPECT_EQ(bits, expected);
        EXPECT_EQ(hex, "1:Valid。1:Stop integration。");
    }

    row = *p5_16;
    row.CurrentValueValid = true;
    // The word is taken as signed: 0xFC18 is 64536, minus 65536 gives -1000, shown in tenths as
    // -100.0.
    row.CurrentValue = 0xFC18;
    EXPECT_EQ(PrintValue(row), "-100.0");
    row = *p0_09;
    row.CurrentValueValid = true;
    row.CurrentValue = 100;
    EXPECT_EQ(PrintValue(row), "100");
}
