#pragma once
// NV45 (LX350) rows and monitor items, shared by VDX_data_LX350 and its
// Chinese twin VDX_data_LX350_cn: both tables are built from these lists.

#include <array>

#include "models/VDX_LX350_groups_a.h"
#include "models/VDX_LX350_groups_b.h"
#include "models/VDX_LX350_monitor.h"
#include "models/table_dsl.h"

namespace vdx::dsl::lx350 {

inline constexpr auto rows = concat(P0, P1, P2, P3, P4, P5, P6, P7, P8, P9, PA, PB, PC, PD, PE, A0, A1, A2, A3, B0, B1, B2, B3, B4, B5, B6);

// The language rows of both tables (defined with the English table).
extern const std::array<LanguageRow, rows.size()> language;

}  // namespace vdx::dsl::lx350
