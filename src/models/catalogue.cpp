/*
 * Selects a compiled model table, copies it into the global VDX_data_main and gives its rows their
 * names. nameModelTables has to run before lookupModel, because the copy takes the model name
 * along; fillNames comes last, as it works on the active table. The copy still refers to the
 * compiled table's row list, so names written through it change that table too.
 */
#include "models/catalogue.h"

#include <algorithm>
#include <array>

std::string VDX_version = "VDX V0.0";
VDX_data VDX_data_main{};

namespace vdx {

namespace {
// A new Chinese twin needs true here as well as its place in kModels: without the flag
// isChineseTwin misses it and fillNames gives it English names.
const std::array<CatalogueEntry, 7> kCatalogue{{
    {"VDX_data_LX210", &VDX_data_LX210, false},
    {"VDX_data_LX220", &VDX_data_LX220, false},
    {"VDX_data_LX350", &VDX_data_LX350, false},
    {"VDX_data_LX350_cn", &VDX_data_LX350_cn, true},
    {"VDX_data_LX350S", &VDX_data_LX350S, false},
    {"VDX_data_LX470", &VDX_data_LX470, false},
    {"VDX_data_LX470_cn", &VDX_data_LX470_cn, true},
}};
}  // namespace

std::span<const CatalogueEntry> catalogue() {
    return kCatalogue;
}

const CatalogueEntry* findTable(std::string_view tableName) {
    for (const auto& e : kCatalogue)
        if (e.tableName == tableName)
            return &e;
    return nullptr;
}

namespace {
// Each model name with its table and, where one exists, its Chinese twin.
struct ModelTables {
    std::string_view model;
    VDX_data* table;
    VDX_data* chineseTwin;
};
const std::array<ModelTables, 5> kModels{{
    {VDX_model_name_LX210, &VDX_data_LX210, nullptr},
    {VDX_model_name_LX220, &VDX_data_LX220, nullptr},
    {VDX_model_name_LX350, &VDX_data_LX350, &VDX_data_LX350_cn},
    {VDX_model_name_LX350S, &VDX_data_LX350S, nullptr},
    {VDX_model_name_LX470, &VDX_data_LX470, &VDX_data_LX470_cn},
}};
}  // namespace

void nameModelTables() {
    for (const ModelTables& m : kModels) {
        m.table->VDX_model_name = m.model;
        if (m.chineseTwin != nullptr)
            m.chineseTwin->VDX_model_name = m.model;
    }
}

std::vector<std::string_view> modelChoices() {
    // The preselected model goes in first and the loop skips it, so it isn't listed twice: NV45,
    // LX210, LX220, LX350S, LX470.
    std::vector<std::string_view> names{VDX_model_name_LX350};
    for (const ModelTables& m : kModels)
        if (m.model != VDX_model_name_LX350)
            names.push_back(m.model);
    return names;
}

const VDX_data* modelTable(std::string_view model, bool chinese) {
    for (const ModelTables& m : kModels)
        if (m.model == model)
            return chinese && m.chineseTwin != nullptr ? m.chineseTwin : m.table;
    return nullptr;
}

bool lookupModel(std::string_view model) {
    // The language is read at this moment, so a later change of language swaps the twin only after
    // another lookup.
    const VDX_data* match = modelTable(model, chineseCaptions());
    if (match == nullptr)
        return false;
    VDX_data_main = *match;  // the lists stay the compiled table's own
    return true;
}

bool isChineseTwin(const VDX_data& table) {
    // Empty lists have no address that identifies them, so they must not reach the comparison
    // below.
    if (table.VDX_code.empty())
        return false;
    // Comparing the address of the first row also recognises VDX_data_main, which is a copy and
    // has a different address from the twin itself.
    for (const auto& e : kCatalogue)
        if (e.chineseTwin && e.table->VDX_code.data() == table.VDX_code.data())
            return true;
    return false;
}

const VDX_fault* findFault(VDX_fault_list faults, uint16_t code) {
    // The list is in ascending code order.
    const auto it =
        std::lower_bound(faults.begin(), faults.end(), code, [](const VDX_fault& f, uint16_t c) { return f.Code < c; });
    // The search stops at the first code not below the wanted one: for 49 in a list ending at 48
    // that is end(), so this test must precede the dereference.
    return it != faults.end() && it->Code == code && code != 0 ? &*it : nullptr;
}

std::string_view faultRecordItemName(FaultRecordItem item) {
    switch (item) {
        case FaultRecordItem::FaultType: return "fault type";
        case FaultRecordItem::Frequency: return "frequency";
        case FaultRecordItem::Current: return "current";
        case FaultRecordItem::BusVoltage: return "bus voltage";
        case FaultRecordItem::InputTerminals: return "input terminals";
        case FaultRecordItem::OutputTerminals: return "output terminals";
        case FaultRecordItem::PowerOnTime: return "power-on time";
        case FaultRecordItem::RunningTime: return "running time";
    }
    return "?";
}

void fillNames() {
    auto rows = VDX_data_main.VDX_code;
    const auto language = VDX_data_main.VDX_language;
    // The loop runs over the language rows and indexes the table rows with the same i, so a
    // shorter table is left untouched.
    if (rows.size() < language.size())
        return;
    // Column 0 of a language row is Chinese and column 1 English.
    const std::size_t index = (chineseCaptions() && isChineseTwin(VDX_data_main)) ? 0 : 1;
    for (std::size_t i = 0; i < language.size(); ++i) {
        // A language row without the wanted column leaves the row's present name in place.
        if (index < language[i].size())
            rows[i].Name = language[i][index];
    }
}

}  // namespace vdx
