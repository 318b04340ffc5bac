/*
 * Builds the constant tables for communication, protection, PID, PLC, torque, second motor,
 * system, brake and sleep parameters, with a group's option lists placed ahead of its row array
 * because options<...> takes a list as a template argument. A row carries its own group code and
 * parameter number; the numbering has gaps, so the array position is not the parameter number.
 * Limits are raw integers read with the step text beside them. Where refMin or refMax stands in
 * place of a limit, it names another parameter, so renumbering a row means changing the references
 * to it as well.
 */
#pragma once
// NV45 (LX350) parameter groups P8 to B6, shared by VDX_data_LX350, its Chinese
// twin and (where LX470 has the same parameter) VDX_data_LX470.

#include <array>

#include "models/VDX_LX350_faults.h"
#include "models/table_dsl.h"

namespace vdx::dsl::lx350 {

// ---- option lists shared by several rows of these groups -------------------
inline constexpr BiOpt groupsB_disableEnable[] = {T(), {0, "Prohibit", "禁止"}, {1, "Allow", "允许"}};
// Serves the valid/invalid switches in P9, B2, B4, B5 and B6, while groupsB_disableEnable serves
// the prohibit/allow switches in P9 and B2. Both store 0 for off and 1 for on. A text changed here
// changes in all the rows that share the list, so a row that needs its own wording needs its own
// list.
inline constexpr BiOpt groupsB_invalidValid[] = {T(), {0, "Invalid", "无效"}, {1, "Valid", "有效"}};

// ---- P8 Communication parameters --------------------------------------------
inline constexpr BiOpt P8_00_opt[] = {
    T(),
    {0, "300BPS", "300BPS"},
    {1, "600BPS", "600BPS"},
    {2, "1200BPS", "1200BPS"},
    {3, "2400BPS", "2400BPS"},
    {4, "4800BPS", "4800BPS"},
    {5, "9600BPS", "9600BPS"},
    {6, "19200BPS", "19200BPS"},
    {7, "38400BPS", "38400BPS"},
    {8, "57600BPS", "57600BPS"},
    {9, "115200BPS", "115200BPS"},
};
// Values 0 and 3 are both without parity and differ in the stop bits: 8-N-2 has two, 8-N-1 has
// one. Counting the start bit, formats 0, 1 and 2 take 11 bits per character and format 3 takes
// 10. At 9600 BPS that gives about 872 characters per second against 960.
inline constexpr BiOpt P8_01_opt[] = {
    T(),
    {0, "No parity (8-N-2)", "无校验 (8-N-2)"},
    {1, "Even parity (8-E-1)", "偶校验 (8-E-1)"},
    {2, "Odd parity (8-O-1)", "奇校验 (8-O-1)"},
    {3, "No parity (8-N-1)", "无校验 (8-N-1)"},
};
// Zero is the non-standard protocol here, so a stored 0 must not be read as plain MODBUS. Both
// ends of the line have to agree on this choice as well as on the baud rate and the data format.
inline constexpr BiOpt P8_05_opt[] = {
    T(),
    {0, "Non-standard MODBUS protocol", "非标准的 MODBUS 协议"},
    {1, "Standard MODBUS protocol", "标准的 MODBUS 协议"},
};

// The local address runs from 1 to 247, the range MODBUS gives to single slaves; address 0 is its
// broadcast address and is left out. The baud rate row stores the option value and not the speed,
// so 9600 BPS is held as 5. The response delay has no step text, so 20 is 20 ms, while the timeout
// uses 0.1 and its 600 is 60.0 S.
inline constexpr auto P8 = std::to_array<RowSpec>({
    H(0xF8, "通信参数", "Communication parameters"),
    O(0xF8, 0, "波特率", "Baud rate", "Hex", options<P8_00_opt>),
    O(0xF8, 1, "数据格式", "Data format", "Hex", options<P8_01_opt>),
    P(0xF8, 2, "本机地址", "Local address", "", 1, 247, ""),
    P(0xF8, 3, "应答延迟", "Response delay", "", 0, 20, "ms"),
    P(0xF8, 4, "通讯超时时间", "Communication timeout time", "0.1", 0, 600, "S"),
    O(0xF8, 5, "通讯协议选择", "Communication protocol selection", "Hex", options<P8_05_opt>),
    P(0xF8, 6, "通讯故障容错次数", "Communication fault tolerance count", "", 0, 10, ""),
});

// ---- P9 Fault and Protection ------------------------------------------------
inline constexpr BiOpt P9_07_opt[] = {
    T("Units: short circuit to ground at power-on", "个位：上电对地短路保护"),
    {0, "Invalid", "无效"},
    {1, "Valid", "有效"},
    T("Tens: short circuit to ground before running", "十位：运行前对地短路保护"),
    {0, "Invalid", "无效"},
    {1, "Valid", "有效"},
};
// These are three exclusive choices and not flags to be added together. Value 2 already includes
// what value 1 covers, since it enables the braking unit both while running and while stopped.
inline constexpr BiOpt P9_08_opt[] = {
    T(),
    {0, "Braking unit disabled", "制动单元禁止"},
    {1, "Braking unit enabled while running", "运行时制动单元有效"},
    {2, "Braking unit enabled while running and stopped", "运行和停机时制动单元均有效"},
};
inline constexpr BiOpt P9_12_opt[] = {T(), {0, "No action", "不动作"}, {1, "Action", "动作"}};
// Fault codes as the drive records them.
inline constexpr auto P9_fault_opt = faultOptions(faults);
// Five faults share one number, one decimal digit each, so the values restart at 0 in each part.
// Take 10201: units 1 stops a motor overload by the stop mode, tens 0 lets the motor stop freely
// on input phase loss, hundreds 2 keeps running on output phase loss, thousands 0 is a free stop
// on an external fault, and ten thousands 1 stops on a communication fault by the stop mode. The
// largest valid value, 22222, still fits in 16 bits. The Err numbers are the codes of the fault
// list and must stay in step with it.
inline constexpr BiOpt P9_28_opt[] = {
    T("Units: motor overload (Err11)", "个位：电机过载（Err11）"),
    {0, "Free stop", "自由停车"},
    {1, "Stop according to the stop mode", "按停机方式停机"},
    {2, "Continue running", "继续运行"},
    T("Tens: input phase loss (Err12)", "十位：输入缺相（Err12）"),
    {0, "Free stop", "自由停车"},
    {1, "Stop according to the stop mode", "按停机方式停机"},
    {2, "Continue running", "继续运行"},
    T("Hundreds: output phase loss (Err13)", "百位：输出缺相（Err13）"),
    {0, "Free stop", "自由停车"},
    {1, "Stop according to the stop mode", "按停机方式停机"},
    {2, "Continue running", "继续运行"},
    T("Thousands: external fault (Err15)", "千位：外部故障（Err15）"),
    {0, "Free stop", "自由停车"},
    {1, "Stop according to the stop mode", "按停机方式停机"},
    {2, "Continue running", "继续运行"},
    T("Ten thousands: communication abnormal (Err16)", "万位：通讯异常（Err16）"),
    {0, "Free stop", "自由停车"},
    {1, "Stop according to the stop mode", "按停机方式停机"},
    {2, "Continue running", "继续运行"},
};
// Uses the same digit layout as P9_28_opt, but encoder and parameter read/write faults offer no
// way to continue running. Units and tens therefore end at 1, and the largest valid value is
// 22211. In 20010 the ten thousands digit 2 keeps the drive running after a load drop, the tens
// digit 1 stops a read/write fault by the stop mode, and the other three faults end in a free
// stop.
inline constexpr BiOpt P9_29_opt[] = {
    T("Units: encoder abnormal (Err20)", "个位：编码器异常（Err20）"),
    {0, "Free stop", "自由停车"},
    {1, "Stop according to the stop mode", "按停机方式停机"},
    T("Tens: parameter read/write abnormal (Err21)", "十位：功能码读写异常（Err21）"),
    {0, "Free stop", "自由停车"},
    {1, "Stop according to the stop mode", "按停机方式停机"},
    T("Hundreds: running time reached (Err26)", "百位：运行时间到达（Err26）"),
    {0, "Free stop", "自由停车"},
    {1, "Stop according to the stop mode", "按停机方式停机"},
    {2, "Continue running", "继续运行"},
    T("Thousands: power-on time reached (Err29)", "千位：上电时间到达（Err29）"),
    {0, "Free stop", "自由停车"},
    {1, "Stop according to the stop mode", "按停机方式停机"},
    {2, "Continue running", "继续运行"},
    T("Ten thousands: load drop (Err30)", "万位：掉载（Err30）"),
    {0, "Free stop", "自由停车"},
    {1, "Stop according to the stop mode", "按停机方式停机"},
    {2, "Continue running", "继续运行"},
};
// Matters where a digit of P9-28 or P9-29 is 2 and the drive continues running after the fault.
// Value 4 brings in row 31, the backup frequency, which is stored as a percentage from 0.0 to
// 100.0 and not in Hz.
inline constexpr BiOpt P9_30_opt[] = {
    T(),
    {0, "Run at the current running frequency", "以当前运行频率运行"},
    {1, "Run at the set frequency", "以设定频率运行"},
    {2, "Run at the upper limit frequency", "以上限频率运行"},
    {3, "Run at the lower limit frequency", "以下限频率运行"},
    {4, "Run at the abnormal backup frequency", "以异常备用频率运行"},
};
// Values 1 and 2 both decelerate when the supply drops out, but only 2 is meant to end in a stop.
// Rows 33 to 35 supply the two judgment voltages and the recovery time that go with this function.
inline constexpr BiOpt P9_32_opt[] = {
    T(),
    {0, "Invalid", "无效"},
    {1, "Decelerate", "减速"},
    {2, "Decelerate to stop", "减速停机"},
};

inline constexpr auto P9 = std::to_array<RowSpec>({
    H(0xF9, "故障与保护", "Fault and Protection"),
    O(0xF9, 0, "电机过载保护选择", "Motor overload protection selection", "Hex", options<groupsB_disableEnable>),
    P(0xF9, 1, "电机过载保护增益", "Motor overload protection gain", "0.01", 20, 1000, ""),
    P(0xF9, 2, "电机过载预警系数", "Motor overload warning coefficient", "", 50, 100, "%"),
    O(0xF9, 3, "过压失速控制", "Overvoltage stall control", "Hex", options<groupsB_invalidValid>),
    P(0xF9, 4, "过压失速保护电压", "Overvoltage stall protection voltage", "0.1", 1200, 1500, "%"),
    O(0xF9, 5, "过流失速控制", "Overcurrent stall control", "Hex", options<groupsB_invalidValid>),
    P(0xF9, 6, "过流失速保护电流", "Overcurrent stall protection current", "0.1", 1000, 2000, "%"),
    O(0xF9, 7, "对地短路保护选择", "Short circuit to ground protection selection", "Dec", options<P9_07_opt>),
    O(0xF9, 8, "制动单元使用选择", "Braking unit usage selection", "Hex", options<P9_08_opt>),
    P(0xF9, 11, "故障自动复位次数", "Number of automatic fault resets", "", 0, 20, ""),
    O(0xF9, 12, "故障自动复位期间故障 DO 动作选择", "Fault DO action during automatic fault reset", "Hex",
      options<P9_12_opt>),
    P(0xF9, 13, "故障自动复位间隔时间", "Automatic fault reset interval", "0.1", 1, 1000, "S"),
    O(0xF9, 14, "输入缺相保护选择", "Input phase loss protection selection", "Hex", options<groupsB_disableEnable>),
    O(0xF9, 15, "输出缺相保护选择", "Output phase loss protection selection", "Hex", options<groupsB_disableEnable>),
    O(0xF9, 16, "第一次故障类型", "First fault type", "Hex", options<P9_fault_opt>),
    O(0xF9, 17, "第二次故障类型", "Second fault type", "Hex", options<P9_fault_opt>),
    O(0xF9, 18, "第三次（最近一次）故障类型", "Third (latest) fault type", "Hex", options<P9_fault_opt>),
    P(0xF9, 19, "第三次（最近一次）故障时频率", "Frequency at the latest fault", "0.01", 0, 60000, "Hz"),
    P(0xF9, 20, "第三次（最近一次）故障时电流", "Current at the latest fault", "0.01", 0, 65535, "A"),
    P(0xF9, 22, "第三次（最近一次）故障时母线电压", "Bus voltage at the latest fault", "0.1", 0, 65535, "V"),
    P(0xF9, 23, "第三次（最近一次）故障时输入端子状态", "Input terminal status at the latest fault", "", 0, 65535, ""),
    P(0xF9, 24, "第三次（最近一次）故障时输出端子状态", "Output terminal status at the latest fault", "", 0, 65535, ""),
    P(0xF9, 26, "第三次（最近一次）故障时上电时间", "Power-on time at the latest fault", "", 0, 65535, "min"),
    P(0xF9, 27, "第三次（最近一次）故障时运行时间", "Running time at the latest fault", "0.1", 0, 65535, "min"),
    O(0xF9, 28, "故障保护动作选择 1", "Fault protection action selection 1", "Dec", options<P9_28_opt>),
    O(0xF9, 29, "故障保护动作选择 2", "Fault protection action selection 2", "Dec", options<P9_29_opt>),
    O(0xF9, 30, "故障时继续运行频率选择", "Frequency selection for continuing to run at fault", "Hex",
      options<P9_30_opt>),
    P(0xF9, 31, "异常备用频率", "Abnormal backup frequency", "0.1", 0, 1000, "%"),
    O(0xF9, 32, "瞬停不停功能选择", "Instantaneous power failure action selection", "Hex", options<P9_32_opt>),
    P(0xF9, 33, "瞬停动作暂停判断电压", "Instantaneous power failure pause judgment voltage", "0.1", 800, 1000, "%"),
    P(0xF9, 34, "瞬停不停电压回升判断时间", "Instantaneous power failure voltage recovery judgment time", "0.01", 0,
      10000, "S"),
    P(0xF9, 35, "瞬停不停动作判断电压", "Instantaneous power failure action judgment voltage", "0.1", 600, 1000, "%"),
});

// ---- PA PID function --------------------------------------------------------
inline constexpr BiOpt PA_00_opt[] = {
    T(),
    {0, "PA-01 setting", "PA-01 设定"},
    {1, "AI1", "AI1"},
    {2, "AI2", "AI2"},
    {3, "PULSE pulse setting", "PULSE 脉冲设定"},
    {4, "Communication given", "通讯给定"},
    {5, "Multi-segment instruction given", "多段指令给定"},
};
// The numbering differs from PA_00_opt: AI1 is 0 here and 1 there, so the two lists cannot stand
// in for each other. Values 6 and 7 compare magnitudes. With readings of 3 for AI1 and -5 for AI2,
// value 2 gives 8, value 5 gives -2, value 6 gives 5 and value 7 gives 3.
inline constexpr BiOpt PA_02_opt[] = {
    T(),
    {0, "AI1", "AI1"},
    {1, "AI2", "AI2"},
    {2, "AI1-AI2", "AI1-AI2"},
    {3, "PULSE pulse setting", "PULSE 脉冲设定"},
    {4, "Communication given", "通讯给定"},
    {5, "AI1+AI2", "AI1+AI2"},
    {6, "MAX(|AI1|, |AI2|)", "MAX(|AI1|, |AI2|)"},
    {7, "MIN(|AI1|, |AI2|)", "MIN(|AI1|, |AI2|)"},
};
// Reverses the sense in which the deviation between setpoint and feedback drives the output. With
// the wrong sense a loop pushes away from its setpoint instead of towards it, so the two values
// must never trade places.
inline constexpr BiOpt PA_03_opt[] = {T(), {0, "Positive action", "正作用"}, {1, "Negative action", "反作用"}};
// Chooses between two sets of gains: Kp1, Ti1 and Td1 in rows 6 to 8, and Kp2, Ti2 and Td2 in rows
// 19 to 21. Value 0 means there is no change between the sets. Value 2 goes by the deviation, for
// which rows 22 and 23 hold the two thresholds.
inline constexpr BiOpt PA_24_opt[] = {
    T(),
    {0, "No switching", "不切换"},
    {1, "Switch via DI terminal", "通过 DI 端子切换"},
    {2, "Switch automatically according to the deviation", "根据偏差自动切换"},
    {3, "Switch automatically according to the running frequency", "根据运行频率自动切换"},
};
// Asks two separate questions, each with its own 0 and 1, so the same number has two meanings: 1
// turns integral separation on in the first part and stops integration at the limit in the second.
// Stopping there is the usual guard against wind-up, where the integral keeps growing although the
// output can no longer follow.
inline constexpr BiOpt PA_28_opt[] = {
    T("Integral separation", "积分分离"),
    {0, "invalid", "无效"},
    {1, "Valid", "有效"},
    T("output to the limit value, whether to stop integration", "输出到限值后是否停止积分"),
    {0, "Continue points", "继续积分"},
    {1, "Stop integration", "停止积分"},
};
// Value 1 keeps the loop calculating while the drive is stopped, so its result can already have
// moved by the next start. Value 0 leaves the calculation out during a stop.
inline constexpr BiOpt PA_29_opt[] = {
    T(),
    {0, "No PID operation at stop", "停机时不运算"},
    {1, "PID operation at stop", "停机时运算"},
};

inline constexpr auto PA = std::to_array<RowSpec>({
    H(0xFA, "PID 功能", "PID function"),
    O(0xFA, 0, "PID 给定源", "PID given source", "Hex", options<PA_00_opt>),
    P(0xFA, 1, "PID 数值给定", "PID value given", "0.1", 0, 1000, "%"),
    O(0xFA, 2, "PID 反馈源", "PID feedback source", "Hex", options<PA_02_opt>),
    O(0xFA, 3, "PID 作用方向", "PID action direction", "Hex", options<PA_03_opt>),
    P(0xFA, 4, "PID 给定变化时间", "PID given change time", "0.01", 0, 65000, "S"),
    P(0xFA, 5, "PID 给定反馈量程", "PID given feedback range", "", 0, 65535, ""),
    P(0xFA, 6, "比例增益 Kp1", "Proportional gain Kp1", "0.1", 0, 1000, ""),
    P(0xFA, 7, "积分时间 Ti1", "Integration time Ti1", "0.01", 1, 1000, "S"),
    P(0xFA, 8, "微分时间 Td1", "Differential time Td1", "0.001", 0, 10000, "S"),
    P(0xFA, 9, "PID 反转截止频率", "PID reverse cut-off frequency", "0.01", 0, refMax(0xF0, 14), "Hz"),
    P(0xFA, 10, "PID 偏差极限", "PID deviation limit", "0.1", 0, 1000, "%"),
    P(0xFA, 11, "PID 微分限幅", "PID differential limit", "0.01", 0, 10000, "%"),
    P(0xFA, 12, "PID 反馈滤波时间", "PID feedback filter time", "0.01", 0, 6000, "S"),
    P(0xFA, 13, "PID 输出滤波时间", "PID output filter time", "0.01", 0, 6000, "S"),
    P(0xFA, 14, "PID 反馈丢失检测值", "PID feedback loss detection value", "0.1", 0, 1000, "%"),
    P(0xFA, 18, "PID 反馈丢失检测时间", "PID feedback loss detection time", "0.1", 0, 200, "S"),
    P(0xFA, 19, "比例增益 Kp2", "Proportional gain Kp2", "0.1", 0, 1000, ""),
    P(0xFA, 20, "积分时间 Ti2", "Integration time Ti2", "0.01", 1, 1000, "S"),
    P(0xFA, 21, "微分时间 Td2", "Differential time Td2", "0.001", 0, 10000, "S"),
    P(0xFA, 22, "PID 参数切换偏差 1", "PID parameter switching deviation 1", "0.1", 0, refMax(0xFA, 23), "%"),
    P(0xFA, 23, "PID 参数切换偏差 2", "PID parameter switching deviation 2", "0.1", refMin(0xFA, 22), 1000, "%"),
    O(0xFA, 24, "PID 参数切换条件", "PID parameter switching condition", "Hex", options<PA_24_opt>),
    P(0xFA, 25, "PID 初值", "PID initial value", "0.1", 0, 1000, "%"),
    P(0xFA, 26, "PID 初值保持时间", "PID initial value holding time", "0.01", 0, 65000, "S"),
    P(0xFA, 27, "两次输出偏差正向最大值", "Maximum positive deviation between two outputs", "0.01", 0, 10000, "%"),
    O(0xFA, 28, "PID 积分属性", "PID integral properties", "Hex", options<PA_28_opt>),
    O(0xFA, 29, "PID 停机运算", "PID operation at stop", "Hex", options<PA_29_opt>),
});

// ---- PB Swing frequency, fixed length and count -----------------------------
inline constexpr BiOpt PB_00_opt[] = {
    T(),
    {0, "Relative to the center frequency", "相对于中心频率"},
    {1, "Relative to the maximum frequency", "相对于最大频率"},
};

// Row 0 decides what the amplitude in row 1 is a percentage of. With a center frequency of 30 Hz
// and a maximum of 50 Hz, an amplitude of 10.0 % is 3 Hz under value 0 and 5 Hz under value 1. Row
// 3 is a time, 0.1 to 3000.0 S, but row 4, although called a rise time, is a percentage up to
// 100.0. Lengths are whole metres, while pulses per meter has a 0.1 step and starts at 0.1, so it
// cannot be zero.
inline constexpr auto PB = std::to_array<RowSpec>({
    H(0xFB, "摆频、定长和计数", "Swing Frequency, Fixed Length and Count"),
    O(0xFB, 0, "摆频设定方式", "Swing frequency setting method", "Hex", options<PB_00_opt>),
    P(0xFB, 1, "摆频幅度", "Swing frequency amplitude", "0.1", 0, 1000, "%"),
    P(0xFB, 2, "突跳频率幅度", "Jump frequency amplitude", "0.1", 0, 500, "%"),
    P(0xFB, 3, "摆频周期", "Swing frequency cycle", "0.1", 1, 30000, "S"),
    P(0xFB, 4, "摆频的三角波上升时间", "Triangle wave rise time of the swing frequency", "0.1", 1, 1000, "%"),
    P(0xFB, 5, "设定长度", "Set length", "", 0, 65535, "m"),
    P(0xFB, 6, "实际长度", "Actual length", "", 0, 65535, "m"),
    P(0xFB, 7, "每米脉冲数", "Number of pulses per meter", "0.1", 1, 65535, ""),
    P(0xFB, 8, "设定计数值", "Set count value", "", 1, 65535, ""),
    P(0xFB, 9, "指定计数值", "Designated count value", "", 1, 65535, ""),
});

// ---- PC Multi-segment instruction and simple PLC ----------------------------
inline constexpr BiOpt PC_16_opt[] = {
    T(),
    {0, "Stop at the end of a single run", "单次运行结束停机"},
    {1, "Keep the final value at the end of a single run", "单次运行结束保持终值"},
    {2, "Keep cycling", "一直循环"},
};
// Two decimal digits give four valid values: 0, 1, 10 and 11. Value 10 forgets the PLC state at
// power-down and keeps it at a stop. Keeping it in both cases is 11 and not 3, since the parts are
// digits and not bits.
inline constexpr BiOpt PC_17_opt[] = {
    T("Units: power-down memory", "个位：掉电记忆"),  // units digit
    {0, "No memory after power-down", "掉电不记忆"}, {1, "Memory after power-down", "掉电记忆"},
    T("Tens: stop memory", "十位：停机记忆"),  // tens digit
    {0, "No memory at stop", "停机不记忆"},          {1, "Memory at stop", "停机记忆"},
};
// Acceleration/deceleration time of one PLC segment.
inline constexpr BiOpt PC_ramp_opt[] = {
    T(),
    {0, "Acceleration/deceleration time 1", "加减速时间 1"},
    {1, "Acceleration/deceleration time 2", "加减速时间 2"},
    {2, "Acceleration/deceleration time 3", "加减速时间 3"},
    {3, "Acceleration/deceleration time 4", "加减速时间 4"},
};
// Sets the unit of the segment running times in rows 18 to 48 and of the cycle interval in row 52,
// which is why those rows show s(h). The stored number is the same under either unit: 100 at a
// step of 0.1 is 10.0 seconds with value 0 and 10.0 hours with value 1.
inline constexpr BiOpt PC_50_opt[] = {T(), {0, "S (seconds)", "S（秒）"}, {1, "H (hours)", "H（小时）"}};
// Instruction 0 is the one instruction with a source row; instructions 1 to 15 have just their
// value rows. Value 0 uses the percentage stored in PC-00, and the other values take instruction 0
// from somewhere else. The text names PC-00, so it has to follow if that row is ever renumbered.
inline constexpr BiOpt PC_51_opt[] = {
    T(),
    {0, "Function code PC-00 given", "功能码 PC-00 给定"},
    {1, "AI1", "AI1"},
    {2, "AI2", "AI2"},
    {3, "PULSE pulse", "PULSE 脉冲"},
    {4, "PID", "PID"},
    {5, "Preset frequency given, UP/DOWN can modify it", "预置频率给定，UP/DOWN 可修改"},
};
// Running direction of the sixteen segments, one bit each.
inline constexpr BiOpt PC_53_opt[] = {
    T("Segment 0 running direction", "第 0 段运行方向"),   {0, "Forward", "正转"}, {1, "Reverse", "反转"},
    T("Segment 1 running direction", "第 1 段运行方向"),   {0, "Forward", "正转"}, {1, "Reverse", "反转"},
    T("Segment 2 running direction", "第 2 段运行方向"),   {0, "Forward", "正转"}, {1, "Reverse", "反转"},
    T("Segment 3 running direction", "第 3 段运行方向"),   {0, "Forward", "正转"}, {1, "Reverse", "反转"},
    T("Segment 4 running direction", "第 4 段运行方向"),   {0, "Forward", "正转"}, {1, "Reverse", "反转"},
    T("Segment 5 running direction", "第 5 段运行方向"),   {0, "Forward", "正转"}, {1, "Reverse", "反转"},
    T("Segment 6 running direction", "第 6 段运行方向"),   {0, "Forward", "正转"}, {1, "Reverse", "反转"},
    T("Segment 7 running direction", "第 7 段运行方向"),   {0, "Forward", "正转"}, {1, "Reverse", "反转"},
    T("Segment 8 running direction", "第 8 段运行方向"),   {0, "Forward", "正转"}, {1, "Reverse", "反转"},
    T("Segment 9 running direction", "第 9 段运行方向"),   {0, "Forward", "正转"}, {1, "Reverse", "反转"},
    T("Segment 10 running direction", "第 10 段运行方向"), {0, "Forward", "正转"}, {1, "Reverse", "反转"},
    T("Segment 11 running direction", "第 11 段运行方向"), {0, "Forward", "正转"}, {1, "Reverse", "反转"},
    T("Segment 12 running direction", "第 12 段运行方向"), {0, "Forward", "正转"}, {1, "Reverse", "反转"},
    T("Segment 13 running direction", "第 13 段运行方向"), {0, "Forward", "正转"}, {1, "Reverse", "反转"},
    T("Segment 14 running direction", "第 14 段运行方向"), {0, "Forward", "正转"}, {1, "Reverse", "反转"},
    T("Segment 15 running direction", "第 15 段运行方向"), {0, "Forward", "正转"}, {1, "Reverse", "反转"},
};
// Binary coding lets four on/off terminals reach all sixteen instructions, because four bits count
// from 0 to 15; the pattern 0101 stands for instruction 5. With direct selection a terminal stands
// for an instruction by itself, so the same terminals reach fewer of them.
inline constexpr BiOpt PC_55_opt[] = {
    T(),
    {0, "Binary coding", "二进制编码"},
    {1, "Direct selection by terminal", "端子直接选择"},
};

inline constexpr auto PC = std::to_array<RowSpec>({
    H(0xFC, "多段指令及简易 PLC 功能", "Multi-segment instruction and simple PLC function"),
    S(0xFC, 0, "多段指令 0", "Multi-segment instruction 0", "0.1", -1000, 1000, "%"),
    S(0xFC, 1, "多段指令 1", "Multi-segment instruction 1", "0.1", -1000, 1000, "%"),
    S(0xFC, 2, "多段指令 2", "Multi-segment instruction 2", "0.1", -1000, 1000, "%"),
    S(0xFC, 3, "多段指令 3", "Multi-segment instruction 3", "0.1", -1000, 1000, "%"),
    S(0xFC, 4, "多段指令 4", "Multi-segment instruction 4", "0.1", -1000, 1000, "%"),
    S(0xFC, 5, "多段指令 5", "Multi-segment instruction 5", "0.1", -1000, 1000, "%"),
    S(0xFC, 6, "多段指令 6", "Multi-segment instruction 6", "0.1", -1000, 1000, "%"),
    S(0xFC, 7, "多段指令 7", "Multi-segment instruction 7", "0.1", -1000, 1000, "%"),
    S(0xFC, 8, "多段指令 8", "Multi-segment instruction 8", "0.1", -1000, 1000, "%"),
    S(0xFC, 9, "多段指令 9", "Multi-segment instruction 9", "0.1", -1000, 1000, "%"),
    S(0xFC, 10, "多段指令 10", "Multi-segment instruction 10", "0.1", -1000, 1000, "%"),
    S(0xFC, 11, "多段指令 11", "Multi-segment instruction 11", "0.1", -1000, 1000, "%"),
    S(0xFC, 12, "多段指令 12", "Multi-segment instruction 12", "0.1", -1000, 1000, "%"),
    S(0xFC, 13, "多段指令 13", "Multi-segment instruction 13", "0.1", -1000, 1000, "%"),
    S(0xFC, 14, "多段指令 14", "Multi-segment instruction 14", "0.1", -1000, 1000, "%"),
    S(0xFC, 15, "多段指令 15", "Multi-segment instruction 15", "0.1", -1000, 1000, "%"),
    O(0xFC, 16, "简易 PLC 运行方式", "Simple PLC running mode", "Hex", options<PC_16_opt>),
    O(0xFC, 17, "简易 PLC 记忆选择", "Simple PLC memory selection", "Dec", options<PC_17_opt>),
    P(0xFC, 18, "简易 PLC 第 0 段运行时间", "Simple PLC segment 0 running time", "0.1", 0, 65535, "s(h)"),
    O(0xFC, 19, "简易 PLC 第 0 段加减速时间选择", "Simple PLC segment 0 acceleration/deceleration time selection",
      "Hex", options<PC_ramp_opt>),
    P(0xFC, 20, "简易 PLC 第 1 段运行时间", "Simple PLC segment 1 running time", "0.1", 0, 65535, "s(h)"),
    O(0xFC, 21, "简易 PLC 第 1 段加减速时间选择", "Simple PLC segment 1 acceleration/deceleration time selection",
      "Hex", options<PC_ramp_opt>),
    P(0xFC, 22, "简易 PLC 第 2 段运行时间", "Simple PLC segment 2 running time", "0.1", 0, 65535, "s(h)"),
    O(0xFC, 23, "简易 PLC 第 2 段加减速时间选择", "Simple PLC segment 2 acceleration/deceleration time selection",
      "Hex", options<PC_ramp_opt>),
    P(0xFC, 24, "简易 PLC 第 3 段运行时间", "Simple PLC segment 3 running time", "0.1", 0, 65535, "s(h)"),
    O(0xFC, 25, "简易 PLC 第 3 段加减速时间选择", "Simple PLC segment 3 acceleration/deceleration time selection",
      "Hex", options<PC_ramp_opt>),
    P(0xFC, 26, "简易 PLC 第 4 段运行时间", "Simple PLC segment 4 running time", "0.1", 0, 65535, "s(h)"),
    O(0xFC, 27, "简易 PLC 第 4 段加减速时间选择", "Simple PLC segment 4 acceleration/deceleration time selection",
      "Hex", options<PC_ramp_opt>),
    P(0xFC, 28, "简易 PLC 第 5 段运行时间", "Simple PLC segment 5 running time", "0.1", 0, 65535, "s(h)"),
    O(0xFC, 29, "简易 PLC 第 5 段加减速时间选择", "Simple PLC segment 5 acceleration/deceleration time selection",
      "Hex", options<PC_ramp_opt>),
    P(0xFC, 30, "简易 PLC 第 6 段运行时间", "Simple PLC segment 6 running time", "0.1", 0, 65535, "s(h)"),
    O(0xFC, 31, "简易 PLC 第 6 段加减速时间选择", "Simple PLC segment 6 acceleration/deceleration time selection",
      "Hex", options<PC_ramp_opt>),
    P(0xFC, 32, "简易 PLC 第 7 段运行时间", "Simple PLC segment 7 running time", "0.1", 0, 65535, "s(h)"),
    O(0xFC, 33, "简易 PLC 第 7 段加减速时间选择", "Simple PLC segment 7 acceleration/deceleration time selection",
      "Hex", options<PC_ramp_opt>),
    P(0xFC, 34, "简易 PLC 第 8 段运行时间", "Simple PLC segment 8 running time", "0.1", 0, 65535, "s(h)"),
    O(0xFC, 35, "简易 PLC 第 8 段加减速时间选择", "Simple PLC segment 8 acceleration/deceleration time selection",
      "Hex", options<PC_ramp_opt>),
    P(0xFC, 36, "简易 PLC 第 9 段运行时间", "Simple PLC segment 9 running time", "0.1", 0, 65535, "s(h)"),
    O(0xFC, 37, "简易 PLC 第 9 段加减速时间选择", "Simple PLC segment 9 acceleration/deceleration time selection",
      "Hex", options<PC_ramp_opt>),
    P(0xFC, 38, "简易 PLC 第 10 段运行时间", "Simple PLC segment 10 running time", "0.1", 0, 65535, "s(h)"),
    O(0xFC, 39, "简易 PLC 第 10 段加减速时间选择", "Simple PLC segment 10 acceleration/deceleration time selection",
      "Hex", options<PC_ramp_opt>),
    P(0xFC, 40, "简易 PLC 第 11 段运行时间", "Simple PLC segment 11 running time", "0.1", 0, 65535, "s(h)"),
    O(0xFC, 41, "简易 PLC 第 11 段加减速时间选择", "Simple PLC segment 11 acceleration/deceleration time selection",
      "Hex", options<PC_ramp_opt>),
    P(0xFC, 42, "简易 PLC 第 12 段运行时间", "Simple PLC segment 12 running time", "0.1", 0, 65535, "s(h)"),
    O(0xFC, 43, "简易 PLC 第 12 段加减速时间选择", "Simple PLC segment 12 acceleration/deceleration time selection",
      "Hex", options<PC_ramp_opt>),
    P(0xFC, 44, "简易 PLC 第 13 段运行时间", "Simple PLC segment 13 running time", "0.1", 0, 65535, "s(h)"),
    O(0xFC, 45, "简易 PLC 第 13 段加减速时间选择", "Simple PLC segment 13 acceleration/deceleration time selection",
      "Hex", options<PC_ramp_opt>),
    P(0xFC, 46, "简易 PLC 第 14 段运行时间", "Simple PLC segment 14 running time", "0.1", 0, 65535, "s(h)"),
    O(0xFC, 47, "简易 PLC 第 14 段加减速时间选择", "Simple PLC segment 14 acceleration/deceleration time selection",
      "Hex", options<PC_ramp_opt>),
    P(0xFC, 48, "简易 PLC 第 15 段运行时间", "Simple PLC segment 15 running time", "0.1", 0, 65535, "s(h)"),
    O(0xFC, 49, "简易 PLC 第 15 段加减速时间选择", "Simple PLC segment 15 acceleration/deceleration time selection",
      "Hex", options<PC_ramp_opt>),
    O(0xFC, 50, "简易 PLC 运行时间单位", "Simple PLC running time unit", "Hex", options<PC_50_opt>),
    O(0xFC, 51, "多段指令 0 给定方式", "Multi-segment instruction 0 given method", "Hex", options<PC_51_opt>),
    P(0xFC, 52, "简易 PLC 循环间隔时间", "Simple PLC cycle interval time", "0.1", 0, 65535, "s(h)"),
    O(0xFC, 53, "多段速运行方向选择", "Multi-segment speed running direction", "Bit", options<PC_53_opt>),
    O(0xFC, 55, "多段指令端子方式", "Multi-segment instruction terminal mode", "Hex", options<PC_55_opt>),
});

// ---- PD Torque control ------------------------------------------------------
inline constexpr BiOpt PD_00_opt[] = {T(), {0, "Speed control", "速度控制"}, {1, "Torque control", "转矩控制"}};
// Values 5 and 6 compare the readings with their signs, unlike PA_02_opt, which compares
// magnitudes. For AI1 at 3 and AI2 at -5, MIN is -5 here but would be 3 there. Value 0 takes the
// torque from PD-08, the signed row of the table below.
inline constexpr BiOpt PD_01_opt[] = {
    T(),
    {0, "Digital setting (PD-08)", "数字设定（PD-08）"},
    {1, "AI1", "AI1"},
    {2, "AI2", "AI2"},
    {3, "PULSE pulse", "PULSE 脉冲"},
    {4, "Communication given", "通讯给定"},
    {5, "MIN(AI1, AI2)", "MIN(AI1, AI2)"},
    {6, "MAX(AI1, AI2)", "MAX(AI1, AI2)"},
};

// Rows 3 and 4 both hold a frequency from 0 up to P0-14; the direction lies in which row is used
// and not in a sign. The torque in row 8 does carry a sign: -2000 to 2000 at 0.1 is -200.0 to
// 200.0 %. The torque ramps in rows 6 and 7 use a 0.01 step, so their limit of 65000 is 650.00 S.
// Rows 2, 5 and 9 do not exist here, so row 3 is the third parameter of the group.
inline constexpr auto PD = std::to_array<RowSpec>({
    H(0xFD, "组转矩控制", "Torque control"),
    O(0xFD, 0, "速度/转矩控制方式选择", "Speed/torque control mode selection", "Hex", options<PD_00_opt>),
    O(0xFD, 1, "转矩控制方式下转矩设定源选择", "Torque setting source in torque control mode", "Hex",
      options<PD_01_opt>),
    P(0xFD, 3, "转矩控制正向最大频率", "Torque control forward maximum frequency", "0.01", 0, refMax(0xF0, 14), "Hz"),
    P(0xFD, 4, "转矩控制反向最大频率", "Torque control reverse maximum frequency", "0.01", 0, refMax(0xF0, 14), "Hz"),
    P(0xFD, 6, "转矩加速时间", "Torque acceleration time", "0.01", 0, 65000, "S"),
    P(0xFD, 7, "转矩减速时间", "Torque deceleration time", "0.01", 0, 65000, "S"),
    S(0xFD, 8, "转矩数字设定", "Torque digital setting", "0.1", -2000, 2000, "%"),
    P(0xFD, 10, "静摩擦转矩补偿", "Static friction torque compensation", "0.1", 0, 500, "%"),
});

// ---- PE AI multi-point curves -----------------------------------------------
inline constexpr auto PE = std::to_array<RowSpec>({
    H(0xFE, "AI 多点曲线设定", "AI multi-point curve setting"),
    P(0xFE, 0, "AI 曲线 4 最小输入", "AI curve 4 minimum input", "0.01", 0, refMax(0xFE, 2), "V"),
    S(0xFE, 1, "AI 曲线 4 最小输入对应设定", "AI curve 4 minimum input corresponding setting", "0.1", -1000, 1000, "%"),
    P(0xFE, 2, "AI 曲线 4 拐点 1 输入", "AI curve 4 inflection point 1 input", "0.01", refMin(0xFE, 0), refMax(0xFE, 4),
      "V"),
    S(0xFE, 3, "AI 曲线 4 拐点 1 输入对应设定", "AI curve 4 inflection point 1 corresponding setting", "0.1", -1000,
      1000, "%"),
    P(0xFE, 4, "AI 曲线 4 拐点 2 输入", "AI curve 4 inflection point 2 input", "0.01", refMin(0xFE, 2), refMax(0xFE, 6),
      "V"),
    S(0xFE, 5, "AI 曲线 4 拐点 2 输入对应设定", "AI curve 4 inflection point 2 corresponding setting", "0.1", -1000,
      1000, "%"),
    P(0xFE, 6, "AI 曲线 4 最大输入", "AI curve 4 maximum input", "0.01", refMin(0xFE, 4), 1000, "V"),
    S(0xFE, 7, "AI 曲线 4 最大输入对应设定", "AI curve 4 maximum input corresponding setting", "0.1", -1000, 1000, "%"),
    P(0xFE, 8, "AI 曲线 5 最小输入", "AI curve 5 minimum input", "0.01", 0, refMax(0xFE, 8), "V"),
    S(0xFE, 9, "AI 曲线 5 最小输入对应设定", "AI curve 5 minimum input corresponding setting", "0.1", -1000, 1000, "%"),
    P(0xFE, 10, "AI 曲线 5 拐点 1 输入", "AI curve 5 inflection point 1 input", "0.01", refMin(0xFE, 8),
      refMax(0xFE, 12), "V"),
    S(0xFE, 11, "AI 曲线 5 拐点 1 输入对应设定", "AI curve 5 inflection point 1 corresponding setting", "0.1", -1000,
      1000, "%"),
    P(0xFE, 12, "AI 曲线 5 拐点 2 输入", "AI curve 5 inflection point 2 input", "0.01", refMin(0xFE, 10),
      refMax(0xFE, 14), "V"),
    S(0xFE, 13, "AI 曲线 5 拐点 2 输入对应设定", "AI curve 5 inflection point 2 corresponding setting", "0.1", -1000,
      1000, "%"),
    P(0xFE, 14, "AI 曲线 5 最大输入", "AI curve 5 maximum input", "0.01", refMin(0xFE, 12), 1000, "V"),
    S(0xFE, 15, "AI 曲线 5 最大输入对应设定", "AI curve 5 maximum input corresponding setting", "0.1", -1000, 1000,
      "%"),
    S(0xFE, 24, "AI1 设定跳跃点", "AI1 setting jump point", "0.1", -1000, 1000, "%"),
    P(0xFE, 25, "AI1 设定跳跃幅度", "AI1 setting jump amplitude", "0.1", 0, 1000, "%"),
    S(0xFE, 26, "AI2 设定跳跃点", "AI2 setting jump point", "0.1", -1000, 1000, "%"),
    P(0xFE, 27, "AI2 设定跳跃幅度", "AI2 setting jump amplitude", "0.1", 0, 1000, "%"),
});

// ---- A0 Second motor parameter setting --------------------------------------
inline constexpr BiOpt A0_00_opt[] = {T(), {0, "Motor 1", "电机 1"}, {1, "Motor 2", "电机 2"}};
// The numbering is not that of P0_03_opt for the first motor. Open loop vector control is 1 there
// and 0 here, closed loop is 3 there and 1 here, and V/F control is 2 in both. Carrying a control
// mode from one motor to the other therefore needs a translation.
inline constexpr BiOpt A0_01_opt[] = {
    T(),
    {0, "Sensorless vector control (SVC)", "无速度传感器矢量控制（SVC）"},
    {1, "Sensor vector control (FVC)", "有速度传感器矢量控制（FVC）"},
    {2, "V/F control", "V/F 控制"},
};
// Value 0 defers to the first motor, which makes the four times match their values: time 3 is 3.
// PC_ramp_opt has no such entry and stores time 3 as 2, so the two lists must stay separate
// although the texts look alike.
inline constexpr BiOpt A0_02_opt[] = {
    T(),
    {0, "Same as the first motor", "与第一电机相同"},
    {1, "Acceleration/deceleration time 1", "加减速时间 1"},
    {2, "Acceleration/deceleration time 2", "加减速时间 2"},
    {3, "Acceleration/deceleration time 3", "加减速时间 3"},
    {4, "Acceleration/deceleration time 4", "加减速时间 4"},
};

// Row 0 selects which motor's parameter set applies, and rows 1 and 2 describe the second motor
// alone. The control mode in row 1 tells which of the following groups matters: A2 holds the V/F
// settings for value 2, and A3 holds the vector control settings for values 0 and 1.
inline constexpr auto A0 = std::to_array<RowSpec>({
    H(0xA0, "第二电机参数设定", "Second motor parameter setting"),
    O(0xA0, 0, "电机参数组选择", "Motor parameter group selection", "Hex", options<A0_00_opt>),
    O(0xA0, 1, "第二电机控制方式", "Second motor control mode", "Hex", options<A0_01_opt>),
    O(0xA0, 2, "第二电机加减速时间选择", "Second motor acceleration/deceleration time selection", "Hex",
      options<A0_02_opt>),
});

// ---- A1 Second motor parameters ---------------------------------------------
inline constexpr BiOpt A1_00_opt[] = {
    T(),
    {0, "Ordinary asynchronous motor", "普通异步电机"},
    {1, "Variable frequency asynchronous motor", "变频异步电机"},
    {2, "Permanent magnet synchronous motor", "永磁同步电机"},
};
// Static tuning is done with the motor at standstill, while complete tuning commonly turns the
// shaft. Whoever picks 1 or 3 relies on the motor staying still, so values and texts must stay
// paired exactly as they are.
inline constexpr BiOpt A1_12_opt[] = {
    T(),
    {0, "No operation", "无操作"},
    {1, "Asynchronous motor static tuning", "异步机静止调谐"},
    {2, "Asynchronous motor complete tuning", "异步机完整调谐"},
    {3, "Asynchronous motor static complete tuning", "异步机静止完整调谐"},
};
// The kinds differ in the signals they send: incremental encoders send pulses, the UVW kinds add
// tracks for the rotor position, and a resolver or SIN/COS encoder sends analogue waves. The
// parameter holds nothing but the number, so reordering the entries with new values would select
// the wrong kind.
inline constexpr BiOpt A1_13_opt[] = {
    T(),
    {0, "ABZ incremental encoder", "ABZ 增量编码器"},
    {1, "UVW incremental encoder", "UVW 增量编码器"},
    {2, "Resolver", "旋转变压器"},
    {3, "SIN/COS encoder", "正余弦编码器"},
    {4, "Wire-saving UVW encoder", "省线式 UVW 编码器"},
};

// The rated values start at raw 1, so a rating of zero is outside the limits. The no-load current
// in row 7 is capped by the rated current in row 4; both use a step of 0.01 A, so with 1000 in row
// 4, row 7 accepts 0.01 to 10.00 A. The rated current therefore has to be entered first for a
// larger motor. The rated frequency is capped by P0-14 in the same way. Mind the steps of the two
// inductances: 500 is 5.00 mH of leakage in row 10 but 50.0 mH of mutual inductance in row 11.
inline constexpr auto A1 = std::to_array<RowSpec>({
    H(0xA1, "第二电机参数", "Second Motor Parameters"),
    O(0xA1, 0, "电机类型选择", "Motor type selection", "Hex", options<A1_00_opt>),
    P(0xA1, 1, "电机额定功率", "Motor rated power", "0.1", 1, 10000, "KW"),
    P(0xA1, 2, "电机额定电压", "Motor rated voltage", "", 1, 2000, "V"),
    P(0xA1, 4, "电机额定电流", "Motor rated current", "0.01", 1, 65535, "A"),
    P(0xA1, 5, "电机额定频率", "Motor rated frequency", "0.01", 1, refMax(0xF0, 14), "Hz"),
    P(0xA1, 6, "电机额定转速", "Motor rated speed", "", 1, 65535, "rpm"),
    P(0xA1, 7, "异步电机空载电流", "Asynchronous motor no-load current", "0.01", 1, refMax(0xA1, 4), "A"),
    P(0xA1, 8, "异步电机定子电阻", "Asynchronous motor stator resistance", "0.001", 1, 65535, "Ω"),
    P(0xA1, 9, "异步电机转子电阻", "Asynchronous motor rotor resistance", "0.001", 1, 65535, "Ω"),
    P(0xA1, 10, "异步电机漏感抗", "Asynchronous motor leakage inductance", "0.01", 1, 65535, "mH"),
    P(0xA1, 11, "异步电机互感抗", "Asynchronous motor mutual inductance", "0.1", 1, 65535, "mH"),
    O(0xA1, 12, "电机参数自学习", "Motor parameter self-learning", "Hex", options<A1_12_opt>),
    O(0xA1, 13, "编码器类型", "Encoder type", "Hex", options<A1_13_opt>),
});

// ---- A2 Second motor V/F ----------------------------------------------------
inline constexpr BiOpt A2_00_opt[] = {
    T(),
    {0, "Linear V/F", "直线 V/F"},
    {1, "Multi-point V/F", "多点 V/F"},
    {2, "Square V/F", "平方 V/F"},
    {3, "1.2 power V/F", "1.2 次方 V/F"},
    {4, "1.4 power V/F", "1.4 次方 V/F"},
    {6, "1.6 power V/F", "1.6 次方 V/F"},
    {8, "1.8 power V/F", "1.8 次方 V/F"},
    {10, "VF complete separation mode", "VF 完全分离模式"},
    {11, "VF semi-separation mode", "VF 半分离模式"},
};

inline constexpr auto A2 = std::to_array<RowSpec>({
    H(0xA2, "第二电机 VF 参数设定", "Second motor VF parameter setting"),
    O(0xA2, 0, "第二电机 VF 曲线设定", "Second motor VF curve setting", "Hex", options<A2_00_opt>),
    P(0xA2, 2, "第二电机转矩提升", "Second motor torque boost", "0.1", 0, 300, "%"),
});

// ---- A3 Second motor vector control -----------------------------------------
inline constexpr BiOpt A3_13_opt[] = {
    T(),
    {0, "Function code A3-14 setting", "功能码 A3-14 设定"},
    {1, "AI1", "AI1"},
    {2, "AI2", "AI2"},
    {3, "PULSE pulse setting", "PULSE 脉冲设定"},
    {4, "Communication given", "通讯给定"},
    {5, "MIN(AI1, AI2)", "MIN(AI1, AI2)"},
    {6, "MAX(AI1, AI2)", "MAX(AI1, AI2)"},
};
// Integral separation drops the integral part while the deviation is large, which limits
// overshoot. Value 1 selects it, in line with the first part of PA_28_opt, and value 0 leaves the
// integral in effect.
inline constexpr BiOpt A3_20_opt[] = {T(), {0, "Integral valid", "积分有效"}, {1, "Integral separation", "积分分离"}};
// Field weakening lets a synchronous motor run faster than its voltage limit would otherwise
// allow. Value 0 does without it, and values 1 and 2 differ in how the weakening is worked out.
// Row 22 holds the largest current for it, 1.0 to 300.0 %.
inline constexpr BiOpt A3_21_opt[] = {
    T(),
    {0, "No field weakening", "不弱磁"},
    {1, "Direct calculation mode", "直接计算模式"},
    {2, "Automatic adjustment mode", "自动调整模式"},
};
// The off choice is 2 and not 0, so a zero stands for detection at every start. The list runs from
// the most detection to none. Code 51 in the fault list, the initial position error, concerns the
// same rotor position.
inline constexpr BiOpt A3_23_opt[] = {
    T(),
    {0, "Detect at every start", "每次启动检测"},
    {1, "Detect at the first start only", "仅首次启动检测"},
    {2, "No detection", "不检测"},
};

// Rows 0 and 2 bound each other, so switching frequency 1 cannot pass switching frequency 2, and
// P0-14 caps the upper one. With 500 and 1000 stored, row 0 accepts 0.00 to 10.00 Hz and row 2
// starts at 5.00 Hz. Rows 4 and 5 form the first gain and integral time pair, rows 6 and 7 the
// second. The integral times start at 0.001 S, so zero is excluded. Row 14 is the number that
// A3_13_opt names in its text for value 0, so the two must change together. Rows 16 to 19 have no
// step text and hold whole numbers up to 60000.
inline constexpr auto A3 = std::to_array<RowSpec>({
    H(0xA3, "第二电机矢量控制参数", "Second motor vector control parameters"),
    P(0xA3, 0, "速度环切换频率 1", "Speed loop switching frequency 1", "0.01", 0, refMax(0xA3, 2), "Hz"),
    P(0xA3, 2, "速度环切换频率 2", "Speed loop switching frequency 2", "0.01", refMin(0xA3, 0), refMax(0xF0, 14), "Hz"),
    P(0xA3, 4, "速度环比例增益 1", "Speed loop proportional gain 1", "0.1", 0, 2000, ""),
    P(0xA3, 5, "速度环积分时间 1", "Speed loop integral time 1", "0.001", 1, 10000, "S"),
    P(0xA3, 6, "速度环比例增益 2", "Speed loop proportional gain 2", "0.1", 0, 2000, ""),
    P(0xA3, 7, "速度环积分时间 2", "Speed loop integral time 2", "0.001", 1, 10000, "S"),
    P(0xA3, 8, "矢量控制转差增益", "Vector control slip gain", "0.1", 500, 2000, "%"),
    P(0xA3, 11, "速度环滤波时间常数", "Speed loop filter time constant", "0.001", 0, 100, "S"),
    P(0xA3, 12, "矢量控制过励磁增益", "Vector control overexcitation gain", "", 0, 200, ""),
    O(0xA3, 13, "速度控制方式下转矩上限源", "Torque upper limit source in speed control mode", "Hex",
      options<A3_13_opt>),
    P(0xA3, 14, "速度控制方式下转矩上限数字设定", "Torque upper limit digital setting in speed control mode", "0.1", 0,
      2000, "%"),
    P(0xA3, 15, "速度控制方式下发电转矩上限数字设定",
      "Regenerative torque upper limit digital setting in speed control mode", "0.1", 0, 2000, "%"),
    P(0xA3, 16, "励磁调节比例增益", "Excitation adjustment proportional gain", "", 0, 60000, ""),
    P(0xA3, 17, "励磁调节积分增益", "Excitation adjustment integral gain", "", 0, 60000, ""),
    P(0xA3, 18, "转矩调节比例增益", "Torque adjustment proportional gain", "", 0, 60000, ""),
    P(0xA3, 19, "转矩调节积分增益", "Torque adjustment integral gain", "", 0, 60000, ""),
    O(0xA3, 20, "速度环积分属性", "Speed loop integral property", "Hex", options<A3_20_opt>),
    O(0xA3, 21, "同步机弱磁模式", "Synchronous motor field weakening mode", "Hex", options<A3_21_opt>),
    P(0xA3, 22, "最大弱磁电流", "Maximum field weakening current", "0.1", 10, 3000, "%"),
    O(0xA3, 23, "同步机初始位置检测", "Synchronous motor initial position detection", "Hex", options<A3_23_opt>),
});

// ---- B0 System parameters ---------------------------------------------------
inline constexpr BiOpt B0_04_opt[] = {T(), {0, "Modifiable", "可修改"}, {1, "Not modifiable", "不可修改"}};
// These values are actions and not lasting states. Value 1 keeps the motor parameters, so a tuned
// motor keeps its data. Value 3 brings back what value 4 saved earlier, which makes the order
// matter: back up first, restore later. Value 2 concerns the recorded information and not the
// settings.
inline constexpr BiOpt B0_05_opt[] = {
    T(),
    {0, "No operation", "无操作"},
    {1, "Restore factory parameters, excluding motor parameters", "恢复出厂参数，不包括电机参数"},
    {2, "Clear record information", "清除记录信息"},
    {3, "Restore user backup parameters", "恢复用户备份参数"},
    {4, "Back up current user parameters", "备份用户当前参数"},
};

// Rows 0 to 2 have no step text, so their numbers are shown as they are, anywhere in the 16-bit
// range 0 to 65535. The rated power does have a step: 75 at 0.1 is 7.5 KW. Row 4 uses 1 for the
// locked state, so a zero there leaves the function codes modifiable.
inline constexpr auto B0 = std::to_array<RowSpec>({
    H(0xB0, "系统参数", "System parameters"),
    P(0xB0, 0, "用户密码", "User password", "", 0, 65535, ""),
    P(0xB0, 1, "产品号", "Product number", "", 0, 65535, ""),
    P(0xB0, 2, "软件版本号", "Software version", "", 0, 65535, ""),
    P(0xB0, 3, "变频器额定功率", "Inverter rated power", "0.1", 0, 65535, "KW"),
    O(0xB0, 4, "功能码修改属性", "Function code modification property", "Hex", options<B0_04_opt>),
    O(0xB0, 5, "参数初始化", "Parameter initialization", "Hex", options<B0_05_opt>),
});

// ---- B1 User function code customization ------------------------------------
inline constexpr auto B1 = std::to_array<RowSpec>({
    H(0xB1, "用户功能码定制", "User function code customization"),
    P(0xB1, 0, "用户功能码 0", "User function code 0", "", 0, 65535, ""),
    P(0xB1, 1, "用户功能码 1", "User function code 1", "", 0, 65535, ""),
    P(0xB1, 2, "用户功能码 2", "User function code 2", "", 0, 65535, ""),
    P(0xB1, 3, "用户功能码 3", "User function code 3", "", 0, 65535, ""),
    P(0xB1, 4, "用户功能码 4", "User function code 4", "", 0, 65535, ""),
    P(0xB1, 5, "用户功能码 5", "User function code 5", "", 0, 65535, ""),
    P(0xB1, 6, "用户功能码 6", "User function code 6", "", 0, 65535, ""),
    P(0xB1, 7, "用户功能码 7", "User function code 7", "", 0, 65535, ""),
    P(0xB1, 8, "用户功能码 8", "User function code 8", "", 0, 65535, ""),
    P(0xB1, 9, "用户功能码 9", "User function code 9", "", 0, 65535, ""),
    P(0xB1, 10, "用户功能码 10", "User function code 10", "", 0, 65535, ""),
    P(0xB1, 11, "用户功能码 11", "User function code 11", "", 0, 65535, ""),
    P(0xB1, 12, "用户功能码 12", "User function code 12", "", 0, 65535, ""),
    P(0xB1, 13, "用户功能码 13", "User function code 13", "", 0, 65535, ""),
    P(0xB1, 14, "用户功能码 14", "User function code 14", "", 0, 65535, ""),
    P(0xB1, 15, "用户功能码 15", "User function code 15", "", 0, 65535, ""),
    P(0xB1, 16, "用户功能码 16", "User function code 16", "", 0, 65535, ""),
    P(0xB1, 17, "用户功能码 17", "User function code 17", "", 0, 65535, ""),
    P(0xB1, 18, "用户功能码 18", "User function code 18", "", 0, 65535, ""),
    P(0xB1, 19, "用户功能码 19", "User function code 19", "", 0, 65535, ""),
    P(0xB1, 20, "用户功能码 20", "User function code 20", "", 0, 65535, ""),
    P(0xB1, 21, "用户功能码 21", "User function code 21", "", 0, 65535, ""),
    P(0xB1, 22, "用户功能码 22", "User function code 22", "", 0, 65535, ""),
    P(0xB1, 23, "用户功能码 23", "User function code 23", "", 0, 65535, ""),
    P(0xB1, 24, "用户功能码 24", "User function code 24", "", 0, 65535, ""),
    P(0xB1, 25, "用户功能码 25", "User function code 25", "", 0, 65535, ""),
    P(0xB1, 26, "用户功能码 26", "User function code 26", "", 0, 65535, ""),
    P(0xB1, 27, "用户功能码 27", "User function code 27", "", 0, 65535, ""),
    P(0xB1, 28, "用户功能码 28", "User function code 28", "", 0, 65535, ""),
    P(0xB1, 29, "用户功能码 29", "User function code 29", "", 0, 65535, ""),
    P(0xB1, 30, "用户功能码 30", "User function code 30", "", 0, 65535, ""),
    P(0xB1, 31, "用户功能码 31", "User function code 31", "", 0, 65535, ""),
});

// ---- B2 Optimize control parameters -----------------------------------------
inline constexpr BiOpt B2_01_opt[] = {
    T(),
    {0, "Asynchronous modulation", "异步调制"},
    {1, "Synchronous modulation", "同步调制"},
};
// The dead zone is the short pause in which both switches of a bridge leg are off, so that they
// never conduct together. The pause distorts the output voltage, most visibly at low speed, and
// compensation corrects for it. Value 0 leaves the distortion as it is.
inline constexpr BiOpt B2_02_opt[] = {
    T(),
    {0, "No compensation", "不补偿"},
    {1, "Compensation mode 1", "补偿模式 1"},
    {2, "Compensation mode 2", "补偿模式 2"},
};
// Applies to SVC, the sensorless vector control that A0_01_opt lists as value 0. The two modes are
// told apart by number alone, so a new mode needs a new value and must not take over one already
// in use.
inline constexpr BiOpt B2_07_opt[] = {
    T(),
    {0, "No optimization", "不优化"},
    {1, "Optimization mode 1", "优化模式 1"},
    {2, "Optimization mode 2", "优化模式 2"},
};

// The DPWM switching limit ends at 1500 with a 0.01 step, which is 15.00 Hz and not 1500 Hz. The
// undervoltage point is a percentage, 60.0 to 140.0, and not a voltage. Row 4 enables the fast
// current limit, whose timeout is code 40 in the fault list. It takes the prohibit/allow texts,
// while rows 5 and 8 take invalid/valid; the stored 0 and 1 mean off and on in both lists. The
// random PWM depth has no step text and is a whole number from 0 to 10.
inline constexpr auto B2 = std::to_array<RowSpec>({
    H(0xB2, "优化控制参数", "Optimize control parameters"),
    P(0xB2, 0, "DPWM 切换上限频率", "DPWM switching upper limit frequency", "0.01", 0, 1500, "Hz"),
    O(0xB2, 1, "PWM 调制方式", "PWM modulation method", "Hex", options<B2_01_opt>),
    O(0xB2, 2, "死区补偿模式选择", "Dead zone compensation mode selection", "Hex", options<B2_02_opt>),
    P(0xB2, 3, "随机 PWM 深度", "Random PWM depth", "", 0, 10, ""),
    O(0xB2, 4, "快速限流使能", "Fast current limit enable", "Hex", options<groupsB_disableEnable>),
    O(0xB2, 5, "过调制选择", "Overmodulation selection", "Hex", options<groupsB_invalidValid>),
    P(0xB2, 6, "欠压点设置", "Undervoltage point setting", "0.1", 600, 1400, "%"),
    O(0xB2, 7, "SVC 优化方式选择", "SVC optimization mode selection", "Hex", options<B2_07_opt>),
    O(0xB2, 8, "低频载波优化", "Low frequency carrier optimization", "Hex", options<groupsB_invalidValid>),
});

// ---- B3 AI/AO correction ----------------------------------------------------
inline constexpr auto B3 = std::to_array<RowSpec>({
    H(0xB3, "AIAO 校正参数", "AIAO correction parameters"),
    S(0xB3, 0, "AI1 显示电压 1", "AI1 shows voltage 1", "0.001", -9999, 10000, ""),
    S(0xB3, 1, "AI1 实测电压 1", "AI1 measured voltage 1", "0.001", -9999, 10000, ""),
    S(0xB3, 2, "AI1 显示电压 2", "AI1 shows voltage 2", "0.001", -9999, 10000, ""),
    S(0xB3, 3, "AI1 实测电压 2", "AI1 measured voltage 2", "0.001", -9999, 10000, ""),
    S(0xB3, 4, "AI2 显示电压 1", "AI2 shows voltage 1", "0.001", -9999, 10000, ""),
    S(0xB3, 5, "AI2 实测电压 1", "AI2 measured voltage 1", "0.001", -9999, 10000, ""),
    S(0xB3, 6, "AI2 显示电压 2", "AI2 shows voltage 2", "0.001", -9999, 10000, ""),
    S(0xB3, 7, "AI2 实测电压 2", "AI2 measured voltage 2", "0.001", -9999, 10000, ""),
    P(0xB3, 12, "AO1 目标电压 1", "AO1 target voltage 1", "0.01", 0, 1000, "V"),
    P(0xB3, 13, "AO1 实测电压 1", "AO1 measured voltage 1", "0.01", 0, 1000, "V"),
    P(0xB3, 14, "AO1 目标电压 2", "AO1 target voltage 2", "0.01", 0, 1000, "V"),
    P(0xB3, 15, "AO1 实测电压 2", "AO1 measured voltage 2", "0.01", 0, 1000, "V"),
    P(0xB3, 16, "AO2 目标电压 1", "AO2 target voltage 1", "0.01", 0, 1000, "V"),
    P(0xB3, 17, "AO2 实测电压 1", "AO2 measured voltage 1", "0.01", 0, 1000, "V"),
    P(0xB3, 18, "AO2 目标电压 2", "AO2 target voltage 2", "0.01", 0, 1000, "V"),
    P(0xB3, 19, "AO2 实测电压 2", "AO2 measured voltage 2", "0.01", 0, 1000, "V"),
});

// ---- B4 Master-slave control ------------------------------------------------
inline constexpr BiOpt B4_01_opt[] = {T(), {0, "Master", "主机"}, {1, "Slave", "从机"}};
// Has a meaning for a drive set as slave in row 1. With value 0 the master's start and stop
// commands do not carry over, so the slave needs its run command from another source. Value 1
// makes it run and stop along with the master.
inline constexpr BiOpt B4_02_opt[] = {
    T(),
    {0, "Slave does not follow the master's running command", "从机不跟随主机运行命令"},
    {1, "Slave follows the master's running command", "从机跟随主机运行命令"},
};
// Tells the slave what the received number stands for, a torque or a frequency. The offset in row
// 5 and the gain in row 6 act on that same number, so their effect changes in kind with this
// choice.
inline constexpr BiOpt B4_03_opt[] = {T(), {0, "Torque given", "转矩给定"}, {1, "Frequency given", "频率给定"}};

// Row 5 is signed, -100.0 to 100.0 %, because the offset may shift the received data either way,
// while the gain in row 6 runs from 0.00 to 10.00. Mind the steps of the two times: the sending
// cycle counts in 0.001 S, up to 10.000 S, and the disconnection time in 0.1 S, up to 10.0 S, so
// raw 100 is 0.100 S in row 7 and 10.0 S in row 4. The cycle should be the shorter of the two, or
// the slave waits longer for data than the time after which the link counts as lost. Droop lets
// speed give way under load, up to 10.0 %.
inline constexpr auto B4 = std::to_array<RowSpec>({
    H(0xB4, "主从控制参数", "Master-slave control parameters"),
    O(0xB4, 0, "主从控制功能选择", "Master-slave control function selection", "Hex", options<groupsB_invalidValid>),
    O(0xB4, 1, "主从选择", "Master-slave selection", "Hex", options<B4_01_opt>),
    O(0xB4, 2, "从机跟随主机命令选择", "Slave follows master command", "Hex", options<B4_02_opt>),
    O(0xB4, 3, "从机接收数据作用选择", "Slave received data usage", "Hex", options<B4_03_opt>),
    P(0xB4, 4, "主从通讯掉线检测时间", "Master-slave communication disconnection detection time", "0.1", 0, 100, "S"),
    S(0xB4, 5, "接收数据零偏", "Received data zero offset", "0.1", -1000, 1000, "%"),
    P(0xB4, 6, "接收数据增益", "Received data gain", "0.01", 0, 1000, ""),
    P(0xB4, 7, "主机数据发送周期", "Master data sending cycle", "0.001", 1, 10000, "S"),
    P(0xB4, 8, "负荷分配下垂率", "Load distribution droop rate", "0.1", 0, 100, "%"),
});

// ---- B5 Brake function ------------------------------------------------------
inline constexpr auto B5 = std::to_array<RowSpec>({
    H(0xB5, "抱闸功能参数", "Brake function parameters"),
    O(0xB5, 0, "抱闸控制功能选择", "Brake control function selection", "Hex", options<groupsB_invalidValid>),
    P(0xB5, 1, "抱闸松开频率", "Brake release frequency", "0.01", 0, 2000, "Hz"),
    P(0xB5, 2, "抱闸松开电流", "Brake release current", "0.1", 0, 2000, "%"),
    P(0xB5, 3, "抱闸松开等待时间", "Brake release waiting time", "0.1", 0, 100, "S"),
    P(0xB5, 4, "抱闸闭合频率", "Brake closing frequency", "0.01", 0, 2000, "Hz"),
    P(0xB5, 5, "抱闸闭合等待时间", "Brake closing waiting time", "0.1", 0, 100, "S"),
    P(0xB5, 6, "抱闸闭合保持时间", "Brake closing holding time", "0.1", 0, 100, "S"),
});

// ---- B6 Sleep and wake-up ---------------------------------------------------
inline constexpr BiOpt B6_05_opt[] = {
    T(),
    {0, "Wake up by pressure (PID feedback)", "按压力（PID 反馈）唤醒"},
    {1, "Wake up by frequency", "按频率唤醒"},
};

// Rows 1 and 2 govern falling asleep, rows 3 and 4 waking up. The sleep frequency is capped by
// P0-14, so it stays within what the drive can output. The wake-up pressure is a percentage
// because the pressure arrives as PID feedback; it belongs to value 0 of row 5. Both delays reach
// 36000 at a step of 0.1, which is 3600.0 S or one hour.
inline constexpr auto B6 = std::to_array<RowSpec>({
    H(0xB6, "休眠唤醒功能参数", "Sleep wakeup function parameters"),
    O(0xB6, 0, "休眠功能选择", "Sleep function selection", "Hex", options<groupsB_invalidValid>),
    P(0xB6, 1, "休眠频率", "Sleep frequency", "0.01", 0, refMax(0xF0, 14), "Hz"),
    P(0xB6, 2, "休眠延迟时间", "Sleep delay time", "0.1", 0, 36000, "S"),
    P(0xB6, 3, "唤醒压力", "Wake-up pressure", "0.1", 0, 1000, "%"),
    P(0xB6, 4, "唤醒延迟时间", "Wake-up delay time", "0.1", 0, 36000, "S"),
    O(0xB6, 5, "唤醒方式选择", "Wake-up mode selection", "Hex", options<B6_05_opt>),
});

}  // namespace vdx::dsl::lx350
