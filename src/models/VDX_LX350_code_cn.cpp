// VDX_data_LX350_cn: the NV45 twin with Chinese option texts and monitor names.
#include "models/VDX_LX350_rows.h"
#include "models/catalogue.h"

namespace {
using namespace vdx::dsl;
constinit auto rowsCn = makeRows(lx350::rows, Lang::Cn);
constinit auto monitorCn = makeDisplay(lx350::monitor, Lang::Cn);
}  // namespace

constinit VDX_data VDX_data_LX350_cn{{},     0x1002,    0x0004,          0x0006,        7,
                                     rowsCn, monitorCn, lx350::language, lx350::faults, lx350::faultRecord};
