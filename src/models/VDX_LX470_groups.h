#pragma once
// LX470 parameter groups P0 to B6. LX470 shares these groups with NV45 (LX350):
// every row that is the same parameter comes from the NV45 group arrays, and
// only the parameters LX470 has in addition are written here. A group is
// composed with slice/concat so that its numbers keep ascending.

#include <array>
#include <cstddef>
#include <cstdint>

#include "models/VDX_LX350_groups_a.h"
#include "models/VDX_LX350_groups_b.h"
#include "models/table_dsl.h"

namespace vdx::dsl::lx470 {

// Number of rows of a group (its header included) that stand before parameter
// number `serial`: the split point for inserting or dropping rows from there.
template <std::size_t N>
constexpr std::size_t rowsBefore(const std::array<RowSpec, N>& group, uint16_t serial) {
    std::size_t n = 0;
    for (const RowSpec& r : group) n += (r.header || r.serial < serial) ? 1 : 0;
    return n;
}

// True when `group` is one header followed by its own parameters in ascending order.
template <std::size_t N>
constexpr bool isGroup(const std::array<RowSpec, N>& group) {
    if (N == 0 || !group[0].header)
        return false;
    for (std::size_t i = 1; i < N; ++i) {
        const RowSpec& r = group[i];
        if (r.header || r.group != group[0].group)
            return false;
        if (i > 1 && r.serial <= group[i - 1].serial)
            return false;
    }
    return true;
}

// ---- option lists of the rows LX470 adds --------------------------------------
inline constexpr BiOpt P4_28_opt[] = {T(), {0, "Forward", "正向"}, {1, "Reverse", "反向"}};
inline constexpr BiOpt P4_30_opt[] = {
    T(),
    {0, "No temperature sensor", "无温度传感器"},
    {1, "PT100", "PT100"},
    {2, "PT1000", "PT1000"},
    {3, "KTY84-130", "KTY84-130"},
};
inline constexpr BiOpt P7_80_opt[] = {
    T(),
    {0, "Running frequency", "运行频率"},
    {1, "Set frequency", "设定频率"},
};
inline constexpr BiOpt P8_11_opt[] = {T(), {0, "0.01A", "0.01A"}, {1, "0.1A", "0.1A"}};
inline constexpr BiOpt B5_10_opt[] = {
    T(),
    {0, "Free stop", "自由停车"},
    {1, "Stop according to the stop mode", "按停机方式停机"},
    {2, "Alarm and continue running", "报警并继续运行"},
};

// ---- rows LX470 adds to the shared groups -------------------------------------
inline constexpr auto P1_added = std::to_array<RowSpec>({
    O(0xF1, 30, "来电自动重启选择", "Automatic restart after power recovery", "Hex",
      options<lx350::groupsB_invalidValid>),
    P(0xF1, 31, "来电重启等待时间", "Restart waiting time after power recovery", "0.1", 0, 600, "S"),
});

inline constexpr auto P2_added = std::to_array<RowSpec>({
    P(0xF2, 20, "过流失速抑制增益", "Overcurrent stall suppression gain", "", 0, 100, ""),
    P(0xF2, 21, "倍速过流失速动作电流补偿系数", "Double-speed overcurrent stall action current compensation factor", "",
      50, 200, "%"),
    P(0xF2, 22, "过压失速抑制频率增益", "Overvoltage stall frequency suppression gain", "", 0, 100, ""),
    P(0xF2, 23, "过压失速最大上升频率限制", "Overvoltage stall maximum rising frequency limit", "", 0, 50, "Hz"),
});

inline constexpr auto P3_29 = std::to_array<RowSpec>({
    P(0xF3, 29, "低速转矩补偿截止频率", "Low speed torque compensation cut-off frequency", "0.01", 0, refMax(0xF0, 26),
      "Hz"),
});
inline constexpr auto P3_40_42 = std::to_array<RowSpec>({
    O(0xF3, 40, "零伺服功能选择", "Zero servo function selection", "Hex", options<lx350::groupsB_invalidValid>),
    P(0xF3, 41, "零伺服速度环比例增益", "Zero servo speed loop proportional gain", "", 1, 100, ""),
    P(0xF3, 42, "零伺服速度环积分时间", "Zero servo speed loop integral time", "0.001", 1, 10000, "S"),
});

inline constexpr auto P4_added = std::to_array<RowSpec>({
    O(0xF4, 28, "编码器方向", "Encoder direction", "Hex", options<P4_28_opt>),
    P(0xF4, 29, "编码器断线检测时间", "Encoder wire break detection time", "0.1", 0, 100, "S"),
    O(0xF4, 30, "电机温度传感器类型", "Motor temperature sensor type", "Hex", options<P4_30_opt>),
    P(0xF4, 31, "电机过热保护阈值", "Motor overheat protection threshold", "", 0, 200, "℃"),
    P(0xF4, 32, "电机过热预报警阈值", "Motor overheat pre-alarm threshold", "", 0, 200, "℃"),
});

inline constexpr auto P7_42 = std::to_array<RowSpec>({
    P(0xF7, 42, "散热风扇停止延迟时间", "Cooling fan stop delay time", "", 0, 600, "S"),
});
inline constexpr auto P7_80_81 = std::to_array<RowSpec>({
    O(0xF7, 80, "零速检测对象", "Zero speed detection object", "Hex", options<P7_80_opt>),
    P(0xF7, 81, "零速检测频率", "Zero speed detection frequency", "0.01", 0, refMax(0xF0, 14), "Hz"),
});

inline constexpr auto P8_11 = std::to_array<RowSpec>({
    O(0xF8, 11, "通讯读取电流分辨率", "Communication read current resolution", "Hex", options<P8_11_opt>),
});

inline constexpr auto P9_added = std::to_array<RowSpec>({
    O(0xF9, 36, "掉载保护选择", "Load drop protection selection", "Hex", options<lx350::groupsB_invalidValid>),
    P(0xF9, 37, "掉载检出水平", "Load drop detection level", "0.1", 0, 1000, "%"),
    P(0xF9, 38, "掉载检出时间", "Load drop detection time", "0.1", 0, 600, "S"),
});

inline constexpr auto B5_added = std::to_array<RowSpec>({
    P(0xB5, 7, "抱闸松开转矩", "Brake release torque", "0.1", 0, 2000, "%"),
    O(0xB5, 8, "抱闸反馈检测选择", "Brake feedback detection selection", "Hex", options<lx350::groupsB_invalidValid>),
    P(0xB5, 9, "抱闸反馈检测时间", "Brake feedback detection time", "0.1", 0, 100, "S"),
    O(0xB5, 10, "抱闸故障动作选择", "Brake fault action selection", "Hex", options<B5_10_opt>),
    O(0xB5, 11, "转矩验证功能选择", "Torque verification selection", "Hex", options<lx350::groupsB_invalidValid>),
    P(0xB5, 12, "转矩验证电流", "Torque verification current", "0.1", 0, 2000, "%"),
    P(0xB5, 13, "转矩验证时间", "Torque verification time", "0.01", 0, 1000, "S"),
    P(0xB5, 14, "反向抱闸松开频率", "Reverse brake release frequency", "0.01", 0, refMax(0xF0, 14), "Hz"),
    P(0xB5, 15, "反向抱闸闭合频率", "Reverse brake closing frequency", "0.01", 0, refMax(0xF0, 14), "Hz"),
    O(0xB5, 16, "溜车检测选择", "Brake slip detection selection", "Hex", options<lx350::groupsB_invalidValid>),
    P(0xB5, 17, "溜车检测频率", "Brake slip detection frequency", "0.01", 0, 1000, "Hz"),
    P(0xB5, 18, "溜车检测时间", "Brake slip detection time", "0.01", 0, 1000, "S"),
    P(0xB5, 19, "抱闸动作次数", "Brake action count", "", 0, 65535, ""),
    P(0xB5, 20, "抱闸维护提醒次数", "Brake maintenance reminder count", "", 0, 65535, ""),
});

inline constexpr auto B6_07 = std::to_array<RowSpec>({
    P(0xB6, 7, "唤醒频率", "Wake-up frequency", "0.01", 0, refMax(0xF0, 14), "Hz"),
});

// ---- the groups as LX470 lists them ---------------------------------------------
using lx350::P0;
inline constexpr auto P1 = concat(lx350::P1, P1_added);
inline constexpr auto P2 = concat(lx350::P2, P2_added);
inline constexpr auto P3 = concat(lx350::P3, P3_29, P3_40_42);
inline constexpr auto P4 = concat(lx350::P4, P4_added);
// LX470 has DI1 to DI7 only: P5.07 to P5.09 (DI8 to DI10) are left out.
inline constexpr auto P5 = concat(slice<0, rowsBefore(lx350::P5, 7)>(lx350::P5),
                                  slice<rowsBefore(lx350::P5, 10), lx350::P5.size()>(lx350::P5));
using lx350::P6;
inline constexpr auto P7 = concat(slice<0, rowsBefore(lx350::P7, 42)>(lx350::P7), P7_42,
                                  slice<rowsBefore(lx350::P7, 42), lx350::P7.size()>(lx350::P7), P7_80_81);
// LX470 has no P8.06; it adds P8.11.
inline constexpr auto P8 = concat(slice<0, rowsBefore(lx350::P8, 6)>(lx350::P8), P8_11);
inline constexpr auto P9 = concat(lx350::P9, P9_added);
using lx350::A0;
using lx350::A1;
using lx350::A2;
using lx350::A3;
using lx350::PA;
using lx350::PB;
using lx350::PC;
using lx350::PD;
using lx350::PE;
// LX470 keeps only the user password (B0.00) and the modification property (B0.04).
inline constexpr auto B0 = concat(slice<0, rowsBefore(lx350::B0, 1)>(lx350::B0),
                                  slice<rowsBefore(lx350::B0, 4), rowsBefore(lx350::B0, 5)>(lx350::B0));
using lx350::B1;
using lx350::B2;
using lx350::B3;
using lx350::B4;
inline constexpr auto B5 = concat(lx350::B5, B5_added);
inline constexpr auto B6 = concat(lx350::B6, B6_07);

static_assert(isGroup(P1) && isGroup(P2) && isGroup(P3) && isGroup(P4) && isGroup(P5) && isGroup(P7) && isGroup(P8) &&
                  isGroup(P9) && isGroup(B0) && isGroup(B5) && isGroup(B6),
              "a composed group keeps one header and ascending numbers");

}  // namespace vdx::dsl::lx470
