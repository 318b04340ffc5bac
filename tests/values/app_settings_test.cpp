// The remembered settings: a round trip through the file, a file that is
// malformed or not this program's (set aside, one log line, defaults), values
// of the wrong type or out of range (each falls back alone, one log line),
// and the recent files list.
#include "values/app_settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <array>

#include "support/log_capture.h"

namespace {

class SettingsFile : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    QString path() const { return dir_.filePath(QStringLiteral("conf/vdx.ini")); }

    void write(const QByteArray& bytes) {
        QDir().mkpath(dir_.filePath(QStringLiteral("conf")));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static vdx::RememberedSettings everythingSet() {
        vdx::RememberedSettings s;
        s.port = {QStringLiteral("tcp://[fd00::7]:1502"),
                  19200,
                  7,
                  QStringLiteral("E"),
                  2,
                  255,
                  QStringLiteral("LX470"),
                  1500,
                  3,
                  16};
        s.language = QStringLiteral("cn");
        s.position = QPoint(-40, 120);
        s.page = 2;
        s.monitorSlots[0] = vdx::RememberedSlot{0x1003, 4};
        s.monitorSlots[4] = vdx::RememberedSlot{0, 0};
        s.trendSignals = std::vector<uint16_t>{0x1002, 0x7004, 0xF00E};
        s.recent.setPaths({QStringLiteral("/home/a/drive 1, line 3.txt"), QStringLiteral("/tmp/b=c.txt")});
        s.folders[static_cast<std::size_t>(vdx::FileFolder::Compare)] = QStringLiteral("/home/a/sister machines");
        s.folders[static_cast<std::size_t>(vdx::FileFolder::TrendRecording)] = QStringLiteral("/media/usb");
        return s;
    }
};

TEST_F(SettingsFile, WhatIsSavedIsReadBackByANewStore) {
    const vdx::RememberedSettings saved = everythingSet();
    {
        vdx::SettingsStore store(path());
        ASSERT_TRUE(store.save(saved));  // the folder is made
    }
    LogCapture log;
    vdx::SettingsStore again(path());
    const vdx::RememberedSettings read = again.load();
    EXPECT_EQ(read, saved);
    EXPECT_TRUE(again.problem().isEmpty());
    EXPECT_TRUE(log.take().isEmpty());

    // Saving less forgets the rest: the file holds what was saved last.
    vdx::RememberedSettings fewer;
    fewer.port.address = QStringLiteral("/dev/ttyUSB0");
    ASSERT_TRUE(again.save(fewer));
    EXPECT_EQ(vdx::SettingsStore(path()).load(), fewer);
}

TEST_F(SettingsFile, NoFileOrAnEmptyOneGivesTheDefaultsQuietly) {
    LogCapture log;
    EXPECT_EQ(vdx::SettingsStore(path()).load(), vdx::RememberedSettings{});
    write("");
    EXPECT_EQ(vdx::SettingsStore(path()).load(), vdx::RememberedSettings{});
    EXPECT_TRUE(log.take().isEmpty());
}

// A file that cannot be taken as a whole is set aside with one log line, and
// the next save writes a good one in its place.
TEST_F(SettingsFile, AMalformedOrForeignFileIsSetAsideWithOneLogLine) {
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"malformed section", "version=1\n[port\nbaudRate=19200\n", "is malformed"},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR[\xff\xfe", 20), "is not a settings file of this program"},
        {"another program's", "[Paths]\nPrefix=/usr\n", "is not a settings file of this program"},
        {"a newer layout", "version=7\n[port]\nbaudRate=19200\n", "is not a settings file of this program"},
    };
    for (const Case& c : cases) {
        write(c.bytes);
        LogCapture log;
        vdx::SettingsStore store(path());
        EXPECT_EQ(store.load(), vdx::RememberedSettings{}) << c.what;
        const QStringList lines = log.take();
        ASSERT_EQ(lines.size(), 1) << c.what;
        EXPECT_EQ(lines[0], store.problem());
        EXPECT_TRUE(lines[0].contains(c.reason)) << c.what << ": " << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(path() + QStringLiteral(".bad"))) << lines[0].toStdString();
        // The bytes are kept as they were; the settings file itself is gone until the next save.
        QFile aside(path() + QStringLiteral(".bad"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), c.bytes) << c.what;
        EXPECT_FALSE(QFile::exists(path()));
        ASSERT_TRUE(store.save(everythingSet()));
        EXPECT_EQ(vdx::SettingsStore(path()).load(), everythingSet()) << c.what;
    }
}

