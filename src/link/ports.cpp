#include "link/ports.h"

#include <QSerialPortInfo>

namespace vdx {

QString devicePath(const QString& address, PortPlatform platform) {
    if (address.isEmpty())
        return address;
    if (platform == PortPlatform::Windows) {
        if (address.startsWith(QLatin1String("\\\\")))
            return address;
        return QStringLiteral("\\\\.\\") + address;
    }
    if (address.startsWith(QLatin1Char('/')))
        return address;
    return QStringLiteral("/dev/") + address;
}

std::vector<PortEntry> filterPorts(std::vector<PortEntry> ports, PortPlatform platform) {
    if (platform != PortPlatform::Windows)
        return ports;
    std::vector<PortEntry> kept;
    for (auto& p : ports)
        if (p.name.startsWith(QLatin1String("COM")))
            kept.push_back(std::move(p));
    return kept;
}

std::vector<PortEntry> comlist2(const std::vector<PortEntry>& extraFirst) {
    // QSerialPortInfo has no failure of its own to report: a machine whose
    // enumeration yields nothing simply has no ports.
    std::vector<PortEntry> system;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        system.push_back(PortEntry{info.portName(), info.description()});
    std::vector<PortEntry> all = extraFirst;
    for (auto& p : filterPorts(std::move(system))) all.push_back(std::move(p));
    return all;
}

}  // namespace vdx
