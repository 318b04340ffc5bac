#pragma once
// LX470 faults and fault record: the NV45 faults (LX470 shares its groups, and
// its fault record P9.16 to P9.27 with them), and the brake faults of its
// brake supervision (B5.08 to B5.18).

#include <array>

#include "models/VDX_LX350_faults.h"
#include "models/table_dsl.h"

namespace vdx::dsl::lx470 {

inline constexpr auto faultsAdded = std::to_array<VDX_fault>({
    {46, "Brake feedback abnormal", "抱闸反馈异常"},
    {47, "Brake slip detected", "溜车检测故障"},
    {48, "Torque verification failed", "转矩验证失败"},
});

inline constexpr auto faults = mergeFaults(lx350::faults, faultsAdded);
static_assert(isFaultList(faults));

using lx350::faultRecord;

}  // namespace vdx::dsl::lx470