// Each bad value falls back to its default; every good one is kept; one line names the bad ones.
TEST_F(SettingsFile, AValueOfTheWrongTypeOrOutOfRangeFallsBackAlone) {
    write(
        "version=1\n"
        "language=de\n"
        "[port]\n"
        "address=/dev/ttyUSB1\n"
        "baudRate=fast\n"         // not a number
        "dataBits=8\n"            // good
        "parity=X\n"              // not N, O or E
        "stopBits=2\n"            // good
        "station=255\n"           // 255 is only a unit id over TCP
        "model=LX210\n"           // good
        "responseTimeout=5, 6\n"  // a list, not a number
        "retries=9\n"             // out of range
        "readBlock=@ByteArray(16)\n"
        "[window]\n"
        "x=12\n"
        "y=34\n"
        "page=3\n"
        "[monitor]\n"
        "slot1=0x1003\n"
        "item1=2\n"
        "slot2=0x1234567\n"
        "slot3=4099\n"
        "[trend]\n"
        "signals=0x1002, 0x1003\n"  // a hand-written list is fine
        "[folders]\n"
        "compare=/srv/files\n");
    LogCapture log;
    vdx::SettingsStore store(path());
    const vdx::RememberedSettings read = store.load();

    vdx::RememberedSettings expected;
    expected.port.address = QStringLiteral("/dev/ttyUSB1");
    expected.port.stopBits = 2;
    expected.port.model = QStringLiteral("LX210");
    expected.position = QPoint(12, 34);
    expected.monitorSlots[0] = vdx::RememberedSlot{0x1003, 2};
    expected.monitorSlots[2] = vdx::RememberedSlot{0x1003, -1};
    expected.trendSignals = std::vector<uint16_t>{0x1002, 0x1003};
    expected.folders[static_cast<std::size_t>(vdx::FileFolder::Compare)] = QStringLiteral("/srv/files");
    EXPECT_EQ(read, expected);

    const QStringList lines = log.take();
    ASSERT_EQ(lines.size(), 1);
    for (const char* named : {"language=\"de\"", "port/baudRate=\"fast\"", "port/parity=\"X\"", "port/station=\"255\"",
                              "port/responseTimeout (not a text)", "port/retries=\"9\"", "port/readBlock (not a text)",
                              "window/page=\"3\"", "monitor/slot2=\"0x1234567\""})
        EXPECT_TRUE(lines[0].contains(QLatin1String(named))) << named << " in " << lines[0].toStdString();
    for (const char* kept : {"dataBits", "stopBits", "model", "window/x", "slot1", "slot3", "signals", "compare"})
        EXPECT_FALSE(lines[0].contains(QLatin1String(kept))) << kept;
    EXPECT_TRUE(QFile::exists(path()));  // a file with a few bad values is not set aside
}

