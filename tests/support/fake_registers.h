#pragma once
// A fake drive filled like a real one of a model: the fixed registers (state
// stopped, no fault), the running frequency, every monitor item's register
// and every parameter at its function-code address, with the RAM write
// address naming the same parameter.

#include <algorithm>

#include "link/fake_drive.h"
#include "link/register_map.h"
#include "models/rules.h"
#include "models/vdx_types.h"

namespace testsupport {

inline void loadDriveRegisters(vdx::FakeDrive& drive, const VDX_data& table) {
    drive.set(vdx::kStateRegister, static_cast<uint16_t>(vdx::DriveState::Stopped));
    drive.set(vdx::kFaultCodeRegister, 0);
    drive.set(vdx::kControlWordRegister, 0);
    drive.set(vdx::kSpeedSetpointRegister, 0);
    drive.set(table.VDX_RUN_HZ, 0);
    for (const VDX_display& item : table.VDX_display)
        if (item.Addr != 0)
            drive.set(item.Addr, 0);
    for (const VDX_code& row : table.VDX_code) {
        if (row.FirstMenu)
            continue;
        const uint16_t code = vdx::functionCodeAddress(row);
        const int32_t lowest = std::clamp<int32_t>(row.MinValue, 0, 0xFFFF);
        drive.set(code, static_cast<uint16_t>(lowest));
        if (const auto ram = vdx::ramWriteAddress(row)) {
            drive.set(*ram, static_cast<uint16_t>(lowest));
            drive.alias(*ram, code);
        }
    }
    drive.set(table.VDX_RUN_command_source, 0);
    drive.set(table.VDX_Frequency_source, 0);
}

}  // namespace testsupport
