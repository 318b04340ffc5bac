#pragma once
// Every drive register the program reads or writes. Fixed registers are the
// same for every model; the others come from the active table's header, its
// monitor list and the parameter address rules (models/rules.h).

#include <cstdint>

#include "models/vdx_types.h"

namespace vdx {

// Fixed registers.
inline constexpr uint16_t kSpeedSetpointRegister = 0x1000;  // write: signed, 10000 = maximum frequency (P0-14)
inline constexpr uint16_t kControlWordRegister = 0x2000;    // write: a DriveCommand
inline constexpr uint16_t kStateRegister = 0x3000;          // read: a DriveState value
inline constexpr uint16_t kFaultCodeRegister = 0x8000;      // read: 0 no fault, otherwise the drive's fault code

// Command codes written to the control word register.
enum class DriveCommand : uint16_t {
    RunForward = 1,
    RunReverse = 2,
    JogForward = 3,
    JogReverse = 4,
    CoastStop = 5,
    DecelerateStop = 6,
    FaultReset = 7,
};

// Values of the state register; every value other than 1 and 3 reads like 2.
enum class DriveState : uint16_t { RunningForward = 1, RunningReverse = 2, Stopped = 3 };

// Value written to the command source register: commands come over the serial link.
inline constexpr uint16_t kCommandSourceSerial = 2;

// Registers named by a model table's header.
inline uint16_t runningFrequencyRegister(const VDX_data& t) {
    return t.VDX_RUN_HZ;
}
inline uint16_t commandSourceRegister(const VDX_data& t) {
    return t.VDX_RUN_command_source;
}
inline uint16_t frequencySourceRegister(const VDX_data& t) {
    return t.VDX_Frequency_source;
}
inline uint16_t frequencySourceSerialValue(const VDX_data& t) {
    return t.VDX_Frequency_source_value;
}

// Modbus function codes the program uses.
inline constexpr uint8_t kReadHoldingRegisters = 3;
inline constexpr uint8_t kWriteSingleRegister = 6;

}  // namespace vdx
