#pragma once
// NV45 (LX350) monitor items in both languages; LX470 has the same list and one more item.

#include <array>

#include "models/table_dsl.h"

namespace vdx::dsl::lx350 {

inline constexpr auto monitor = std::to_array<BiDisplay>({
    {"Null", "空", 0, ""},
    {"Communication set value", "通信设定值", 0x1000, "0.01"},
    {"Set frequency", "设定频率", 0x1001, "0.01"},
    {"Runing frequency", "运行频率", 0x1002, "0.01"},
});

}  // namespace vdx::dsl::lx350