TEST_F(SettingsFile, TrendSignalsAndRecentFilesBeyondTheirLimitsAreRefused) {
    write(
        "version=1\n"
        "[port]\naddress=tcp://\n"
        "station=255\n"
        "[trend]\nsignals=1 2 3 4 5 6 7 8 9\n"
        "[recent]\n1\\path=/a.txt\n2\\path=/b.txt\n3\\path=/a.txt\nsize=3\n");
    LogCapture log;
    const vdx::RememberedSettings read = vdx::SettingsStore(path()).load();
    EXPECT_FALSE(read.trendSignals.has_value());
    EXPECT_EQ(read.recent.paths(), (QStringList{"/a.txt", "/b.txt"}));  // a repeat is dropped quietly
    EXPECT_TRUE(read.port.address.isEmpty());                           // a TCP address without a host
    EXPECT_EQ(read.port.station, 1);
    const QStringList lines = log.take();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("trend/signals")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("port/address=\"tcp://\"")) << lines[0].toStdString();
}

TEST(RecentFiles, NewestFirstEachOnceAtMostEight) {
    vdx::RecentFiles recent;
    for (int i = 1; i <= 10; ++i) recent.add(QStringLiteral("/f%1.txt").arg(i));
    EXPECT_EQ(recent.paths(),
              (QStringList{"/f10.txt", "/f9.txt", "/f8.txt", "/f7.txt", "/f6.txt", "/f5.txt", "/f4.txt", "/f3.txt"}));
    recent.add(QStringLiteral("/f6.txt"));  // listed already: moves to the top, nothing drops out
    EXPECT_EQ(recent.paths(),
              (QStringList{"/f6.txt", "/f10.txt", "/f9.txt", "/f8.txt", "/f7.txt", "/f5.txt", "/f4.txt", "/f3.txt"}));
    EXPECT_TRUE(recent.remove(QStringLiteral("/f9.txt")));
    EXPECT_FALSE(recent.remove(QStringLiteral("/f9.txt")));
    EXPECT_EQ(recent.paths().size(), 7);
    recent.add(QString());
    EXPECT_EQ(recent.paths().size(), 7);
    recent.setPaths({"/a", "", "/b", "/a", "/c", "/d", "/e", "/f", "/g", "/h", "/i"});
    EXPECT_EQ(recent.paths(), (QStringList{"/a", "/b", "/c", "/d", "/e", "/f", "/g", "/h"}));
}

TEST(RememberedSlots, TheItemAtItsIndexOrTheFirstOnItsRegister) {
    constexpr std::array<VDX_display, 5> items{{
        {"Null", 0, "", 0},
        {"Bus voltage", 0x1003, "0.1", 0},
        {"P0.14 in Hz", 0xF00E, "0.01", 0},
        {"P0.14 raw", 0xF00E, "", 0},
        {"Speed", 0x100F, "", 0},
    }};
    EXPECT_EQ(vdx::monitorIndexOf(items, {0xF00E, 3}), 3);
    EXPECT_EQ(vdx::monitorIndexOf(items, {0xF00E, 4}), 2);  // moved: the first on the register
    EXPECT_EQ(vdx::monitorIndexOf(items, {0xF00E, -1}), 2);
    EXPECT_EQ(vdx::monitorIndexOf(items, {0x100F, 99}), 4);
    EXPECT_EQ(vdx::monitorIndexOf(items, {0, 0}), 0);
    EXPECT_EQ(vdx::monitorIndexOf(items, {0x7001, 1}), std::nullopt);
    EXPECT_EQ(vdx::monitorIndexOf({}, {0, 0}), std::nullopt);
}

TEST(RememberedFolders, TheFolderOfTheFileChosen) {
    vdx::RememberedSettings s;
    s.rememberFolderOf(vdx::FileFolder::TrendExport, QStringLiteral("/media/usb/trend_NV45.csv"));
    s.rememberFolderOf(vdx::FileFolder::TrendExport, QString());  // a cancelled dialog changes nothing
    EXPECT_EQ(s.folder(vdx::FileFolder::TrendExport), QStringLiteral("/media/usb"));
    EXPECT_TRUE(s.folder(vdx::FileFolder::TrendRecording).isEmpty());
    EXPECT_EQ(vdx::fileFolderKey(vdx::FileFolder::TrafficSave), QStringLiteral("trafficSave"));
}

}  // namespace
