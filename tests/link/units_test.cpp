// Pure pieces of the link: device paths, port filter, settings line, monitor
// text, line timing, published page state.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "link/modbus_client.h"
#include "link/poller.h"
#include "link/ports.h"
#include "link/serial_linux.h"
#include "link/settings.h"

using namespace vdx;

// A bare name gets the platform's device prefix, so COM12 becomes \\.\COM12 and ttyS1 becomes
// /dev/ttyS1. An address that already carries the prefix comes back unchanged, and an empty one
// stays empty on both platforms instead of turning into a bare prefix.
TEST(DevicePath, WindowsAndPosixForms) {
    struct Case {
        const char* address;
        PortPlatform platform;
        const char* path;
    } cases[] = {
        {"COM3", PortPlatform::Windows, "\\\\.\\COM3"},
        {"COM12", PortPlatform::Windows, "\\\\.\\COM12"},
        {"\\\\.\\COM7", PortPlatform::Windows, "\\\\.\\COM7"},
        {"ttyUSB0", PortPlatform::Posix, "/dev/ttyUSB0"},
        {"ttyS1", PortPlatform::Posix, "/dev/ttyS1"},
        {"/dev/pts/4", PortPlatform::Posix, "/dev/pts/4"},
        {"", PortPlatform::Posix, ""},
        {"", PortPlatform::Windows, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(devicePath(QString::fromUtf8(c.address), c.platform), QString::fromUtf8(c.path)) << c.address;
}

// LPT1 and CNCA0 fall out on Windows because their names do not start with COM. The ports that
// stay keep the reported order: a sort by text would put COM10 before COM3.
TEST(PortList, WindowsKeepsOnlyComNamesInOrderOthersKeepAll) {
    const std::vector<PortEntry> reported = {
        {"COM3", "USB Serial Port"}, {"LPT1", "Printer"}, {"COM10", "RS-485 adapter"}, {"CNCA0", "virtual"}};
    const auto windows = filterPorts(reported, PortPlatform::Windows);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0], (PortEntry{"COM3", "USB Serial Port"}));
    EXPECT_EQ(windows[1], (PortEntry{"COM10", "RS-485 adapter"}));
    EXPECT_EQ(filterPorts(reported, PortPlatform::Posix), reported);
    EXPECT_TRUE(filterPorts({}, PortPlatform::Windows).empty());
}

TEST(PortList, ExtraEntriesComeFirstAndAnEmptyMachineIsNoError) {
    const std::vector<PortEntry> extra = {{"/dev/pts/9", "Simulated drive"}, {"/dev/ttyX", ""}};
    const auto list = comlist2(extra);
    // The ports of the machine running the test follow the extra entries and their number is
    // unknown, so only a lower bound can be asked for.
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list[0], extra[0]);
    EXPECT_EQ(list[1], extra[1]);
    EXPECT_NO_FATAL_FAILURE(comlist2());
}

// Plain files in a temporary directory play the devices, and symbolic links in by-id play the
// stable names the system gives them. The function reads the links, keeps those that lead to a
// listed port and describes each by that port's details.
TEST(PortList, StableNamesTellAdaptersApartByMakerAndSerialNumber) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath("ttyUSB0"), b = dir.filePath("ttyUSB1"), other = dir.filePath("ttyS9");
    for (const QString& path : {a, b, other}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("by-id"));
    const QString byId = dir.filePath("by-id");
    ASSERT_TRUE(QFile::link(b, byId + "/usb-FTDI_FT232R_B2-if00-port0"));
    ASSERT_TRUE(QFile::link(a, byId + "/usb-Prolific_A10KQ3X9-if00-port0"));
    ASSERT_TRUE(QFile::link(other, byId + "/usb-Other-if00"));  // a device the system did not list
    // An entry that is not a link leads to no device and must not show up in the result.
    QFile plain(byId + "/not-a-link");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    const std::vector<PortDetails> ports{
        {a, "USB-Serial Controller", "Prolific Technology Inc.", "A10KQ3X9"},
        {b, "FT232R USB UART", "", ""},
    };
    // The result follows the link names, not the order of the ports: FTDI comes before Prolific
    // although ttyUSB0 is listed first. Maker and serial number are joined on only where they are
    // known, so the second port shows its description alone.
    EXPECT_EQ(stablePortNames(ports, byId), (std::vector<PortEntry>{
                                                {byId + "/usb-FTDI_FT232R_B2-if00-port0", "FT232R USB UART"},
                                                {byId + "/usb-Prolific_A10KQ3X9-if00-port0",
                                                 "USB-Serial Controller, Prolific Technology Inc., S/N A10KQ3X9"},
                                            }));
    // A system without the by-id directory gives an empty list, not an error.
    EXPECT_TRUE(stablePortNames(ports, dir.filePath("missing")).empty());
}

