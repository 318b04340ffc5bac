#pragma once
// The link settings record and its one instance, filled by the port settings
// window's OK handler and read by everything that opens the link.

#include <QString>

#include <cstdint>
#include <optional>

#include "common/timing.h"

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
    // The port window's advanced part; the defaults are what the link has always done.
    int32_t ResponseTimeout = 500;  // ms a reply may take to begin, 20 to 10000
    int32_t Retries = 0;            // times a request that got no usable reply is sent again, 0 to 5
    int32_t ReadBlock = 0;          // read all's fast read: registers per request, 2 to 125; 0 reads one by one
};

// The settings in force; zero-filled (the link options at their defaults)
// until the first OK. Written only on the GUI thread.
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

// The ranges of the record's link options (the port window's advanced part).
constexpr int kDefaultResponseTimeoutMs = 500;  // as LinkTiming's
constexpr int kMinResponseTimeoutMs = 20;
constexpr int kMaxResponseTimeoutMs = 10000;
constexpr int kMaxRetries = 5;
constexpr int kMinReadBlock = 2;
constexpr int kMaxReadBlockRegisters = 125;  // the most registers one function-3 reply holds

// What is wrong with the record's link options, in words for the user (the
// language in use); empty when ResponseTimeout, Retries and ReadBlock are all
// in range (ReadBlock may also be 0).
QString linkOptionsProblem(const Modbusinis& settings);

// `base` with the record's response time-out (kept within its range).
LinkTiming linkTimingFor(const Modbusinis& settings, LinkTiming base);

// The record as one standard-output line: "{COM3 9600 8 N 1 1}"; the link
// options are not part of it.
QString settingsLine(const Modbusinis& settings);

}  // namespace vdx
