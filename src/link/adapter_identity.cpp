#include "link/adapter_identity.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

namespace vdx {

namespace {

// The device node a path leads to now (links followed); empty when nothing is there.
QString deviceAt(const QString& path) {
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    return info.exists() ? info.canonicalFilePath() : QString();
}

}  // namespace

AdapterIdentity identifyAdapter(const QString& address, const std::vector<PortDetails>& ports, const QString& byIdDir) {
    AdapterIdentity identity;
    identity.address = address;
    const QString device = deviceAt(devicePath(address));
    if (device.isEmpty())
        return identity;
    const QDir dir(byIdDir);
    if (!byIdDir.isEmpty() && dir.exists())
        for (const QFileInfo& link : dir.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
            if (link.isSymLink() && link.canonicalFilePath() == device)
                identity.stableNames << link.absoluteFilePath();
    for (const PortDetails& port : ports)
        if (!port.serialNumber.isEmpty() && deviceAt(port.systemLocation) == device) {
            identity.serialNumber = port.serialNumber;
            break;
        }
    return identity;
}

std::optional<QString> findAdapter(const AdapterIdentity& identity, const std::vector<PortDetails>& ports) {
    const QString atAddress = deviceAt(devicePath(identity.address));
    if (identity.stableNames.isEmpty() && identity.serialNumber.isEmpty()) {
        if (atAddress.isEmpty())
            return std::nullopt;
        return identity.address;
    }
    QString found;
    QString foundBy;
    for (const QString& name : identity.stableNames) {
        found = deviceAt(name);
        if (!found.isEmpty()) {
            foundBy = name;
            break;
        }
    }
    if (found.isEmpty() && !identity.serialNumber.isEmpty())
        for (const PortDetails& port : ports) {
            if (port.serialNumber != identity.serialNumber)
                continue;
            found = deviceAt(port.systemLocation);
            if (!found.isEmpty()) {
                foundBy = port.systemLocation;
                break;
            }
        }
    if (found.isEmpty())
        return std::nullopt;
    // Opened by the same address when it leads there again; else by where it is now.
    return found == atAddress ? identity.address : foundBy;
}

std::vector<PortDetails> systemPortDetails() {
    std::vector<PortDetails> details;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        details.push_back(
            PortDetails{info.systemLocation(), info.description(), info.manufacturer(), info.serialNumber()});
    return details;
}

AdapterIdentity identifyAdapter(const QString& address) {
    const QString byId = QStringLiteral("/dev/serial/by-id");
    // A terminal without a device behind it in sysfs (a pseudo-terminal) has no serial number to look up.
    const QString device = deviceAt(devicePath(address));
    const bool hardware =
        !device.isEmpty() &&
        QFileInfo::exists(QStringLiteral("/sys/class/tty/") + QFileInfo(device).fileName() + QStringLiteral("/device"));
    return identifyAdapter(address, hardware ? systemPortDetails() : std::vector<PortDetails>{}, byId);
}

std::optional<QString> findAdapter(const AdapterIdentity& identity) {
    // The address and the stable names need no list of ports; only a search by serial number does.
    std::optional<QString> found = findAdapter(identity, {});
    if (found || identity.serialNumber.isEmpty())
        return found;
    return findAdapter(identity, systemPortDetails());
}

}  // namespace vdx
