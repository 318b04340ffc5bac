// Finding an unplugged adapter again: by its stable (by-id) name, by its USB
// serial number, or by the address it was opened by, in a folder of links
// that stand for /dev and /dev/serial/by-id (the "devices" are /dev/null and
// /dev/zero, which every machine has).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "link/adapter_identity.h"

using namespace vdx;

namespace {

class AdapterSearch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("by-id")));
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString byId() const { return path("by-id"); }
    QString stable(const char* name) const { return byId() + QLatin1Char('/') + QString::fromLatin1(name); }
    // A device node `name` (a link to a real character device), or its removal.
    void plug(const QString& name, const char* device) const {
        QFile::remove(name);
        ASSERT_TRUE(QFile::link(QString::fromLatin1(device), name)) << name.toStdString();
    }
    void unplug(const QString& name) const { QFile::remove(name); }

    QTemporaryDir dir;
};

PortDetails port(const QString& location, const char* serial) {
    return PortDetails{location, QStringLiteral("USB-Serial Controller"), QStringLiteral("Maker"),
                       QString::fromLatin1(serial)};
}

}  // namespace

TEST_F(AdapterSearch, AnAdapterIsKnownByItsStableNamesAndSerialNumberWhileItIsThere) {
    plug(path("ttyUSB0"), "/dev/null");
    plug(stable("usb-Maker_Cable_A1-if00-port0"), "/dev/null");
    plug(stable("usb-Other_Cable_B2-if00-port0"), "/dev/zero");
    const std::vector<PortDetails> ports = {port(path("ttyUSB0"), "A1"), port(path("ttyUSB1"), "B2")};

    const AdapterIdentity id = identifyAdapter(path("ttyUSB0"), ports, byId());
    EXPECT_EQ(id.address, path("ttyUSB0"));
    EXPECT_EQ(id.stableNames, QStringList{stable("usb-Maker_Cable_A1-if00-port0")});
    EXPECT_EQ(id.serialNumber, "A1");

    // Opened by its stable name: the same identity.
    const AdapterIdentity byName = identifyAdapter(stable("usb-Maker_Cable_A1-if00-port0"), ports, byId());
    EXPECT_EQ(byName.stableNames, id.stableNames);
    EXPECT_EQ(byName.serialNumber, "A1");

    // Nothing at the address, or no by-id folder: only the address is known.
    unplug(path("ttyUSB0"));
    const AdapterIdentity gone = identifyAdapter(path("ttyUSB0"), ports, byId());
    EXPECT_TRUE(gone.stableNames.isEmpty());
    EXPECT_TRUE(gone.serialNumber.isEmpty());
    plug(path("ttyUSB0"), "/dev/null");
    EXPECT_TRUE(identifyAdapter(path("ttyUSB0"), ports, path("no-such-folder")).stableNames.isEmpty());
}

TEST_F(AdapterSearch, TheSameAdapterIsFoundWhereverItComesBackAndNoOtherIsTakenForIt) {
    // What is plugged in when the adapter comes back.
    struct Back {
        const char* node;    // its device node, nothing when none came back
        const char* device;  // what that node leads to
        const char* serial;
        bool stableName;  // udev made its by-id link again
    };
    struct Case {
        const char* name;
        const char* openedBy;  // "node" or "stable": the address the port was opened by
        Back back;
        const char* expected;  // "node", "stable", "ttyUSB1", or nothing
    } cases[] = {
        {"away", "node", {nullptr, nullptr, "A1", false}, nullptr},
        {"same node, same name", "node", {"ttyUSB0", "/dev/null", "A1", true}, "node"},
        {"by its stable name", "stable", {"ttyUSB0", "/dev/null", "A1", true}, "stable"},
        {"another node, found by its stable name", "node", {"ttyUSB1", "/dev/zero", "A1", true}, "stable"},
        {"another node, found by its serial number", "node", {"ttyUSB1", "/dev/zero", "A1", false}, "ttyUSB1"},
        {"another adapter on its node", "node", {"ttyUSB0", "/dev/null", "B2", false}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* n : {"ttyUSB0", "ttyUSB1"}) unplug(path(n));
        unplug(stable("usb-Maker_Cable_A1-if00-port0"));
        plug(path("ttyUSB0"), "/dev/null");
        plug(stable("usb-Maker_Cable_A1-if00-port0"), "/dev/null");
        const QString address =
            QString::fromLatin1(c.openedBy) == "node" ? path("ttyUSB0") : stable("usb-Maker_Cable_A1-if00-port0");
        const AdapterIdentity id = identifyAdapter(address, {port(path("ttyUSB0"), "A1")}, byId());
        ASSERT_EQ(id.serialNumber, "A1");

        // Unplugged: its node and its stable name go.
        unplug(path("ttyUSB0"));
        unplug(stable("usb-Maker_Cable_A1-if00-port0"));
        std::vector<PortDetails> ports;
        if (c.back.node != nullptr) {
            plug(path(c.back.node), c.back.device);
            if (c.back.stableName)
                plug(stable("usb-Maker_Cable_A1-if00-port0"), c.back.device);
            ports.push_back(port(path(c.back.node), c.back.serial));
        }
        const std::optional<QString> found = findAdapter(id, ports);
        if (c.expected == nullptr) {
            EXPECT_FALSE(found.has_value()) << found->toStdString();
            continue;
        }
        ASSERT_TRUE(found.has_value());
        const QString e = QString::fromLatin1(c.expected);
        const QString expected = e == "node"     ? path("ttyUSB0")
                                 : e == "stable" ? stable("usb-Maker_Cable_A1-if00-port0")
                                                 : path(c.expected);
        EXPECT_EQ(*found, expected);
    }
}

TEST_F(AdapterSearch, ADeviceWithoutStableNameOrSerialNumberIsBackWhenItsAddressIs) {
    // A pseudo-terminal, or an adapter the system tells nothing of.
    plug(path("link"), "/dev/null");
    const AdapterIdentity id = identifyAdapter(path("link"), {}, byId());
    EXPECT_TRUE(id.stableNames.isEmpty());
    EXPECT_TRUE(id.serialNumber.isEmpty());
    unplug(path("link"));
    EXPECT_FALSE(findAdapter(id, {}).has_value());
    ASSERT_TRUE(QFile::link(path("nowhere"), path("link")));  // a link that leads nowhere is not a device
    EXPECT_FALSE(findAdapter(id, {}).has_value());
    plug(path("link"), "/dev/zero");
    EXPECT_EQ(findAdapter(id, {}), path("link"));
}
