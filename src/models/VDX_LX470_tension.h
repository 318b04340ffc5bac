/*
 * Lists the tension parameters that LX470 has on top of the NV45 groups, as constant data with no
 * run-time code. The option arrays come first because the rows of C1 name them through options<>.
 * C1 is then joined as the last group to the LX470 rows, from which the English table, the Chinese
 * twin and the language rows are all built, so one edit here reaches all three. An option number
 * is a value held by the parameter itself, which is why equal texts may carry different numbers
 * from list to list.
 */
#pragma once
// LX470 group C1, tension control for winders and unwinders: control mode and
// tension setting (C1.00-09), line speed and roll diameter (C1.10-31), taper,
// pre-drive and jog (C1.33-46), inertia and friction compensation, material
// break detection and read-outs (C1.48-71). C1.32 and C1.47 are not used.

#include <array>

#include "models/VDX_LX350_groups_b.h"
#include "models/table_dsl.h"

namespace vdx::dsl::lx470 {

// C1.00 is a Hex row, and for that kind optionGroupValue returns the whole raw value. A raw 2
// therefore means closed-loop speed control, and renumbering an entry would put a wrong text on a
// value read from the drive.
inline constexpr BiOpt C1_00_opt[] = {
    T(),
    {0, "No tension control", "无张力控制"},
    {1, "Open-loop torque control", "开环转矩控制"},
    {2, "Closed-loop speed control", "闭环速度控制"},
    {3, "Closed-loop torque control", "闭环转矩控制"},
    {4, "Constant line speed control", "恒线速度控制"},
};
// The array has to stay at namespace scope: options<> takes it as a template argument, which needs
// an object with static storage.
inline constexpr BiOpt C1_01_opt[] = {T(), {0, "Winding", "收卷"}, {1, "Unwinding", "放卷"}};
// Entry 0 spells out the number of the parameter that holds the digital value, so both texts must
// change if C1.06 is ever renumbered.
inline constexpr BiOpt C1_05_opt[] = {
    T(),
    {0, "Digital setting (C1-06)", "数字设定（C1-06）"},
    {1, "AI1", "AI1"},
    {2, "AI2", "AI2"},
    {3, "PULSE pulse setting", "PULSE 脉冲设定"},
    {4, "Communication given", "通讯给定"},
};
// AI1 and AI2 have the same numbers as in C1_05_opt because 0 is taken by "no input". Number 3
// differs in text: it names the DI5 pulse input here and the PULSE setting there.
inline constexpr BiOpt C1_10_opt[] = {
    T(),
    {0, "No line speed input", "无线速度输入"},
    {1, "AI1", "AI1"},
    {2, "AI2", "AI2"},
    {3, "DI5 high-speed pulse", "DI5 高速脉冲"},
    {4, "Communication given", "通讯给定"},
};
// The two calculation methods occupy 0 and 1, which moves the analogue inputs up by one: raw 2 is
// AI1 here but AI2 in C1_10_opt. The lists can't be swapped for each other.
inline constexpr BiOpt C1_13_opt[] = {
    T(),
    {0, "Calculated from line speed", "线速度计算法"},
    {1, "Thickness accumulation", "厚度累计法"},
    {2, "AI1 given", "AI1 给定"},
    {3, "AI2 given", "AI2 给定"},
    {4, "Communication given", "通讯给定"},
};
// There is no pulse source in this list, so communication is 3 and not 4 as in C1_05_opt. Entry 0
// refers to the three rows C1.17 to C1.19, which need to stay together for its text to hold.
inline constexpr BiOpt C1_16_opt[] = {
    T(),
    {0, "Digital setting (C1-17 to C1-19, selected by DI)", "数字设定（C1-17～C1-19，由 DI 选择）"},
    {1, "AI1", "AI1"},
    {2, "AI2", "AI2"},
    {3, "Communication given", "通讯给定"},
};
// The numbers equal those of C1_16_opt, but entry 0 points to C1.35 instead of C1.17 to C1.19, so
// the two lists can't be merged.
inline constexpr BiOpt C1_34_opt[] = {
    T(),
    {0, "Digital setting (C1-35)", "数字设定（C1-35）"},
    {1, "AI1", "AI1"},
    {2, "AI2", "AI2"},
    {3, "Communication given", "通讯给定"},
};
// Only the shape is chosen here; the coefficient is in C1.35 and the start diameter in C1.37.
inline constexpr BiOpt C1_36_opt[] = {T(), {0, "Linear taper", "直线锥度"}, {1, "Curved taper", "曲线锥度"}};
// Here 0 lets the drive run on, while 0 in C1_67_opt is a free stop; only number 1 has the same
// meaning in both lists.
inline constexpr BiOpt C1_46_opt[] = {
    T(),
    {0, "Continue running", "继续运行"},
    {1, "Decelerate to stop", "减速停机"},
};
// Numbered like B5_10_opt, the brake fault actions, but entry 1 has a different text, so the list
// is kept separately.
inline constexpr BiOpt C1_67_opt[] = {
    T(),
    {0, "Free stop", "自由停车"},
    {1, "Decelerate to stop", "减速停机"},
    {2, "Alarm and continue running", "报警并继续运行"},
};
// With neither a digital setting nor an "off" entry, the numbers start at AI1 = 0, one lower than
// in C1_05_opt: raw 2 is the pulse input here and AI2 there.
inline constexpr BiOpt C1_68_opt[] = {
    T(),
    {0, "AI1", "AI1"},
    {1, "AI2", "AI2"},
    {2, "PULSE pulse setting", "PULSE 脉冲设定"},
    {3, "Communication given", "通讯给定"},
};

// The header comes first and the numbers ascend without duplicates, the same shape isGroup demands
// of the composed groups; a gap in the numbers is allowed. Limits are counted in steps of the type
// text: C1.21 ends at 10000 with "0.01", which is 100.00 S, and C1.27 runs from 1 to 10000 with
// "0.001", which is 0.001 to 10.000 mm. An upper limit written refMax(0xF0, 14) follows parameter
// P0.14 instead of being a fixed number.
inline constexpr auto C1 = std::to_array<RowSpec>({
    H(0xC1, "张力控制功能参数", "Tension control function parameters"),
    // control mode and tension setting
    O(0xC1, 0, "张力控制模式", "Tension control mode", "Hex", options<C1_00_opt>),
    O(0xC1, 1, "收放卷模式", "Winding mode", "Hex", options<C1_01_opt>),
    P(0xC1, 2, "闭环调节频率上限", "Closed-loop adjustment frequency upper limit", "0.01", 0, refMax(0xF0, 14), "Hz"),
    P(0xC1, 3, "闭环调节频率下限", "Closed-loop adjustment frequency lower limit", "0.01", 0, refMax(0xF0, 14), "Hz"),
    P(0xC1, 4, "机械传动比", "Mechanical transmission ratio", "0.01", 1, 65000, ""),
    O(0xC1, 5, "张力设定源", "Tension setting source", "Hex", options<C1_05_opt>),
    P(0xC1, 6, "张力数字设定", "Tension digital setting", "", 0, 65535, "N"),
    P(0xC1, 7, "最大张力", "Maximum tension", "", 0, 65535, "N"),
    P(0xC1, 8, "零速张力提升", "Zero speed tension boost", "0.1", 0, 1000, "%"),
    P(0xC1, 9, "零速阈值", "Zero speed threshold", "", 0, 100, "%"),
    // line speed and roll diameter
    O(0xC1, 10, "线速度输入源", "Line speed input source", "Hex", options<C1_10_opt>),
    P(0xC1, 11, "最大线速度", "Maximum line speed", "0.1", 0, 65000, "m/min"),
    P(0xC1, 12, "卷径计算最低线速度", "Minimum line speed for roll diameter calculation", "0.1", 0, 1000, "%"),
    O(0xC1, 13, "卷径计算方式", "Roll diameter calculation method", "Hex", options<C1_13_opt>),
    P(0xC1, 14, "最大卷径", "Maximum roll diameter", "", 1, 65000, "mm"),
    P(0xC1, 15, "空卷直径", "Empty reel diameter", "", 1, 65000, "mm"),
    O(0xC1, 16, "初始卷径来源", "Initial roll diameter source", "Hex", options<C1_16_opt>),
    P(0xC1, 17, "初始卷径 1", "Initial roll diameter 1", "", 1, 65000, "mm"),
    P(0xC1, 18, "初始卷径 2", "Initial roll diameter 2", "", 1, 65000, "mm"),
    P(0xC1, 19, "初始卷径 3", "Initial roll diameter 3", "", 1, 65000, "mm"),
    P(0xC1, 20, "当前卷径", "Current roll diameter", "", 1, 65000, "mm"),
    P(0xC1, 21, "卷径滤波时间", "Roll diameter filter time", "0.01", 0, 10000, "S"),
    P(0xC1, 22, "卷径每秒最大变化量", "Maximum roll diameter change per second", "", 0, 1000, "mm"),
    O(0xC1, 23, "运行中卷径复位", "Roll diameter reset during running", "Hex", options<lx350::groupsB_disableEnable>),
    P(0xC1, 24, "卷径掉电记忆", "Roll diameter power-off memory", "", 0, 1, ""),
    P(0xC1, 25, "每圈脉冲数", "Pulses per revolution", "", 1, 65535, ""),
    P(0xC1, 26, "每层圈数", "Revolutions per layer", "", 1, 10000, ""),
    P(0xC1, 27, "材料厚度", "Material thickness", "0.001", 1, 10000, "mm"),
    P(0xC1, 28, "当前卷绕层数", "Current winding layer count", "", 0, 65535, ""),
    P(0xC1, 29, "卷径到达设定值", "Roll diameter arrival value", "", 0, 65000, "mm"),
    P(0xC1, 30, "卷径到达回差", "Roll diameter arrival hysteresis", "", 0, 1000, "mm"),
    P(0xC1, 31, "卷径计算周期", "Roll diameter calculation cycle", "", 1, 1000, "ms"),
    // taper, pre-drive and jog
    P(0xC1, 33, "转矩模式速度限制偏置", "Speed limit offset in torque mode", "0.01", 0, refMax(0xF0, 14), "Hz"),
    O(0xC1, 34, "锥度设定源", "Taper setting source", "Hex", options<C1_34_opt>),
    P(0xC1, 35, "张力锥度系数", "Tension taper coefficient", "", 0, 100, "%"),
    O(0xC1, 36, "锥度曲线选择", "Taper curve selection", "Hex", options<C1_36_opt>),
    P(0xC1, 37, "锥度起始卷径", "Taper start roll diameter", "", 0, 65000, "mm"),
    P(0xC1, 38, "预驱动选择", "Pre-drive selection", "", 0, 1, ""),
    P(0xC1, 39, "预驱动速度增益", "Pre-drive speed gain", "0.1", 0, 2000, "%"),
    P(0xC1, 40, "预驱动转矩限定", "Pre-drive torque limit", "0.1", 0, 2000, "%"),
    P(0xC1, 41, "预驱动加速时间", "Pre-drive acceleration time", "0.1", 0, 65000, "S"),
    P(0xC1, 42, "张力设定加减速时间", "Tension setting ramp time", "0.1", 0, 65000, "S"),
    P(0xC1, 43, "张力点动频率", "Jog frequency in tension control", "0.01", 0, refMax(0xF0, 14), "Hz"),
    P(0xC1, 44, "张力点动加减速时间", "Jog acceleration/deceleration time in tension control", "0.1", 0, 65000, "S"),
    P(0xC1, 45, "设定收卷长度", "Set winding length", "", 0, 65535, "m"),
    O(0xC1, 46, "收卷长度到达动作", "Action at winding length arrival", "Hex", options<C1_46_opt>),
    // inertia and friction compensation
    O(0xC1, 48, "惯量补偿选择", "Inertia compensation selection", "Hex", options<lx350::groupsB_invalidValid>),
    P(0xC1, 49, "卷轴机械惯量", "Reel mechanical inertia", "", 0, 65535, ""),
    P(0xC1, 50, "材料密度", "Material density", "", 0, 65535, "kg/m^3"),
    P(0xC1, 51, "材料宽度", "Material width", "", 0, 65535, "mm"),
    P(0xC1, 52, "加速惯量补偿系数", "Acceleration inertia compensation coefficient", "0.01", 0, 10000, ""),
    P(0xC1, 53, "减速惯量补偿系数", "Deceleration inertia compensation coefficient", "0.01", 0, 10000, ""),
    P(0xC1, 54, "线速度加减速时间", "Line speed acceleration/deceleration time", "0.1", 0, 65000, "S"),
    P(0xC1, 55, "惯量补偿滤波时间", "Inertia compensation filter time", "0.01", 0, 10000, "S"),
    O(0xC1, 56, "摩擦补偿选择", "Friction compensation selection", "Hex", options<lx350::groupsB_invalidValid>),
    P(0xC1, 57, "摩擦补偿基准频率", "Friction compensation reference frequency", "0.01", 0, refMax(0xF0, 14), "Hz"),
    P(0xC1, 58, "静摩擦补偿转矩", "Static friction compensation torque", "0.1", 0, 500, "%"),
    P(0xC1, 59, "滑动摩擦补偿系数", "Sliding friction compensation coefficient", "0.001", 0, 10000, ""),
    // unsigned on the drive although the range reaches below zero
    P(0xC1, 60, "摩擦补偿转矩偏置", "Friction compensation torque offset", "0.1", -500, 500, "%"),
    P(0xC1, 61, "补偿转矩滤波时间", "Compensation torque filter time", "0.01", 0, 10000, "S"),
    P(0xC1, 62, "张力反馈零点偏置", "Tension feedback zero offset", "0.1", -500, 500, "%"),
    // material break detection
    O(0xC1, 63, "断料检测选择", "Material break detection selection", "Hex", options<lx350::groupsB_invalidValid>),
    P(0xC1, 64, "断料检测最低线速度", "Minimum line speed for material break detection", "0.1", 0, 1000, "%"),
    P(0xC1, 65, "断料检测时间", "Material break detection time", "0.01", 0, 6000, "S"),
    P(0xC1, 66, "断料判定反馈偏差", "Material break feedback deviation", "", 0, 100, "%"),
    O(0xC1, 67, "断料动作选择", "Action at material break", "Hex", options<C1_67_opt>),
    O(0xC1, 68, "张力反馈源", "Tension feedback source", "Hex", options<C1_68_opt>),
    // read-outs
    P(0xC1, 69, "线速度匹配频率", "Line speed matching frequency", "0.01", 0, refMax(0xF0, 14), "Hz"),
    P(0xC1, 70, "张力转矩输出", "Tension torque output", "0.1", 0, 2000, "%"),
    P(0xC1, 71, "实际线速度百分比", "Actual line speed percentage", "0.1", 0, 1000, "%"),
});

}  // namespace vdx::dsl::lx470
