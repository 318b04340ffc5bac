/*
 * Assembles groups P0 to P7 of the LX350S during compilation. For each group a constexpr array
 * holds the header and the rows that are this model's own, and withLX210 copies in the listed
 * LX210 rows and sorts the result by number. Option lists are declared ahead of the rows that use
 * them, and some serve several rows. Limits are raw counts of the row's step, or refMin and refMax
 * to another parameter, which may itself be a row copied from the LX210. The finished groups are
 * joined with the remaining ones into the model's table.
 */
#pragma once
// LX350S parameter groups P0 to P7. Each group lists its own rows and takes the
// rows that are the very same parameter in LX210 from the LX210 table
// (withLX210). Rows without a Chinese name are the ones this model added to
// the older keypad layout; they are named in English only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>

#include "models/VDX_LX210_groups_a.h"
#include "models/table_dsl.h"

namespace vdx::dsl::lx350s {

using lx210::disabledEnabled_opt;
using lx210::displayBits;
using lx210::E;

// A group of this model: its own rows `Own` (header first) together with the
// rows numbered `Numbers` of the LX210 group `Shared`, which are the very same
// parameters in both models and so are written once, in the LX210 table. The
// result is in ascending parameter order; naming a number that `Shared` lacks
// does not compile.
template <const auto& Own, const auto& Shared, uint16_t... Numbers>
constexpr auto withLX210() {
    // The size is tested first, so Own[0] is not read from an empty array. The rest of the
    // function relies on this header: its group is what copied rows are checked against, and the
    // sort leaves slot 0 alone.
    static_assert(std::size(Own) > 0 && Own[0].header, "a group starts with its header");
    // The size is simply own rows plus listed numbers, with no search for duplicates. A number
    // must therefore stand either in Own or in Numbers: given in both, it would appear twice, side
    // by side. For P0 the count is 23 own entries plus 2 copied ones, 25 in all.
    constexpr std::size_t count = std::size(Own) + sizeof...(Numbers);
    std::array<RowSpec, count> out{};
    // Next free slot, carried on from the first loop into the second. It reaches count exactly
    // when both are done, so no slot is left in its empty state.
    std::size_t n = 0;
    // Own rows go in first because this is what puts the header into slot 0.
    for (const RowSpec& r : Own) out[n++] = r;
    // At least one number is needed, since an empty braced list gives the loop no type to work
    // with. The numbers may be listed in any order, as the sort below arranges them.
    for (const uint16_t number : {Numbers...}) {
        const RowSpec* found = nullptr;
        // Headers are skipped so that asking for number 0, as P1 to P5 do, cannot pick up a header
        // by mistake. The scan runs to the end without stopping, so the last row with the number
        // would win.
        for (const RowSpec& r : Shared)
            if (!r.header && r.serial == number)
                found = &r;
        // The null test has to come first, because the second test reads through the pointer.
        // Comparing groups catches a call that pairs Own with the wrong LX210 group, where the
        // number might exist but mean something else. Reaching the throw while a constexpr group
        // is being built stops the compilation.
        if (found == nullptr || found->group != Own[0].group)
            throw "no such LX210 parameter in this group";
        // The whole row is copied, with its names, step and limits, so an edit to that row in the
        // LX210 table changes this model as well.
        out[n++] = *found;
    }
    // Insertion sort by number behind the header, which stays first.
    for (std::size_t i = 2; i < count; ++i)
        for (std::size_t j = i; j > 1 && out[j - 1].serial > out[j].serial; --j) std::swap(out[j - 1], out[j]);
    // Returned by value and stored in a constexpr variable by each group below, so the copying and
    // sorting cost nothing at run time.
    return out;
}

// ---- option lists shared by several groups ------------------------------------------
// Frequency sources of P0-03 and P0-04 (9 is the serial link, written at link start).
inline constexpr BiOpt freqSource_opt[] = {
    T(),
    E(0, "Digital setting (preset FREQ P0-08, UP/DOWN adjustable, not retained at power failure)"),
    E(1, "Digital setting (preset FREQ P0-08, UP/DOWN adjustable, retained at power failure)"),
    E(2, "AI1"),
    E(3, "AI2"),
    E(4, "Keypad potentiometer"),
    E(5, "Pulse setting (X5)"),
    E(6, "Multi-reference"),
    E(7, "Simple PLC"),
    E(8, "PID"),
    E(9, "Communication given"),
};

// ---- P0 Basic function group --------------------------------------------------------
inline constexpr BiOpt P0_01_opt[] = {
    T(),
    E(0, "Sensorless vector control (SVC)"),
    E(1, "Feedback vector control (FVC)"),
    E(2, "V/F control"),
};
inline constexpr BiOpt P0_02_opt[] = {
    T(),
    E(0, "Operation panel command channel (LED off)"),
    E(1, "Terminal command channel (LED on)"),
    E(2, "Communication command channel (LED flashing)"),
};
// Chooses what the percentage in P0-06 is taken of.
inline constexpr BiOpt P0_05_opt[] = {T(), E(0, "Relative to maximum FREQ"), E(1, "Relative to master FREQ X")};
// The tens digit matters for the units choices that use the X and Y operation result, which are 1,
// 3 and 4. A setting of 31 reads as units 1 and tens 3: the result is used, and it is the minimum
// of X and Y.
inline constexpr BiOpt P0_07_opt[] = {
    T("Units digit: FREQ source selection"),
    E(0, "Master FREQ source X"),
    E(1, "X and Y operation result (relationship per tens digit)"),
    E(2, "Switchover between X and Y"),
    E(3, "Switchover between X and the X and Y operation result"),
    E(4, "Switchover between Y and the X and Y operation result"),
    T("Tens digit: X and Y operation relationship"),
    E(0, "X + Y"),
    E(1, "X - Y"),
    E(2, "Maximum of X and Y"),
    E(3, "Minimum of X and Y"),
};
inline constexpr BiOpt P0_09_opt[] = {T(), E(0, "Same direction"), E(1, "Reverse direction")};
// Numbered differently from freqSource_opt: AI1 is 1 here and 2 there, so the two lists cannot
// stand in for each other.
inline constexpr BiOpt P0_11_opt[] = {
    T(),
    E(0, "Set by P0-12"),
    E(1, "AI1"),
    E(2, "AI2"),
    E(3, "Keypad potentiometer"),
    E(4, "Pulse setting (X5)"),
    E(5, "Communication given"),
};
inline constexpr BiOpt P0_16_opt[] = {T(), E(0, "No"), E(1, "Yes")};
inline constexpr BiOpt P0_19_opt[] = {T(), E(0, "1 s"), E(1, "0.1 s"), E(2, "0.01 s")};
inline constexpr BiOpt P0_23_opt[] = {T(), E(0, "Not retained"), E(1, "Retained")};
// Option 0 follows P0-10, while option 2 is a fixed value that does not move with the maximum
// frequency.
inline constexpr BiOpt P0_25_opt[] = {T(), E(0, "Maximum FREQ (P0-10)"), E(1, "Set FREQ"), E(2, "100 Hz")};
inline constexpr BiOpt P0_26_opt[] = {T(), E(0, "Running FREQ"), E(1, "Set FREQ")};
// Three digits, one per command source, each with the same ten choices. From 2 to 9 the numbers
// mean the same as in freqSource_opt, but here 0 is no binding and 1 is the digital setting. A
// setting of 902 binds communication commands to the communication value, leaves terminal commands
// unbound and binds panel commands to AI1.
inline constexpr BiOpt P0_27_opt[] = {
    T("Units digit: operation panel command bound to"),
    E(0, "No binding"),
    E(1, "Digital setting"),
    E(2, "AI1"),
    E(3, "AI2"),
    E(4, "Keypad potentiometer"),
    E(5, "Pulse setting (X5)"),
    E(6, "Multi-reference"),
    E(7, "Simple PLC"),
    E(8, "PID"),
    E(9, "Communication given"),
    T("Tens digit: terminal command bound to"),
    E(0, "No binding"),
    E(1, "Digital setting"),
    E(2, "AI1"),
    E(3, "AI2"),
    E(4, "Keypad potentiometer"),
    E(5, "Pulse setting (X5)"),
    E(6, "Multi-reference"),
    E(7, "Simple PLC"),
    E(8, "PID"),
    E(9, "Communication given"),
    T("Hundreds digit: communication command bound to"),
    E(0, "No binding"),
    E(1, "Digital setting"),
    E(2, "AI1"),
    E(3, "AI2"),
    E(4, "Keypad potentiometer"),
    E(5, "Pulse setting (X5)"),
    E(6, "Multi-reference"),
    E(7, "Simple PLC"),
    E(8, "PID"),
    E(9, "Communication given"),
};

// The array needs a name at namespace scope because withLX210 takes it by reference as a template
// argument, which a local or temporary array could not serve as. Limits form a chain: P0-14 is
// bounded by P0-12, and P0-12 by P0-14 below and P0-10 above. P0-10 itself runs from 50.00 to
// 500.00 Hz, and the carrier limits 5 and 160 in steps of 0.1 are 0.5 and 16.0 KHz.
inline constexpr auto P0_own = std::to_array<RowSpec>({
    H(0xF0, "基本参数", "Basic function group"),
    O(0xF0, 1, "电机控制方式", "Motor control mode", "Hex", options<P0_01_opt>),
    O(0xF0, 2, "命令源选择", "Command source selection", "Hex", options<P0_02_opt>),
    O(0xF0, 3, "主频率源X选择", "Master FREQ set", "Hex", options<freqSource_opt>),
    O(0xF0, 4, "辅助频率源Y选择", "Auxiliary FREQ set", "Hex", options<freqSource_opt>),
    O(0xF0, 5, "叠加时辅助频率源Y范围选择", "Auxiliary FREQ range reference", "Hex", options<P0_05_opt>),
    P(0xF0, 6, "叠加时辅助频率源Y范围", "Auxiliary FREQ range", "", 0, 150, "%"),
    O(0xF0, 7, "频率源叠加选择", "FREQ source combination", "Dec", options<P0_07_opt>),
    P(0xF0, 8, "预置频率", "Preset FREQ", "0.01", 0, refMax(0xF0, 10), "Hz"),
    O(0xF0, 9, "运行方向", "Running direction", "Hex", options<P0_09_opt>),
    P(0xF0, 10, "最大频率", "Maximum FREQ", "0.01", 5000, 50000, "Hz"),
    O(0xF0, 11, "上限频率源", "Upper limit FREQ source", "Hex", options<P0_11_opt>),
    P(0xF0, 12, "上限频率", "Upper limit FREQ", "0.01", refMin(0xF0, 14), refMax(0xF0, 10), "Hz"),
    P(0xF0, 13, "上限频率偏置", "Upper limit FREQ offset", "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xF0, 14, "下限频率", "Lower limit FREQ", "0.01", 0, refMax(0xF0, 12), "Hz"),
    P(0xF0, 15, "载波频率", "Carrier FREQ", "0.1", 5, 160, "KHz"),
    O(0xF0, 16, "载波频率随温度调整", "Carrier FREQ adjusted with temperature", "Hex", options<P0_16_opt>),
    O(0xF0, 19, "加减速时间单位", "Acc./Dec. time unit", "Hex", options<P0_19_opt>),
    P(0xF0, 21, "叠加时辅助频率源偏置频率", "Auxiliary FREQ offset for X and Y operation", "0.01", 0, refMax(0xF0, 10),
      "Hz"),
    O(0xF0, 23, "数字设定频率停机记忆选择", "Digital FREQ memory at stop", "Hex", options<P0_23_opt>),
    O(0xF0, 25, "加减速时间基准频率", "Acc./Dec. time base FREQ", "Hex", options<P0_25_opt>),
    O(0xF0, 26, "运行时频率指令UP/DOWN基准", "UP/DOWN base FREQ during running", "Hex", options<P0_26_opt>),
    O(0xF0, 27, "命令源捆绑频率源", "Command source bound to FREQ source", "Dec", options<P0_27_opt>),
});
// Rows 17 and 18 are first appended behind 27, then each moves forward past six rows (27, 26, 25,
// 23, 21 and 19) to its place after 16.
inline constexpr auto P0 = withLX210<P0_own, lx210::P0, 17, 18>();

// ---- P1 Motor 1 parameters ----------------------------------------------------------
inline constexpr BiOpt P1_28_opt[] = {
    T(),
    E(0, "ABZ incremental encoder"),
    E(1, "UVW incremental encoder"),
    E(2, "Resolver"),
    E(3, "SIN/COS encoder"),
    E(4, "Wire-saving UVW encoder"),
};
inline constexpr BiOpt P1_30_opt[] = {T(), E(0, "Forward"), E(1, "Reverse")};
// Only methods for asynchronous motors are offered, which fits the fault list of this model, where
// the fault for synchronous motors is taken out.
inline constexpr BiOpt P1_37_opt[] = {
    T(),
    E(0, "No auto-tuning"),
    E(1, "Static auto-tuning of asynchronous motor"),
    E(2, "Complete (rotating) auto-tuning of asynchronous motor"),
};

// The motor values use the full range of 16 bits except 0, so the step decides the largest value:
// 65535 is 65.535 Ω for the resistances, 655.35 mH for the leakage inductance and 6553.5 mH for
// the mutual inductance. Changing a step without its limits would move the whole range by a factor
// of ten.
inline constexpr auto P1_own = std::to_array<RowSpec>({
    H(0xF1, "电机参数", "Motor 1 Parameters"),
    P(0xF1, 5, "电机额定转速", "Rated motor speed", "", 1, 65535, "rpm"),
    P(0xF1, 6, "", "Stator resistance", "0.001", 1, 65535, "Ω"),
    P(0xF1, 7, "", "Rotor resistance", "0.001", 1, 65535, "Ω"),
    P(0xF1, 8, "", "Leakage inductance", "0.01", 1, 65535, "mH"),
    P(0xF1, 9, "", "Mutual inductance", "0.1", 1, 65535, "mH"),
    P(0xF1, 27, "", "Encoder pulses per revolution", "", 1, 65535, ""),
    O(0xF1, 28, "", "Encoder type", "Hex", options<P1_28_opt>),
    O(0xF1, 30, "", "A/B phase sequence of ABZ encoder", "Hex", options<P1_30_opt>),
    P(0xF1, 34, "", "Resolver pole pairs", "", 1, 32, ""),
    P(0xF1, 36, "", "Encoder wire-break detection time", "0.1", 0, 100, "S"),
    O(0xF1, 37, "调谐选择", "Auto-tuning selection", "Hex", options<P1_37_opt>),
});
// P1-02 comes in through this list and is the upper limit that P3-14 refers to. Row 5 stays out of
// the list because this model writes its own.
inline constexpr auto P1 = withLX210<P1_own, lx210::P1, 0, 1, 2, 3, 4, 10>();

// ---- P2 Vector control --------------------------------------------------------------
inline constexpr BiOpt P2_09_opt[] = {
    T(),
    E(0, "Digital setting (P2-10)"),
    E(1, "AI1"),
    E(2, "AI2"),
    E(3, "Keypad potentiometer"),
    E(4, "Pulse setting (X5)"),
    E(5, "Communication given"),
    E(6, "MIN(AI1, AI2)"),
    E(7, "MAX(AI1, AI2)"),
};
// Option 0 follows the motoring side, which pushes the others up by one compared with P2_09_opt:
// the digital setting is 1 instead of 0 and AI1 is 2 instead of 1. The two lists must stay
// separate, and the MIN and MAX choices exist only in P2-09.
inline constexpr BiOpt P2_11_opt[] = {
    T(),
    E(0, "Same as the motoring torque upper limit (P2-09)"),
    E(1, "Digital setting (P2-12)"),
    E(2, "AI1"),
    E(3, "AI2"),
    E(4, "Keypad potentiometer"),
    E(5, "Pulse setting (X5)"),
    E(6, "Communication given"),
};
// A single digit, but titled as the units digit, so its row uses "Dec" like the lists with several
// digits.
inline constexpr BiOpt P2_17_opt[] = {T("Units digit: integral separation"), E(0, "Disabled"), E(1, "Enabled")};
inline constexpr BiOpt P2_18_opt[] = {
    T(),
    E(0, "No field weakening"),
    E(1, "Direct calculation"),
    E(2, "Automatic adjustment"),
};

// The switchover frequencies P2-02 and P2-05 bound each other, and P2-05 is capped by P0-10.
// Numbers do not always match the LX220: its P2-18 is a voltage coefficient, not a mode. P2-21
// covers 50 to 200 % in both models, but counts whole percent here and tenths there, so raw limits
// cannot be carried over.
inline constexpr auto P2_own = std::to_array<RowSpec>({
    H(0xF2, "矢量参数", "Vector Control"),
    P(0xF2, 2, "切换频率1", "Switchover FREQ 1", "0.01", 0, refMax(0xF2, 5), "Hz"),
    P(0xF2, 5, "切换频率2", "Switchover FREQ 2", "0.01", refMin(0xF2, 2), refMax(0xF0, 10), "Hz"),
    P(0xF2, 7, "速度环滤波时间常数", "Speed loop filter time constant", "0.001", 0, 100, "S"),
    O(0xF2, 9, "速度控制方式下转矩上限源", "Torque upper limit source in speed control", "Hex", options<P2_09_opt>),
    P(0xF2, 10, "速度控制方式下转矩上限数字设定", "Digital setting of torque upper limit in speed control", "0.1", 0,
      2000, "%"),
    O(0xF2, 11, "", "Regenerative torque upper limit source in speed control", "Hex", options<P2_11_opt>),
    P(0xF2, 12, "", "Digital setting of regenerative torque upper limit", "0.1", 0, 2000, "%"),
    O(0xF2, 17, "速度环积分属性", "Speed loop integral property", "Dec", options<P2_17_opt>),
    O(0xF2, 18, "", "Field weakening mode", "Hex", options<P2_18_opt>),
    P(0xF2, 19, "", "Field weakening depth", "", 50, 500, "%"),
    P(0xF2, 20, "", "Maximum field weakening current", "", 1, 300, "%"),
    P(0xF2, 21, "", "Maximum torque coefficient in field weakening area", "", 50, 200, "%"),
    O(0xF2, 22, "", "Regenerative power limit selection", "Hex", options<disabledEnabled_opt>),
});
// Every number listed here must be missing from P2_own; 2 and 5, for instance, stay out because
// their limits are written above.
inline constexpr auto P2 = withLX210<P2_own, lx210::P2, 0, 1, 3, 4, 6, 13, 14>();

// ---- P3 V/F control -----------------------------------------------------------------
inline constexpr BiOpt P3_13_opt[] = {
    T(),
    E(0, "Digital setting (P3-14)"),
    E(1, "AI1"),
    E(2, "AI2"),
    E(3, "Keypad potentiometer"),
    E(4, "Pulse setting (X5)"),
    E(5, "Multi-reference"),
    E(6, "Simple PLC"),
    E(7, "PID"),
    E(8, "Communication given"),
};
inline constexpr BiOpt P3_17_opt[] = {
    T(),
    E(0, "FREQ and voltage decline to 0 independently"),
    E(1, "FREQ declines after the voltage has declined to 0"),
};

// The frequency points are chained through their limits: P3-03 may go up to P3-05, which lies
// between P3-03 and P3-07. P3-14 counts whole volts up to the value of P1-02, so its range depends
// on the motor data. Option 0 of P3-13 reads P3-14. P3-22 counts in steps of 0.1, so its limits
// are 200.0 V and 800.0 V.
inline constexpr auto P3_own = std::to_array<RowSpec>({
    H(0xF3, "V/F 控制参数", "V/F Control"),
    P(0xF3, 2, "转矩提升截止频率", "Cut-off FREQ of torque boost", "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xF3, 3, "多点VF频率点1", "Multi-point V/F FREQ 1", "0.01", 0, refMax(0xF3, 5), "Hz"),
    P(0xF3, 4, "多点VF电压点1", "Multi-point V/F voltage 1", "0.1", 0, 1000, "%"),
    // Frequency 3 (P3-07) is set in the drive but not listed here; the limit names it all the same.
    P(0xF3, 5, "多点VF频率点2", "Multi-point V/F FREQ 2", "0.01", refMin(0xF3, 3), refMax(0xF3, 7), "Hz"),
    P(0xF3, 6, "多点VF电压点2", "Multi-point V/F voltage 2", "0.1", 0, 1000, "%"),
    O(0xF3, 13, "", "Voltage source for V/F separation", "Hex", options<P3_13_opt>),
    P(0xF3, 14, "", "Voltage digital setting for V/F separation", "", 0, refMax(0xF1, 2), "V"),
    P(0xF3, 15, "", "Voltage rise time of V/F separation", "0.1", 0, 10000, "S"),
    P(0xF3, 16, "", "Voltage decline time of V/F separation", "0.1", 0, 10000, "S"),
    O(0xF3, 17, "", "Stop mode of V/F separation", "Hex", options<P3_17_opt>),
    P(0xF3, 18, "", "Overcurrent stall action current", "", 50, 200, "%"),
    O(0xF3, 19, "", "Overcurrent stall enable", "Hex", options<disabledEnabled_opt>),
    P(0xF3, 20, "", "Overcurrent stall suppression gain", "", 0, 100, ""),
    P(0xF3, 21, "", "Compensation factor of speed-multiplying current limit", "", 50, 200, "%"),
    P(0xF3, 22, "", "Overvoltage stall action voltage", "0.1", 2000, 8000, "V"),
    O(0xF3, 23, "", "Overvoltage stall enable", "Hex", options<disabledEnabled_opt>),
    P(0xF3, 24, "", "FREQ gain for overvoltage stall suppression", "", 0, 100, ""),
    P(0xF3, 25, "", "Voltage gain for overvoltage stall suppression", "", 0, 100, ""),
    P(0xF3, 26, "", "Maximum rise FREQ limit during overvoltage stall", "", 0, 50, "Hz"),
});
// The added rows from 13 onwards already stand in order, so it is mainly 0, 1 and 11 that the sort
// has to move.
inline constexpr auto P3 = withLX210<P3_own, lx210::P3, 0, 1, 11>();

// ---- P4 Input terminals -------------------------------------------------------------
inline constexpr BiOpt xFunction_opt[] = {
    T(),
    E(0, "No function"),
    E(1, "Forward run (FWD)"),
    E(2, "Reverse run (REV)"),
    E(3, "Three-wire control"),
    E(4, "Forward jog (FJOG)"),
    E(5, "Reverse jog (RJOG)"),
    E(6, "Terminal UP"),
    E(7, "Terminal DOWN"),
    E(8, "Coast to stop"),
    E(9, "Fault reset (RESET)"),
    E(10, "Run pause"),
    E(11, "External fault normally open input"),
    E(12, "Multi-reference terminal 1"),
    E(13, "Multi-reference terminal 2"),
    E(14, "Multi-reference terminal 3"),
    E(15, "Multi-reference terminal 4"),
    E(16, "Acceleration/Deceleration time selection terminal 1"),
    E(17, "Acceleration/Deceleration time selection terminal 2"),
    E(18, "FREQ source switchover"),
    E(19, "UP and DOWN setting clear (terminal, keypad)"),
    E(20, "Command source switchover terminal 1"),
    E(21, "Acceleration/Deceleration prohibited"),
    E(22, "PID pause"),
    E(23, "Simple PLC state reset"),
    E(24, "Wobble pause"),
    E(25, "Counter input"),
    E(26, "Counter reset"),
    E(27, "Length count input"),
    E(28, "Length reset"),
    E(29, "Torque control prohibited"),
    E(30, "Pulse input (X5 only)"),
    E(32, "Immediate DC braking"),
    E(33, "External fault normally closed input"),
    E(34, "FREQ modification forbidden"),
    E(35, "PID action direction reversed"),
    E(36, "External stop terminal 1"),
    E(37, "Command source switchover terminal 2"),
    E(38, "PID integral pause"),
    E(39, "Switchover between master FREQ X and preset FREQ"),
    E(40, "Switchover between auxiliary FREQ Y and preset FREQ"),
    E(43, "PID parameter switchover"),
    E(44, "User-defined fault 1"),
    E(45, "User-defined fault 2"),
    E(46, "Speed control/Torque control switchover"),
    E(47, "Emergency stop"),
    E(48, "External stop terminal 2"),
    E(49, "Deceleration DC braking"),
    E(50, "Clear the current running time"),
    E(51, "Switchover between two-wire and three-wire mode"),
};
inline constexpr BiOpt P4_11_opt[] = {
    T(), E(0, "Two-wire mode 1"), E(1, "Two-wire mode 2"), E(2, "Three-wire mode 1"), E(3, "Three-wire mode 2"),
};
// Choices start at 1, not 0, so each digit lies between 1 and 3. A setting of 321 gives AI1 curve
// 1, AI2 curve 2 and the keypad potentiometer curve 3. The parameter ranges in the texts have to
// agree with the curve rows of P4.
inline constexpr BiOpt P4_33_opt[] = {
    T("Units digit: AI1 curve"),      E(1, "Curve 1 (P4-13 to P4-16)"), E(2, "Curve 2 (P4-18 to P4-21)"),
    E(3, "Curve 3 (P4-23 to P4-26)"), T("Tens digit: AI2 curve"),       E(1, "Curve 1 (P4-13 to P4-16)"),
    E(2, "Curve 2 (P4-18 to P4-21)"), E(3, "Curve 3 (P4-23 to P4-26)"), T("Hundreds digit: keypad potentiometer curve"),
    E(1, "Curve 1 (P4-13 to P4-16)"), E(2, "Curve 2 (P4-18 to P4-21)"), E(3, "Curve 3 (P4-23 to P4-26)"),
};
// The digits cover the same three inputs in the same order as P4_33_opt. A setting of 10 sends AI2
// to 0.0% below its minimum input, while the other two keep the setting of the minimum input.
inline constexpr BiOpt P4_34_opt[] = {
    T("Units digit: AI1 below minimum input"),
    E(0, "Setting of the minimum input"),
    E(1, "0.0%"),
    T("Tens digit: AI2 below minimum input"),
    E(0, "Setting of the minimum input"),
    E(1, "0.0%"),
    T("Hundreds digit: keypad potentiometer below minimum input"),
    E(0, "Setting of the minimum input"),
    E(1, "0.0%"),
};
// One digit per terminal, X1 first. With X1 as the units digit, as in the other digit lists, 10010
// makes X2 and X5 active low and leaves the rest active high.
inline constexpr BiOpt P4_38_opt[] = {
    T("X1"), E(0, "Active high"), E(1, "Active low"), T("X2"), E(0, "Active high"), E(1, "Active low"),
    T("X3"), E(0, "Active high"), E(1, "Active low"), T("X4"), E(0, "Active high"), E(1, "Active low"),
    T("X5"), E(0, "Active high"), E(1, "Active low"),
};
// X6 has its own parameter. As a sixth decimal digit it could take the value to 111111, more than
// the 65535 that 16 bits can hold.
inline constexpr BiOpt P4_39_opt[] = {T("X6"), E(0, "Active high"), E(1, "Active low")};

// All six X rows share xFunction_opt, so a change to that list reaches every terminal; the pulse
// input, option 30, is offered on each although its text limits it to X5. The list skips 31, 41
// and 42, so options must be matched by number, not by position. The curve settings are signed,
// -100.0 % to 100.0 %. P4-30 takes its lower limit from P4-28, which is copied from the LX210.
// Delay times reach 3600.0 S and exist for X1 to X3.
inline constexpr auto P4_own = std::to_array<RowSpec>({
    H(0xF4, "输入端子", "Input Terminals"),
    O(0xF4, 0, "X1端子功能选择", "X1 terminal function selection", "Hex", options<xFunction_opt>),
    O(0xF4, 1, "X2端子功能选择", "X2 terminal function selection", "Hex", options<xFunction_opt>),
    O(0xF4, 2, "X3端子功能选择", "X3 terminal function selection", "Hex", options<xFunction_opt>),
    O(0xF4, 3, "X4端子功能选择", "X4 terminal function selection", "Hex", options<xFunction_opt>),
    O(0xF4, 4, "X5端子功能选择", "X5 terminal function selection", "Hex", options<xFunction_opt>),
    O(0xF4, 5, "", "X6 terminal function selection", "Hex", options<xFunction_opt>),
    P(0xF4, 10, "X滤波时间", "X filter time", "0.001", 0, 1000, "S"),
    O(0xF4, 11, "端子命令方式", "Terminal command mode", "Hex", options<P4_11_opt>),
    S(0xF4, 14, "AI曲线1最小输入对应设定", "AI curve 1 minimum input setting", "0.1", -1000, 1000, "%"),
    S(0xF4, 16, "AI曲线1最大输入对应设定", "AI curve 1 maximum input setting", "0.1", -1000, 1000, "%"),
    S(0xF4, 19, "AI曲线2最小输入对应设定", "AI curve 2 minimum input setting", "0.1", -1000, 1000, "%"),
    S(0xF4, 21, "AI曲线2最大输入对应设定", "AI curve 2 maximum input setting", "0.1", -1000, 1000, "%"),
    S(0xF4, 24, "AI曲线3最小输入对应设定", "AI curve 3 minimum input setting", "0.1", -1000, 1000, "%"),
    S(0xF4, 26, "AI曲线3最大输入对应设定", "AI curve 3 maximum input setting", "0.1", -1000, 1000, "%"),
    P(0xF4, 27, "键盘电位器滤波时间", "Keypad potentiometer filter time", "0.01", 0, 1000, "S"),
    S(0xF4, 29, "PULSE最小输入对应设定", "Pulse minimum input setting", "0.1", -1000, 1000, "%"),
    P(0xF4, 30, "PULSE最大输入", "Pulse maximum input", "0.01", refMin(0xF4, 28), 5000, "KHz"),
    S(0xF4, 31, "PULSE最大输入对应设定", "Pulse maximum input setting", "0.1", -1000, 1000, "%"),
    O(0xF4, 33, "AI曲线选择", "AI curve selection", "Dec", options<P4_33_opt>),
    O(0xF4, 34, "AI低于最小输入设定选择", "Setting for AI below minimum input", "Dec", options<P4_34_opt>),
    P(0xF4, 35, "X1延迟时间", "X1 delay time", "0.1", 0, 36000, "S"),
    P(0xF4, 36, "X2延迟时间", "X2 delay time", "0.1", 0, 36000, "S"),
    P(0xF4, 37, "X3延迟时间", "X3 delay time", "0.1", 0, 36000, "S"),
    O(0xF4, 38, "X端子有效模式选择1", "X valid mode selection 1", "Dec", options<P4_38_opt>),
    O(0xF4, 39, "X端子有效模式选择2", "X valid mode selection 2", "Dec", options<P4_39_opt>),
});
// Each AI curve is put together from both tables: for curve 1, rows 13 and 15 come from the LX210
// and rows 14 and 16 from P4_own. Only the sort brings the four of them next to each other.
inline constexpr auto P4 = withLX210<P4_own, lx210::P4, 12, 13, 15, 17, 18, 20, 22, 23, 25, 28, 32>();

// ---- P5 Output terminals ------------------------------------------------------------
inline constexpr BiOpt doFunction_opt[] = {
    T(),
    E(0, "No output"),
    E(1, "Inverter running"),
    E(2, "Fault output (stop)"),
    E(3, "FREQ level detection FDT1 output"),
    E(4, "FREQ reached"),
    E(5, "Zero-speed running (no output at stop)"),
    E(6, "Motor overload pre-warning"),
    E(7, "Inverter overload pre-warning"),
    E(8, "Set count value reached"),
    E(9, "Designated count value reached"),
    E(10, "Length reached"),
    E(11, "Simple PLC cycle completed"),
    E(12, "Accumulative running time reached"),
    E(13, "FREQ limited"),
    E(14, "Torque limited"),
    E(15, "Ready for running"),
    E(16, "AI1 larger than AI2"),
    E(17, "Upper limit FREQ reached"),
    E(18, "Lower limit FREQ reached (no output at stop)"),
    E(19, "Undervoltage state output"),
    E(20, "Communication setting"),
    E(23, "Zero-speed running 2 (output at stop)"),
    E(24, "Accumulative power-on time reached"),
    E(25, "FREQ level detection FDT2 output"),
    E(26, "FREQ 1 reached"),
    E(27, "FREQ 2 reached"),
    E(28, "Current 1 reached"),
    E(29, "Current 2 reached"),
    E(30, "Timing reached"),
    E(31, "AI1 input out of limits"),
    E(32, "Load lost"),
    E(33, "Reverse running"),
    E(34, "Zero current state"),
    E(35, "Module temperature reached"),
    E(36, "Output current limit exceeded"),
    E(37, "Lower limit FREQ reached (output at stop)"),
    E(38, "Alarm output"),
    E(39, "Motor overheat warning"),
    E(40, "Current running time reached"),
    E(41, "Fault output (no output on coast-to-stop fault or undervoltage)"),
};
// Shared by FMP, AO1 and AO2. Some quantities appear twice with a different scale or sign: output
// current is both 2 and 14, where 14 fixes 100.0% at 1000.0 A, and torque is absolute in 3 but
// signed as the actual value in 16.
inline constexpr BiOpt aoFunction_opt[] = {
    T(),
    E(0, "Running FREQ"),
    E(1, "Set FREQ"),
    E(2, "Output current"),
    E(3, "Output torque (absolute value)"),
    E(4, "Output power"),
    E(5, "Output voltage"),
    E(6, "Pulse input (100.0% = 100.0 kHz)"),
    E(7, "AI1"),
    E(8, "AI2"),
    E(9, "Keypad potentiometer"),
    E(10, "Length"),
    E(11, "Count value"),
    E(12, "Communication setting"),
    E(13, "Motor speed"),
    E(14, "Output current (100.0% = 1000.0 A)"),
    E(15, "Output voltage (100.0% = 1000.0 V)"),
    E(16, "Output torque (actual value)"),
};
// The digits follow the order of P5-01 and P5-02. A setting of 10 inverts relay 1 and leaves FMR
// on positive logic.
inline constexpr BiOpt P5_22_opt[] = {
    T("Units digit: FMR"),    E(0, "Positive logic"), E(1, "Negative logic"),
    T("Tens digit: relay 1"), E(0, "Positive logic"), E(1, "Negative logic"),
};

// P5-01 and P5-02 choose from the on/off functions, while P5-06 to P5-08 choose from the analogue
// quantities, so the same number means different things in the two sets. The FMP maximum starts at
// 1, not 0, and runs from 0.01 to 100.00 KHz. Both zero offsets are signed, -100.0 % to 100.0 %.
inline constexpr auto P5_own = std::to_array<RowSpec>({
    H(0xF5, "输出端子", "Output Terminals"),
    O(0xF5, 1, "FMR输出功能选择", "FMR output function selection", "Hex", options<doFunction_opt>),
    O(0xF5, 2, "控制板继电器功能选择(TA-TB-TC)", "Relay 1 output function selection (TA-TB-TC)", "Hex",
      options<doFunction_opt>),
    O(0xF5, 6, "FMP输出功能选择", "FMP output function selection", "Hex", options<aoFunction_opt>),
    O(0xF5, 7, "AO1输出功能选择", "AO1 output function selection", "Hex", options<aoFunction_opt>),
    O(0xF5, 8, "", "AO2 output function selection", "Hex", options<aoFunction_opt>),
    P(0xF5, 9, "FMP输出最大频率", "FMP output maximum FREQ", "0.01", 1, 10000, "KHz"),
    S(0xF5, 10, "AO1零偏系数", "AO1 zero offset coefficient", "0.1", -1000, 1000, "%"),
    S(0xF5, 20, "", "AO2 zero offset coefficient", "0.1", -1000, 1000, "%"),
    O(0xF5, 22, "", "Output terminal valid state selection", "Dec", options<P5_22_opt>),
});
inline constexpr auto P5 = withLX210<P5_own, lx210::P5, 0, 11, 17, 18>();

// ---- P6 Start/stop control ----------------------------------------------------------
inline constexpr BiOpt P6_00_opt[] = {
    T(),
    E(0, "Direct start"),
    E(1, "Speed tracking restart"),
    E(2, "Pre-excited start"),
};
// Sets where the speed search of P6-00 option 1 begins.
inline constexpr BiOpt P6_01_opt[] = {
    T(),
    E(0, "From the FREQ at stop"),
    E(1, "From zero speed"),
    E(2, "From maximum FREQ"),
};

// Steps differ between neighbouring rows, so limits cannot be compared directly: 1000 is 10.00 Hz
// in P6-03 but 100.0 S in P6-04, and 100 in P6-05 is a whole 100 %. P6-11 follows P0-10 as its
// upper limit.
inline constexpr auto P6_own = std::to_array<RowSpec>({
    H(0xF6, "启停控制", "Start/Stop Control"),
    O(0xF6, 0, "启动方式", "Start mode", "Hex", options<P6_00_opt>),
    O(0xF6, 1, "转速跟踪方式", "Speed tracking mode", "Hex", options<P6_01_opt>),
    P(0xF6, 2, "转速跟踪快慢", "Speed tracking speed", "", 1, 100, ""),
    P(0xF6, 3, "启动频率", "Start FREQ", "0.01", 0, 1000, "Hz"),
    P(0xF6, 4, "启动频率保持时间", "Start FREQ holding time", "0.1", 0, 1000, "S"),
    P(0xF6, 5, "启动直流制动电流", "Start DC braking current", "", 0, 100, "%"),
    P(0xF6, 6, "启动直流制动时间", "Start DC braking time", "0.1", 0, 1000, "S"),
    P(0xF6, 11, "停机直流制动起始频率", "Initial FREQ of stop DC braking", "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xF6, 15, "制动使用率", "Braking use ratio", "", 0, 100, "%"),
    P(0xF6, 18, "", "Speed tracking current", "", 30, 200, "%"),
    P(0xF6, 21, "", "Demagnetization time", "0.01", 0, 500, "S"),
});
// Rows 7 to 10 and 12 to 14 fill the gaps that P6_own leaves around row 11.
inline constexpr auto P6 = withLX210<P6_own, lx210::P6, 7, 8, 9, 10, 12, 13, 14>();

// ---- P7 Keypad and LED display ------------------------------------------------------
inline constexpr BiOpt P7_01_opt[] = {
    T(),
    E(0, "MF.K key disabled"),
    E(1, "Switchover between operation panel control and remote control"),
    E(2, "Switchover between forward and reverse rotation"),
    E(3, "Forward jog"),
    E(4, "Reverse jog"),
};
inline constexpr BiOpt P7_02_opt[] = {
    T(),
    E(0, "STOP/RESET key enabled only in operation panel control"),
    E(1, "STOP/RESET key enabled in any command channel"),
};
// Entries stand in bit order, so the position in the array and the number in the text must agree;
// a new entry in the middle would shift all those after it. The 16 names use up the word. Showing
// only running frequency and output current means bits 0 and 4: 1 + 16 = 17.
inline constexpr std::array<std::string_view, 16> P7_03_bits = {
    "Bit00: Running FREQ 1 (Hz)",
    "Bit01: Set FREQ (Hz)",
    "Bit02: Bus voltage (V)",
    "Bit03: Output voltage (V)",
    "Bit04: Output current (A)",
    "Bit05: Output power (kW)",
    "Bit06: Output torque (%)",
    "Bit07: X input state",
    "Bit08: DO output state",
    "Bit09: AI1 voltage (V)",
    "Bit10: AI2 voltage (V)/current (mA)",
    "Bit11: Keypad potentiometer voltage (V)",
    "Bit12: Count value",
    "Bit13: Length value",
    "Bit14: Load speed display",
    "Bit15: PID setting",
};
inline constexpr auto P7_03_opt = displayBits(P7_03_bits);
// Carries on from P7_03_bits in a second word, with the bits counted from 0 again. The pulse
// frequency is here twice, in kHz as bit 2 and in Hz as bit 11.
inline constexpr std::array<std::string_view, 16> P7_04_bits = {
    "Bit00: PID feedback",
    "Bit01: PLC stage",
    "Bit02: Pulse input FREQ (kHz)",
    "Bit03: Running FREQ 2 (Hz)",
    "Bit04: Remaining running time",
    "Bit05: AI1 voltage before correction (V)",
    "Bit06: AI2 voltage before correction (V)",
    "Bit07: Keypad potentiometer voltage before correction (V)",
    "Bit08: Linear speed",
    "Bit09: Current power-on time (h)",
    "Bit10: Current running time (min)",
    "Bit11: Pulse input FREQ (Hz)",
    "Bit12: Communication setting value",
    "Bit13: Encoder feedback speed (Hz)",
    "Bit14: Master FREQ X display (Hz)",
    "Bit15: Auxiliary FREQ Y display (Hz)",
};
inline constexpr auto P7_04_opt = displayBits(P7_04_bits);
// The stop display has its own bit layout: bus voltage is bit 1 here but bit 2 in P7-03, so a mask
// cannot be copied from one to the other. There are 13 names, which leaves bits 13 to 15 without a
// text.
inline constexpr std::array<std::string_view, 13> P7_05_bits = {
    "Bit00: Set FREQ (Hz)",
    "Bit01: Bus voltage (V)",
    "Bit02: X input state",
    "Bit03: DO output state",
    "Bit04: AI1 voltage (V)",
    "Bit05: AI2 voltage (V)/current (mA)",
    "Bit06: Keypad potentiometer voltage (V)",
    "Bit07: Count value",
    "Bit08: Length value",
    "Bit09: PLC stage",
    "Bit10: Load speed",
    "Bit11: PID setting",
    "Bit12: Pulse input FREQ (kHz)",
};
inline constexpr auto P7_05_opt = displayBits(P7_05_bits);
// Two digits of one word. The option values carry the digit's weight, so the
// sum the value dialog composes from both lists is the word the drive expects.
inline constexpr BiOpt P7_12_opt[] = {
    T("Units digit: decimal places of U0-14"),
    E(0, "0 decimal places"),
    E(1, "1 decimal place"),
    E(2, "2 decimal places"),
    E(3, "3 decimal places"),
    T("Tens digit: decimal places of U0-19 and U0-29"),
    E(10, "1 decimal place"),
    E(20, "2 decimal places"),
};

// The three display rows are marked "Bit" because any number of their options can be on at once.
// P7-12 is not marked "Dec" like the other digit settings, since its options already contain their
// weight: three decimals for U0-14 and two for U0-19 and U0-29 give 3 + 20 = 23.
inline constexpr auto P7_own = std::to_array<RowSpec>({
    H(0xF7, "键盘与显示", "Keypad Control And LED Display"),
    O(0xF7, 1, "MF.K键功能选择", "MF.K key function selection", "Hex", options<P7_01_opt>),
    O(0xF7, 2, "STOP/RESET键停机功能", "STOP/RESET key function", "Hex", options<P7_02_opt>),
    O(0xF7, 3, "LED运行显示参数1", "LED running display parameters 1", "Bit", options<P7_03_opt>),
    O(0xF7, 4, "LED运行显示参数2", "LED running display parameters 2", "Bit", options<P7_04_opt>),
    O(0xF7, 5, "LED停机显示参数", "LED stop display parameters", "Bit", options<P7_05_opt>),
    O(0xF7, 12, "负载速度显示小数点位数", "Decimal places of load speed display", "Hex", options<P7_12_opt>),
});
// Row 6 is appended behind row 12 and moves ahead of it with a single swap.
inline constexpr auto P7 = withLX210<P7_own, lx210::P7, 6>();

}  // namespace vdx::dsl::lx350s