TEST(Settings, PrintedAsOneBracedLine) {
    Modbusinis s;
    // The two empty texts leave nothing between their separators, hence the blank after the brace
    // and the double blank before the stop bits.
    EXPECT_EQ(settingsLine(s), "{ 0 0  0 0}");
    s.Address = "COM3";
    s.BaudRate = 9600;
    s.DataBits = 8;
    s.Parity = "N";
    s.StopBits = 1;
    s.InverterAddress = 1;
    EXPECT_EQ(settingsLine(s), "{COM3 9600 8 N 1 1}");
    s.InverterAddress = 247;
    EXPECT_EQ(settingsLine(s), "{COM3 9600 8 N 1 247}");
}

// The style gives the number of decimals, not a factor: 1234 with 0.01 reads 12.34, and 0 keeps
// its zeros as 0.00. A style outside the four decimal steps, such as 0.5 or Hex, shows the plain
// number. 65535 with 0.1 gives 6553.5, so the value is never read as negative.
TEST(MonitorText, StylesScaleTheUnsignedValue) {
    struct Case {
        uint16_t value;
        const char* style;
        const char* text;
    } cases[] = {
        {1234, "0.1", "123.4"},
        {1234, "0.01", "12.34"},
        {1234, "0.001", "1.234"},
        {1234, "0.0001", "0.1234"},
        {1234, "", "1234"},
        {1234, "0.5", "1234"},
        {1234, "Hex", "1234"},
        {12345, "0.0001", "1.2345"},
        {65535, "0.1", "6553.5"},
        {65535, "", "65535"},
        {0, "0.01", "0.00"},
        {5, "0.001", "0.005"},
        {0, "", "0"},
        {100, "0.01", "1.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(monitorText(c.value, c.style), QString::fromUtf8(c.text)) << c.value << " " << c.style;
}

TEST(LineTiming, SilenceIsThreeAndAHalfCharactersUpTo19200) {
    Modbusinis s;
    s.DataBits = 8;
    s.Parity = "N";
    s.StopBits = 1;
    s.BaudRate = 9600;  // 10-bit characters: 3.5 × 10 / 9600 s
    EXPECT_EQ(interFrameSilence(s).count(), 3646);
    // Eight characters of 10 bits at 9600 baud take 8333.3 µs and the result is 8334: fractions
    // are rounded up, so that a wait based on it is not shorter than the line needs.
    EXPECT_EQ(frameTime(s, 8).count(), 8334);
    s.Parity = "E";  // 11 bits
    EXPECT_EQ(interFrameSilence(s).count(), 4011);
    s.BaudRate = 19200;
    EXPECT_EQ(interFrameSilence(s).count(), 2006);
    // Above 19200 baud Modbus RTU uses a fixed silence of 1750 µs, so the character length and the
    // speed no longer matter.
    s.BaudRate = 38400;
    EXPECT_EQ(interFrameSilence(s).count(), 1750);
    s.BaudRate = 115200;
    EXPECT_EQ(interFrameSilence(s).count(), 1750);
}

// A slot nothing was published for reads as kNoComboBox. Writing to an index outside the slots
// changes nothing, and reading such an index gives the same default.
TEST(PageState, PublishedValuesAndDefaults) {
    PageState page;
    EXPECT_TRUE(page.controlPageVisible());
    for (int i = 0; i < PageState::kSlots; ++i) EXPECT_EQ(page.selectedIndex(i), PageState::kNoComboBox);
    page.setSelectedIndex(2, 7);
    page.setSelectedIndex(6, 1);   // ignored
    page.setSelectedIndex(-1, 1);  // ignored
    EXPECT_EQ(page.selectedIndex(2), 7);
    EXPECT_EQ(page.selectedIndex(6), PageState::kNoComboBox);
    page.setControlPageVisible(false);
    EXPECT_FALSE(page.controlPageVisible());
}

TEST(Client, InvalidSettingsFailToOpenAndEveryTransactionFailsAtOnce) {
    Modbusinis zero;  // the record before the first OK
    ModbusClient c(zero);
    // open() returns the error text, so an empty string means success.
    EXPECT_FALSE(c.open().isEmpty());
    EXPECT_FALSE(c.isOpen());
    // A transaction on a client that did not open reports Closed together with a text and no
    // values, so callers can handle it like any other failed request.
    const ReadResult r = c.readHoldingRegisters(0x3000, 1);
    EXPECT_EQ(r.kind, LinkError::Closed);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(r.values.empty());
    EXPECT_EQ(c.writeSingleRegister(0x2000, 1).kind, LinkError::Closed);

    Modbusinis broadcast;
    broadcast.Address = "/dev/null";
    broadcast.BaudRate = 9600;
    broadcast.DataBits = 8;
    broadcast.Parity = "N";
    broadcast.StopBits = 1;
    broadcast.InverterAddress = 0;  // station 0 is broadcast: never a drive
    EXPECT_FALSE(ModbusClient(broadcast).open().isEmpty());
    // Modbus gives single stations the addresses 1 to 247; 248 is the first value above them.
    broadcast.InverterAddress = 248;
    EXPECT_FALSE(ModbusClient(broadcast).open().isEmpty());
}

TEST(Client, MissingPortGivesTheSystemsError) {
    Modbusinis s;
    s.Address = "/dev/vdx-no-such-port";
    s.BaudRate = 9600;
    s.DataBits = 8;
    s.Parity = "N";
    s.StopBits = 1;
    s.InverterAddress = 1;
    ModbusClient c(s);
    EXPECT_EQ(c.devicePath(), "/dev/vdx-no-such-port");
    // The text is the system's own message for the error, while openAdvice() adds the hint for the
    // user. The advice is asked for after the failed open, whose reason it explains.
    EXPECT_EQ(c.open(), "No such file or directory");
    EXPECT_TRUE(c.openAdvice().startsWith("There is no device /dev/vdx-no-such-port: is the adapter plugged in?"))
        << c.openAdvice().toStdString();
    EXPECT_EQ(c.readHoldingRegisters(0x3000, 1).kind, LinkError::Closed);
}

TEST(Client, AFileThatIsNoSerialDeviceIsSaidToBeOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("not-a-port");
    QFile file(path);
    // A regular file can be opened but has no terminal settings, which is how it is told from a
    // serial port.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    Modbusinis s{path, 9600, 8, "N", 1, 1};
    ModbusClient c(s);
    EXPECT_FALSE(c.open().isEmpty());
    EXPECT_EQ(c.openAdvice(), path + " is not a serial device.");
}

TEST(Client, OpenAdviceForEachReasonAPortWillNotOpen) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("port").toStdString();
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The group in the advice is the one that owns the file, and that differs between machines, so
    // the expected text is built from the file itself.
    const struct group* g = ::getgrgid(st.st_gid);
    ASSERT_NE(g, nullptr);
    // The name is copied because getgrgid returns static storage that a later call may overwrite.
    const std::string group = g->gr_name;
    const struct {
        int err;
        std::string starts;
    } cases[] = {
        {ENOENT, "There is no device " + path + ": is the adapter plugged in?"},
        {ENXIO, "There is no device " + path},
        {EACCES, "Permission denied on " + path + ": it belongs to the group \"" + group +
                     "\". Add your user to it "
                     "(sudo usermod -aG " +
                     group + " $USER)"},
        {EBUSY, path + " is busy: another program holds it."},
        {ENOTTY, path + " is not a serial device."},
        {EIO, ""},
    };
    for (const auto& c : cases) {
        const std::string advice = serial::openAdvice(path, c.err);
        EXPECT_EQ(advice.substr(0, c.starts.size()), c.starts) << c.err;
        // An empty expected start matches any advice in the line above. This check makes EIO,
        // which has no advice, really give an empty text.
        EXPECT_EQ(advice.empty(), c.starts.empty()) << c.err;
    }
}
