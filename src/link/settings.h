#pragma once
// The link settings record and its one instance, filled by the port settings
// window's OK handler and read by everything that opens the link.

#include <QString>

#include <cstdint>

// Serial line and station of the drive link.
struct Modbusinis {
    QString Address;  // port name as the system reports it (COM3, ttyUSB0) or a full device path
    int32_t BaudRate = 0;
    int32_t DataBits = 0;
    QString Parity;  // "N", "O" or "E"
    int32_t StopBits = 0;
    uint8_t InverterAddress = 0;  // the drive's station, 1 to 247
};

// The settings in force; zero-filled until the first OK. Written only on the GUI thread.
extern Modbusinis Modbusini;

namespace vdx {

// The record as one standard-output line: "{COM3 9600 8 N 1 1}".
QString settingsLine(const Modbusinis& settings);

}  // namespace vdx
