// VDX_data_LX220: rows, monitor items and language rows of the LX220.
#include "models/VDX_LX220_faults.h"
#include "models/VDX_LX220_groups.h"
#include "models/VDX_LX220_monitor.h"
#include "models/catalogue.h"

namespace vdx::dsl::lx220 {
// Unqualified names are the LX220's own versions of a group, and the lx210:: ones are taken over
// whole. Both the rows and the language table are built from this list.
inline constexpr auto rows = concat(P0, lx210::P1, P2, lx210::P3, P4, P5, lx210::P6, P7, P8, lx210::P9, lx210::PA,
                                    lx210::PB, lx210::PC, PD, lx210::PP, A5, B2, B3, B4, B5);
}  // namespace vdx::dsl::lx220

namespace {
using namespace vdx::dsl;
// Not const, unlike the language table, so its contents can be modified at run time.
constinit auto rowsLX220 = makeRows(lx220::rows, Lang::En);
constinit auto monitorLX220 = makeDisplay(lx220::monitor, Lang::En);
constinit const auto languageLX220 = makeLanguage(lx220::rows);
}  // namespace

constinit VDX_data VDX_data_LX220{{}, 0x1002, 0x0002, 0x0003, 9, rowsLX220, monitorLX220, languageLX220, lx220::faults};
