// Invariants of the table format over every compiled table, and the fixed
// facts (sizes, constants, groups, parameter keys, limit references) of each.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "models/catalogue.h"
#include "models/rules.h"
#include "models/table_facts.h"

using namespace vdx;

namespace {

// A model without facts throws, so its tests fail with a message instead of comparing against
// nothing.
const facts::Table& factsOf(std::string_view model) {
    for (const auto& t : facts::all())
        if (t.model == model)
            return t;
    throw std::runtime_error("no facts");
}

// Cuts the common prefix and the twin's ending, so VDX_data_LX350_cn and VDX_data_LX350 both give
// LX350 and are held to the same facts. The result is a view into the entry's table name.
std::string_view modelOf(const CatalogueEntry& e) {
    std::string_view n = e.tableName.substr(std::string_view("VDX_data_").size());
    if (n.ends_with("_cn"))
        n.remove_suffix(3);
    return n;
}

// "01-19, 21-23" -> {1..19, 21..23}
std::vector<int> expandNumbers(std::string_view text) {
    std::vector<int> out;
    // An empty text gives no part and so an empty list, which suits a group without parameters.
    std::stringstream ss{std::string(text)};
    std::string part;
    while (std::getline(ss, part, ',')) {
        const auto dash = part.find('-');
        // Without a dash the position is npos and substr() takes the whole part. The blank left
        // after a comma does no harm, since stoi skips leading blanks.
        const int a = std::stoi(part.substr(0, dash));
        const int b = dash == std::string::npos ? a : std::stoi(part.substr(dash + 1));
        for (int i = a; i <= b; ++i) out.push_back(i);
    }
    return out;
}

// The parameter is an index into the catalogue, so each test below runs once per table and a
// failure names the table it belongs to.
class EveryTable : public ::testing::TestWithParam<std::size_t> {
protected:
    const CatalogueEntry& entry() const { return catalogue()[GetParam()]; }
    const VDX_data& table() const { return *entry().table; }
};

// The table name becomes the end of the test name. GoogleTest wants these unique and made of
// letters, digits and underscores, which table names are.
std::string tableName(const ::testing::TestParamInfo<std::size_t>& info) {
    return std::string(catalogue()[info.param].tableName);
}

}  // namespace

