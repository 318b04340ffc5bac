#pragma once
// NV45 (LX350) faults and fault record. The codes are the family's: every
// model reports a fault under the same code, and a model's list only leaves
// out the faults it cannot have or adds its own (see the other models'
// _faults.h). The fault-type parameters of group P9 offer this list.

#include <array>

#include "models/table_dsl.h"
#include "models/vdx_types.h"

namespace vdx::dsl::lx350 {

inline constexpr auto faults = std::to_array<VDX_fault>({
    {1, "Inverter unit protection", "逆变单元保护"},
    {2, "Acceleration overcurrent", "加速过电流"},
    {3, "Deceleration overcurrent", "减速过电流"},
    {4, "Constant speed overcurrent", "恒速过电流"},
    {5, "Acceleration overvoltage", "加速过电压"},
    {6, "Deceleration overvoltage", "减速过电压"},
    {7, "Constant speed overvoltage", "恒速过电压"},
    {8, "Buffer resistor overload", "缓冲电阻过载"},
    {9, "Undervoltage", "欠压"},
    {10, "Inverter overload", "变频器过载"},
    {11, "Motor overload", "电机过载"},
    {12, "Input phase loss", "输入缺相"},
    {13, "Output phase loss", "输出缺相"},
    {14, "Module overheating", "模块过热"},
    {15, "External fault", "外部故障"},
    {16, "Communication abnormal", "通讯异常"},
    {17, "Contactor abnormal", "接触器异常"},
    {18, "Current detection abnormal", "电流检测异常"},
    {19, "Motor tuning abnormal", "电机调谐异常"},
    {20, "Encoder/PG card abnormal", "码盘/PG 卡异常"},
    {21, "Parameter read/write abnormal", "参数读写异常"},
    {22, "Inverter hardware abnormal", "变频器硬件异常"},
    {23, "Motor short circuit to ground", "电机对地短路"},
    {26, "Running time reached", "运行时间到达"},
    {27, "User-defined fault 1", "用户自定义故障 1"},
    {28, "User-defined fault 2", "用户自定义故障 2"},
    {29, "Power-on time reached", "上电时间到达"},
    {30, "Load drop", "掉载"},
    {31, "PID feedback lost during running", "运行时 PID 反馈丢失"},
    {40, "Fast current limit timeout", "快速限流超时"},
    {41, "Motor switched during running", "运行时切换电机"},
    {42, "Excessive speed deviation", "速度偏差过大"},
    {43, "Motor overspeed", "电机超速"},
    {45, "Motor overheating", "电机过温"},
    {51, "Initial position error", "初始位置错误"},
    {55, "Slave fault in master-slave control", "主从控制时从机故障"},
});
static_assert(isFaultList(faults));

// P9.16 to P9.27: the types of the last three faults (P9.18 the latest) and
// what the drive held at the latest.
inline constexpr auto faultRecord = std::to_array<VDX_fault_record_row>({
    {0xF9, 16, FaultRecordItem::FaultType, 2},
    {0xF9, 17, FaultRecordItem::FaultType, 1},
    {0xF9, 18, FaultRecordItem::FaultType, 0},
    {0xF9, 19, FaultRecordItem::Frequency, 0},
    {0xF9, 20, FaultRecordItem::Current, 0},
    {0xF9, 22, FaultRecordItem::BusVoltage, 0},
    {0xF9, 23, FaultRecordItem::InputTerminals, 0},
    {0xF9, 24, FaultRecordItem::OutputTerminals, 0},
    {0xF9, 26, FaultRecordItem::PowerOnTime, 0},
    {0xF9, 27, FaultRecordItem::RunningTime, 0},
});

}  // namespace vdx::dsl::lx350
