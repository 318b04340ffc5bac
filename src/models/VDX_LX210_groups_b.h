/*
 * Continues the compile-time parameter tables, from the auxiliary functions to the control
 * optimization, using the option helper and the disabled/enabled list of the header for the first
 * groups. Each option list stands ahead of the table that names it. Rows with numeric ranges often
 * point at the maximum frequency P0.10, so these tables depend on the numbering of the earlier
 * groups. Most groups are single arrays; A5 is joined from five runs at the end. Nothing changes
 * at run time, so the order of declaration is the only order to keep.
 */
#pragma once
// LX210 parameter groups P8 to A5, shared with LX220 run by run (see
// VDX_LX210_groups_a.h for the naming of the runs).

#include <array>

#include "models/VDX_LX210_groups_a.h"
#include "models/table_dsl.h"

namespace vdx::dsl::lx210 {

// ---- P8 Auxiliary functions -------------------------------------------------

inline constexpr BiOpt P8_17_opt[] = {
    T(),
    E(0, "Run at frequency lower limit"),
    E(1, "Stop"),
    E(2, "Run at zero speed"),
};
// Here 0 means enabled and 1 disabled, the opposite of disabledEnabled_opt, so the shared list
// must not be used for this row.
inline constexpr BiOpt P8_16_opt[] = {T(), E(0, "Enabled"), E(1, "Disabled")};
// With option 0 the duration comes from P8.44, where 65000 at 0.1 is 6500.0 min. It matters once
// the timing function in P8.42 is enabled.
inline constexpr BiOpt P8_43_opt[] = {T(), E(0, "Set by P8-44"), E(1, "AI1"), E(2, "AI2"), E(3, "AI3")};
inline constexpr BiOpt P8_48_opt[] = {
    T(),
    E(0, "Fan working during running"),
    E(1, "Fan working continuously"),
};

// Two pairs limit each other: P8.45 with P8.46, whose top is 11.00 V, and the hibernating
// frequency P8.51 with the wakeup frequency P8.49. With hibernation at 10.00 Hz, the wakeup
// frequency can be set from 10.00 Hz up to P0.10, so the drive cannot be told to wake below the
// point where it sleeps. Check the scale when copying time rows: 60000 at 0.01 is 600.00 s, while
// 65000 at 0.1 is 6500.0 s.
inline constexpr auto P8 = std::to_array<RowSpec>({
    H(0xF8, "辅助功能", "Auxiliary Functions"),
    P(0xF8, 0, "点动运行频率", "Jog running frequency", "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xF8, 1, "点动加速时间", "Jog acceleration time", "0.1", 0, 65000, "S"),
    P(0xF8, 2, "点动减速时间", "Jog deceleration time", "0.1", 0, 65000, "S"),
    P(0xF8, 3, "加速时间2", "Acceleration time 2", "0.1", 0, 65000, "S"),
    P(0xF8, 4, "减速时间2", "Deceleration time 2", "0.1", 0, 65000, "S"),
    P(0xF8, 5, "加速时间3", "Acceleration time 3", "0.1", 0, 65000, "S"),
    P(0xF8, 6, "减速时间3", "Deceleration time 3", "0.1", 0, 65000, "S"),
    P(0xF8, 7, "加速时间4", "Acceleration time 4", "0.1", 0, 65000, "S"),
    P(0xF8, 8, "减速时间4", "Deceleration time 4", "0.1", 0, 65000, "S"),
    P(0xF8, 9, "跳跃频率1", "Jump frequency 1", "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xF8, 10, "跳跃频率2", "Jump frequency 2", "0.01", 0, refMax(0xF0, 10), "Hz"),
    O(0xF8, 14, "加减速过程中跳跃频率是否有效", "Jump frequency during acceleration/deceleration", "Hex",
      options<disabledEnabled_opt>),
    P(0xF8, 15, "正反转死区时间", "Forward/Reverse rotation dead-zone time", "0.1", 0, 30000, "S"),
    O(0xF8, 16, "反转控制使能", "Reverse control", "Hex", options<P8_16_opt>),
    O(0xF8, 17, "设定频率低于下限频率运行模式", "Running mode when set frequency lower than frequency lower limit",
      "Hex", options<P8_17_opt>),
    P(0xF8, 18, "下垂控制", "Droop control", "0.01", 0, 1000, "Hz"),
    P(0xF8, 19, "频率检测值(FDT1)", "Frequency detection value (FDT1)", "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xF8, 20, "频率检测滞后值(FDT1)", "Frequency detection hysteresis (FDT1)", "0.1", 0, 1000, "%"),
    P(0xF8, 21, "频率到达检出宽度", "Detection range of frequency reached", "0.1", 0, 1000, "%"),
    P(0xF8, 25, "加速时间1与加速时间2切换频率点", "Frequency switchover point between acceleration time 1 and 2",
      "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xF8, 26, "减速时间1与减速时间2切换频率点", "Frequency switchover point between deceleration time 1 and 2",
      "0.01", 0, refMax(0xF0, 10), "Hz"),
    O(0xF8, 27, "端子点动优先", "Terminal JOG preferred", "Hex", options<disabledEnabled_opt>),
    P(0xF8, 28, "频率检测值(FDT2)", "Frequency detection value (FDT2)", "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xF8, 29, "频率检测滞后值(FDT2)", "Frequency detection hysteresis (FDT2)", "0.1", 0, 1000, "%"),
    P(0xF8, 30, "任意到达频率检测值1", "Any frequency reaching detection value 1", "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xF8, 31, "任意到达频率检出宽度1", "Any frequency reaching detection amplitude 1", "0.1", 0, 1000, "%"),
    P(0xF8, 32, "任意到达频率检测值2", "Any frequency reaching detection value 2", "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xF8, 33, "任意到达频率检出宽度2", "Any frequency reaching detection amplitude 2", "0.1", 0, 1000, "%"),
    P(0xF8, 34, "零电流检测水平", "Zero current detection level", "0.1", 0, 3000, "%"),
    P(0xF8, 35, "零电流检测延迟时间", "Zero current detection delay time", "0.01", 0, 60000, "S"),
    P(0xF8, 36, "输出电流超限值", "Output overcurrent threshold", "0.1", 0, 3000, "%"),
    P(0xF8, 37, "输出电流超限检测延迟时间", "Output overcurrent detection delay time", "0.01", 0, 60000, "S"),
    P(0xF8, 38, "任意到达电流1", "Any current reaching 1", "0.1", 0, 3000, "%"),
    P(0xF8, 39, "任意到达电流1宽度", "Any current reaching 1 amplitude", "0.1", 0, 3000, "%"),
    P(0xF8, 40, "任意到达电流2", "Any current reaching 2", "0.1", 0, 3000, "%"),
    P(0xF8, 41, "任意到达电流2宽度", "Any current reaching 2 amplitude", "0.1", 0, 3000, "%"),
    O(0xF8, 42, "定时功能选择", "Timing function", "Hex", options<disabledEnabled_opt>),
    O(0xF8, 43, "定时运行时间选择", "Timing duration source", "Hex", options<P8_43_opt>),
    P(0xF8, 44, "定时运行时间", "Timing duration", "0.1", 0, 65000, "min"),
    P(0xF8, 45, "AI1输入电压保护值下限", "AI1 input voltage lower limit", "0.01", 0, refMax(0xF8, 46), "V"),
    P(0xF8, 46, "AI1输入电压保护值上限", "AI1 input voltage upper limit", "0.01", refMin(0xF8, 45), 1100, "V"),
    P(0xF8, 47, "模块温度到达", "Module temperature threshold", "", 0, 100, "℃"),
    O(0xF8, 48, "散热风扇控制", "Cooling fan control", "Hex", options<P8_48_opt>),
    P(0xF8, 49, "唤醒频率", "Wakeup frequency", "0.01", refMin(0xF8, 51), refMax(0xF0, 10), "Hz"),
    P(0xF8, 50, "唤醒延迟时间", "Wakeup delay time", "0.1", 0, 65000, "S"),
    P(0xF8, 51, "休眠频率", "Hibernating frequency", "0.01", 0, refMax(0xF8, 49), "Hz"),
    P(0xF8, 52, "休眠延迟时间", "Hibernating delay time", "0.1", 0, 65000, "S"),
    P(0xF8, 53, "本次运行到达时间设定", "Current running time reached", "0.1", 0, 65000, "min"),
});

// ---- P9 Fault and protection ------------------------------------------------

inline constexpr BiOpt P9_10_opt[] = {T(), E(0, "Not act"), E(1, "Act")};
// Two decimal digits in one value: 1 enables only the input phase loss protection, 10 only the
// contactor protection, 11 both.
inline constexpr BiOpt P9_12_opt[] = {
    T("Units digit: input phase loss protection"),    E(0, "Disabled"), E(1, "Enabled"),
    T("Tens digit: contactor energizing protection"), E(0, "Disabled"), E(1, "Enabled"),
};
// Option 4 takes its frequency from P9.55, which is a percentage: a stored 600 reads 60.0%.
inline constexpr BiOpt P9_54_opt[] = {
    T(),
    E(0, "Current running frequency"),
    E(1, "Set frequency"),
    E(2, "Frequency upper limit"),
    E(3, "Frequency lower limit"),
    E(4, "Backup frequency upon abnormality"),
};
// Options 1 and 2 differ in whether the drive goes on to a stop. P9.60 to P9.62 hold the voltages
// and the time by which the power failure and the recovery are judged.
inline constexpr BiOpt P9_59_opt[] = {
    T(),
    E(0, "Invalid"),
    E(1, "Decelerate"),
    E(2, "Decelerate to stop"),
};

// The pause voltage P9.60 has P9.62 as its lower limit, so it stays at or above the voltage that
// triggers the action: with P9.62 at 80.0%, P9.60 can be set from 80.0% to 100.0%. Four rows share
// disabledEnabled_opt (0, 7, 13 and 63). P9.61 has no resolution text and counts whole
// milliseconds, unlike the other times of this group, which count tenths of a second.
inline constexpr auto P9 = std::to_array<RowSpec>({
    H(0xF9, "故障与保护", "Fault And Protection"),
    O(0xF9, 0, "电机过载保护选择", "Motor overload protection selection", "Hex", options<disabledEnabled_opt>),
    P(0xF9, 1, "电机过载保护增益", "Motor overload protection gain", "0.01", 20, 1000, ""),
    P(0xF9, 2, "电机过载预警系数", "Motor overload warning coefficient", "", 50, 100, "%"),
    P(0xF9, 3, "过压失速增益", "Overvoltage stall gain", "", 0, 100, ""),
    P(0xF9, 4, "过压失速保护电压", "Overvoltage stall protective voltage", "", 120, 150, "%"),
    P(0xF9, 5, "过流失速增益", "Overcurrent stall gain", "", 0, 100, ""),
    P(0xF9, 6, "过流失速保护电流", "Overcurrent stall protective current", "", 100, 200, "%"),
    O(0xF9, 7, "上电对地短路保护选择", "Short-circuit to ground upon power-on", "Hex", options<disabledEnabled_opt>),
    P(0xF9, 9, "故障自动复位次数", "Fault auto reset times", "", 0, 20, ""),
    O(0xF9, 10, "故障自动复位期间故障DO动作选择", "DO action during fault auto reset", "Hex", options<P9_10_opt>),
    P(0xF9, 11, "故障自动复位间隔时间", "Time interval of fault auto reset", "0.1", 1, 1000, "S"),
    O(0xF9, 12, "输入缺相/接触器吸合保护选择", "Input phase loss/contactor energizing protection", "Dec",
      options<P9_12_opt>),
    O(0xF9, 13, "输出缺相保护选择", "Output phase loss protection", "Hex", options<disabledEnabled_opt>),
    O(0xF9, 54, "故障时继续运行频率选择", "Frequency selection for continuing to run upon fault", "Hex",
      options<P9_54_opt>),
    P(0xF9, 55, "异常备用频率", "Backup frequency upon abnormality", "0.1", 0, 1000, "%"),
    O(0xF9, 59, "瞬时停电动作选择", "Action selection at instantaneous power failure", "Hex", options<P9_59_opt>),
    P(0xF9, 60, "瞬停动作暂停判断电压", "Action pause judging voltage at instantaneous power failure", "0.1",
      refMin(0xF9, 62), 1000, "%"),
    P(0xF9, 61, "瞬停电压回升判断时间", "Voltage rally judging time at instantaneous power failure", "", 0, 10000,
      "ms"),
    P(0xF9, 62, "瞬停动作判断电压", "Action judging voltage at instantaneous power failure", "0.1", 600, 1000, "%"),
    O(0xF9, 63, "掉载保护选择", "Protection upon load becoming 0", "Hex", options<disabledEnabled_opt>),
    P(0xF9, 64, "掉载检出水平", "Detection level of load becoming 0", "0.1", 0, 1000, "%"),
    P(0xF9, 65, "掉载检出时间", "Detection time of load becoming 0", "0.1", 0, 600, "S"),
});

// ---- PA Process control and PID function -----------------------------------

inline constexpr BiOpt PA_00_opt[] = {
    T(),
    E(0, "Set by PA-01"),
    E(1, "AI1"),
    E(2, "AI2"),
    E(3, "AI3"),
    E(4, "Pulse setting (DI5)"),
    E(5, "Communication setting"),
    E(6, "Multi-reference"),
};
// The numbers are shifted against PA_00_opt: AI1 is 0 here and 1 there, as feedback has no digital
// setting. Options 7 and 8 compare magnitudes: for inputs of -60% and 40%, MAX gives 60% and MIN
// gives 40%.
inline constexpr BiOpt PA_02_opt[] = {
    T(),
    E(0, "AI1"),
    E(1, "AI2"),
    E(2, "AI3"),
    E(3, "AI1-AI2"),
    E(4, "Pulse setting (DI5)"),
    E(5, "Communication setting"),
    E(6, "AI1+AI2"),
    E(7, "MAX(|AI1|, |AI2|)"),
    E(8, "MIN(|AI1|, |AI2|)"),
};
// Digital input function 35 in diFunction_opt reverses this direction, so the row alone does not
// tell which way the controller acts.
inline constexpr BiOpt PA_03_opt[] = {T(), E(0, "Forward action"), E(1, "Reverse action")};
// Selects between the gain sets PA.05 to PA.07 and PA.15 to PA.17. Option 1 relies on an input
// with function 43 of diFunction_opt, option 2 on the deviations in PA.19 and PA.20.
inline constexpr BiOpt PA_18_opt[] = {
    T(),
    E(0, "No switchover"),
    E(1, "Switchover via DI"),
    E(2, "Automatic switchover based on deviation"),
};
// Two decimal digits: the value 10 leaves integral separation off and stops the integration once
// the output reaches its limit, so the integral does not keep growing there.
inline constexpr BiOpt PA_25_opt[] = {
    T("Units digit: integral separation"),
    E(0, "Invalid"),
    E(1, "Valid"),
    T("Tens digit: whether to stop integral operation when the output reaches the limit"),
    E(0, "Continue integral operation"),
    E(1, "Stop integral operation"),
};
inline constexpr BiOpt PA_28_opt[] = {T(), E(0, "No PID operation at stop"), E(1, "PID operation at stop")};

// PA.19 and PA.20 limit each other, which keeps deviation 1 at or below deviation 2. The integral
// times start at 1, that is 0.01 s, so zero cannot be entered, while the differential times may be
// 0. Percentages come in two scales: 1000 at 0.1 and 10000 at 0.01 both mean 100%, so limit and
// resolution must be changed together.
inline constexpr auto PA = std::to_array<RowSpec>({
    H(0xFA, "PID功能", "Process Control And PID Function"),
    O(0xFA, 0, "PID给定源", "PID setting source", "Hex", options<PA_00_opt>),
    P(0xFA, 1, "PID数值给定", "PID digital setting", "0.1", 0, 1000, "%"),
    O(0xFA, 2, "PID反馈源", "PID feedback source", "Hex", options<PA_02_opt>),
    O(0xFA, 3, "PID作用方向", "PID action direction", "Hex", options<PA_03_opt>),
    P(0xFA, 4, "PID给定反馈量程", "PID setting feedback range", "", 0, 65535, ""),
    P(0xFA, 5, "比例增益Kp1", "Proportional gain Kp1", "0.1", 0, 1000, ""),
    P(0xFA, 6, "积分时间Ti1", "Integral time Ti1", "0.01", 1, 1000, "S"),
    P(0xFA, 7, "微分时间Td1", "Differential time Td1", "0.001", 0, 10000, "S"),
    P(0xFA, 8, "PID反转截止频率", "Cut-off frequency of PID reverse rotation", "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xFA, 9, "PID偏差极限", "PID deviation limit", "0.1", 0, 1000, "%"),
    P(0xFA, 10, "PID微分限幅", "PID differential limit", "0.01", 0, 10000, "%"),
    P(0xFA, 11, "PID给定变化时间", "PID setting change time", "0.01", 0, 65000, "S"),
    P(0xFA, 12, "PID反馈滤波时间", "PID feedback filter time", "0.01", 0, 6000, "S"),
    P(0xFA, 13, "PID输出滤波时间", "PID output filter time", "0.01", 0, 6000, "S"),
    P(0xFA, 15, "比例增益Kp2", "Proportional gain Kp2", "0.1", 0, 1000, ""),
    P(0xFA, 16, "积分时间Ti2", "Integral time Ti2", "0.01", 1, 1000, "S"),
    P(0xFA, 17, "微分时间Td2", "Differential time Td2", "0.001", 0, 10000, "S"),
    O(0xFA, 18, "PID参数切换条件", "PID parameter switchover condition", "Hex", options<PA_18_opt>),
    P(0xFA, 19, "PID参数切换偏差1", "PID parameter switchover deviation 1", "0.1", 0, refMax(0xFA, 20), "%"),
    P(0xFA, 20, "PID参数切换偏差2", "PID parameter switchover deviation 2", "0.1", refMin(0xFA, 19), 1000, "%"),
    P(0xFA, 21, "PID初值", "PID initial value", "0.1", 0, 1000, "%"),
    P(0xFA, 22, "PID初值保持时间", "PID initial value holding time", "0.01", 0, 65000, "S"),
    P(0xFA, 23, "两次输出偏差正向最大值", "Maximum deviation between two PID outputs in forward direction", "0.01", 0,
      10000, "%"),
    P(0xFA, 24, "两次输出偏差反向最大值", "Maximum deviation between two PID outputs in reverse direction", "0.01", 0,
      10000, "%"),
    O(0xFA, 25, "PID积分属性", "PID integral property", "Dec", options<PA_25_opt>),
    P(0xFA, 26, "PID反馈丢失检测值", "Detection value of PID feedback loss", "0.1", 0, 1000, "%"),
    P(0xFA, 27, "PID反馈丢失检测时间", "Detection time of PID feedback loss", "0.1", 0, 200, "S"),
    O(0xFA, 28, "PID停机运算", "PID operation at stop", "Hex", options<PA_28_opt>),
});

// ---- PB Wobble frequency, fixed length and count ----------------------------

inline constexpr BiOpt PB_00_opt[] = {T(), E(0, "Relative to the central frequency"),
                                      E(1, "Relative to the maximum frequency")};

inline constexpr auto PB = std::to_array<RowSpec>({
    H(0xFB, "摆频、定长和计数", "Wobble Frequency, Fixed Length And Count"),
    O(0xFB, 0, "摆频设定方式", "Swing frequency setting mode", "Hex", options<PB_00_opt>),
    P(0xFB, 1, "摆频幅度", "Swing frequency amplitude", "0.1", 0, 1000, "%"),
    P(0xFB, 2, "突跳频率幅度", "Jump frequency amplitude", "0.1", 0, 500, "%"),
    P(0xFB, 3, "摆频周期", "Swing frequency cycle", "0.1", 1, 30000, "S"),
    P(0xFB, 4, "摆频的三角波上升时间", "Triangular wave rising time coefficient", "0.1", 1, 1000, "%"),
    P(0xFB, 5, "设定长度", "Set length", "", 0, 65535, "m"),
    P(0xFB, 6, "实际长度", "Actual length", "", 0, 65535, "m"),
    P(0xFB, 7, "每米脉冲数", "Number of pulses per meter", "0.1", 1, 65535, ""),
    P(0xFB, 8, "设定计数值", "Set count value", "", 1, 65535, ""),
    P(0xFB, 9, "指定计数值", "Designated count value", "", 1, 65535, ""),
});

// ---- PC Multi-reference and simple PLC function -----------------------------

inline constexpr BiOpt PC_16_opt[] = {
    T(),
    E(0, "Stop after the AC drive runs one cycle"),
    E(1, "Keep final values after the AC drive runs one cycle"),
    E(2, "Repeat after the AC drive runs one cycle"),
};
// Two decimal digits: 1 keeps the PLC state over a power failure only, 10 over a stop only, 11
// over both.
inline constexpr BiOpt PC_17_opt[] = {
    T("Units digit: retentive upon power failure"), E(0, "No"), E(1, "Yes"),
    T("Tens digit: retentive upon stop"),           E(0, "No"), E(1, "Yes"),
};
// Gives the unit for the running times of the PLC steps, whose rows therefore show "s(h)". A
// stored 65000 is 6500.0 s or 6500.0 h.
inline constexpr BiOpt PC_50_opt[] = {T(), E(0, "s (second)"), E(1, "h (hour)")};
// Applies to reference 0 alone; references 1 to 7 have just their own value rows. Number 5 is PID
// here but communication in PA_00_opt, so the lists are not interchangeable.
inline constexpr BiOpt PC_51_opt[] = {
    T(),         E(0, "Set by PC-00"),
    E(1, "AI1"), E(2, "AI2"),
    E(3, "AI3"), E(4, "Pulse setting (DI5)"),
    E(5, "PID"), E(6, "Set by preset frequency (P0-08), modified via terminal UP/DOWN"),
};

// The step rows follow a pattern: step n has its running time at number 18 + 2n and its ramp
// choice at 19 + 2n, so step 5 uses 28 and 29, and its reference is PC.05. The ramp choice 0 to 3
// covers the four pairs of acceleration and deceleration times, of which the first is in P0 and
// the others are in P8. Numbers 8 to 15 have no row.
inline constexpr auto PC = std::to_array<RowSpec>({
    H(0xFC, "多段指令和简易 PLC", "Multi-Reference And Simple PLC Function"),
    S(0xFC, 0, "多段指令0", "Reference 0", "0.1", -1000, 1000, "%"),
    S(0xFC, 1, "多段指令1", "Reference 1", "0.1", -1000, 1000, "%"),
    S(0xFC, 2, "多段指令2", "Reference 2", "0.1", -1000, 1000, "%"),
    S(0xFC, 3, "多段指令3", "Reference 3", "0.1", -1000, 1000, "%"),
    S(0xFC, 4, "多段指令4", "Reference 4", "0.1", -1000, 1000, "%"),
    S(0xFC, 5, "多段指令5", "Reference 5", "0.1", -1000, 1000, "%"),
    S(0xFC, 6, "多段指令6", "Reference 6", "0.1", -1000, 1000, "%"),
    S(0xFC, 7, "多段指令7", "Reference 7", "0.1", -1000, 1000, "%"),
    O(0xFC, 16, "简易PLC运行方式", "Simple PLC running mode", "Hex", options<PC_16_opt>),
    O(0xFC, 17, "简易PLC掉电记忆选择", "Simple PLC retentive selection", "Dec", options<PC_17_opt>),
    P(0xFC, 18, "简易PLC第0段运行时间", "Running time of simple PLC reference 0", "0.1", 0, 65000, "s(h)"),
    P(0xFC, 19, "简易PLC第0段加减速时间选择", "Acceleration/deceleration time of simple PLC reference 0", "", 0, 3, ""),
    P(0xFC, 20, "简易PLC第1段运行时间", "Running time of simple PLC reference 1", "0.1", 0, 65000, "s(h)"),
    P(0xFC, 21, "简易PLC第1段加减速时间选择", "Acceleration/deceleration time of simple PLC reference 1", "", 0, 3, ""),
    P(0xFC, 22, "简易PLC第2段运行时间", "Running time of simple PLC reference 2", "0.1", 0, 65000, "s(h)"),
    P(0xFC, 23, "简易PLC第2段加减速时间选择", "Acceleration/deceleration time of simple PLC reference 2", "", 0, 3, ""),
    P(0xFC, 24, "简易PLC第3段运行时间", "Running time of simple PLC reference 3", "0.1", 0, 65000, "s(h)"),
    P(0xFC, 25, "简易PLC第3段加减速时间选择", "Acceleration/deceleration time of simple PLC reference 3", "", 0, 3, ""),
    P(0xFC, 26, "简易PLC第4段运行时间", "Running time of simple PLC reference 4", "0.1", 0, 65000, "s(h)"),
    P(0xFC, 27, "简易PLC第4段加减速时间选择", "Acceleration/deceleration time of simple PLC reference 4", "", 0, 3, ""),
    P(0xFC, 28, "简易PLC第5段运行时间", "Running time of simple PLC reference 5", "0.1", 0, 65000, "s(h)"),
    P(0xFC, 29, "简易PLC第5段加减速时间选择", "Acceleration/deceleration time of simple PLC reference 5", "", 0, 3, ""),
    P(0xFC, 30, "简易PLC第6段运行时间", "Running time of simple PLC reference 6", "0.1", 0, 65000, "s(h)"),
    P(0xFC, 31, "简易PLC第6段加减速时间选择", "Acceleration/deceleration time of simple PLC reference 6", "", 0, 3, ""),
    P(0xFC, 32, "简易PLC第7段运行时间", "Running time of simple PLC reference 7", "0.1", 0, 65000, "s(h)"),
    P(0xFC, 33, "简易PLC第7段加减速时间选择", "Acceleration/deceleration time of simple PLC reference 7", "", 0, 3, ""),
    O(0xFC, 50, "简易PLC运行时间单位", "Time unit of simple PLC running", "Hex", options<PC_50_opt>),
    O(0xFC, 51, "多段指令0给定方式", "Reference 0 source", "Hex", options<PC_51_opt>),
});

// ---- PD Communication -------------------------------------------------------

inline constexpr BiOpt PD_00_opt[] = {
    T(),
    E(0, "300 BPS"),
    E(1, "600 BPS"),
    E(2, "1200 BPS"),
    E(3, "2400 BPS"),
    E(4, "4800 BPS"),
    E(5, "9600 BPS"),
    E(6, "19200 BPS"),
    E(7, "38400 BPS"),
    E(8, "57600 BPS"),
    E(9, "115200 BPS"),
};
// The brackets give data bits, parity and stop bits. "No check" appears twice, with two stop bits
// as 0 and with one as 3. Counting the start bit, options 0 to 2 send 11 bits per character and
// option 3 sends 10.
inline constexpr BiOpt PD_01_opt[] = {
    T(),
    E(0, "No check, data format <8,N,2>"),
    E(1, "Even parity check, data format <8,E,1>"),
    E(2, "Odd parity check, data format <8,O,1>"),
    E(3, "No check, data format <8,N,1>"),
};
inline constexpr BiOpt PD_05_opt[] = {T(), E(0, "Non-standard Modbus protocol"), E(1, "Standard Modbus protocol")};
// Tells how to scale a current read over the link: a raw 1234 is 12.34 A with option 0 and 123.4 A
// with option 1.
inline constexpr BiOpt PD_06_opt[] = {T(), E(0, "0.01 A"), E(1, "0.1 A")};
// What the drive does when a link stays silent longer than its timeout.
inline constexpr BiOpt communicationLoss_opt[] = {
    T(),
    E(0, "Coast to stop and report a communication fault"),
    E(1, "Decelerate to stop"),
    E(2, "Continue running"),
};

// The address range 1 to 247 is the one Modbus gives to single devices; 0 is its broadcast
// address. The timeout of up to 600 at 0.1 is 60.0 s, and PD.07 selects what happens when it runs
// out. The response delay is in whole milliseconds.
inline constexpr auto PD = std::to_array<RowSpec>({
    H(0xFD, "通讯参数", "Communication"),
    O(0xFD, 0, "波特率", "Baud rate", "Hex", options<PD_00_opt>),
    O(0xFD, 1, "数据格式", "Data format", "Hex", options<PD_01_opt>),
    P(0xFD, 2, "本机地址", "Local address", "", 1, 247, ""),
    P(0xFD, 3, "应答延迟", "Response delay", "", 0, 20, "ms"),
    P(0xFD, 4, "通讯超时时间", "Communication timeout", "0.1", 0, 600, "S"),
    O(0xFD, 5, "数据传送格式选择", "Modbus protocol selection", "Hex", options<PD_05_opt>),
    O(0xFD, 6, "通讯读取电流分辨率", "Communication reading current resolution", "Hex", options<PD_06_opt>),
    O(0xFD, 7, "通讯中断处理方式", "Action upon communication interruption", "Hex", options<communicationLoss_opt>),
});

// ---- PP Function code management --------------------------------------------

inline constexpr BiOpt PP_01_opt[] = {
    T(),
    E(0, "No operation"),
    E(1, "Restore factory settings except motor parameters"),
    E(2, "Clear records"),
    E(4, "Back up current user parameters"),
    E(5, "Restore user backup parameters"),
};
// Group A5 is displayed only with option 1.
inline constexpr BiOpt PP_02_opt[] = {
    T(),
    E(0, "Display groups P0 to PP"),
    E(1, "Display groups P0 to PP and group A5"),
};
inline constexpr BiOpt PP_04_opt[] = {T(), E(0, "Modifiable"), E(1, "Not modifiable")};

// The group code is 0x1F and does not follow the pattern of P0 to PD, where the last hex digit of
// 0xF0 to 0xFD matches the name, so it cannot be derived from the name. In PP.01, option 5
// restores what option 4 has backed up; number 3 is not offered.
inline constexpr auto PP = std::to_array<RowSpec>({
    H(0x1F, "功能码管理", "Para. No. Management"),
    P(0x1F, 0, "用户密码", "User password", "", 0, 65535, ""),
    O(0x1F, 1, "参数初始化", "Restore default settings", "Hex", options<PP_01_opt>),
    O(0x1F, 2, "功能参数组显示选择", "Function parameter group display selection", "Hex", options<PP_02_opt>),
    O(0x1F, 4, "功能码修改属性", "Parameter modification property", "Hex", options<PP_04_opt>),
});

// ---- A5 Control optimization ------------------------------------------------

inline constexpr BiOpt A5_01_opt[] = {T(), E(0, "Asynchronous modulation"), E(1, "Synchronous modulation")};
inline constexpr BiOpt A5_02_opt[] = {
    T(),
    E(0, "No compensation"),
    E(1, "Compensation mode 1"),
    E(2, "Compensation mode 2"),
};

// Header and A5.00 to A5.04.
inline constexpr auto A5_00_04 = std::to_array<RowSpec>({
    H(0xA5, "控制优化参数", "Control Optimization"),
    P(0xA5, 0, "DPWM切换上限频率", "DPWM switchover frequency upper limit", "0.01", 0, 1500, "Hz"),
    O(0xA5, 1, "PWM调制方式", "PWM modulation mode", "Hex", options<A5_01_opt>),
    O(0xA5, 2, "死区补偿模式选择", "Dead zone compensation mode selection", "Hex", options<A5_02_opt>),
    P(0xA5, 3, "随机PWM深度", "Random PWM depth", "", 0, 10, ""),
    O(0xA5, 4, "快速限流使能", "Rapid current limit", "Hex", options<disabledEnabled_opt>),
});
// A5.05 (LX210 only).
inline constexpr auto A5_05 = std::to_array<RowSpec>({
    S(0xA5, 5, "电流检测补偿", "Current detection compensation", "", -100, 100, ""),
});
// A5.06.
inline constexpr auto A5_06 = std::to_array<RowSpec>({
    P(0xA5, 6, "欠压点设置", "Undervoltage threshold", "0.1", 600, 1400, "%"),
});
// A5.07 (LX210 only; LX220 has its low-frequency compensation in group B2).
inline constexpr auto A5_07 = std::to_array<RowSpec>({
    P(0xA5, 7, "低频转矩补偿增益", "Low-frequency torque compensation gain", "", 0, 100, "%"),
});
// A5.08 and A5.09.
inline constexpr auto A5_08_09 = std::to_array<RowSpec>({
    P(0xA5, 8, "死区时间调整", "Dead-zone time adjustment", "", 100, 200, "%"),
    P(0xA5, 9, "过压点设置", "Overvoltage threshold", "0.1", 2000, 8100, "V"),
});

// The five runs give 11 rows, the header and numbers 0 to 9 without a gap. A5.05 and A5.07 are
// runs of their own so that a model lacking them can leave them out, and the header is in the
// first run, which must stay in front. The two voltage thresholds differ in unit: A5.06 is 60.0%
// to 140.0%, A5.09 is 200.0 V to 810.0 V.
inline constexpr auto A5 = concat(A5_00_04, A5_05, A5_06, A5_07, A5_08_09);

}  // namespace vdx::dsl::lx210