TEST_P(EveryTable, MeetsTheFormatInvariants) {
    const auto rows = table().VDX_code;
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(rows[0].FirstMenu);
    // The two lists run in parallel: the names of a row stand at the same index in the language
    // list, so a missing line would shift every name after it.
    EXPECT_EQ(table().VDX_language.size(), rows.size());
    std::set<uint16_t> keys;
    uint16_t group = 0;
    // Starting from -1 lets a group begin with parameter 0; each header sets it back, because
    // numbering starts anew in each group.
    int lastSerial = -1;
    for (const auto& r : rows) {
        const std::string code = r.FirstMenu ? groupPrefix(r.GroupAddr) : parameterCode(r);
        SCOPED_TRACE(code);
        if (r.FirstMenu) {
            group = r.GroupAddr;
            lastSerial = -1;
            EXPECT_EQ(r.SerialAddr, 0);
            // A header carries no value, and its address equals that of parameter 0 in its group,
            // so it must stay out of the set of keys.
            continue;
        }
        EXPECT_EQ(r.GroupAddr, group);
        // Numbers may have gaps but must rise within the group.
        EXPECT_GT(static_cast<int>(r.SerialAddr), lastSerial);
        lastSerial = r.SerialAddr;
        EXPECT_TRUE(keys.insert(functionCodeAddress(r)).second) << "duplicate parameter";
        // A freshly compiled table holds no value read from a drive, so no row may claim one.
        EXPECT_FALSE(r.CurrentValueValid);
        const auto kind = typeKind(r.Types);
        ASSERT_NE(kind, TypeKind::Unknown) << r.Types;
        if (kind == TypeKind::Numeric) {
            EXPECT_TRUE(r.Opt.empty());
            // The limits can be compared only if both are plain numbers. A reference holds an
            // address: a maximum of 192526 stands for register 0xF00E, not for a large limit.
            if (!minReference(r.MinValue) && !maxReference(r.MaxValue)) {
                EXPECT_LE(r.MinValue, r.MaxValue);
            }
        } else {
            EXPECT_FALSE(r.Opt.empty());
            // The options themselves say which values are allowed, so the limits stay zero and the
            // sign is unused.
            EXPECT_EQ(r.MinValue, 0);
            EXPECT_EQ(r.MaxValue, 0);
            EXPECT_FALSE(r.Signed);
            if (kind == TypeKind::Dec) {
                // Each group is one decimal digit of a 16-bit register, and 65535 has five digits.
                EXPECT_LE(r.Opt.size(), 5u);
            }
            if (kind == TypeKind::Bit) {
                // Each group is one bit, so there can be no more than 16.
                EXPECT_TRUE(r.Opt.size() == 9 || r.Opt.size() == 13 || r.Opt.size() == 16) << r.Opt.size();
            }
            for (const auto& g : r.Opt) {
                ASSERT_FALSE(g.empty());
                // Entry 0 is the head of the group, marked by -1; the options start at index 1.
                // Code that walks the options relies on this, as the loops in these tests do, and
                // no option may use -1 itself.
                EXPECT_EQ(g[0].Value, -1);
                EXPECT_GE(g.size(), 2u) << "an option group has at least one option";
                // The set is made anew for each group: two digits or bits of a register may offer
                // the same values, but one group may not offer a value twice.
                std::set<int32_t> values;
                for (std::size_t k = 1; k < g.size(); ++k) {
                    EXPECT_NE(g[k].Value, -1);
                    EXPECT_TRUE(values.insert(g[k].Value).second) << "duplicate option value";
                    EXPECT_FALSE(g[k].Name.empty());
                    if (kind == TypeKind::Hex) {
                        EXPECT_TRUE(g[k].Value >= 0 && g[k].Value <= 63) << g[k].Value;
                    }
                    if (kind == TypeKind::Dec) {
                        // A Dec group is read from a single digit, so an option above 9 could
                        // never be selected.
                        EXPECT_TRUE(g[k].Value >= 0 && g[k].Value <= 9) << g[k].Value;
                    }
                    if (kind == TypeKind::Bit) {
                        EXPECT_TRUE(g[k].Value == 0 || g[k].Value == 1) << g[k].Value;
                    }
                }
            }
        }
        if (minReference(r.MinValue)) {
            // Adding 0x20000 back must give a register address. The upper end holds already,
            // because a reference lies below -65536; only the lower end needs checking.
            EXPECT_GE(r.MinValue + 0x20000, 0);
        }
        if (maxReference(r.MaxValue)) {
            // In the same way, a maximum that is a reference is at least 0x20000, which leaves
            // only the upper end of the address to check.
            EXPECT_LE(r.MaxValue - 0x20000, 0xFFFF);
        }
    }
}

TEST_P(EveryTable, LanguageRowsNameEveryRow) {
    const auto& f = factsOf(modelOf(entry()));
    int withoutChinese = 0;
    for (const auto& l : table().VDX_language) {
        // Column 0 is Chinese and column 1 English. English must be there for every row, a missing
        // Chinese name is allowed but counted, and the last two columns are empty in all tables.
        EXPECT_FALSE(l[1].empty());
        EXPECT_TRUE(l[2].empty() && l[3].empty());
        withoutChinese += l[0].empty() ? 1 : 0;
    }
    EXPECT_EQ(withoutChinese, f.withoutChinese);
}

