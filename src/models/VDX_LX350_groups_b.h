#pragma once
// NV45 (LX350) parameter groups P8 to B6, shared by VDX_data_LX350, its Chinese
// twin and (where LX470 has the same parameter) VDX_data_LX470.

#include <array>

#include "models/table_dsl.h"

namespace vdx::dsl::lx350 {

inline constexpr auto P8 = std::to_array<RowSpec>({
    H(0xF8, "通信参数", "Communication parameters"),
});

inline constexpr auto P9 = std::to_array<RowSpec>({
    H(0xF9, "故障与保护", "Fault and Protection"),
});

inline constexpr auto PA = std::to_array<RowSpec>({
    H(0xFA, "PID 功能", "PID function"),
});

inline constexpr auto PB = std::to_array<RowSpec>({
    H(0xFB, "摆频、定长和计数", "Swing Frequency, Fixed Length and Count"),
});

inline constexpr auto PC = std::to_array<RowSpec>({
    H(0xFC, "多段指令及简易 PLC 功能", "Multi-segment instruction and simple PLC function"),
});

inline constexpr auto PD = std::to_array<RowSpec>({
    H(0xFD, "组转矩控制", "Torque control"),
});

inline constexpr auto PE = std::to_array<RowSpec>({
    H(0xFE, "AI 多点曲线设定", "AI multi-point curve setting"),
});

inline constexpr auto A0 = std::to_array<RowSpec>({
    H(0xA0, "第二电机参数设定", "Second motor parameter setting"),
});

inline constexpr auto A1 = std::to_array<RowSpec>({
    H(0xA1, "第二电机参数", "Second Motor Parameters"),
});

inline constexpr auto A2 = std::to_array<RowSpec>({
    H(0xA2, "第二电机 VF 参数设定", "Second motor VF parameter setting"),
});

inline constexpr auto A3 = std::to_array<RowSpec>({
    H(0xA3, "第二电机矢量控制参数", "Second motor vector control parameters"),
});

inline constexpr auto B0 = std::to_array<RowSpec>({
    H(0xB0, "系统参数", "System parameters"),
});

inline constexpr auto B1 = std::to_array<RowSpec>({
    H(0xB1, "用户功能码定制", "User function code customization"),
});

inline constexpr auto B2 = std::to_array<RowSpec>({
    H(0xB2, "优化控制参数", "Optimize control parameters"),
});

inline constexpr auto B3 = std::to_array<RowSpec>({
    H(0xB3, "AIAO 校正参数", "AIAO correction parameters"),
});

inline constexpr auto B4 = std::to_array<RowSpec>({
    H(0xB4, "主从控制参数", "Master-slave control parameters"),
});

inline constexpr auto B5 = std::to_array<RowSpec>({
    H(0xB5, "抱闸功能参数", "Brake function parameters"),
});

inline constexpr auto B6 = std::to_array<RowSpec>({
    H(0xB6, "休眠唤醒功能参数", "Sleep wakeup function parameters"),
});

}  // namespace vdx::dsl::lx350
