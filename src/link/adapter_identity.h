#pragma once
// What tells one serial adapter from another, taken while it is plugged in,
// and the search for the same adapter after it was unplugged: by its stable
// names (the links of /dev/serial/by-id that led to it), by its USB serial
// number, or, for a device that has neither, by the address it was opened by.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "link/ports.h"

namespace vdx {

struct AdapterIdentity {
    QString address;          // as the port was opened ("ttyUSB0", "/dev/serial/by-id/…", a pty's path)
    QStringList stableNames;  // every link of the by-id folder that led to its device, as full paths
    QString serialNumber;     // the USB serial number; empty when the adapter has none
};

// The identity of the device at `address` now: `ports` is what the system
// tells of its serial devices, `byIdDir` the folder of stable names (on Linux
// /dev/serial/by-id). Only the address when the device is not there.
AdapterIdentity identifyAdapter(const QString& address, const std::vector<PortDetails>& ports, const QString& byIdDir);

// Where the adapter of `identity` is now, without waiting: the address it
// was opened by when that leads to it again, else the first of its stable
// names that exists, else the port of `ports` with its serial number. An
// adapter known only by its address is back when that address exists. Nothing
// while it is away, and nothing when another adapter took its address.
std::optional<QString> findAdapter(const AdapterIdentity& identity, const std::vector<PortDetails>& ports);

// The same two with this machine's ports and /dev/serial/by-id. The ports are
// listed (QSerialPortInfo, tens of milliseconds) only where a serial number
// can be: for a device the system knows as hardware (not a pseudo-terminal),
// and in the search only when the stable names did not find it.
AdapterIdentity identifyAdapter(const QString& address);
std::optional<QString> findAdapter(const AdapterIdentity& identity);

// What the system tells of each of its serial devices now.
std::vector<PortDetails> systemPortDetails();

}  // namespace vdx
