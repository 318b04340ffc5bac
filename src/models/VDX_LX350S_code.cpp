// VDX_data_LX350S: the LX350S table. It has no Chinese twin; its option texts
// and monitor names are English only.
#include <array>

#include "models/VDX_LX350S_faults.h"
#include "models/VDX_LX350S_groups_a.h"
#include "models/VDX_LX350S_groups_b.h"
#include "models/VDX_LX350S_monitor.h"
#include "models/catalogue.h"
#include "models/table_dsl.h"

namespace {
using namespace vdx::dsl;
constexpr auto rows =
    concat(lx350s::P0, lx350s::P1, lx350s::P2, lx350s::P3, lx350s::P4, lx350s::P5, lx350s::P6, lx350s::P7, lx350s::P8,
           lx350s::P9, lx350s::PA, lx350s::PB, lx350s::PC, lx350s::PD, lx350s::A0, lx350s::A5);
constinit auto rowsEn = makeRows(rows, Lang::En);
constinit auto monitorEn = makeDisplay(lx350s::monitor, Lang::En);
constinit const auto language = makeLanguage(rows);
}  // namespace

constinit VDX_data VDX_data_LX350S{{}, 0x1001, 0x0002, 0x0003, 9, rowsEn, monitorEn, language, lx350s::faults};
