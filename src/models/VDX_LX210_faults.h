#pragma once
// LX210 faults: the family's faults (NV45 codes) but those of what the LX210
// lacks: an encoder (20, 42, 43), user-defined fault inputs (27, 28), a second
// motor (41), a motor temperature input (45), synchronous motors (51) and
// master-slave control (55). The LX210 table has no fault record parameters.

#include "models/VDX_LX350_faults.h"
#include "models/table_dsl.h"

namespace vdx::dsl::lx210 {

inline constexpr auto faults = withoutFaults<lx350::faults, 20, 27, 28, 41, 42, 43, 45, 51, 55>();
static_assert(isFaultList(faults));

}  // namespace vdx::dsl::lx210
