#pragma once
// LX220 faults: the LX210's, and the slave fault of its master-slave control
// (group B4). The LX220 table has no fault record parameters.

#include "models/VDX_LX210_faults.h"
#include "models/VDX_LX350_faults.h"
#include "models/table_dsl.h"

namespace vdx::dsl::lx220 {

inline constexpr auto faults = mergeFaults(lx210::faults, onlyFaults<lx350::faults, 55>());
static_assert(isFaultList(faults));

}  // namespace vdx::dsl::lx220
