#pragma once
// NV45 (LX350) rows and monitor items, shared by VDX_data_LX350 and its
// Chinese twin VDX_data_LX350_cn: both tables are built from these lists.

#include <array>

#include "models/table_dsl.h"

namespace vdx::dsl::lx350 {

// ---- P0 Basic function group ----------------------------------------------
inline constexpr BiOpt P0_01_opt[] = {T(), {0, "G type", "G型"}, {1, "P type", "P型"}};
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

inline constexpr auto rows = concat(P0);

inline constexpr auto monitor = std::to_array<BiDisplay>({
    {"Null", "空", 0, ""},
    {"Communication set value", "通信设定值", 0x1000, "0.01"},
    {"Set frequency", "设定频率", 0x1001, "0.01"},
    {"Runing frequency", "运行频率", 0x1002, "0.01"},
});

// The language rows of both tables (defined with the English table).
extern const std::array<LanguageRow, rows.size()> language;

}  // namespace vdx::dsl::lx350