TEST_P(EveryTable, MatchesItsFixedFacts) {
    const auto& f = factsOf(modelOf(entry()));
    const auto rows = table().VDX_code;
    EXPECT_EQ(static_cast<int>(rows.size()), f.rows);
    EXPECT_EQ(static_cast<int>(table().VDX_display.size()), f.monitor);
    EXPECT_EQ(table().VDX_RUN_HZ, f.runHz);
    EXPECT_EQ(table().VDX_RUN_command_source, f.cmdSource);
    EXPECT_EQ(table().VDX_Frequency_source, f.freqSource);
    EXPECT_EQ(table().VDX_Frequency_source_value, f.freqSourceValue);

    std::map<std::string, int> types;
    int headers = 0, signedRows = 0;
    for (const auto& r : rows) {
        headers += r.FirstMenu ? 1 : 0;
        if (!r.FirstMenu) {
            // Types are counted by their exact text, with the empty type under an empty key. A
            // type the table lacks reads as 0 below, since the map creates missing counts at zero.
            ++types[std::string(r.Types)];
            signedRows += r.Signed ? 1 : 0;
        }
    }
    EXPECT_EQ(headers, f.headers);
    EXPECT_EQ(types[""], f.empty);
    EXPECT_EQ(types["0.1"], f.t01);
    EXPECT_EQ(types["0.01"], f.t001);
    EXPECT_EQ(types["0.001"], f.t0001);
    EXPECT_EQ(types["0.0001"], f.t00001);
    EXPECT_EQ(types["Hex"], f.hex);
    EXPECT_EQ(types["Dec"], f.dec);
    EXPECT_EQ(types["Bit"], f.bit);
    EXPECT_EQ(signedRows, f.signedCount);

    // groups in order, titles, parameter numbers
    std::size_t at = 0;
    // The index walks the rows once, header first and then the parameters of its group, so a group
    // that is missing, added or moved shows at the first row that differs. The bounds are asserted
    // before each access because the facts may list more than the table has.
    for (const auto& g : f.groups) {
        SCOPED_TRACE(g.en);
        ASSERT_LT(at, rows.size());
        ASSERT_TRUE(rows[at].FirstMenu);
        EXPECT_EQ(rows[at].GroupAddr, g.addr);
        EXPECT_EQ(table().VDX_language[at][1], g.en);
        EXPECT_EQ(table().VDX_language[at][0], g.cn);
        ++at;
        const auto numbers = expandNumbers(g.numbers);
        // The facts give a group's parameters both as a list and as a count; the two must agree
        // before the list is used.
        ASSERT_EQ(static_cast<int>(numbers.size()), g.count);
        for (int n : numbers) {
            ASSERT_LT(at, rows.size());
            EXPECT_FALSE(rows[at].FirstMenu);
            EXPECT_EQ(rows[at].SerialAddr, n);
            ++at;
        }
    }
    // Rows left over after the last listed group would otherwise go unnoticed.
    EXPECT_EQ(at, rows.size());

    // exactly the listed limit references
    std::map<std::string, std::pair<std::string, std::string>> refs;
    for (const auto& r : f.refs) refs[std::string(r.code)] = {std::string(r.min), std::string(r.max)};
    for (const auto& r : rows) {
        if (r.FirstMenu)
            continue;
        const std::string code = parameterCode(r);
        const auto minRef = minReference(r.MinValue);
        const auto maxRef = maxReference(r.MaxValue);
        const auto it = refs.find(code);
        // A parameter without an entry is expected to have no reference on either side. A plain
        // limit is turned into an empty text below, so a reference that is not listed fails just
        // like a listed one that the row lacks.
        const std::string wantMin = it == refs.end() ? "" : it->second.first;
        const std::string wantMax = it == refs.end() ? "" : it->second.second;
        EXPECT_EQ(minRef ? limitText(r.MinValue, true, r.Types) : "", wantMin) << code;
        EXPECT_EQ(maxRef ? limitText(r.MaxValue, false, r.Types) : "", wantMax) << code;
    }
}

TEST_P(EveryTable, MonitorListFollowsItsConventions) {
    const auto items = table().VDX_display;
    ASSERT_FALSE(items.empty());
    // The first entry means that nothing is shown. It has address 0 and no style, and only its
    // name depends on the language of the table.
    EXPECT_EQ(items[0].Name, entry().chineseTwin ? "空" : "Null");
    EXPECT_EQ(items[0].Addr, 0);
    EXPECT_TRUE(items[0].style.empty());
    std::set<uint16_t> addrs;
    bool runHzListed = false;
    for (std::size_t i = 1; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(items[i].Addr, 0);
        // An address listed twice would show the same register under two names, and a search by
        // address could only find one of them.
        EXPECT_TRUE(addrs.insert(items[i].Addr).second);
        EXPECT_GE(decimalsOf(items[i].style), 0);
        EXPECT_EQ(items[i].data, 0);
        runHzListed = runHzListed || items[i].Addr == table().VDX_RUN_HZ;
        const std::string_view name = items[i].Name;
        if (name.starts_with("U0-") || name.starts_with("U1-")) {
            const int base = name[1] == '0' ? 0x7000 : 0x7100;
            // The two digits in the name are decimal and are added to the base of the group, so
            // U0-10 must have the address 0x7000 + 10 = 0x700A, not 0x7010.
            EXPECT_EQ(items[i].Addr, base + std::stoi(std::string(name.substr(3, 2))));
        }
    }
    EXPECT_TRUE(runHzListed);
    // The place of the running frequency in the list is fixed as well: index 2 if its register is
    // 0x1001, index 3 otherwise.
    EXPECT_EQ(items[table().VDX_RUN_HZ == 0x1001 ? 2 : 3].Addr, table().VDX_RUN_HZ);
}

