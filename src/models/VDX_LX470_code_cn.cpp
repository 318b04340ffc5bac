// VDX_data_LX470_cn: the LX470 twin with Chinese option texts and monitor names.
#include "models/VDX_LX470_rows.h"
#include "models/catalogue.h"

namespace {
using namespace vdx::dsl;
constinit auto rowsCn = makeRows(lx470::rows, Lang::Cn);
constinit auto monitorCn = makeDisplay(lx470::monitor, Lang::Cn);
}  // namespace

constinit VDX_data VDX_data_LX470_cn{{},     0x1002,    0x0004,          0x0006,        7,
                                     rowsCn, monitorCn, lx470::language, lx470::faults, lx470::faultRecord};
