#pragma once
// Serial port enumeration and the one seam that turns a port name into the
// device path that is opened.

#include <QString>

#include <vector>

namespace vdx {

enum class PortPlatform { Windows, Posix };

#ifdef _WIN32
inline constexpr PortPlatform kThisPlatform = PortPlatform::Windows;
#else
inline constexpr PortPlatform kThisPlatform = PortPlatform::Posix;
#endif

// One entry of the port list: the port's name and the description the system
// reports for the device (a USB adapter's product name, for example).
struct PortEntry {
    QString name;
    QString description;
    friend bool operator==(const PortEntry&, const PortEntry&) = default;
};

// Device path of a port: on Windows "\\.\" + name (reaches COM10 and above), on
// other systems "/dev/" + name. A name that already is a full path (a leading
// "\\" on Windows, "/" elsewhere) is used as it stands.
QString devicePath(const QString& address, PortPlatform platform = kThisPlatform);

// The entries a platform offers: on Windows only names beginning with "COM",
// elsewhere every serial port the system reports; order kept.
std::vector<PortEntry> filterPorts(std::vector<PortEntry> ports, PortPlatform platform = kThisPlatform);

// What the system tells of one serial device, for telling two adapters apart.
struct PortDetails {
    QString systemLocation;  // "/dev/ttyUSB0"
    QString description;     // "USB-Serial Controller"
    QString manufacturer;    // "Prolific Technology Inc."
    QString serialNumber;    // "A10KQ3X9"
};

// A stable name for each device that has one: every link in `byIdDir` (on
// Linux /dev/serial/by-id) that leads to a device of `ports` gives an entry
// named by the link's path, described with the device's description, maker
// and serial number ("USB-Serial Controller, Prolific Technology Inc., S/N
// A10KQ3X9"). In the order of the links' names; none when the folder is missing.
std::vector<PortEntry> stablePortNames(const std::vector<PortDetails>& ports, const QString& byIdDir);

// The serial ports of this machine (possibly none, which is not an error).
// `extraFirst` entries (a simulated drive, ports named on the command line) are
// put at the top, in their order.
std::vector<PortEntry> comlist2(const std::vector<PortEntry>& extraFirst = {});

}  // namespace vdx