// Every model's fault list: codes above 0, each once and ascending, every
// fault named in both languages; the family's common faults under their
// common codes; a record that names rows the table has, fault types being
// option rows that offer "no fault" and every fault of the list.
TEST_P(EveryTable, FaultListIsWellFormed) {
    const VDX_fault_list faults = table().VDX_faults;
    ASSERT_GE(faults.size(), 20u);
    std::set<uint16_t> codes;
    for (std::size_t i = 0; i < faults.size(); ++i) {
        const VDX_fault& f = faults[i];
        SCOPED_TRACE(f.Code);
        EXPECT_GT(f.Code, 0);
        EXPECT_TRUE(codes.insert(f.Code).second) << "code given twice";
        if (i > 0) {
            // Strictly rising codes already exclude doubles; the set above adds the clearer
            // message.
            EXPECT_GT(f.Code, faults[i - 1].Code);
        }
        EXPECT_FALSE(f.En.empty());
        EXPECT_FALSE(f.Cn.empty());
        EXPECT_NE(f.En, f.Cn);
        // The address is compared, so the search must return the entry in the list itself and not
        // another one with the same code.
        EXPECT_EQ(findFault(faults, f.Code), &f);
    }
    const std::pair<uint16_t, std::string_view> common[] = {
        {2, "Acceleration overcurrent"},
        {3, "Deceleration overcurrent"},
        {4, "Constant speed overcurrent"},
        {5, "Acceleration overvoltage"},
        {6, "Deceleration overvoltage"},
        {7, "Constant speed overvoltage"},
        {9, "Undervoltage"},
        {10, "Inverter overload"},
        {11, "Motor overload"},
        {12, "Input phase loss"},
        {13, "Output phase loss"},
        {14, "Module overheating"},
        {15, "External fault"},
        {16, "Communication abnormal"},
        {18, "Current detection abnormal"},
        {19, "Motor tuning abnormal"},
        {21, "Parameter read/write abnormal"},
        {23, "Motor short circuit to ground"},
    };
    for (const auto& [code, name] : common) {
        const VDX_fault* f = findFault(faults, code);
        ASSERT_NE(f, nullptr) << code;
        EXPECT_EQ(f->En, name);
    }
    // Neither 0, which means no fault, nor a code outside the list finds an entry; callers get a
    // null pointer and have to test for it.
    EXPECT_EQ(findFault(faults, 0), nullptr);
    EXPECT_EQ(findFault(faults, 999), nullptr);

    // A model without fault record rows, such as LX210, passes through here without a single
    // check.
    for (const VDX_fault_record_row& item : table().VDX_fault_rows) {
        SCOPED_TRACE(std::to_string(item.GroupAddr) + "." + std::to_string(item.SerialAddr));
        const VDX_code* row = nullptr;
        for (const VDX_code& r : table().VDX_code)
            if (!r.FirstMenu && r.GroupAddr == item.GroupAddr && r.SerialAddr == item.SerialAddr)
                row = &r;
        ASSERT_NE(row, nullptr) << "a record row the table lacks";
        if (item.Item != FaultRecordItem::FaultType) {
            EXPECT_EQ(typeKind(row->Types), TypeKind::Numeric);
            continue;
        }
        // The code of a fault is the whole register value, so the row must have one option group,
        // not several digits or bits.
        ASSERT_EQ(row->Opt.size(), 1u);
        std::set<uint16_t> offered;
        for (std::size_t k = 1; k < row->Opt[0].size(); ++k)
            offered.insert(static_cast<uint16_t>(row->Opt[0][k].Value));
        EXPECT_TRUE(offered.count(0));
        for (const VDX_fault& f : faults)
            if (f.Code < 46) {  // LX470's own brake faults come after the options of the rows it shares with NV45
                EXPECT_TRUE(offered.count(f.Code)) << f.Code;
            }
    }
}

