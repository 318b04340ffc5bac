#pragma once
// The link settings that reach a simulated drive: its pseudo-terminal, 8N1,
// at `baud`, station `station`.
#include <QString>

#include <cstdint>

#include "link/settings.h"
#include "sim/simulated_drive.h"

inline Modbusinis settingsFor(const vdx::sim::SimulatedDrive& drive, int baud = 9600, uint8_t station = 1) {
    Modbusinis s;
    s.Address = QString::fromStdString(drive.devicePath());
    s.BaudRate = baud;
    s.DataBits = 8;
    s.Parity = QStringLiteral("N");
    s.StopBits = 1;
    s.InverterAddress = station;
    return s;
}
