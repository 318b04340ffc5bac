#pragma once
// LX350S faults: the family's faults (NV45 codes) with the motor overheat
// under its own code 25, as its protection selections (P9.47 to P9.50) name
// it, and without what it lacks: a second motor (41), synchronous motors (51)
// and master-slave control (55). The LX350S table has no fault record
// parameters.

#include <array>

#include "models/VDX_LX350_faults.h"
#include "models/table_dsl.h"

namespace vdx::dsl::lx350s {

inline constexpr auto faults = mergeFaults(withoutFaults<lx350::faults, 41, 45, 51, 55>(),
                                           std::to_array<VDX_fault>({{25, "Motor overheating", "电机过温"}}));
static_assert(isFaultList(faults));

}  // namespace vdx::dsl::lx350s
