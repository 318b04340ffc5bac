#pragma once
// The link settings record and its one instance, filled by the port settings
// window's OK handler and read by everything that opens the link.

#include <QString>

#include <cstdint>
#include <optional>

// Serial line and station of the drive link, or a Modbus TCP connection.
//
// Modbus TCP: an Address of the form "tcp://HOST" or "tcp://HOST:PORT" (the
// scheme in any case; port 502 when left out) selects it. HOST is a name, an
// IPv4 address, or an IPv6 address in brackets ("tcp://[fd00::7]:1502"). The
// line fields (BaudRate to StopBits) are then not used, and InverterAddress is
// the unit id: 1 to 247, or 255 for a gateway or drive that ignores the unit id.
// 0 (broadcast) and 248 to 254 are refused when the link opens.
struct Modbusinis {
    QString Address;  // port name as the system reports it (COM3, ttyUSB0), a full device path, or tcp://HOST[:PORT]
    int32_t BaudRate = 0;
    int32_t DataBits = 0;
    QString Parity;  // "N", "O" or "E"
    int32_t StopBits = 0;
    uint8_t InverterAddress = 0;  // the drive's station, 1 to 247 (over TCP the unit id, also 255)
};

// The settings in force; zero-filled until the first OK. Written only on the GUI thread.
extern Modbusinis Modbusini;

namespace vdx {

constexpr uint16_t kModbusTcpPort = 502;
// The unit id of a device that ignores it (a gateway's own, or a drive on TCP).
constexpr uint8_t kUnitIdIgnored = 255;

struct TcpAddress {
    QString host;  // a name or an address, IPv6 without brackets
    uint16_t port = kModbusTcpPort;
    bool operator==(const TcpAddress&) const = default;
};

// Whether `address` names a Modbus TCP connection: it begins with "tcp://".
bool isTcpAddress(const QString& address);
// The host and port of a "tcp://" address; nothing (and why in `error`) when
// it is not one, has no host, or its port is not 1 to 65535.
std::optional<TcpAddress> parseTcpAddress(const QString& address, QString* error = nullptr);
// "host:port", the host in brackets when it is an IPv6 address.
QString hostPortText(const TcpAddress& address);
// Whether a unit id may be used over TCP: 1 to 247 or 255.
constexpr bool validUnitId(int unit) {
    return (unit >= 1 && unit <= 247) || unit == kUnitIdIgnored;
}

// The record as one standard-output line: "{COM3 9600 8 N 1 1}".
QString settingsLine(const Modbusinis& settings);

}  // namespace vdx
