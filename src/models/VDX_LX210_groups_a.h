/*
 * Builds the first parameter tables of the drive as compile-time constants. Each group starts with
 * its option lists, and its rows then refer to those lists by name or give a numeric range. A list
 * is a template argument of options, so it must be a constant declared ahead of the table using
 * it. Limits are integers counted in the row's resolution: 5000 with 0.01 Hz reads 50.00 Hz. A
 * limit may instead point at another row by group code and number, which ties rows and groups
 * together. P0, P2 and P5 are joined from runs, the other groups are single arrays.
 */
#pragma once
// LX210 parameter groups P0 to P7. LX220 is built from the same runs wherever
// it has the same parameter (see VDX_LX220_groups.h), so a run is split where
// LX220 inserts or drops rows; each run is named after the numbers it holds.
// These models have no Chinese twin: option texts are English only.

#include <array>
#include <cstddef>
#include <string_view>

#include "models/table_dsl.h"

namespace vdx::dsl::lx210 {

// An option with an English text only.
constexpr BiOpt E(int32_t value, std::string_view en) {
    // The members are filled by position, so number, English text and the empty third slot must
    // stay in this order. A string_view does not own its characters; the callers here pass string
    // literals, which live as long as the program.
    return BiOpt{value, en, {}};
}

// "Bit" option groups of a display selection: one group per bit, titled with
// the item the bit shows, each offering "Not displayed" and "Displayed".
template <std::size_t N>
constexpr std::array<BiOpt, 3 * N> displayBits(const std::array<std::string_view, N>& titles) {
    // The array is value-initialised so that no element is indeterminate when it is returned in a
    // constant expression. The loop then overwrites all 3 * N slots: 16 titles give 48 entries, 13
    // give 39.
    std::array<BiOpt, 3 * N> out{};
    // The index is also the bit position, so the titles must be listed from bit 0 upwards without
    // a gap. Nothing here reads the bit number written inside a title.
    for (std::size_t i = 0; i < N; ++i) {
        // Each bit takes three neighbouring slots. For bit 2 the title lands in slot 6, "Not
        // displayed" in slot 7 and "Displayed" in slot 8.
        out[3 * i] = T(titles[i]);
        // These numbers are the state of the single bit, not its weight in the word: bit 15 also
        // gets 0 and 1 here, not 32768. Which bit is meant follows from the place of the group.
        out[3 * i + 1] = E(0, "Not displayed");
        out[3 * i + 2] = E(1, "Displayed");
    }
    return out;
}

// ---- option lists shared by several parameters --------------------------------

inline constexpr BiOpt disabledEnabled_opt[] = {T(), E(0, "Disabled"), E(1, "Enabled")};

// Main frequency source X and auxiliary frequency source Y.
inline constexpr BiOpt frequencySource_opt[] = {
    T(),
    E(0, "Digital setting (P0-08, UP/DOWN modifiable, not retentive at power failure)"),
    E(1, "Digital setting (P0-08, UP/DOWN modifiable, retentive at power failure)"),
    E(2, "AI1"),
    E(3, "AI2"),
    E(4, "AI3"),
    E(5, "Pulse setting (DI5)"),
    E(6, "Multi-reference"),
    E(7, "Simple PLC"),
    E(8, "PID"),
    E(9, "Communication given"),
};

// Functions of the digital inputs DI1 to DI5.
inline constexpr BiOpt diFunction_opt[] = {
    T(),
    E(0, "No function"),
    E(1, "Forward RUN (FWD)"),
    E(2, "Reverse RUN (REV)"),
    E(3, "Three-line control"),
    E(4, "Forward JOG (FJOG)"),
    E(5, "Reverse JOG (RJOG)"),
    E(6, "Terminal UP"),
    E(7, "Terminal DOWN"),
    E(8, "Coast to stop"),
    E(9, "Fault reset (RESET)"),
    E(10, "RUN pause"),
    E(11, "Normally open (NO) input of external fault"),
    E(12, "Multi-reference terminal 1"),
    E(13, "Multi-reference terminal 2"),
    E(14, "Multi-reference terminal 3"),
    E(15, "Multi-reference terminal 4"),
    E(16, "Terminal 1 for acceleration/deceleration time selection"),
    E(17, "Terminal 2 for acceleration/deceleration time selection"),
    E(18, "Frequency source switchover"),
    E(19, "UP and DOWN setting clear (terminal, operation panel)"),
    E(20, "Command source switchover terminal 1"),
    E(21, "Acceleration/Deceleration prohibited"),
    E(22, "PID pause"),
    E(23, "PLC status reset"),
    E(24, "Swing pause"),
    E(25, "Counter input"),
    E(26, "Counter reset"),
    E(27, "Length count input"),
    E(28, "Length reset"),
    E(29, "Torque control prohibited"),
    E(30, "Pulse input (enabled only for DI5)"),
    E(32, "Immediate DC braking"),
    E(33, "Normally closed (NC) input of external fault"),
    E(34, "Frequency modification forbidden"),
    E(35, "Reverse PID action direction"),
    E(36, "External STOP terminal 1"),
    E(37, "Command source switchover terminal 2"),
    E(38, "PID integral pause"),
    E(39, "Switchover between main frequency source X and preset frequency"),
    E(40, "Switchover between auxiliary frequency source Y and preset frequency"),
    E(43, "PID parameter switchover"),
    E(46, "Speed control/Torque control switchover"),
    E(47, "Emergency stop"),
    E(48, "External STOP terminal 2"),
    E(49, "Deceleration DC braking"),
    E(50, "Clear the current running time"),
    E(51, "Switchover between two-line mode and three-line mode"),
};

// Functions of the switching outputs FMR, relay and DO1.
inline constexpr BiOpt doFunction_opt[] = {
    T(),
    E(0, "No output"),
    E(1, "AC drive running"),
    E(2, "Fault output (stop)"),
    E(3, "Frequency-level detection FDT1 output"),
    E(4, "Frequency reached"),
    E(5, "Zero-speed running (no output at stop)"),
    E(6, "Motor overload pre-warning"),
    E(7, "AC drive overload pre-warning"),
    E(8, "Set count value reached"),
    E(9, "Designated count value reached"),
    E(10, "Length reached"),
    E(11, "PLC cycle completed"),
    E(12, "Accumulative running time reached"),
    E(13, "Frequency limited"),
    E(14, "Torque limited"),
    E(15, "Ready for RUN"),
    E(16, "AI1 larger than AI2"),
    E(17, "Frequency upper limit reached"),
    E(18, "Frequency lower limit reached (no output at stop)"),
    E(19, "Undervoltage state output"),
    E(20, "Communication setting"),
    E(23, "Zero-speed running 2 (having output at stop)"),
    E(24, "Accumulative power-on time reached"),
    E(25, "Frequency level detection FDT2 output"),
    E(26, "Frequency 1 reached"),
    E(27, "Frequency 2 reached"),
    E(28, "Current 1 reached"),
    E(29, "Current 2 reached"),
    E(30, "Timing reached"),
    E(31, "AI1 input limit exceeded"),
    E(32, "Load becoming 0"),
    E(33, "Reverse running"),
    E(34, "Zero current state"),
    E(35, "Module temperature reached"),
    E(36, "Software current limit exceeded"),
    E(37, "Frequency lower limit reached (having output at stop)"),
    E(38, "Alarm output"),
    E(40, "Current running time reached"),
    E(41, "Fault output (no output at undervoltage)"),
};

// Quantities of the analog and pulse outputs FMP and AO1.
inline constexpr BiOpt analogOutput_opt[] = {
    T(),
    E(0, "Running frequency"),
    E(1, "Set frequency"),
    E(2, "Output current"),
    E(3, "Output torque (absolute value)"),
    E(4, "Output power"),
    E(5, "Output voltage"),
    E(6, "Pulse input (100.0% corresponds to 100.0 kHz)"),
    E(7, "AI1"),
    E(8, "AI2"),
    E(9, "AI3"),
    E(10, "Length"),
    E(11, "Count value"),
    E(12, "Communication setting"),
    E(13, "Motor rotational speed"),
    E(14, "Output current (100.0% corresponds to 1000.0 A)"),
    E(15, "Output voltage (100.0% corresponds to 1000.0 V)"),
    E(16, "Output torque (actual value)"),
};

// ---- P0 Basic function group ------------------------------------------------

inline constexpr BiOpt P0_01_opt[] = {
    T(),
    E(0, "Sensorless flux vector control (SVC)"),
    E(2, "Voltage/Frequency (V/F) control"),
};
// The number of an option is written out with it and does not follow from its place in the list.
// That is why P0_01_opt can jump from 0 to 2 while this list runs without a gap.
inline constexpr BiOpt P0_02_opt[] = {
    T(),
    E(0, "Operation panel command channel (LED off)"),
    E(1, "Terminal command channel (LED on)"),
    E(2, "Communication command channel (LED flashes)"),
};
// Picks the base for the percentage in P0.06. With a maximum frequency of 50 Hz, X at 20 Hz and a
// range of 50%, option 0 gives 25 Hz and option 1 gives 10 Hz.
inline constexpr BiOpt P0_05_opt[] = {T(), E(0, "Relative to maximum frequency"), E(1, "Relative to main frequency X")};
// Two choices share one decimal number, so the option numbers restart at 0 after the second title
// and are unique only within their digit. The value 21 means units digit 1 (X and Y operation) and
// tens digit 2 (maximum of X and Y). Rows with such digit lists use the format "Dec". The tens
// digit matters for the units choices that mention the X and Y operation: 1, 3 and 4.
inline constexpr BiOpt P0_07_opt[] = {
    T("Units digit: frequency source selection"),
    E(0, "Main frequency source X"),
    E(1, "X and Y operation (relationship set by the tens digit)"),
    E(2, "Switchover between X and Y"),
    E(3, "Switchover between X and \"X and Y operation\""),
    E(4, "Switchover between Y and \"X and Y operation\""),
    T("Tens digit: X and Y operation relationship"),
    E(0, "X+Y"),
    E(1, "X-Y"),
    E(2, "Maximum of X and Y"),
    E(3, "Minimum of X and Y"),
};
inline constexpr BiOpt P0_09_opt[] = {T(), E(0, "Same direction"), E(1, "Reverse direction")};
// Do not merge this with frequencySource_opt: AI1 is number 1 here but number 2 there, and the
// pulse input is 4 instead of 5.
inline constexpr BiOpt P0_11_opt[] = {
    T(),
    E(0, "Set by P0-12"),
    E(1, "AI1"),
    E(2, "AI2"),
    E(3, "AI3"),
    E(4, "Pulse setting (DI5)"),
    E(5, "Communication setting"),
};
inline constexpr BiOpt P0_16_opt[] = {T(), E(0, "No"), E(1, "Yes")};
// Sets the weight of the stored acceleration and deceleration times. A stored 65000 is 65000 s
// with option 0, 6500.0 s with option 1 and 650.00 s with option 2; the resolution text 0.1 in
// rows P0.17 and P0.18 matches option 1.
inline constexpr BiOpt P0_19_opt[] = {T(), E(0, "1 s"), E(1, "0.1 s"), E(2, "0.01 s")};
// The numbers start at 1, so a value of 0 has no text in this list. The frequency rows of this
// group are written with the resolution 0.01, which matches option 2.
inline constexpr BiOpt P0_22_opt[] = {T(), E(1, "0.1 Hz"), E(2, "0.01 Hz")};
inline constexpr BiOpt P0_23_opt[] = {T(), E(0, "Not retentive"), E(1, "Retentive")};
// The base is the frequency the ramp time refers to. With a time of 10 s and a base of 100 Hz,
// going from 0 to 50 Hz takes 5 s; with the set frequency of 50 Hz as base it takes the full 10 s.
inline constexpr BiOpt P0_25_opt[] = {T(), E(0, "Maximum frequency (P0-10)"), E(1, "Set frequency"), E(2, "100 Hz")};
inline constexpr BiOpt P0_26_opt[] = {T(), E(0, "Running frequency"), E(1, "Set frequency")};
// Two bound sources side by side: the terminal binding in the low three bits,
// the communication binding in the next three (the value is their sum).
inline constexpr BiOpt P0_27_opt[] = {
    T("Terminal command binding frequency source"),
    E(0, "No binding"),
    E(1, "Digital setting frequency"),
    E(2, "AI1"),
    E(3, "AI2"),
    E(4, "AI3"),
    E(5, "Pulse setting (DI5)"),
    E(6, "Multi-reference"),
    E(7, "PID"),
    T("Communication command binding frequency source"),
    E(0, "No binding"),
    E(8, "Digital setting frequency"),
    E(16, "AI1"),
    E(24, "AI2"),
    E(32, "AI3"),
    E(40, "Pulse setting (DI5)"),
    E(48, "Multi-reference"),
    E(56, "PID"),
};

// Header and P0.01 to P0.09.
inline constexpr auto P0_01_09 = std::to_array<RowSpec>({
    H(0xF0, "基本参数", "Basic function group"),
    O(0xF0, 1, "第1电机控制方式", "Motor 1 control mode", "Hex", options<P0_01_opt>),
    O(0xF0, 2, "命令源选择", "Command source selection", "Hex", options<P0_02_opt>),
    O(0xF0, 3, "主频率源X选择", "Main frequency source X selection", "Hex", options<frequencySource_opt>),
    O(0xF0, 4, "辅助频率源Y选择", "Auxiliary frequency source Y selection", "Hex", options<frequencySource_opt>),
    O(0xF0, 5, "叠加时辅助频率源Y范围选择", "Range base of auxiliary frequency Y for X and Y operation", "Hex",
      options<P0_05_opt>),
    P(0xF0, 6, "叠加时辅助频率源Y范围", "Range of auxiliary frequency Y for X and Y operation", "", 0, 150, "%"),
    O(0xF0, 7, "频率源叠加选择", "Frequency source selection", "Dec", options<P0_07_opt>),
    P(0xF0, 8, "预置频率", "Preset frequency", "0.01", 0, refMax(0xF0, 10), "Hz"),
    O(0xF0, 9, "运行方向", "Rotation direction", "Hex", options<P0_09_opt>),
});

// P0.10 on its own: the maximum frequency differs between the models.
inline constexpr auto P0_10 = std::to_array<RowSpec>({
    P(0xF0, 10, "最大频率", "Max. frequency", "0.01", 5000, 32000, "Hz"),
});

// P0.11 to P0.27.
inline constexpr auto P0_11_27 = std::to_array<RowSpec>({
    O(0xF0, 11, "上限频率源", "Source of frequency upper limit", "Hex", options<P0_11_opt>),
    P(0xF0, 12, "上限频率", "Frequency upper limit", "0.01", refMin(0xF0, 14), refMax(0xF0, 10), "Hz"),
    P(0xF0, 13, "上限频率偏置", "Frequency upper limit offset", "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xF0, 14, "下限频率", "Frequency lower limit", "0.01", 0, refMax(0xF0, 12), "Hz"),
    P(0xF0, 15, "载波频率", "Carrier frequency", "0.1", 5, 160, "KHz"),
    O(0xF0, 16, "载波频率随温度调整", "Carrier frequency adjustment with temperature", "Hex", options<P0_16_opt>),
    P(0xF0, 17, "加速时间1", "Acceleration time 1", "0.1", 0, 65000, "S"),
    P(0xF0, 18, "减速时间1", "Deceleration time 1", "0.1", 0, 65000, "S"),
    O(0xF0, 19, "加减速时间单位", "Acceleration/Deceleration time unit", "Hex", options<P0_19_opt>),
    P(0xF0, 21, "叠加时辅助频率源偏置频率", "Frequency offset of auxiliary frequency source for X and Y operation",
      "0.01", 0, refMax(0xF0, 10), "Hz"),
    O(0xF0, 22, "频率指令小数点", "Frequency reference resolution", "Hex", options<P0_22_opt>),
    O(0xF0, 23, "数字设定频率停机记忆选择", "Retentive of digital setting frequency upon power failure", "Hex",
      options<P0_23_opt>),
    O(0xF0, 25, "加减速时间基准频率", "Acceleration/Deceleration time base frequency", "Hex", options<P0_25_opt>),
    O(0xF0, 26, "运行时频率指令UP/DOWN基准", "Base frequency for UP/DOWN modification during running", "Hex",
      options<P0_26_opt>),
    O(0xF0, 27, "命令源捆绑频率源", "Binding command source to frequency source", "Hex", options<P0_27_opt>),
});

// The header row sits in the first run, so that run has to come first. The result has 26 rows: the
// header with nine parameters, P0.10, and fifteen more, with no rows for numbers 20 and 24. The
// limits keep P0.14 <= P0.12 <= P0.10, and P0.10 is also a limit for rows of other groups, so its
// number must not change alone. In P0.27 the two option groups add up: AI2 for the terminal (3)
// and multi-reference for communication (48) give 51.
inline constexpr auto P0 = concat(P0_01_09, P0_10, P0_11_27);

// ---- P1 Motor 1 parameters --------------------------------------------------

inline constexpr BiOpt P1_00_opt[] = {
    T(),
    E(0, "Common asynchronous motor"),
    E(1, "Variable frequency asynchronous motor"),
};
// Static auto-tuning appears twice, as 1 and 3, with the dynamic kind between them. Keep each
// number with its text if the entries are ever reordered.
inline constexpr BiOpt P1_37_opt[] = {
    T(),
    E(0, "No auto-tuning"),
    E(1, "Static auto-tuning 1"),
    E(2, "Dynamic auto-tuning"),
    E(3, "Static auto-tuning 2 (complete)"),
};

// Row numbers are given explicitly, so the jumps from 5 to 10 and on to 37 need no filler rows.
// The rated frequency is limited by P0.10 and is itself the upper limit of P3.07; the no-load
// current is limited by the rated current in P1.03. The power range 1 to 10000 at 0.1 reads 0.1 to
// 1000.0 KW.
inline constexpr auto P1 = std::to_array<RowSpec>({
    H(0xF1, "电机参数", "Motor 1 Parameters"),
    O(0xF1, 0, "电机类型选择", "Motor type selection", "Hex", options<P1_00_opt>),
    P(0xF1, 1, "电机额定功率", "Rated motor power", "0.1", 1, 10000, "KW"),
    P(0xF1, 2, "电机额定电压", "Rated motor voltage", "", 1, 2000, "V"),
    P(0xF1, 3, "电机额定电流", "Rated motor current", "0.01", 1, 65535, "A"),
    P(0xF1, 4, "电机额定频率", "Rated motor frequency", "0.01", 1, refMax(0xF0, 10), "Hz"),
    P(0xF1, 5, "电机额定转速", "Rated motor rotational speed", "", 1, 65535, "rpm"),
    P(0xF1, 10, "空载电流", "No-load current", "0.01", 1, refMax(0xF1, 3), "A"),
    O(0xF1, 37, "调谐选择", "Auto-tuning selection", "Hex", options<P1_37_opt>),
});

// ---- P2 Vector control ------------------------------------------------------

inline constexpr BiOpt P2_09_opt[] = {
    T(),
    E(0, "Set by P2-10"),
    E(1, "AI1"),
    E(2, "AI2"),
    E(3, "AI3"),
    E(4, "Pulse setting (DI5)"),
    E(5, "Communication setting"),
    E(6, "MIN(AI1,AI2)"),
    E(7, "MAX(AI1,AI2)"),
};

// Header and P2.00 to P2.10.
inline constexpr auto P2_00_10 = std::to_array<RowSpec>({
    H(0xF2, "矢量参数", "Vector Control"),
    P(0xF2, 0, "速度环比例增益1", "Speed loop proportional gain 1", "", 1, 100, ""),
    P(0xF2, 1, "速度环积分时间1", "Speed loop integral time 1", "0.01", 1, 1000, "S"),
    P(0xF2, 2, "切换频率1", "Switchover frequency 1", "0.01", 0, refMax(0xF2, 5), "Hz"),
    P(0xF2, 3, "速度环比例增益2", "Speed loop proportional gain 2", "", 1, 100, ""),
    P(0xF2, 4, "速度环积分时间2", "Speed loop integral time 2", "0.01", 1, 1000, "S"),
    P(0xF2, 5, "切换频率2", "Switchover frequency 2", "0.01", refMin(0xF2, 2), refMax(0xF0, 10), "Hz"),
    P(0xF2, 6, "矢量控制转差增益", "Vector control slip compensation gain", "", 50, 200, "%"),
    P(0xF2, 7, "速度环滤波时间常数", "Time constant of speed loop filter", "0.001", 0, 100, "S"),
    P(0xF2, 8, "矢量控制过励磁增益", "Vector control over-excitation gain", "", 0, 200, ""),
    O(0xF2, 9, "速度控制方式下转矩上限源", "Torque upper limit source in speed control mode", "Hex",
      options<P2_09_opt>),
    P(0xF2, 10, "速度控制方式下转矩上限数字设定", "Digital setting of torque upper limit in speed control mode", "0.1",
      0, 2000, "%"),
});

// P2.13 to P2.17.
inline constexpr auto P2_13_17 = std::to_array<RowSpec>({
    P(0xF2, 13, "励磁调节比例增益", "Excitation adjustment proportional gain", "", 0, 60000, ""),
    P(0xF2, 14, "励磁调节积分增益", "Excitation adjustment integral gain", "", 0, 60000, ""),
    P(0xF2, 15, "转矩调节比例增益", "Torque adjustment proportional gain", "", 0, 60000, ""),
    P(0xF2, 16, "转矩调节积分增益", "Torque adjustment integral gain", "", 0, 60000, ""),
    O(0xF2, 17, "速度环积分分离", "Speed loop integral separation", "Hex", options<disabledEnabled_opt>),
});

// Twelve rows with the header and five more make 17; numbers 11 and 12 have no row. P2.02 and
// P2.05 are each other's limit, which keeps switchover frequency 1 at or below frequency 2. With
// 5.00 Hz and 10.00 Hz set, P2.02 may range from 0 to 10.00 Hz and P2.05 from 5.00 Hz up to P0.10.
inline constexpr auto P2 = concat(P2_00_10, P2_13_17);

// ---- P3 V/F control ---------------------------------------------------------

inline constexpr BiOpt P3_00_opt[] = {
    T(),
    E(0, "Linear V/F"),
    E(1, "Multi-point V/F"),
    E(2, "Square V/F"),
    E(3, "1.2-power V/F"),
    E(4, "1.4-power V/F"),
    E(6, "1.6-power V/F"),
    E(8, "1.8-power V/F"),
    E(10, "V/F complete separation"),
    E(11, "V/F half separation"),
};

// The three frequency points form a chain, P3.03 <= P3.05 <= P3.07 <= P1.04, built from limits
// that point at the neighbouring rows. If a point is inserted or renumbered, both neighbours must
// be changed as well. The voltage points are not chained: each takes 0 to 1000 at 0.1, which is 0
// to 100.0%.
inline constexpr auto P3 = std::to_array<RowSpec>({
    H(0xF3, "V/F 控制参数", "V/F Control"),
    O(0xF3, 0, "VF曲线设定", "V/F curve setting", "Hex", options<P3_00_opt>),
    P(0xF3, 1, "转矩提升", "Torque boost", "0.1", 0, 300, "%"),
    P(0xF3, 2, "转矩提升截止频率", "Cut-off frequency of torque boost", "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xF3, 3, "多点VF频率点1", "Multi-point V/F frequency 1 (F1)", "0.01", 0, refMax(0xF3, 5), "Hz"),
    P(0xF3, 4, "多点VF电压点1", "Multi-point V/F voltage 1 (V1)", "0.1", 0, 1000, "%"),
    P(0xF3, 5, "多点VF频率点2", "Multi-point V/F frequency 2 (F2)", "0.01", refMin(0xF3, 3), refMax(0xF3, 7), "Hz"),
    P(0xF3, 6, "多点VF电压点2", "Multi-point V/F voltage 2 (V2)", "0.1", 0, 1000, "%"),
    P(0xF3, 7, "多点VF频率点3", "Multi-point V/F frequency 3 (F3)", "0.01", refMin(0xF3, 5), refMax(0xF1, 4), "Hz"),
    P(0xF3, 8, "多点VF电压点3", "Multi-point V/F voltage 3 (V3)", "0.1", 0, 1000, "%"),
    P(0xF3, 9, "VF转差补偿增益", "V/F slip compensation gain", "0.1", 0, 2000, "%"),
    P(0xF3, 10, "VF过励磁增益", "V/F over-excitation gain", "", 0, 200, ""),
    P(0xF3, 11, "VF振荡抑制增益", "V/F oscillation suppression gain", "", 0, 100, ""),
});

// ---- P4 Input terminals -----------------------------------------------------

inline constexpr BiOpt P4_11_opt[] = {
    T(), E(0, "Two-line mode 1"), E(1, "Two-line mode 2"), E(2, "Three-line mode 1"), E(3, "Three-line mode 2"),
};
// One decimal digit per analog input, each counted from 1, so 0 is not a listed choice for a
// digit. The value 321 puts AI1 on curve 1, AI2 on curve 2 and AI3 on curve 3. The source has two
// entries per line and is read across, not down.
inline constexpr BiOpt P4_33_opt[] = {
    T("Units digit: AI1 curve selection"),    E(1, "Curve 1 (P4-13 to P4-16)"),
    E(2, "Curve 2 (P4-18 to P4-21)"),         E(3, "Curve 3 (P4-23 to P4-26)"),
    T("Tens digit: AI2 curve selection"),     E(1, "Curve 1 (P4-13 to P4-16)"),
    E(2, "Curve 2 (P4-18 to P4-21)"),         E(3, "Curve 3 (P4-23 to P4-26)"),
    T("Hundreds digit: AI3 curve selection"), E(1, "Curve 1 (P4-13 to P4-16)"),
    E(2, "Curve 2 (P4-18 to P4-21)"),         E(3, "Curve 3 (P4-23 to P4-26)"),
};
// Option 0 uses the setting that the input's curve gives for its minimum: P4.14, P4.19 or P4.24,
// depending on the curve chosen in P4.33. The value 10 sets only AI2 to 0.0% below its minimum
// input.
inline constexpr BiOpt P4_34_opt[] = {
    T("Units digit: AI1 less than minimum input"),    E(0, "Corresponding setting of minimum input"), E(1, "0.0%"),
    T("Tens digit: AI2 less than minimum input"),     E(0, "Corresponding setting of minimum input"), E(1, "0.0%"),
    T("Hundreds digit: AI3 less than minimum input"), E(0, "Corresponding setting of minimum input"), E(1, "0.0%"),
};
// The titles name the input but not the digit, so the order of the groups is what carries the
// position. Read like P4_33_opt, units digit first, the value 10 makes DI2 alone valid at low
// level, and 11111 does so for all five.
inline constexpr BiOpt P4_38_opt[] = {
    T("DI1"), E(0, "High level valid"), E(1, "Low level valid"),
    T("DI2"), E(0, "High level valid"), E(1, "Low level valid"),
    T("DI3"), E(0, "High level valid"), E(1, "Low level valid"),
    T("DI4"), E(0, "High level valid"), E(1, "Low level valid"),
    T("DI5"), E(0, "High level valid"), E(1, "Low level valid"),
};
// Same layout for the three analog inputs, so the highest value is 111. A digit matters when that
// input is used as a digital one.
inline constexpr BiOpt P4_39_opt[] = {
    T("AI1 used as DI"), E(0, "High level valid"), E(1, "Low level valid"),
    T("AI2 used as DI"), E(0, "High level valid"), E(1, "Low level valid"),
    T("AI3 used as DI"), E(0, "High level valid"), E(1, "Low level valid"),
};

// DI1 to DI5 share diFunction_opt, so a change to that list shows up in five rows. Each minimum
// input and its maximum are each other's limit (13 and 15, 18 and 20, 23 and 25, 28 and 30), so a
// curve cannot start above its end. The corresponding settings run from -1000 to 1000 at 0.1, that
// is -100.0% to 100.0%, and are not tied to each other, so a curve may fall as well as rise. The
// largest AI input, 1000 at 0.01, is 10.00 V.
inline constexpr auto P4 = std::to_array<RowSpec>({
    H(0xF4, "输入端子", "Input Terminals"),
    O(0xF4, 0, "DI1端子功能选择", "DI1 function selection", "Hex", options<diFunction_opt>),
    O(0xF4, 1, "DI2端子功能选择", "DI2 function selection", "Hex", options<diFunction_opt>),
    O(0xF4, 2, "DI3端子功能选择", "DI3 function selection", "Hex", options<diFunction_opt>),
    O(0xF4, 3, "DI4端子功能选择", "DI4 function selection", "Hex", options<diFunction_opt>),
    O(0xF4, 4, "DI5端子功能选择", "DI5 function selection", "Hex", options<diFunction_opt>),
    P(0xF4, 10, "DI滤波时间", "DI filter time", "0.001", 0, 1000, "S"),
    O(0xF4, 11, "端子命令方式", "Terminal command mode", "Hex", options<P4_11_opt>),
    P(0xF4, 12, "端子UP/DOWN变化率", "Terminal UP/DOWN rate", "0.001", 1, 65535, "Hz/s"),
    P(0xF4, 13, "AI曲线1最小输入", "AI curve 1 minimum input", "0.01", 0, refMax(0xF4, 15), "V"),
    S(0xF4, 14, "AI曲线1最小输入对应设定", "Corresponding setting of AI curve 1 minimum input", "0.1", -1000, 1000,
      "%"),
    P(0xF4, 15, "AI曲线1最大输入", "AI curve 1 maximum input", "0.01", refMin(0xF4, 13), 1000, "V"),
    S(0xF4, 16, "AI曲线1最大输入对应设定", "Corresponding setting of AI curve 1 maximum input", "0.1", -1000, 1000,
      "%"),
    P(0xF4, 17, "AI1滤波时间", "AI1 filter time", "0.01", 0, 1000, "S"),
    P(0xF4, 18, "AI曲线2最小输入", "AI curve 2 minimum input", "0.01", 0, refMax(0xF4, 20), "V"),
    S(0xF4, 19, "AI曲线2最小输入对应设定", "Corresponding setting of AI curve 2 minimum input", "0.1", -1000, 1000,
      "%"),
    P(0xF4, 20, "AI曲线2最大输入", "AI curve 2 maximum input", "0.01", refMin(0xF4, 18), 1000, "V"),
    S(0xF4, 21, "AI曲线2最大输入对应设定", "Corresponding setting of AI curve 2 maximum input", "0.1", -1000, 1000,
      "%"),
    P(0xF4, 22, "AI2滤波时间", "AI2 filter time", "0.01", 0, 1000, "S"),
    P(0xF4, 23, "AI曲线3最小输入", "AI curve 3 minimum input", "0.01", 0, refMax(0xF4, 25), "V"),
    S(0xF4, 24, "AI曲线3最小输入对应设定", "Corresponding setting of AI curve 3 minimum input", "0.1", -1000, 1000,
      "%"),
    P(0xF4, 25, "AI曲线3最大输入", "AI curve 3 maximum input", "0.01", refMin(0xF4, 23), 1000, "V"),
    S(0xF4, 26, "AI曲线3最大输入对应设定", "Corresponding setting of AI curve 3 maximum input", "0.1", -1000, 1000,
      "%"),
    P(0xF4, 27, "AI3滤波时间", "AI3 filter time", "0.01", 0, 1000, "S"),
    P(0xF4, 28, "PULSE最小输入", "Pulse minimum input", "0.01", 0, refMax(0xF4, 30), "KHz"),
    S(0xF4, 29, "PULSE最小输入对应设定", "Corresponding setting of pulse minimum input", "0.1", -1000, 1000, "%"),
    P(0xF4, 30, "PULSE最大输入", "Pulse maximum input", "0.01", refMin(0xF4, 28), 10000, "KHz"),
    S(0xF4, 31, "PULSE最大输入对应设定", "Corresponding setting of pulse maximum input", "0.1", -1000, 1000, "%"),
    P(0xF4, 32, "PULSE滤波时间", "Pulse filter time", "0.01", 0, 1000, "S"),
    O(0xF4, 33, "AI曲线选择", "AI curve selection", "Dec", options<P4_33_opt>),
    O(0xF4, 34, "AI低于最小输入设定选择", "Setting for AI less than minimum input", "Dec", options<P4_34_opt>),
    P(0xF4, 35, "DI1延迟时间", "DI1 delay time", "0.1", 0, 36000, "S"),
    P(0xF4, 36, "DI2延迟时间", "DI2 delay time", "0.1", 0, 36000, "S"),
    P(0xF4, 37, "DI3延迟时间", "DI3 delay time", "0.1", 0, 36000, "S"),
    O(0xF4, 38, "DI端子有效模式选择", "DI valid mode selection", "Dec", options<P4_38_opt>),
    O(0xF4, 39, "AI作为DI时有效状态选择", "Valid state of AI used as DI", "Dec", options<P4_39_opt>),
});

// ---- P5 Output terminals ----------------------------------------------------

inline constexpr BiOpt P5_00_opt[] = {T(), E(0, "Pulse output (FMP)"), E(1, "Switch signal output (FMR)")};
// One decimal digit per output. The value 100 gives DO1 negative logic and leaves FMR and relay 1
// positive.
inline constexpr BiOpt P5_23_opt[] = {
    T("Units digit: FMR"),    E(0, "Positive logic"), E(1, "Negative logic"),
    T("Tens digit: relay 1"), E(0, "Positive logic"), E(1, "Negative logic"),
    T("Hundreds digit: DO1"), E(0, "Positive logic"), E(1, "Negative logic"),
};

// Header, P5.00 to P5.02, P5.04, P5.06, P5.07 and P5.09.
inline constexpr auto P5_00_09 = std::to_array<RowSpec>({
    H(0xF5, "输出端子", "Output Terminals"),
    O(0xF5, 0, "FM端子输出方式", "FM terminal output mode", "Hex", options<P5_00_opt>),
    O(0xF5, 1, "FMR输出功能选择", "FMR function selection (open-collector output)", "Hex", options<doFunction_opt>),
    O(0xF5, 2, "控制板继电器功能选择", "Relay function selection (TA-TB-TC)", "Hex", options<doFunction_opt>),
    O(0xF5, 4, "DO1输出功能选择", "DO1 function selection (open-collector output)", "Hex", options<doFunction_opt>),
    O(0xF5, 6, "FMP输出功能选择", "FMP function selection", "Hex", options<analogOutput_opt>),
    O(0xF5, 7, "AO1输出功能选择", "AO1 function selection", "Hex", options<analogOutput_opt>),
    P(0xF5, 9, "FMP输出最大频率", "Maximum FMP output frequency", "0.01", 1, 10000, "KHz"),
});

// P5.10 and P5.11: LX210 trims AO1 here; LX220 does it in its correction group B3.
inline constexpr auto P5_10_11 = std::to_array<RowSpec>({
    S(0xF5, 10, "AO1零偏系数", "AO1 offset coefficient", "0.1", -1000, 1000, "%"),
    S(0xF5, 11, "AO1增益", "AO1 gain", "0.01", -1000, 1000, ""),
});

// P5.17 to P5.23.
inline constexpr auto P5_17_23 = std::to_array<RowSpec>({
    P(0xF5, 17, "FMR输出延迟时间", "FMR output delay time", "0.1", 0, 36000, "S"),
    P(0xF5, 18, "继电器1输出延迟时间", "Relay 1 output delay time", "0.1", 0, 36000, "S"),
    P(0xF5, 19, "DO1输出延迟时间", "DO1 output delay time", "0.1", 0, 36000, "S"),
    O(0xF5, 23, "DO输出端子有效状态选择", "DO valid mode selection", "Dec", options<P5_23_opt>),
});

// The trim run goes in the middle so that the numbers keep rising, from 9 over 10 and 11 to 17;
// the total is 14 rows. The two trim rows have the same integer limits but different scales: the
// offset reaches 100.0%, the gain 10.00.
inline constexpr auto P5 = concat(P5_00_09, P5_10_11, P5_17_23);

// ---- P6 Start/stop control --------------------------------------------------

inline constexpr BiOpt P6_00_opt[] = {
    T(),
    E(0, "Direct start"),
    E(1, "Rotational speed tracking restart"),
    E(2, "Pre-excited start (asynchronous motor)"),
};
// The frequency at which the speed search begins. It belongs to option 1 of P6_00_opt, the restart
// with rotational speed tracking.
inline constexpr BiOpt P6_01_opt[] = {
    T(),
    E(0, "From frequency at stop"),
    E(1, "From zero speed"),
    E(2, "From maximum frequency"),
};
// The two S-curve choices bring in P6.08 and P6.09, which give the share of the start and end
// segments. A stored 300 there is 30.0% of the ramp time.
inline constexpr BiOpt P6_07_opt[] = {T(), E(0, "Linear acceleration/deceleration"),
                                      E(1, "S-curve acceleration/deceleration A"),
                                      E(2, "S-curve acceleration/deceleration B")};
inline constexpr BiOpt P6_10_opt[] = {T(), E(0, "Decelerate to stop"), E(1, "Coast to stop")};

// The startup frequency is limited by the preset frequency P0.08, not by the maximum in P0.10:
// with a preset of 20.00 Hz it cannot go above 20.00 Hz. P6.05 and P6.06 each serve two purposes,
// DC braking or pre-excitation, which is why their names hold both.
inline constexpr auto P6 = std::to_array<RowSpec>({
    H(0xF6, "启停控制", "Start/Stop Control"),
    O(0xF6, 0, "启动方式", "Start mode", "Hex", options<P6_00_opt>),
    O(0xF6, 1, "转速跟踪方式", "Rotational speed tracking mode", "Hex", options<P6_01_opt>),
    P(0xF6, 2, "转速跟踪快慢", "Rotational speed tracking speed", "", 1, 100, ""),
    P(0xF6, 3, "启动频率", "Startup frequency", "0.01", 0, refMax(0xF0, 8), "Hz"),
    P(0xF6, 4, "启动频率保持时间", "Startup frequency holding time", "0.1", 0, 1000, "S"),
    P(0xF6, 5, "启动直流制动电流/预励磁电流", "Startup DC braking current/Pre-excited current", "", 0, 100, "%"),
    P(0xF6, 6, "启动直流制动时间/预励磁时间", "Startup DC braking time/Pre-excited time", "0.1", 0, 1000, "S"),
    O(0xF6, 7, "加减速方式", "Acceleration/Deceleration mode", "Hex", options<P6_07_opt>),
    P(0xF6, 8, "S曲线开始段时间比例", "Time proportion of S-curve start segment", "0.1", 0, 1000, "%"),
    P(0xF6, 9, "S曲线结束段时间比例", "Time proportion of S-curve end segment", "0.1", 0, 1000, "%"),
    O(0xF6, 10, "停机方式", "Stop mode", "Hex", options<P6_10_opt>),
    P(0xF6, 11, "停机直流制动起始频率", "Initial frequency of stop DC braking", "0.01", 0, refMax(0xF0, 10), "Hz"),
    P(0xF6, 12, "停机直流制动等待时间", "Waiting time of stop DC braking", "0.1", 0, 1000, "S"),
    P(0xF6, 13, "停机直流制动电流", "Stop DC braking current", "", 0, 100, "%"),
    P(0xF6, 14, "停机直流制动时间", "Stop DC braking time", "0.1", 0, 1000, "S"),
    P(0xF6, 15, "制动使用率", "Brake use ratio", "", 0, 100, "%"),
});

// ---- P7 Keypad control and LED display --------------------------------------

inline constexpr BiOpt P7_01_opt[] = {
    T(),
    E(0, "MF.K key disabled"),
    E(1, "Switchover between operation panel control and remote command control"),
    E(2, "Switchover between forward rotation and reverse rotation"),
    E(3, "Forward JOG"),
    E(4, "Reverse JOG"),
};
inline constexpr BiOpt P7_02_opt[] = {
    T(),
    E(0, "STOP/RESET key enabled only in operation panel control"),
    E(1, "STOP/RESET key enabled in any operation mode"),
};
// Input for displayBits, in bit order. The size is fixed in the type: a seventeenth title would
// not compile, but a missing one would leave an empty text at the end, so count them after an
// edit. The bit number inside the text has to be kept in step by hand. Showing running frequency 1
// and output current sets bits 0 and 4, which makes 1 + 16 = 17.
inline constexpr std::array<std::string_view, 16> P7_03_bits = {
    "Bit 0: running frequency 1 (Hz)",
    "Bit 1: set frequency (Hz)",
    "Bit 2: bus voltage (V)",
    "Bit 3: output voltage (V)",
    "Bit 4: output current (A)",
    "Bit 5: output power (kW)",
    "Bit 6: output torque (%)",
    "Bit 7: DI input state",
    "Bit 8: DO output state",
    "Bit 9: AI1 voltage (V)",
    "Bit 10: AI2 voltage (V)",
    "Bit 11: AI3 voltage (V)",
    "Bit 12: count value",
    "Bit 13: length value",
    "Bit 14: load speed display",
    "Bit 15: PID setting",
};
// The pulse setting frequency is listed twice on purpose of its unit, at bit 2 in kHz and at bit
// 11 in Hz. Bits 5 to 7 are the AI voltages before correction, unlike bits 9 to 11 of P7_03_bits.
inline constexpr std::array<std::string_view, 16> P7_04_bits = {
    "Bit 0: PID feedback",
    "Bit 1: PLC stage",
    "Bit 2: pulse setting frequency (kHz)",
    "Bit 3: running frequency 2 (Hz)",
    "Bit 4: remaining running time",
    "Bit 5: AI1 voltage before correction (V)",
    "Bit 6: AI2 voltage before correction (V)",
    "Bit 7: AI3 voltage before correction (V)",
    "Bit 8: linear speed",
    "Bit 9: current power-on time (h)",
    "Bit 10: current running time (min)",
    "Bit 11: pulse setting frequency (Hz)",
    "Bit 12: communication setting value",
    "Bit 13: feedback speed (Hz)",
    "Bit 14: main frequency X display (Hz)",
    "Bit 15: auxiliary frequency Y display (Hz)",
};
// The stop display has its own bit order: bus voltage is bit 1 here but bit 2 in P7_03_bits, so
// the lists cannot be shared. Bits 13 to 15 have no entry; with the thirteen listed items shown
// the value is 8191.
inline constexpr std::array<std::string_view, 13> P7_05_bits = {
    "Bit 0: set frequency (Hz)",
    "Bit 1: bus voltage (V)",
    "Bit 2: DI input state",
    "Bit 3: DO output state",
    "Bit 4: AI1 voltage (V)",
    "Bit 5: AI2 voltage (V)",
    "Bit 6: AI3 voltage (V)",
    "Bit 7: count value",
    "Bit 8: length value",
    "Bit 9: PLC stage",
    "Bit 10: load speed",
    "Bit 11: PID setting",
    "Bit 12: pulse setting frequency (kHz)",
};
// The list is computed at compile time, and N follows from the size of the title array. It needs a
// name of its own because the row below takes it as a template argument.
inline constexpr auto P7_03_opt = displayBits(P7_03_bits);
inline constexpr auto P7_04_opt = displayBits(P7_04_bits);
// Thirteen titles make 39 entries; bit 12 takes slots 36 to 38.
inline constexpr auto P7_05_opt = displayBits(P7_05_bits);

// The three display rows use the format "Bit" because their lists have one group per bit, and the
// choices combine into one number. The load speed coefficient runs from 0.0001 to 6.5000, and
// P7.12 sets how many decimals, up to three, that display shows.
inline constexpr auto P7 = std::to_array<RowSpec>({
    H(0xF7, "键盘与显示", "Keypad Control And LED Display"),
    O(0xF7, 1, "MF.K键功能选择", "MF.K key function selection", "Hex", options<P7_01_opt>),
    O(0xF7, 2, "STOP/RESET键功能", "STOP/RESET key function", "Hex", options<P7_02_opt>),
    O(0xF7, 3, "LED运行显示参数1", "LED display running parameters 1", "Bit", options<P7_03_opt>),
    O(0xF7, 4, "LED运行显示参数2", "LED display running parameters 2", "Bit", options<P7_04_opt>),
    O(0xF7, 5, "LED停机显示参数", "LED display stop parameters", "Bit", options<P7_05_opt>),
    P(0xF7, 6, "负载速度显示系数", "Load speed display coefficient", "0.0001", 1, 65000, ""),
    P(0xF7, 9, "累计运行时间", "Accumulative running time", "", 0, 65535, "h"),
    P(0xF7, 12, "负载速度显示小数点位数", "Number of decimal places for load speed display", "", 0, 3, ""),
});

}  // namespace vdx::dsl::lx210
