#pragma once
// Records of a drive model table. The compiled tables are constant-initialised
// arrays of these records; only Name, CurrentValue and CurrentValueValid of a
// row change at run time (on the GUI thread).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// A limit of MinValue/MaxValue beyond this offset refers to another
// parameter: MinValue = address - offset, MaxValue = address + offset.
inline constexpr int32_t kLimitReferenceOffset = 0x20000;

// One element of an option group: an option, or the group title (Value -1).
struct OptS {
    std::string_view Name;
    int32_t Value = 0;
};

using OptGroup = std::span<const OptS>;
using OptGroupList = std::span<const OptGroup>;

// One row of a table: a group header (FirstMenu) or a parameter.
struct VDX_code {
    bool FirstMenu = false;
    uint16_t GroupAddr = 0;
    uint16_t SerialAddr = 0;
    std::string_view Name;  // points into the table's language rows once filled
    uint16_t CurrentValue = 0;
    bool CurrentValueValid = false;
    int32_t MinValue = 0;
    int32_t MaxValue = 0;
    std::string_view Unit;
    std::string_view Types;
    bool Signed = false;
    OptGroupList Opt;
};

// One monitor item of the control page.
struct VDX_display {
    std::string_view Name;
    uint16_t Addr = 0;
    std::string_view style;
    int16_t data = 0;
};

// One fault a drive reports by its code in the fault code register, named in
// both languages (the code 0, no fault, is never listed).
struct VDX_fault {
    uint16_t Code = 0;
    std::string_view En;
    std::string_view Cn;
};

// What a parameter of a drive's fault record holds.
enum class FaultRecordItem : uint8_t {
    FaultType,        // a fault code, named from the fault list
    Frequency,        // running frequency at the fault
    Current,          // output current at the fault
    BusVoltage,       // DC bus voltage at the fault
    InputTerminals,   // input terminal state at the fault (one bit per terminal)
    OutputTerminals,  // output terminal state at the fault
    PowerOnTime,      // time since power-on at the fault
    RunningTime,      // time since the run began at the fault
};

// A parameter of the fault record: the table row (group and number) that
// holds it, what it holds, and of which fault (0 the latest, 1 the one
// before, 2 the one before that).
struct VDX_fault_record_row {
    uint16_t GroupAddr = 0;
    uint16_t SerialAddr = 0;
    FaultRecordItem Item = FaultRecordItem::FaultType;
    uint8_t Age = 0;
};

// Text 0 Chinese name, text 1 English name, texts 2 and 3 empty.
using LanguageRow = std::array<std::string_view, 4>;

using VDX_code_list = std::span<VDX_code>;
using VDX_display_list = std::span<VDX_display>;
using VDX_language_list = std::span<const LanguageRow>;
using VDX_fault_list = std::span<const VDX_fault>;
using VDX_fault_record = std::span<const VDX_fault_record_row>;

// One model table; also the type of the active table VDX_data_main, whose
// lists are the very lists of the compiled table it was copied from.
struct VDX_data {
    std::string_view VDX_model_name;
    uint16_t VDX_RUN_HZ = 0;
    uint16_t VDX_RUN_command_source = 0;
    uint16_t VDX_Frequency_source = 0;
    uint16_t VDX_Frequency_source_value = 0;
    VDX_code_list VDX_code;
    VDX_display_list VDX_display;
    VDX_language_list VDX_language;
    // The faults the drive reports, by ascending code (shared by a model's
    // tables, both languages in each entry), and the parameters of its fault
    // record in the order they are shown (empty: the table has none).
    VDX_fault_list VDX_faults{};
    VDX_fault_record VDX_fault_rows{};
};
