/*
 * Builds the LX220 parameter groups at compile time by joining runs of LX210 rows with short runs
 * declared here, while B2 to B5 are written whole with their headers. The order of the arguments
 * to concat is the order of the parameters, so a new run has to go where its numbers belong.
 * Option lists stand before the rows that use them. Numeric limits are raw counts of the row's
 * step, while refMin and refMax name another parameter as the limit. The finished groups are then
 * joined into the model's row table.
 */
#pragma once
// LX220 parameter groups. LX220 is the LX210 with a wider frequency range and
// more functions: every parameter it shares with LX210 is taken from the LX210
// runs, and only the rows of its own are written here. Those rows (and the
// headers of groups B2 to B5) carry no Chinese name yet.

#include <array>

#include "models/VDX_LX210_groups_a.h"
#include "models/VDX_LX210_groups_b.h"
#include "models/table_dsl.h"

namespace vdx::dsl::lx220 {

using lx210::disabledEnabled_opt;
using lx210::E;

// ---- P0 Basic function group ------------------------------------------------

inline constexpr BiOpt P0_28_opt[] = {
    T(),
    E(0, "Modbus protocol"),
    E(1, "PROFIBUS-DP bridge"),
    E(2, "CANopen bridge"),
};

// LX220 runs up to 600.00 Hz.
inline constexpr auto P0_10 = std::to_array<RowSpec>({
    P(0xF0, 10, "", "Max. frequency", "0.01", 5000, 60000, "Hz"),
});
// A run of one row is still an array, so that concat can join it like the longer ones.
inline constexpr auto P0_28 = std::to_array<RowSpec>({
    O(0xF0, 28, "", "Serial communication protocol", "Hex", options<P0_28_opt>),
});

// The LX210 group is taken in two runs, 01 to 09 and 11 to 27, which leaves out its row 10 and
// makes room for the wider one above. Taking lx210::P0 whole would list P0-10 twice. No header is
// written here, so it has to come with the first LX210 run.
inline constexpr auto P0 = concat(lx210::P0_01_09, P0_10, lx210::P0_11_27, P0_28);

// ---- P2 Vector control ------------------------------------------------------

inline constexpr BiOpt P2_11_opt[] = {
    T(),
    E(0, "Set by P2-12"),
    E(1, "AI1"),
    E(2, "AI2"),
    E(3, "AI3"),
    E(4, "Pulse setting (DI5)"),
    E(5, "Communication setting"),
    E(6, "MIN(AI1,AI2)"),
    E(7, "MAX(AI1,AI2)"),
};

// Option 0 of P2-11 hands the limit over to P2-12, so the two rows belong together. P2-12 counts
// in steps of 0.1, so 2000 is 200.0 %.
inline constexpr auto P2_11_12 = std::to_array<RowSpec>({
    O(0xF2, 11, "", "Torque upper limit source in speed control mode (regenerative)", "Hex", options<P2_11_opt>),
    P(0xF2, 12, "", "Digital setting of torque upper limit in speed control mode (regenerative)", "0.1", 0, 2000, "%"),
});
// Raw limits in steps of 0.1: P2-18 runs from 100.0 % to 120.0 % and P2-21 from 50.0 % to 200.0 %.
// Numbers 19 and 20 have no row in this run.
inline constexpr auto P2_18_21 = std::to_array<RowSpec>({
    P(0xF2, 18, "", "Maximum output voltage coefficient", "0.1", 1000, 1200, "%"),
    P(0xF2, 21, "", "Maximum torque coefficient of field weakening area", "0.1", 500, 2000, "%"),
});

// Own and LX210 runs alternate here; swapping two arguments would put the numbers out of order.
inline constexpr auto P2 = concat(lx210::P2_00_10, P2_11_12, lx210::P2_13_17, P2_18_21);

// ---- P4 Input terminals -----------------------------------------------------

inline constexpr BiOpt P4_41_opt[] = {
    T("Units digit: AI1 input type"), E(0, "Voltage input (0 V to 10 V)"), E(1, "Current input (0 mA to 20 mA)"),
    T("Tens digit: AI2 input type"),  E(0, "Voltage input (0 V to 10 V)"), E(1, "Current input (0 mA to 20 mA)"),
};
// Each titled T() opens a new digit and the numbering starts again at 0, so an option's number
// means something only together with its digit. A setting of 10 reads as tens 1 and units 0: not
// reversible, cleared at stop.
inline constexpr BiOpt P4_44_opt[] = {
    T("Units digit: action at stop"),    E(0, "Cleared at stop"), E(1, "Retained at stop"), T("Tens digit: direction"),
    E(0, "Reversible (may cross zero)"), E(1, "Not reversible"),
};

// Both rows use "Dec" because their options are decimal digits of one value, unlike the
// single-choice rows marked "Hex".
inline constexpr auto P4_41_44 = std::to_array<RowSpec>({
    O(0xF4, 41, "", "AI input signal type", "Dec", options<P4_41_opt>),
    O(0xF4, 44, "", "Terminal UP/DOWN setting property", "Dec", options<P4_44_opt>),
});

// The lx210:: prefix is needed: a bare P4 in this initializer would name the constant being
// defined, not the LX210 group. The same holds for P7, P8 and PD below.
inline constexpr auto P4 = concat(lx210::P4, P4_41_44);

// ---- P5 Output terminals ----------------------------------------------------

// AO1 output range; the AO1 trim itself lives in group B3.
inline constexpr auto P5_27_30 = std::to_array<RowSpec>({
    P(0xF5, 27, "", "AO1 output lower limit", "0.1", 0, refMax(0xF5, 29), "%"),
    P(0xF5, 28, "", "AO1 output voltage at lower limit", "0.01", 0, 1000, "V"),
    P(0xF5, 29, "", "AO1 output upper limit", "0.1", refMin(0xF5, 27), 1000, "%"),
    P(0xF5, 30, "", "AO1 output voltage at upper limit", "0.01", 0, 1000, "V"),
});

// The numbering jumps from 09 to 17, so nothing the LX210 may have in between enters this group.
// In the last run P5-27 and P5-29 name each other as limits, which ties the lower limit to stay at
// or below the upper one.
inline constexpr auto P5 = concat(lx210::P5_00_09, lx210::P5_17_23, P5_27_30);

// ---- P7 Keypad control and LED display --------------------------------------

inline constexpr auto P7_15_36 = std::to_array<RowSpec>({
    P(0xF7, 15, "", "Keypad potentiometer minimum frequency", "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xF7, 16, "", "Keypad potentiometer maximum frequency", "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xF7, 19, "", "Keypad potentiometer filter time", "0.01", 0, 1000, "S"),
    P(0xF7, 20, "", "Keypad UP/DOWN frequency step", "0.01", 1, 1000, "Hz"),
    S(0xF7, 24, "", "Inverter module heatsink temperature", "", -20, 120, "℃"),
    P(0xF7, 25, "", "Current power-on time", "0.1", 0, 65000, "min"),
    P(0xF7, 27, "", "Performance software version", "0.01", 0, 65535, ""),
    P(0xF7, 28, "", "Function software version", "0.01", 0, 65535, ""),
    P(0xF7, 29, "", "Current running time", "0.1", 0, 65000, "min"),
    P(0xF7, 32, "", "Output power correction coefficient", "0.1", 0, 2000, "%"),
    P(0xF7, 33, "", "Linear speed display coefficient", "0.1", 1, 65000, ""),
    P(0xF7, 36, "", "Keypad automatic lock time", "0.1", 0, 6000, "min"),
});

// The added rows start at 15, so this order is ascending only as long as the LX210 group ends
// below that number.
inline constexpr auto P7 = concat(lx210::P7, P7_15_36);

// ---- P8 Auxiliary functions -------------------------------------------------

inline constexpr auto P8_55_56 = std::to_array<RowSpec>({
    P(0xF8, 55, "", "Emergency stop deceleration time", "0.1", 0, 65000, "S"),
    P(0xF8, 56, "", "Zero-speed detection frequency", "0.01", 0, refMax(0xF0, 10), "Hz"),
});

// P8-56 takes its upper limit from P0-10, so its range grows and shrinks with the maximum
// frequency.
inline constexpr auto P8 = concat(lx210::P8, P8_55_56);

// ---- PD Communication -------------------------------------------------------

inline constexpr BiOpt PD_14_opt[] = {
    T(), E(0, "125 kbps"), E(1, "250 kbps"), E(2, "500 kbps"), E(3, "1 Mbps"),
};

// P0-10 is the ceiling for both frequency limits, PD-10 and PD-11. The offset in PD-08 is signed:
// -2000 to 2000 in steps of 0.1 is -200.0 % to 200.0 %. PD-17 borrows the LX210 list for loss of
// communication, so a change to that list shows up here too.
inline constexpr auto PD_08_17 = std::to_array<RowSpec>({
    P(0xFD, 8, "", "Communication setting offset", "0.1", -2000, 2000, "%"),
    P(0xFD, 10, "", "Communication frequency setting upper limit", "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xFD, 11, "", "Communication frequency setting lower limit", "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xFD, 13, "", "Expansion card communication address", "", 0, 127, ""),
    O(0xFD, 14, "", "Expansion card baud rate", "Hex", options<PD_14_opt>),
    P(0xFD, 15, "", "Expansion card communication timeout", "0.1", 0, 600, "S"),
    O(0xFD, 17, "", "Action upon expansion card communication interruption", "Hex",
      options<lx210::communicationLoss_opt>),
});

inline constexpr auto PD = concat(lx210::PD, PD_08_17);

// ---- A5 Control optimization (without A5.05 and A5.07 of LX210) -------------

inline constexpr auto A5 = concat(lx210::A5_00_04, lx210::A5_06, lx210::A5_08_09);

// ---- B2 Optimization --------------------------------------------------------

inline constexpr auto B2 = std::to_array<RowSpec>({
    H(0xB2, "", "Optimization parameter"),
    O(0xB2, 1, "", "Overmodulation", "Hex", options<disabledEnabled_opt>),
    S(0xB2, 2, "", "Low-frequency torque compensation", "0.1", -500, 500, "%"),
    S(0xB2, 3, "", "Output voltage offset compensation", "0.01", -1000, 1000, "V"),
});

// ---- B3 AI/AO correction: two points per channel, measured against shown ---

inline constexpr auto B3 = std::to_array<RowSpec>({
    H(0xB3, "", "AIAO correction parameters"),
    P(0xB3, 0, "", "AI1 measured voltage 1", "0.001", -9999, 10000, "V"),
    P(0xB3, 1, "", "AI1 displayed voltage 1", "0.001", -9999, 10000, "V"),
    P(0xB3, 2, "", "AI1 measured voltage 2", "0.001", -9999, 10000, "V"),
    P(0xB3, 3, "", "AI1 displayed voltage 2", "0.001", -9999, 10000, "V"),
    P(0xB3, 12, "", "AO1 target voltage 1", "0.001", -9999, 10000, "V"),
    P(0xB3, 13, "", "AO1 measured voltage 1", "0.001", -9999, 10000, "V"),
    P(0xB3, 14, "", "AO1 target voltage 2", "0.001", -9999, 10000, "V"),
    P(0xB3, 15, "", "AO1 measured voltage 2", "0.001", -9999, 10000, "V"),
});

// ---- B4 Master/slave control ------------------------------------------------

inline constexpr BiOpt B4_01_opt[] = {T(), E(0, "Master"), E(1, "Slave")};
inline constexpr BiOpt B4_02_opt[] = {T(), E(0, "Not follow"), E(1, "Follow")};
inline constexpr BiOpt B4_04_opt[] = {T(), E(0, "Frequency reference"), E(1, "Torque reference")};

// The sending interval starts at 1, not 0, which gives 0.001 S to 10.000 S and rules out a zero
// interval. The gain may be negative: -5000 to 5000 in steps of 0.01 is -50.00 to 50.00. The slave
// fault that the LX220 fault list adds belongs to this group.
inline constexpr auto B4 = std::to_array<RowSpec>({
    H(0xB4, "", "Master/slave control parameters"),
    O(0xB4, 0, "", "Master/slave control", "Hex", options<disabledEnabled_opt>),
    O(0xB4, 1, "", "Master/slave selection", "Hex", options<B4_01_opt>),
    O(0xB4, 2, "", "Slave follows master command", "Hex", options<B4_02_opt>),
    P(0xB4, 3, "", "Master data sending interval", "0.001", 1, 10000, "S"),
    O(0xB4, 4, "", "Usage of data received by slave", "Hex", options<B4_04_opt>),
    P(0xB4, 5, "", "Zero offset of data received by slave", "0.1", -1000, 1000, "%"),
    P(0xB4, 6, "", "Gain of data received by slave", "0.01", -5000, 5000, ""),
    P(0xB4, 7, "", "Master/slave communication interruption detection time", "0.1", 0, 100, "S"),
    P(0xB4, 8, "", "Master/slave speed deviation detection level", "0.1", 0, 1000, "%"),
});

// ---- B5 Brake function ------------------------------------------------------

inline constexpr auto B5 = std::to_array<RowSpec>({
    H(0xB5, "", "Brake function parameters"),
    O(0xB5, 0, "", "Brake control", "Hex", options<disabledEnabled_opt>),
    P(0xB5, 1, "", "Brake release frequency", "0.01", 0, 2000, "Hz"),
    P(0xB5, 2, "", "Brake release current", "0.1", 0, 2000, "%"),
    P(0xB5, 3, "", "Brake release delay time", "0.001", 0, 10000, "S"),
    P(0xB5, 4, "", "Brake closing frequency", "0.01", 0, 2000, "Hz"),
    P(0xB5, 5, "", "Brake closing delay time", "0.001", 0, 10000, "S"),
    P(0xB5, 6, "", "Brake closing holding time", "0.1", 0, 1000, "S"),
});

}  // namespace vdx::dsl::lx220
