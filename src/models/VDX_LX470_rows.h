#pragma once
// LX470 rows and monitor items, shared by VDX_data_LX470 and its Chinese twin
// VDX_data_LX470_cn: both tables are built from these lists.

#include <array>

#include "models/VDX_LX350_monitor.h"
#include "models/VDX_LX470_faults.h"
#include "models/VDX_LX470_groups.h"
#include "models/VDX_LX470_tension.h"
#include "models/table_dsl.h"

namespace vdx::dsl::lx470 {

inline constexpr auto rows =
    concat(P0, P1, P2, P3, P4, P5, P6, P7, P8, P9, PA, PB, PC, PD, PE, A0, A1, A2, A3, B0, B1, B2, B3, B4, B5, B6, C1);

// The NV45 monitor list and the motor temperature.
inline constexpr auto monitor =
    concat(lx350::monitor, std::to_array<BiDisplay>({{"U1-50 Motor temperature", "U1-50 电机温度", 0x7132, ""}}));

// The language rows of both tables (defined with the English table).
extern const std::array<LanguageRow, rows.size()> language;

}  // namespace vdx::dsl::lx470
