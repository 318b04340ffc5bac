// Model lookup and name fill; lookup and names follow the language in use,
// so those tests run in each language.
#include <gtest/gtest.h>

#include <algorithm>

#include "models/catalogue.h"
#include "support/languages.h"

using namespace vdx;

namespace {
// The tests share the global VDX_data_main, so each starts by naming the model tables and emptying
// the active one. What a test writes into the rows of a model table is not undone here and has to
// be put back by that test.
class Catalogue : public ::testing::Test {
protected:
    void SetUp() override {
        nameModelTables();
        VDX_data_main = VDX_data{};
    }
};

// The same, in each language: GetParam() is "en" or "cn".
class CatalogueInLanguage : public Catalogue, public ::testing::WithParamInterface<std::string_view> {
protected:
    // The language is set while the fixture is constructed, before SetUp() runs, so the table
    // naming and the test body both see it.
    const vdxtest::LanguageScope language_{GetParam()};
    const bool chinese_ = GetParam() == "cn";
};
INSTANTIATE_TEST_SUITE_P(Languages, CatalogueInLanguage, ::testing::ValuesIn(vdxtest::kLanguages),
                         vdxtest::LanguageName());
}  // namespace

TEST_F(Catalogue, StartsEmptyAndNamesEveryTable) {
    EXPECT_TRUE(VDX_data_main.VDX_code.empty());
    EXPECT_TRUE(VDX_data_main.VDX_display.empty());
    EXPECT_TRUE(VDX_data_main.VDX_language.empty());
    EXPECT_EQ(VDX_data_main.VDX_RUN_HZ, 0);
    fillNames();  // nothing to fill, nothing breaks
    EXPECT_TRUE(VDX_data_main.VDX_code.empty());
    // The table name and the model name can differ: VDX_data_LX350 and its Chinese twin both go by
    // NV45, which is the name lookupModel() expects.
    EXPECT_EQ(VDX_data_LX350.VDX_model_name, "NV45");
    EXPECT_EQ(VDX_data_LX350_cn.VDX_model_name, "NV45");
    EXPECT_EQ(VDX_data_LX470_cn.VDX_model_name, "LX470");
    EXPECT_EQ(VDX_data_LX350S.VDX_model_name, "LX350S");
    EXPECT_EQ(VDX_data_LX210.VDX_model_name, "LX210");
    EXPECT_EQ(VDX_data_LX220.VDX_model_name, "LX220");
}

