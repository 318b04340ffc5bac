#pragma once
// The compiled model tables, the active table and the two steps that make a
// table active: model lookup and name fill.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/language.h"
#include "models/vdx_types.h"

// Version label shown in the main window caption; start-up sets it.
extern std::string VDX_version;
inline constexpr std::string_view VDX_version_release = "VDX V2.25_5";

inline constexpr std::string_view VDX_model_name_LX210 = "LX210";
inline constexpr std::string_view VDX_model_name_LX220 = "LX220";
inline constexpr std::string_view VDX_model_name_LX350 = "NV45";
inline constexpr std::string_view VDX_model_name_LX350S = "LX350S";
inline constexpr std::string_view VDX_model_name_LX470 = "LX470";

extern VDX_data VDX_data_LX210;
extern VDX_data VDX_data_LX220;
extern VDX_data VDX_data_LX350;
extern VDX_data VDX_data_LX350_cn;
extern VDX_data VDX_data_LX350S;
extern VDX_data VDX_data_LX470;
extern VDX_data VDX_data_LX470_cn;

// The active table: empty until the first confirmed port settings.
extern VDX_data VDX_data_main;

namespace vdx {

struct CatalogueEntry {
    std::string_view tableName;  // as named in the code, "VDX_data_LX350"
    VDX_data* table;
    bool chineseTwin;
};

// All seven compiled tables, in catalogue order.
std::span<const CatalogueEntry> catalogue();

// The catalogue entry of a table name, or nullptr.
const CatalogueEntry* findTable(std::string_view tableName);

// Sets VDX_model_name of every compiled table; runs once at program start.
void nameModelTables();

// Every model name a user chooses from (the port window's model box): NV45,
// the model chosen unless the user picks another, first; then the others in
// catalogue order.
std::vector<std::string_view> modelChoices();

// The table of model name `model` (exact match): its Chinese twin when
// `chinese` and the model has one; nullptr for an unknown name.
const VDX_data* modelTable(std::string_view model, bool chinese);

// Copies the table of model text `model` into VDX_data_main, the Chinese twin
// when there is one and the language in use is Chinese; returns false (and
// leaves VDX_data_main as it was) when no model name matches exactly.
bool lookupModel(std::string_view model);

// Fills Name of the active table's rows from its language rows: the Chinese
// names for a Chinese twin while the language in use is Chinese, else English.
void fillNames();

// Whether `table` is one of the Chinese twins (by its row list).
bool isChineseTwin(const VDX_data& table);

// The fault of `code` in a table's fault list (VDX_faults), or nullptr: code
// 0 (no fault), or a code the model does not list.
const VDX_fault* findFault(VDX_fault_list faults, uint16_t code);

// The name of a fault record item, for review ("fault type", "bus voltage").
std::string_view faultRecordItemName(FaultRecordItem item);

}  // namespace vdx