// Models that share faults share the list: a Chinese twin has its table's,
// LX470 the NV45 faults and its own, LX220 the LX210 faults and its own.
TEST(FaultLists, SharedWhereTheModelsShareThem) {
    // Equal addresses mean that both models use the same list, so a change to a fault shows in
    // both.
    EXPECT_EQ(VDX_data_LX350.VDX_faults.data(), VDX_data_LX350_cn.VDX_faults.data());
    EXPECT_EQ(VDX_data_LX470.VDX_faults.data(), VDX_data_LX470_cn.VDX_faults.data());
    EXPECT_EQ(VDX_data_LX350.VDX_fault_rows.data(), VDX_data_LX470.VDX_fault_rows.data());
    // Goes by code and both names and not by address, so a list counts as contained even if its
    // entries are separate copies. A code that has another name in the larger list makes it false.
    const auto contains = [](VDX_fault_list big, VDX_fault_list small) {
        for (const VDX_fault& f : small) {
            const VDX_fault* g = findFault(big, f.Code);
            if (g == nullptr || g->En != f.En || g->Cn != f.Cn)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(contains(VDX_data_LX470.VDX_faults, VDX_data_LX350.VDX_faults));
    EXPECT_TRUE(contains(VDX_data_LX220.VDX_faults, VDX_data_LX210.VDX_faults));
    EXPECT_TRUE(contains(VDX_data_LX350.VDX_faults, VDX_data_LX210.VDX_faults));
    EXPECT_GT(VDX_data_LX470.VDX_faults.size(), VDX_data_LX350.VDX_faults.size());
    EXPECT_LT(VDX_data_LX210.VDX_faults.size(), VDX_data_LX220.VDX_faults.size());
    EXPECT_EQ(findFault(VDX_data_LX350S.VDX_faults, 25)->En, "Motor overheating");  // its own code for it
    EXPECT_EQ(findFault(VDX_data_LX350S.VDX_faults, 45), nullptr);
    EXPECT_TRUE(VDX_data_LX210.VDX_fault_rows.empty());
}

TEST(ChineseTwins, DifferOnlyInOptionTextsAndMonitorNames) {
    for (const auto& twin : catalogue()) {
        if (!twin.chineseTwin)
            continue;
        SCOPED_TRACE(twin.tableName);
        std::string english(twin.tableName);
        // Cutting the three characters of _cn leads from the twin's name to its English table, as
        // from VDX_data_LX470_cn to VDX_data_LX470.
        english.resize(english.size() - 3);
        const VDX_data& en = *findTable(english)->table;
        const VDX_data& cn = *twin.table;
        EXPECT_EQ(en.VDX_language.data(), cn.VDX_language.data()) << "one language list for both";
        ASSERT_EQ(en.VDX_code.size(), cn.VDX_code.size());
        // The rows must be separate although the language list is shared, because the option texts
        // are part of the rows and differ between the two.
        EXPECT_NE(en.VDX_code.data(), cn.VDX_code.data());
        for (std::size_t i = 0; i < en.VDX_code.size(); ++i) {
            // Rows are paired by index. Everything that decides addresses, limits and scaling must
            // be equal, so that choosing a language changes what is read on the screen and nothing
            // that is sent to the drive.
            const auto &a = en.VDX_code[i], &b = cn.VDX_code[i];
            EXPECT_EQ(a.FirstMenu, b.FirstMenu);
            EXPECT_EQ(a.GroupAddr, b.GroupAddr);
            EXPECT_EQ(a.SerialAddr, b.SerialAddr);
            EXPECT_EQ(a.MinValue, b.MinValue);
            EXPECT_EQ(a.MaxValue, b.MaxValue);
            EXPECT_EQ(a.Unit, b.Unit);
            EXPECT_EQ(a.Types, b.Types);
            EXPECT_EQ(a.Signed, b.Signed);
            ASSERT_EQ(a.Opt.size(), b.Opt.size());
            for (std::size_t g = 0; g < a.Opt.size(); ++g) {
                ASSERT_EQ(a.Opt[g].size(), b.Opt[g].size());
                for (std::size_t k = 0; k < a.Opt[g].size(); ++k) {
                    EXPECT_EQ(a.Opt[g][k].Value, b.Opt[g][k].Value);
                    // The head of a group is left out, as it is no option and may have an empty
                    // name.
                    if (k > 0) {
                        EXPECT_FALSE(b.Opt[g][k].Name.empty()) << parameterCode(b);
                    }
                }
            }
        }
        ASSERT_EQ(en.VDX_display.size(), cn.VDX_display.size());
        for (std::size_t i = 0; i < en.VDX_display.size(); ++i) {
            // Names may differ here, but the same entry must read the same register with the same
            // decimals in both languages.
            EXPECT_EQ(en.VDX_display[i].Addr, cn.VDX_display[i].Addr);
            EXPECT_EQ(en.VDX_display[i].style, cn.VDX_display[i].style);
        }
    }
}

// The range ends before 7, so the indexes are 0 to 6. The number is fixed here and has to follow
// the size of the catalogue: a table added to it is tested only once this end is raised.
INSTANTIATE_TEST_SUITE_P(Catalogue, EveryTable, ::testing::Range<std::size_t>(0, 7), tableName);