TEST_P(CatalogueInLanguage, LookupPicksTheTableOfTheLanguage) {
    struct Case {
        const char* model;
        VDX_data* en;
        VDX_data* cn;
    };
    // A model with the same table in both columns has no Chinese twin, so its lookup gives that
    // table in either language.
    const Case cases[] = {
        {"LX210", &VDX_data_LX210, &VDX_data_LX210},    {"LX220", &VDX_data_LX220, &VDX_data_LX220},
        {"NV45", &VDX_data_LX350, &VDX_data_LX350_cn},  {"LX350S", &VDX_data_LX350S, &VDX_data_LX350S},
        {"LX470", &VDX_data_LX470, &VDX_data_LX470_cn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        ASSERT_TRUE(lookupModel(c.model));
        const VDX_data* want = chinese_ ? c.cn : c.en;
        // Comparing addresses shows that the active table refers to the model's own rows. Equal
        // contents would not tell a copy apart, and values written to a copy would be lost at the
        // next lookup.
        EXPECT_EQ(VDX_data_main.VDX_code.data(), want->VDX_code.data()) << "the lists are the table's own";
        EXPECT_EQ(VDX_data_main.VDX_display.data(), want->VDX_display.data());
        EXPECT_EQ(VDX_data_main.VDX_model_name, want->VDX_model_name);
        EXPECT_EQ(VDX_data_main.VDX_RUN_HZ, want->VDX_RUN_HZ);
    }
}

TEST_F(Catalogue, EachLookupAndFillTakesTheLanguageOfItsTime) {
    // Chinese comes twice so that names filled in English are seen to be replaced again, not just
    // filled once into empty rows.
    for (const std::string_view language : {"cn", "en", "cn"}) {
        SCOPED_TRACE(language);
        const vdxtest::LanguageScope inUse(language);
        ASSERT_TRUE(lookupModel("LX470"));
        fillNames();
        const VDX_data& want = language == "cn" ? VDX_data_LX470_cn : VDX_data_LX470;
        EXPECT_EQ(VDX_data_main.VDX_code.data(), want.VDX_code.data());
        const LanguageRow& names = VDX_data_main.VDX_language[0];
        // If both names were equal, the check below would pass whichever language was used.
        ASSERT_NE(names[0], names[1]);  // Chinese and English differ
        EXPECT_EQ(VDX_data_main.VDX_code[0].Name, names[language == "cn" ? 0 : 1]);
    }
}

TEST_F(Catalogue, UnknownModelKeepsTheActiveTable) {
    ASSERT_TRUE(lookupModel("LX210"));
    // The match is exact in case and blanks. LX350 fails too, since it belongs to the table's name
    // and not to the model's.
    for (const char* text : {"nv45", "NV45 ", "", "LX350", " LX470"}) {
        EXPECT_FALSE(lookupModel(text)) << text;
        EXPECT_EQ(VDX_data_main.VDX_code.data(), VDX_data_LX210.VDX_code.data());
    }
}

TEST_P(CatalogueInLanguage, NameFillFollowsTheLanguage) {
    ASSERT_TRUE(lookupModel("NV45"));
    fillNames();
    ASSERT_FALSE(VDX_data_main.VDX_code.empty());
    const auto& first = VDX_data_main.VDX_code[0];
    EXPECT_EQ(first.Name, chinese_ ? "基本功能组" : "Basic function group");
    // P0.04's options: option 2 is the communication command channel
    for (const auto& r : VDX_data_main.VDX_code) {
        if (!r.FirstMenu && r.GroupAddr == 0xF0 && r.SerialAddr == 4) {
            EXPECT_EQ(r.Name, chinese_ ? "运行指令来源" : "Run command source");
            ASSERT_FALSE(r.Opt.empty());
            // Entry 0 of an option group is its head, so index 3 holds option 2. Both languages
            // keep the letters LED in this text; the Chinese one is recognised by having them
            // without being the English text.
            const bool chineseText = r.Opt[0][3].Name.find("LED") != std::string_view::npos &&
                                     r.Opt[0][3].Name != "Communication command channel (LED flashes)";
            EXPECT_EQ(chineseText, chinese_);
        }
    }
    // LX220 shows English names in either language
    ASSERT_TRUE(lookupModel("LX220"));
    fillNames();
    ASSERT_FALSE(VDX_data_main.VDX_code.empty());
    EXPECT_EQ(VDX_data_main.VDX_code[0].Name, "Basic function group");
}

TEST_F(Catalogue, ValuesStayWithTheModelAcrossLookups) {
    ASSERT_TRUE(lookupModel("NV45"));
    // Writing through the active table changes the row of the NV45 table itself, which is why the
    // value is still there after LX210 was active in between.
    VDX_data_main.VDX_code[1].CurrentValue = 1;
    VDX_data_main.VDX_code[1].CurrentValueValid = true;
    ASSERT_TRUE(lookupModel("LX210"));
    ASSERT_TRUE(lookupModel("NV45"));
    fillNames();
    EXPECT_TRUE(VDX_data_main.VDX_code[1].CurrentValueValid);
    EXPECT_EQ(VDX_data_main.VDX_code[1].CurrentValue, 1);
    // The tables live as long as the program, so the row is put back for the tests that follow.
    VDX_data_main.VDX_code[1].CurrentValueValid = false;
    VDX_data_main.VDX_code[1].CurrentValue = 0;
}

TEST_F(Catalogue, LanguageListLongerThanRowsChangesNoName) {
    // Both lists are static because VDX_data_main still refers to them after this test returns,
    // until the next SetUp() empties it.
    static VDX_code rows[1]{};
    static const LanguageRow language[2] = {{"甲", "A", "", ""}, {"乙", "B", "", ""}};
    VDX_data_main.VDX_code = rows;
    VDX_data_main.VDX_language = language;
    fillNames();
    EXPECT_TRUE(rows[0].Name.empty());
}

// The model box offers each model of the catalogue once, NV45 first, and each
// choice finds its table.
TEST_F(Catalogue, ModelChoicesNameEveryModelOnceNv45First) {
    const std::vector<std::string_view> choices = modelChoices();
    ASSERT_FALSE(choices.empty());
    EXPECT_EQ(choices.front(), "NV45");
    for (const CatalogueEntry& e : catalogue()) {
        // Twins share a model name, so the two NV45 tables must still give a single choice.
        EXPECT_EQ(std::count(choices.begin(), choices.end(), e.table->VDX_model_name), 1) << e.tableName;
    }
    for (const std::string_view model : choices) {
        EXPECT_NE(modelTable(model, false), nullptr) << model;
    }
}
