/*
 * Turns port names into device paths and builds the list of serial ports. comlist2 asks Qt once
 * for the system's ports and keeps two views of the answer: names that pass through filterPorts,
 * and details that stablePortNames matches against the links in a folder. The functions keep no
 * state between calls, so each listing is made afresh.
 */
#include "link/ports.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QStringList>

namespace vdx {

QString devicePath(const QString& address, PortPlatform platform) {
    // An empty name stays empty instead of becoming the bare prefix.
    if (address.isEmpty())
        return address;
    if (platform == PortPlatform::Windows) {
        // The literal is two backslashes, so \\.\COM10 passes unchanged while COM10 gains the
        // prefix.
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

std::vector<PortEntry> stablePortNames(const std::vector<PortDetails>& ports, const QString& byIdDir) {
    std::vector<PortEntry> entries;
    const QDir dir(byIdDir);
    // QDir takes an empty path as the current directory, so emptiness needs its own test.
    if (byIdDir.isEmpty() || !dir.exists())
        return entries;
    // System is needed because such links lead to device nodes, which Files alone leaves out.
    for (const QFileInfo& link : dir.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!link.isSymLink())
            continue;
        const QString target = link.canonicalFilePath();
        for (const PortDetails& port : ports) {
            // Both sides are resolved, so a relative link such as ../../ttyUSB0 still matches
            // /dev/ttyUSB0.
            if (port.systemLocation.isEmpty() || QFileInfo(port.systemLocation).canonicalFilePath() != target)
                continue;
            QStringList words;
            for (const QString& word : {port.description, port.manufacturer})
                if (!word.isEmpty())
                    words << word;
            if (!port.serialNumber.isEmpty())
                words << QStringLiteral("S/N ") + port.serialNumber;
            entries.push_back(PortEntry{link.absoluteFilePath(), words.join(QStringLiteral(", "))});
            break;
        }
    }
    return entries;
}

std::vector<PortEntry> comlist2(const std::vector<PortEntry>& extraFirst) {
    // QSerialPortInfo has no failure of its own to report: a machine whose
    // enumeration yields nothing simply has no ports.
    std::vector<PortEntry> system;
    std::vector<PortDetails> details;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        system.push_back(PortEntry{info.portName(), info.description()});
        details.push_back(
            PortDetails{info.systemLocation(), info.description(), info.manufacturer(), info.serialNumber()});
    }
    std::vector<PortEntry> all = extraFirst;
    // Off Windows an adapter with a stable link is listed twice, by port name here and by link
    // path below.
    for (auto& p : filterPorts(std::move(system))) all.push_back(std::move(p));
    // The same adapters by their stable names, which survive a replug into another socket.
    if (kThisPlatform != PortPlatform::Windows)
        for (auto& p : stablePortNames(details, QStringLiteral("/dev/serial/by-id"))) all.push_back(std::move(p));
    return all;
}

}  // namespace vdx
