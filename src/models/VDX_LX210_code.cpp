// VDX_data_LX210: rows, monitor items and language rows of the LX210.
#include "models/VDX_LX210_faults.h"
#include "models/VDX_LX210_groups_a.h"
#include "models/VDX_LX210_groups_b.h"
#include "models/VDX_LX210_monitor.h"
#include "models/catalogue.h"

namespace vdx::dsl::lx210 {
// Both makeRows and makeLanguage read this one list, so a group added here reaches both tables.
inline constexpr auto rows = concat(P0, P1, P2, P3, P4, P5, P6, P7, P8, P9, PA, PB, PC, PD, PP, A5);
}  // namespace vdx::dsl::lx210

namespace {
using namespace vdx::dsl;
// constinit refuses initialisation at run time, so start-up code in other files cannot meet this
// table half built.
constinit auto rowsLX210 = makeRows(lx210::rows, Lang::En);
constinit auto monitorLX210 = makeDisplay(lx210::monitor, Lang::En);
constinit const auto languageLX210 = makeLanguage(lx210::rows);
}  // namespace

constinit VDX_data VDX_data_LX210{{}, 0x1001, 0x0002, 0x0003, 9, rowsLX210, monitorLX210, languageLX210, lx210::faults};
