/*
 * Declares the compile-time rows of the first eight parameter groups and the option lists that P0
 * offers. A list stands before the table that names it, because options<...> takes the list itself
 * as a template argument. Option entries give English before Chinese and rows give Chinese before
 * English, so a new entry must follow the order of its kind.
 */
#pragma once
// NV45 (LX350) parameter groups P0 to P7, shared by VDX_data_LX350, its Chinese
// twin and (where LX470 has the same parameter) VDX_data_LX470.

#include <array>

#include "models/table_dsl.h"

namespace vdx::dsl::lx350 {

// ---- P0 Basic function group ----------------------------------------------
inline constexpr BiOpt P0_01_opt[] = {T(), {0, "G type", "G型"}, {1, "P type", "P型"}};
// Two choices share this list and the values restart in the second part: 1 is open loop vector
// control in the first and synchronous motor in the second.
inline constexpr BiOpt P0_03_opt[] = {
    T("motor control mode selection", "电机控制方式选择"),
    {1, "Open loop vector control (speed sensorless vector)", "开环矢量控制（无速度传感器矢量）"},
    {2, "VF Control", "VF 控制"},
    {3, "Closed loop vector (with speed sensor vector)", "闭环矢量（有速度传感器矢量）"},
    T("motor type selection", "电机类型选择"),
    {0, "Asynchronous motor", "异步电机"},
    {1, "Synchronous motor", "同步电机"},
};
inline constexpr BiOpt P0_04_opt[] = {
    T(),
    {0, "Operation panel running command channel (LED off)", "操作面板命令通道（LED 灭）"},
    {1, "Terminal command channel (LED on)", "端子命令通道（LED 亮）"},
    {2, "Communication command channel (LED flashes)", "通讯命令通道（LED 闪烁）"},
};

// Limits are raw numbers read with the step text: 5000 to 60000 at 0.01 is 50.00 to 600.00 Hz.
// Other rows and groups name row 14 as their ceiling, so its number must not change alone.
inline constexpr auto P0 = std::to_array<RowSpec>({
    H(0xF0, "基本功能组", "Basic function group"),
    O(0xF0, 1, "变频器 GP类型显示", "Inverter GP type display", "Hex", options<P0_01_opt>),
    O(0xF0, 3, "电机控制方式", "Motor control method", "Dec", options<P0_03_opt>),
    O(0xF0, 4, "运行指令来源", "Run command source", "Hex", options<P0_04_opt>),
    P(0xF0, 9, "辅助频率源 Y范围", "Auxiliary frequency source Y range", "", 0, 100, "%"),
    P(0xF0, 14, "最大输出频率", "Maximum output frequency", "0.01", 5000, 60000, "Hz"),
    P(0xF0, 16, "上限频率", "Upper limit frequency", "0.01", refMin(0xF0, 18), refMax(0xF0, 14), "Hz"),
    P(0xF0, 23, "加速时间 1", "Acceleration time 1", "0.1", 0, 30000, "S"),
});

inline constexpr auto P1 = std::to_array<RowSpec>({
    H(0xF1, "启停控制", "Start-stop control"),
});

inline constexpr auto P2 = std::to_array<RowSpec>({
    H(0xF2, "V/F 控制参数", "V/F control parameters"),
});

inline constexpr auto P3 = std::to_array<RowSpec>({
    H(0xF3, "矢量控制参数", "Vector control parameters"),
});

inline constexpr auto P4 = std::to_array<RowSpec>({
    H(0xF4, "第一电机参数", "First motor parameter"),
});

inline constexpr auto P5 = std::to_array<RowSpec>({
    H(0xF5, "输入端子", "Input terminal"),
});

inline constexpr auto P6 = std::to_array<RowSpec>({
    H(0xF6, "输出端子", "Output terminal"),
});

inline constexpr auto P7 = std::to_array<RowSpec>({
    H(0xF7, "辅助功能与键盘显示", "Accessibility and keyboard display"),
});

}  // namespace vdx::dsl::lx350
