/*
 * Builds compile-time tables describing the parameters of one inverter model, group by group. In
 * each section, option arrays give the readable meaning of each code, and the row table refers to
 * them through options<...>. Except for A0, that row table is an _own table, which withLX210 then
 * combines with a list of LX210 row numbers into the group's final constant. Arrays and _own
 * tables are passed as template arguments, so they must stay constant expressions and be declared
 * above their use. The numbers in a merge list and those in its _own table do not overlap.
 */
#pragma once
// LX350S parameter groups P8 to PD, A0 and A5. Each group lists its own rows and takes the
// rows that are the very same parameter in LX210 from the LX210 table
// (withLX210). Rows without a Chinese name are the ones this model added to
// the older keypad layout; they are named in English only.

#include <array>

#include "models/VDX_LX210_groups_b.h"
#include "models/VDX_LX350S_groups_a.h"
#include "models/table_dsl.h"

namespace vdx::dsl::lx350s {

// ---- P8 Auxiliary functions ---------------------------------------------------------
inline constexpr BiOpt P8_13_opt[] = {T(), E(0, "Reverse running allowed"), E(1, "Reverse running forbidden")};
// What the drive does when the set frequency falls below the lower limit. Code 0 lifts the speed
// to that limit, while code 2 keeps the drive running at zero speed, which is not the same as the
// stop of code 1.
inline constexpr BiOpt P8_14_opt[] = {
    T(),
    E(0, "Run at lower limit FREQ"),
    E(1, "Stop"),
    E(2, "Run at zero speed"),
};
inline constexpr BiOpt P8_18_opt[] = {T(), E(0, "No protection"), E(1, "Protection")};
// Code 0 takes the duration from the fixed value in P8-44; the other codes take it from an analog
// input or the keypad potentiometer. If P8-44 is renumbered, this text has to follow.
inline constexpr BiOpt P8_43_opt[] = {
    T(), E(0, "Set by P8-44"), E(1, "AI1"), E(2, "AI2"), E(3, "Keypad potentiometer"),
};
inline constexpr BiOpt P8_48_opt[] = {
    T(),
    E(0, "Fan runs while the inverter runs"),
    E(1, "Fan runs continuously"),
};

// Limits are raw integers and the string before them is the step, so 0 to 65000 with "0.1" and
// "Min" covers 0 to 6500.0 minutes. refMax(0xF0, 10) ties an upper limit to parameter P0-10
// instead of a number, so these frequencies follow the setting of another group. The sleep
// settings form a chain: P8-45 is the floor of P8-49, and P8-49 is the ceiling of P8-51. With
// P8-49 at 3000 (30.00 Hz), P8-51 can go no higher than 3000.
inline constexpr auto P8_own = std::to_array<RowSpec>({
    H(0xF8, "辅助功能", "Auxiliary Functions"),
    P(0xF8, 0, "点动运行频率", "Jog running FREQ", "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xF8, 9, "跳跃频率1", "Jump FREQ 1", "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xF8, 10, "跳跃频率2", "Jump FREQ 2", "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xF8, 11, "", "Jump FREQ amplitude", "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xF8, 12, "", "Forward/Reverse dead-zone time", "0.1", 0, 30000, "S"),
    O(0xF8, 13, "", "Reverse running control", "Hex", options<P8_13_opt>),
    O(0xF8, 14, "设定频率低于下限频率运行模式", "Running mode when set FREQ is below lower limit", "Hex",
      options<P8_14_opt>),
    P(0xF8, 15, "下垂控制", "Droop control", "0.01", 0, 1000, "Hz"),
    P(0xF8, 16, "设定累计上电到达时间", "Accumulative power-on time threshold", "", 0, 65000, "h"),
    P(0xF8, 17, "设定累计运行到达时间", "Accumulative running time threshold", "", 0, 65000, "h"),
    O(0xF8, 18, "启动保护选择", "Start protection selection", "Hex", options<P8_18_opt>),
    P(0xF8, 19, "频率检测值(FDT1电平)", "FREQ detection value (FDT1)", "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xF8, 20, "频率检测滞后值(FDT1滞后)", "FREQ detection hysteresis (FDT1)", "0.1", 0, 1000, "%"),
    P(0xF8, 21, "频率到达检出幅度", "Detection width of FREQ reached", "0.1", 0, 1000, "%"),
    O(0xF8, 22, "", "Jump FREQ during acceleration/deceleration", "Hex", options<disabledEnabled_opt>),
    P(0xF8, 25, "加速时间1与加速时间2切换频率点", "Switchover FREQ of acceleration time 1 and 2", "0.01", 0,
      refMax(0xF0, 10), "Hz"),
    P(0xF8, 26, "减速时间1与减速时间2切换频率点", "Switchover FREQ of deceleration time 1 and 2", "0.01", 0,
      refMax(0xF0, 10), "Hz"),
    O(0xF8, 27, "端子点动优先", "Terminal jog priority", "Hex", options<disabledEnabled_opt>),
    P(0xF8, 28, "频率检测值(FDT2电平)", "FREQ detection value (FDT2)", "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xF8, 29, "频率检测滞后值(FDT2滞后)", "FREQ detection hysteresis (FDT2)", "0.1", 0, 1000, "%"),
    P(0xF8, 30, "任意到达频率检测值1", "Any FREQ reaching detection value 1", "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xF8, 31, "任意到达频率检出幅度1", "Any FREQ reaching detection width 1", "0.1", 0, 1000, "%"),
    P(0xF8, 32, "任意到达频率检测值2", "Any FREQ reaching detection value 2", "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xF8, 33, "任意到达频率检出幅度2", "Any FREQ reaching detection width 2", "0.1", 0, 1000, "%"),
    P(0xF8, 39, "任意到达电流1宽度", "Any current reaching 1 width", "0.1", 0, 3000, "%"),
    P(0xF8, 41, "任意到达电流2宽度", "Any current reaching 2 width", "0.1", 0, 3000, "%"),
    O(0xF8, 42, "定时功能选择", "Timing function selection", "Hex", options<disabledEnabled_opt>),
    O(0xF8, 43, "定时运行时间选择", "Timing duration source", "Hex", options<P8_43_opt>),
    P(0xF8, 44, "定时运行时间", "Timing duration", "0.1", 0, 65000, "Min"),
    O(0xF8, 48, "散热风扇控制", "Cooling fan control", "Hex", options<P8_48_opt>),
    // This model lists the wakeup frequency with its lower limit taken from P8-45 and a plain upper limit.
    P(0xF8, 49, "唤醒频率", "Wakeup FREQ", "0.01", refMin(0xF8, 45), 50000, "Hz"),
    P(0xF8, 51, "休眠频率", "Dormant FREQ", "0.01", 0, refMax(0xF8, 49), "Hz"),
    P(0xF8, 52, "休眠延迟时间", "Dormant delay time", "0.1", 0, 65000, "S"),
    P(0xF8, 53, "本次运行到达时间设定", "Current running time reached", "0.1", 0, 65000, "Min"),
    P(0xF8, 54, "", "Output power correction coefficient", "0.1", 0, 2000, "%"),
});
// The numbers are row numbers within group P8 of the LX210 table. Together with P8_own they cover
// 0 to 22 and 25 to 54, each once. When a parameter starts to differ between the models, remove
// its number here and add a row to P8_own in the same change, or it will be listed twice or not at
// all. P8-45, which P8-49 uses as its lower limit, comes from this list.
inline constexpr auto P8 =
    withLX210<P8_own, lx210::P8, 1, 2, 3, 4, 5, 6, 7, 8, 34, 35, 36, 37, 38, 40, 45, 46, 47, 50>();

// ---- P9 Fault and protection --------------------------------------------------------
inline constexpr BiOpt P9_10_opt[] = {T(), E(0, "Not act"), E(1, "Act")};
// One word holds two independent switches, one per decimal digit. Each titled T(...) starts a new
// digit and the codes below it start again at 0, so the order of entries carries meaning. A value
// of 10 means contactor protection enabled and input phase loss protection disabled.
inline constexpr BiOpt P9_12_opt[] = {
    T("Units digit: input phase loss protection"), E(0, "Disabled"), E(1, "Enabled"),
    T("Tens digit: contactor pick-up protection"), E(0, "Disabled"), E(1, "Enabled"),
};
// The digits are independent: 1 enables only the output phase loss protection, 10 only the check
// before running, and 11 both.
inline constexpr BiOpt P9_13_opt[] = {
    T("Units digit: output phase loss protection"),          E(0, "Disabled"), E(1, "Enabled"),
    T("Tens digit: output phase loss check before running"), E(0, "Disabled"), E(1, "Enabled"),
};
// Five faults share this word, one decimal digit each, with the units digit first. For example,
// 20100 reads from the left as: communication fault continues to run, external fault coasts,
// output phase loss stops by the stop mode, input phase loss coasts and motor overload coasts. The
// codes are plain digits without their weight, so an entry must stay under its own title.
inline constexpr BiOpt P9_47_opt[] = {
    T("Units digit: motor overload (Err11)"),
    E(0, "Coast to stop"),
    E(1, "Stop according to the stop mode"),
    E(2, "Continue to run"),
    T("Tens digit: input phase loss (Err12)"),
    E(0, "Coast to stop"),
    E(1, "Stop according to the stop mode"),
    E(2, "Continue to run"),
    T("Hundreds digit: output phase loss (Err13)"),
    E(0, "Coast to stop"),
    E(1, "Stop according to the stop mode"),
    E(2, "Continue to run"),
    T("Thousands digit: external fault (Err15)"),
    E(0, "Coast to stop"),
    E(1, "Stop according to the stop mode"),
    E(2, "Continue to run"),
    T("Ten thousands digit: communication fault (Err16)"),
    E(0, "Coast to stop"),
    E(1, "Stop according to the stop mode"),
    E(2, "Continue to run"),
};
// The digits do not all offer the same choices. An encoder fault can fall back to V/F control, and
// a parameter read-write fault has no option to continue, so its digit ends at 1. Example: 1012
// stops by the stop mode when the running time is reached, coasts on motor overheat, stops by the
// stop mode on a read-write fault and continues in V/F control on an encoder fault.
inline constexpr BiOpt P9_48_opt[] = {
    T("Units digit: encoder fault (Err20)"),
    E(0, "Coast to stop"),
    E(1, "Switch to V/F control and stop according to the stop mode"),
    E(2, "Switch to V/F control and continue to run"),
    T("Tens digit: parameter read-write fault (Err21)"),
    E(0, "Coast to stop"),
    E(1, "Stop according to the stop mode"),
    T("Hundreds digit: motor overheat (Err25)"),
    E(0, "Coast to stop"),
    E(1, "Stop according to the stop mode"),
    E(2, "Continue to run"),
    T("Thousands digit: accumulative running time reached (Err26)"),
    E(0, "Coast to stop"),
    E(1, "Stop according to the stop mode"),
    E(2, "Continue to run"),
};
// Same digit layout as P9_47_opt, but the load lost digit has its own wording: 1 decelerates to
// stop whatever the stop mode is, and 2 continues at reduced speed until the load returns. Don't
// replace that block with the common three choices. A value of 2000 selects the reduced speed for
// load loss and coasting for the other four faults.
inline constexpr BiOpt P9_49_opt[] = {
    T("Units digit: user-defined fault 1 (Err27)"),
    E(0, "Coast to stop"),
    E(1, "Stop according to the stop mode"),
    E(2, "Continue to run"),
    T("Tens digit: user-defined fault 2 (Err28)"),
    E(0, "Coast to stop"),
    E(1, "Stop according to the stop mode"),
    E(2, "Continue to run"),
    T("Hundreds digit: accumulative power-on time reached (Err29)"),
    E(0, "Coast to stop"),
    E(1, "Stop according to the stop mode"),
    E(2, "Continue to run"),
    T("Thousands digit: load lost (Err30)"),
    E(0, "Coast to stop"),
    E(1, "Decelerate to stop"),
    E(2, "Continue at 7% of rated FREQ and resume the set FREQ when the load returns"),
    T("Ten thousands digit: PID feedback lost during running (Err31)"),
    E(0, "Coast to stop"),
    E(1, "Stop according to the stop mode"),
    E(2, "Continue to run"),
};
// Only two digits are used here. A value of 21 continues to run on motor over-speed and stops by
// the stop mode on too large a speed deviation.
inline constexpr BiOpt P9_50_opt[] = {
    T("Units digit: too large speed deviation (Err42)"),
    E(0, "Coast to stop"),
    E(1, "Stop according to the stop mode"),
    E(2, "Continue to run"),
    T("Tens digit: motor over-speed (Err43)"),
    E(0, "Coast to stop"),
    E(1, "Stop according to the stop mode"),
    E(2, "Continue to run"),
};
// Picks the speed for faults whose action is to continue running. Code 4 is the only one that
// depends on another row: it uses P9-55, which is a percentage (0 to 100.0 %) and not a value in
// Hz.
inline constexpr BiOpt P9_54_opt[] = {
    T(),
    E(0, "Current running FREQ"),
    E(1, "Set FREQ"),
    E(2, "Upper limit FREQ"),
    E(3, "Lower limit FREQ"),
    E(4, "Backup FREQ upon abnormality (P9-55)"),
};
// PT100 and PT1000 are platinum resistors of 100 and 1000 ohms at 0 °C. The two differ by a factor
// of ten in resistance, so the code has to match the sensor that is fitted.
inline constexpr BiOpt P9_56_opt[] = {T(), E(0, "No temperature sensor"), E(1, "PT100"), E(2, "PT1000")};
// Codes 1 and 2 both decelerate on a power dip, but with different aims: 1 tries to keep the drive
// running through the dip, 2 brings it to a stop.
inline constexpr BiOpt P9_59_opt[] = {
    T(),
    E(0, "Invalid"),
    E(1, "Decelerate to ride through"),
    E(2, "Decelerate to stop"),
};

// The "Dec" rows are the ones whose value is read digit by digit; single-choice rows use "Hex".
// Some ranges start above zero: P9-8 accepts 2000 to 8000, which is 200.0 to 800.0 V, and P9-11
// starts at 1, so the shortest reset interval is 0.1 s. The power dip voltages P9-60 and P9-62 are
// percentages with different floors, 80.0 % and 60.0 %. The settings for riding through a dip are
// split between P9-59 to P9-62 and P9-71 to P9-73.
inline constexpr auto P9_own = std::to_array<RowSpec>({
    H(0xF9, "故障与保护", "Fault And Protection"),
    O(0xF9, 7, "上电对地短路保护选择", "Short-circuit to ground detection at power-on", "Hex",
      options<disabledEnabled_opt>),
    P(0xF9, 8, "", "Braking unit action voltage", "0.1", 2000, 8000, "V"),
    O(0xF9, 10, "故障自动复位期间故障DO动作选择", "Fault DO action during auto reset", "Hex", options<P9_10_opt>),
    P(0xF9, 11, "故障自动复位间隔时间", "Fault auto reset interval", "0.1", 1, 1000, "S"),
    O(0xF9, 12, "输入缺相/接触器吸合保护选择", "Input phase loss and contactor pick-up protection", "Dec",
      options<P9_12_opt>),
    O(0xF9, 13, "输出缺相保护选择", "Output phase loss protection selection", "Dec", options<P9_13_opt>),
    O(0xF9, 47, "", "Fault protection action selection 1", "Dec", options<P9_47_opt>),
    O(0xF9, 48, "", "Fault protection action selection 2", "Dec", options<P9_48_opt>),
    O(0xF9, 49, "", "Fault protection action selection 3", "Dec", options<P9_49_opt>),
    O(0xF9, 50, "", "Fault protection action selection 4", "Dec", options<P9_50_opt>),
    O(0xF9, 54, "故障时继续运行频率选择", "FREQ for continuing to run upon fault", "Hex", options<P9_54_opt>),
    P(0xF9, 55, "异常备用频率", "Backup FREQ upon abnormality", "0.1", 0, 1000, "%"),
    O(0xF9, 56, "", "Motor temperature sensor type", "Hex", options<P9_56_opt>),
    P(0xF9, 57, "", "Motor overheat protection threshold", "", 0, 200, "℃"),
    P(0xF9, 58, "", "Motor overheat warning threshold", "", 0, 200, "℃"),
    O(0xF9, 59, "瞬停不停功能选择", "Action at instantaneous power failure", "Hex", options<P9_59_opt>),
    P(0xF9, 60, "瞬停动作暂停判断电压", "Pause judging voltage at instantaneous power failure", "0.1", 800, 1000, "%"),
    P(0xF9, 61, "瞬停不停电压回升判断时间", "Voltage recovery judging time at instantaneous power failure", "0.01", 0,
      10000, "S"),
    P(0xF9, 62, "瞬停不停动作判断电压", "Action judging voltage at instantaneous power failure", "0.1", 600, 1000, "%"),
    O(0xF9, 63, "掉载保护选择", "Load loss protection", "Hex", options<disabledEnabled_opt>),
    P(0xF9, 64, "掉载检出水平", "Load loss detection level", "0.1", 0, 1000, "%"),
    P(0xF9, 65, "掉载检出时间", "Load loss detection time", "0.1", 0, 600, "S"),
    P(0xF9, 67, "", "Over-speed detection value", "0.1", 0, 500, "%"),
    P(0xF9, 68, "", "Over-speed detection time", "0.1", 0, 600, "S"),
    P(0xF9, 69, "", "Too large speed deviation detection value", "0.1", 0, 500, "%"),
    P(0xF9, 70, "", "Too large speed deviation detection time", "0.1", 0, 600, "S"),
    P(0xF9, 71, "", "Power dip ride-through gain Kp", "", 0, 100, ""),
    P(0xF9, 72, "", "Power dip ride-through integral coefficient Ki", "", 0, 100, ""),
    P(0xF9, 73, "", "Deceleration time of power dip ride-through", "0.1", 0, 3000, "S"),
});
// Rows 0 to 4 and 9 come from LX210. Row numbers in this group have gaps, such as 5, 6 and 66, so
// a missing number is not filled in by the merge list.
inline constexpr auto P9 = withLX210<P9_own, lx210::P9, 0, 1, 2, 3, 4, 9>();

// ---- PA Process control PID ---------------------------------------------------------
inline constexpr BiOpt PA_00_opt[] = {
    T(),
    E(0, "Digital setting (PA-01)"),
    E(1, "AI1"),
    E(2, "AI2"),
    E(3, "Keypad potentiometer"),
    E(4, "Pulse setting (X5)"),
    E(5, "Communication given"),
    E(6, "Multi-reference"),
};
// The feedback codes are not the setting codes of PA_00_opt: AI1 is 0 here but 1 there, and the
// keypad potentiometer is 2 here but 3 there. Only codes 4 and 5 mean the same in both, so the two
// arrays can't be shared. Codes 7 and 8 compare absolute values, so with AI1 at -6 and AI2 at 4
// the maximum is 6.
inline constexpr BiOpt PA_02_opt[] = {
    T(),
    E(0, "AI1"),
    E(1, "AI2"),
    E(2, "Keypad potentiometer"),
    E(3, "AI1 - AI2"),
    E(4, "Pulse setting (X5)"),
    E(5, "Communication given"),
    E(6, "AI1 + AI2"),
    E(7, "MAX(|AI1|, |AI2|)"),
    E(8, "MIN(|AI1|, |AI2|)"),
};
// Code 1 leaves the choice of parameter set to an input terminal, while code 2 lets the size of
// the PID deviation decide.
inline constexpr BiOpt PA_18_opt[] = {
    T(),
    E(0, "No switchover"),
    E(1, "Switchover by X terminal"),
    E(2, "Automatic switchover by deviation"),
};
// Two decimal digits in one word, with codes that start again at 0 for the second title. A value
// of 10 stops integration at the output limit and leaves integral separation off; 11 turns both
// on. Stopping at the limit keeps the integral term from building up while the output can't follow
// it.
inline constexpr BiOpt PA_25_opt[] = {
    T("Units digit: integral separation"),
    E(0, "Invalid"),
    E(1, "Valid"),
    T("Tens digit: stop integration when the output reaches its limit"),
    E(0, "Continue integration"),
    E(1, "Stop integration"),
};

inline constexpr auto PA_own = std::to_array<RowSpec>({
    H(0xFA, "PID功能", "Process Control And PID Function"),
    O(0xFA, 0, "PID给定源", "PID setting source", "Hex", options<PA_00_opt>),
    O(0xFA, 2, "PID反馈源", "PID feedback source", "Hex", options<PA_02_opt>),
    P(0xFA, 8, "PID反转截止频率", "Cut-off FREQ of PID reverse rotation", "0.01", 0, refMax(0xF0, 10), "Hz"),
    O(0xFA, 18, "PID参数切换条件", "PID parameter switchover condition", "Hex", options<PA_18_opt>),
    O(0xFA, 25, "PID积分属性", "PID integral property", "Dec", options<PA_25_opt>),
    P(0xFA, 26, "PID反馈丢失检测值", "PID feedback loss detection value", "0.1", 0, 1000, "%"),
    P(0xFA, 27, "PID反馈丢失检测时间", "PID feedback loss detection time", "0.1", 0, 200, "S"),
});
// PA-01, the digital setting that code 0 of PA-00 refers to, is taken from LX210 here. If its
// number leaves this list, PA_own needs a row for it.
inline constexpr auto PA =
    withLX210<PA_own, lx210::PA, 1, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 15, 16, 17, 19, 20, 21, 22, 28>();

// ---- PB Fixed length and count ------------------------------------------------------
inline constexpr auto PB_own = std::to_array<RowSpec>({
    H(0xFB, "摆频、定长和计数", "Wobble Frequency, Fixed Length And Count"),
});
// PB_own has only a heading, so all the parameters of this group come from LX210 rows 5 to 9.
inline constexpr auto PB = withLX210<PB_own, lx210::PB, 5, 6, 7, 8, 9>();

// ---- PC Multi-reference and simple PLC ----------------------------------------------
inline constexpr BiOpt PC_16_opt[] = {
    T(),
    E(0, "Stop after one cycle"),
    E(1, "Keep the final values after one cycle"),
    E(2, "Repeat cycles"),
};
// Two digits of one word; the option values carry the digit's weight (see P7-12).
inline constexpr BiOpt PC_17_opt[] = {
    T("Units digit: retentive upon power failure"), E(0, "Not retentive"), E(1, "Retentive"),
    T("Tens digit: retentive upon stop"),           E(0, "Not retentive"), E(10, "Retentive"),
};
// Only reference 0 has a choice of source. Code 0 uses the fixed value in PC-00, which comes from
// the LX210 rows, and code 6 uses the preset frequency in P0-08. Codes 1 to 4 match those of
// PA_00_opt, but 5 means PID here and communication there.
inline constexpr BiOpt PC_51_opt[] = {
    T(),
    E(0, "Set by PC-00"),
    E(1, "AI1"),
    E(2, "AI2"),
    E(3, "Keypad potentiometer"),
    E(4, "Pulse setting (X5)"),
    E(5, "PID"),
    E(6, "Preset FREQ (P0-08), UP/DOWN adjustable"),
};

// Running time (in the unit of PC-50) and acceleration/deceleration time (1 to 4,
// as 0 to 3) of each PLC step.
inline constexpr auto PC_own = std::to_array<RowSpec>({
    H(0xFC, "多段指令和简易 PLC", "Multi-Reference And Simple PLC Function"),
    S(0xFC, 8, "", "Reference 8", "0.1", -1000, 1000, "%"),
    S(0xFC, 9, "", "Reference 9", "0.1", -1000, 1000, "%"),
    S(0xFC, 10, "", "Reference 10", "0.1", -1000, 1000, "%"),
    S(0xFC, 11, "", "Reference 11", "0.1", -1000, 1000, "%"),
    S(0xFC, 12, "", "Reference 12", "0.1", -1000, 1000, "%"),
    S(0xFC, 13, "", "Reference 13", "0.1", -1000, 1000, "%"),
    S(0xFC, 14, "", "Reference 14", "0.1", -1000, 1000, "%"),
    S(0xFC, 15, "", "Reference 15", "0.1", -1000, 1000, "%"),
    O(0xFC, 16, "简易PLC运行方式", "Simple PLC running mode", "Hex", options<PC_16_opt>),
    O(0xFC, 17, "简易PLC记忆选择", "Simple PLC retentive selection", "Hex", options<PC_17_opt>),
    P(0xFC, 18, "简易PLC第0段运行时间", "Running time of simple PLC reference 0", "0.1", 0, 65535, "s(h)"),
    P(0xFC, 19, "简易PLC第0段加减速时间选择", "Acc./Dec. time selection of simple PLC reference 0", "", 0, 3, ""),
    P(0xFC, 20, "简易PLC第1段运行时间", "Running time of simple PLC reference 1", "0.1", 0, 65535, "s(h)"),
    P(0xFC, 21, "简易PLC第1段加减速时间选择", "Acc./Dec. time selection of simple PLC reference 1", "", 0, 3, ""),
    P(0xFC, 22, "简易PLC第2段运行时间", "Running time of simple PLC reference 2", "0.1", 0, 65535, "s(h)"),
    P(0xFC, 23, "简易PLC第2段加减速时间选择", "Acc./Dec. time selection of simple PLC reference 2", "", 0, 3, ""),
    P(0xFC, 24, "简易PLC第3段运行时间", "Running time of simple PLC reference 3", "0.1", 0, 65535, "s(h)"),
    P(0xFC, 25, "简易PLC第3段加减速时间选择", "Acc./Dec. time selection of simple PLC reference 3", "", 0, 3, ""),
    P(0xFC, 26, "简易PLC第4段运行时间", "Running time of simple PLC reference 4", "0.1", 0, 65535, "s(h)"),
    P(0xFC, 27, "简易PLC第4段加减速时间选择", "Acc./Dec. time selection of simple PLC reference 4", "", 0, 3, ""),
    P(0xFC, 28, "简易PLC第5段运行时间", "Running time of simple PLC reference 5", "0.1", 0, 65535, "s(h)"),
    P(0xFC, 29, "简易PLC第5段加减速时间选择", "Acc./Dec. time selection of simple PLC reference 5", "", 0, 3, ""),
    P(0xFC, 30, "简易PLC第6段运行时间", "Running time of simple PLC reference 6", "0.1", 0, 65535, "s(h)"),
    P(0xFC, 31, "简易PLC第6段加减速时间选择", "Acc./Dec. time selection of simple PLC reference 6", "", 0, 3, ""),
    P(0xFC, 32, "简易PLC第7段运行时间", "Running time of simple PLC reference 7", "0.1", 0, 65535, "s(h)"),
    P(0xFC, 33, "简易PLC第7段加减速时间选择", "Acc./Dec. time selection of simple PLC reference 7", "", 0, 3, ""),
    P(0xFC, 34, "", "Running time of simple PLC reference 8", "0.1", 0, 65535, "s(h)"),
    P(0xFC, 35, "", "Acc./Dec. time selection of simple PLC reference 8", "", 0, 3, ""),
    P(0xFC, 36, "", "Running time of simple PLC reference 9", "0.1", 0, 65535, "s(h)"),
    P(0xFC, 37, "", "Acc./Dec. time selection of simple PLC reference 9", "", 0, 3, ""),
    P(0xFC, 38, "", "Running time of simple PLC reference 10", "0.1", 0, 65535, "s(h)"),
    P(0xFC, 39, "", "Acc./Dec. time selection of simple PLC reference 10", "", 0, 3, ""),
    P(0xFC, 40, "", "Running time of simple PLC reference 11", "0.1", 0, 65535, "s(h)"),
    P(0xFC, 41, "", "Acc./Dec. time selection of simple PLC reference 11", "", 0, 3, ""),
    P(0xFC, 42, "", "Running time of simple PLC reference 12", "0.1", 0, 65535, "s(h)"),
    P(0xFC, 43, "", "Acc./Dec. time selection of simple PLC reference 12", "", 0, 3, ""),
    P(0xFC, 44, "", "Running time of simple PLC reference 13", "0.1", 0, 65535, "s(h)"),
    P(0xFC, 45, "", "Acc./Dec. time selection of simple PLC reference 13", "", 0, 3, ""),
    P(0xFC, 46, "", "Running time of simple PLC reference 14", "0.1", 0, 65535, "s(h)"),
    P(0xFC, 47, "", "Acc./Dec. time selection of simple PLC reference 14", "", 0, 3, ""),
    P(0xFC, 48, "", "Running time of simple PLC reference 15", "0.1", 0, 65535, "s(h)"),
    P(0xFC, 49, "", "Acc./Dec. time selection of simple PLC reference 15", "", 0, 3, ""),
    O(0xFC, 51, "多段指令0给定方式", "Reference 0 source", "Hex", options<PC_51_opt>),
});
// References 0 to 7 and the time unit PC-50 come from LX210, while references 8 to 15 are in
// PC_own; together the rows run from 0 to 51 without a gap. PLC steps are stored in pairs: step n
// has its running time at 18 + 2n and its acceleration choice at 19 + 2n, so step 5 uses PC-28 and
// PC-29 and step 15 ends at PC-49. Running times go up to 65535, the full unsigned 16-bit range,
// shown as 6553.5 in the unit chosen by PC-50.
inline constexpr auto PC = withLX210<PC_own, lx210::PC, 0, 1, 2, 3, 4, 5, 6, 7, 50>();

// ---- PD Communication ---------------------------------------------------------------
inline constexpr BiOpt PD_00_opt[] = {
    T(),
    E(0, "300 bps"),
    E(1, "600 bps"),
    E(2, "1200 bps"),
    E(3, "2400 bps"),
    E(4, "4800 bps"),
    E(5, "9600 bps"),
    E(6, "19200 bps"),
    E(7, "38400 bps"),
    E(8, "57600 bps"),
    E(9, "115200 bps"),
};
// The suffix gives data bits, parity and stop bits. Codes 0 to 2 make 11-bit characters once the
// start bit is counted (for 8-E-1: 1 + 8 + 1 + 1), and code 3 makes 10-bit ones. Both ends of the
// link must use the same format.
inline constexpr BiOpt PD_01_opt[] = {
    T(), E(0, "No parity (8-N-2)"), E(1, "Even parity (8-E-1)"), E(2, "Odd parity (8-O-1)"), E(3, "No parity (8-N-1)"),
};
inline constexpr BiOpt PD_05_opt[] = {T(), E(0, "Non-standard Modbus protocol"), E(1, "Standard Modbus protocol")};
// Sets the unit a master must apply when it reads a current. A current of 12.3 A reads as 1230
// with code 0 and as 123 with code 1, so a wrong assumption is off by a factor of ten. The finer
// unit reaches only 655.35 A in an unsigned 16-bit register.
inline constexpr BiOpt PD_06_opt[] = {T(), E(0, "0.01 A"), E(1, "0.1 A")};

// Baud rate and format are stored as codes, not as the values themselves: 5 in PD-00 means 9600
// bps. Changing either through the link itself affects the very connection that carries the
// change.
inline constexpr auto PD_own = std::to_array<RowSpec>({
    H(0xFD, "通讯参数", "Communication"),
    O(0xFD, 0, "波特率", "Baud rate", "Hex", options<PD_00_opt>),
    O(0xFD, 1, "数据格式", "Data format", "Hex", options<PD_01_opt>),
    O(0xFD, 5, "通讯协议选择", "Modbus protocol selection", "Hex", options<PD_05_opt>),
    O(0xFD, 6, "通讯读取电流分辨率", "Current resolution read by communication", "Hex", options<PD_06_opt>),
});
// Rows 2 to 4 complete the group, which then runs from 0 to 6.
inline constexpr auto PD = withLX210<PD_own, lx210::PD, 2, 3, 4>();

// ---- A0 Torque control --------------------------------------------------------------
inline constexpr BiOpt A0_00_opt[] = {T(), E(0, "Speed control"), E(1, "Torque control")};
// Code 0 refers to the digital setting in A0-03. Codes 1 to 5 match PA_00_opt, but 6 and 7 here
// choose the smaller or larger of the two analog inputs, without the absolute values used in
// PA_02_opt.
inline constexpr BiOpt A0_01_opt[] = {
    T(),
    E(0, "Digital setting (A0-03)"),
    E(1, "AI1"),
    E(2, "AI2"),
    E(3, "Keypad potentiometer"),
    E(4, "Pulse setting (X5)"),
    E(5, "Communication given"),
    E(6, "MIN(AI1, AI2)"),
    E(7, "MAX(AI1, AI2)"),
};

// This table is the final one for its group: it takes no LX210 rows and so has no _own step. The
// torque setting uses S because its range goes below zero, -200.0 to 200.0 %, as do the PC
// references; the P rows all have limits of zero or more. Forward and reverse have separate
// maximum frequencies, each capped by P0-10.
inline constexpr auto A0 = std::to_array<RowSpec>({
    H(0xA0, "", "Torque Control Parameters"),
    O(0xA0, 0, "", "Speed/Torque control selection", "Hex", options<A0_00_opt>),
    O(0xA0, 1, "", "Torque setting source in torque control", "Hex", options<A0_01_opt>),
    S(0xA0, 3, "", "Torque digital setting in torque control", "0.1", -2000, 2000, "%"),
    P(0xA0, 5, "", "Forward maximum FREQ in torque control", "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xA0, 6, "", "Reverse maximum FREQ in torque control", "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xA0, 7, "", "Acceleration time in torque control", "0.01", 0, 65000, "S"),
    P(0xA0, 8, "", "Deceleration time in torque control", "0.01", 0, 65000, "S"),
});

// ---- A5 Control optimization --------------------------------------------------------
inline constexpr BiOpt A5_02_opt[] = {
    T(),
    E(0, "No compensation"),
    E(1, "Compensation mode 1"),
    E(2, "Compensation mode 2"),
};

// The overvoltage threshold takes 2000 to 8500, which is 200.0 to 850.0 V, so its ceiling is 50 V
// above that of the braking unit voltage in P9-8. The dead zone adjustment has no step string; its
// limits are whole percent and it can't go below 100.
inline constexpr auto A5_own = std::to_array<RowSpec>({
    H(0xA5, "控制优化参数", "Control Optimization"),
    P(0xA5, 0, "DPWM切换上限频率", "DPWM switchover upper limit FREQ", "0.01", 0, refMax(0xF0, 10), "Hz"),
    O(0xA5, 2, "死区补偿模式选择", "Dead zone compensation mode", "Hex", options<A5_02_opt>),
    P(0xA5, 8, "死区时间调整", "Dead zone time adjustment", "", 100, 200, "%"),
    P(0xA5, 9, "过压点设置", "Overvoltage threshold", "0.1", 2000, 8500, "V"),
    O(0xA5, 11, "", "Automatic energy-saving operation", "Hex", options<disabledEnabled_opt>),
});
// Rows 1 and 3 to 6 come from LX210 and fit between the own rows 0, 2, 8, 9 and 11. Numbers 7 and
// 10 are in neither list.
inline constexpr auto A5 = withLX210<A5_own, lx210::A5, 1, 3, 4, 5, 6>();

}  // namespace vdx::dsl::lx350s
