// The scan window over the port settings window, on fake drives and fake
// time: a result chosen (double-click or Use) fills the port window's boxes,
// bad input opens nothing, Cancel ends the scan after the station under way,
// the link's port is asked for before the scan, and the port window's
// "Scan..." button sits beside OK without moving anything.
// (GoogleTest with Qt Test's input and waits: Qt Test's own watchdog thread is
// a false alarm for ThreadSanitizer in an uninstrumented Qt, and the scan runs
// on a worker thread.)
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <future>
#include <memory>

#include "link/line_choices.h"
#include "link/register_map.h"
#include "support/fake_bus.h"
#include "support/unpainted.h"
#include "ui/gui_setform.h"
#include "ui/scan_dialog.h"
#include "support/link_wait.h"

using vdx::PortSetWindow;
using vdx::ScanDialog;

namespace {

using linkwait::kWait;

class ScanWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char program[] = "ui_scan_window_test";
        static char* argv[] = {program, nullptr};
        app_ = new QApplication(argc, argv);
        unpainted_ = new unpainted::UnpaintedUnderTsan({"scanDialog"});
        app_->installEventFilter(unpainted_);
    }
    static void TearDownTestSuite() {
        delete unpainted_;
        unpainted_ = nullptr;
        delete app_;
        app_ = nullptr;
    }
    void SetUp() override {
        bus_.addDrive(3).set(vdx::kStateRegister, 3);
        bus_.addDrive(17);  // answers with an exception: it has no state register
        build({{"/dev/ttyFAKE0", "fake adapter"}});
    }
    void TearDown() override {
        dialog_.reset();
        form_.reset();
    }

    void build(std::vector<vdx::PortListEntry> ports) {
        dialog_.reset();
        form_ = std::make_unique<PortSetWindow>(std::move(ports), nullptr);
        dialog_ = std::make_unique<ScanDialog>(*form_, bus_.factory());
        dialog_->show();
    }
    bool scanEnds() {
        return QTest::qWaitFor([&] { return !dialog_->scanRunning() && dialog_->startButton()->isEnabled(); }, kWait);
    }
    void doubleClickRow(int row) {
        QTreeWidget* list = dialog_->results();
        const QRect rect = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    static int indexOf(const auto& list, const auto& value) {
        return static_cast<int>(std::find(list.begin(), list.end(), value) - list.begin());
    }

    static inline QApplication* app_ = nullptr;
    static inline unpainted::UnpaintedUnderTsan* unpainted_ = nullptr;
    vdx::FakeClock clock_;
    fakebus::FakeBus bus_{clock_};
    std::unique_ptr<PortSetWindow> form_;
    std::unique_ptr<ScanDialog> dialog_;
};

}  // namespace

// A station scan lists what answered; a double-click on a station puts it
// into the port window's station box and hides the scan window.
TEST_F(ScanWindow, DoubleClickedStationFillsThePortWindow) {
    EXPECT_TRUE(dialog_->lineLabel()->text().contains("/dev/ttyFAKE0"));
    dialog_->stationsEdit()->setText("1-20");
    QTest::mouseClick(dialog_->startButton(), Qt::LeftButton);
    ASSERT_TRUE(scanEnds());
    ASSERT_EQ(dialog_->results()->topLevelItemCount(), 2);
    EXPECT_EQ(dialog_->results()->topLevelItem(0)->text(ScanDialog::StationColumn), "3");
    EXPECT_EQ(dialog_->results()->topLevelItem(0)->text(ScanDialog::AnswerColumn), "state 3 (stopped)");
    EXPECT_TRUE(dialog_->results()->topLevelItem(1)->text(ScanDialog::AnswerColumn).contains("a station is there"));
    EXPECT_TRUE(dialog_->statusLabel()->text().contains("2 found in 20 tries"))
        << dialog_->statusLabel()->text().toStdString();
    EXPECT_EQ(bus_.stationsAsked().size(), 20u);

    doubleClickRow(1);
    EXPECT_EQ(form_->combo(7)->currentIndex(), 16);  // station 17
    EXPECT_EQ(form_->choice().inverterAddress, 17);
    EXPECT_EQ(form_->choice().baudRate, 9600);  // the line is the one scanned
    EXPECT_FALSE(dialog_->isVisible());
}

// A line scan finds the rate and parity the drive hears; Use puts them, with
// 8 data bits, 1 stop bit and the station, into the port window.
TEST_F(ScanWindow, UseButtonFillsRateAndParity) {
    bus_.addDrive(7).set(vdx::kStateRegister, 1);
    bus_.hears([](const Modbusinis& s) { return s.BaudRate == 19200 && s.Parity == "E"; });
    form_->combo(7)->setCurrentIndex(6);  // station 7
    form_->combo(3)->setCurrentIndex(0);  // 5 data bits: the scan uses 8
    dialog_->hide();
    dialog_->show();  // takes the port window's station
    EXPECT_EQ(dialog_->lineStationBox()->value(), 7);
    dialog_->modes()->setCurrentIndex(ScanDialog::LineMode);
    ASSERT_TRUE(dialog_->startScan());
    ASSERT_TRUE(scanEnds());
    ASSERT_EQ(dialog_->results()->topLevelItemCount(), 1);
    EXPECT_EQ(dialog_->results()->topLevelItem(0)->text(ScanDialog::LineColumn), "19200 8E1");
    dialog_->results()->setCurrentItem(dialog_->results()->topLevelItem(0));
    ASSERT_TRUE(dialog_->useButton()->isEnabled());
    QTest::mouseClick(dialog_->useButton(), Qt::LeftButton);
    const vdx::PortSetChoice c = form_->choice();
    EXPECT_EQ(c.baudRate, 19200);
    EXPECT_EQ(c.parity, "E");
    EXPECT_EQ(c.dataBits, 8);
    EXPECT_EQ(c.stopBits, 1);
    EXPECT_EQ(c.inverterAddress, 7);
    EXPECT_EQ(form_->combo(2)->currentIndex(), indexOf(vdx::baudData2, 19200));
}

// Bad input says why and opens nothing; the link is not asked for its port.
TEST_F(ScanWindow, BadInputOpensNothing) {
    const struct Case {
        const char* stations;
        bool noPort;
        const char* says;
    } cases[] = {
        {"0-5", false, "Station \"0\" is not 1 to 247"},
        {"300", false, "Station \"300\" is not 1 to 247"},
        {"", false, "No station to scan"},
        {"9-2", false, "runs backwards"},
        {"1-247", true, "No port chosen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stations);
        if (c.noPort)
            build({});
        int released = 0;
        dialog_->setPortRelease([&](const Modbusinis&) {
            ++released;
            return std::shared_future<void>();
        });
        dialog_->stationsEdit()->setText(QString::fromLatin1(c.stations));
        EXPECT_FALSE(dialog_->startScan());
        EXPECT_TRUE(dialog_->statusLabel()->text().contains(QString::fromUtf8(c.says)))
            << dialog_->statusLabel()->text().toStdString();
        EXPECT_FALSE(dialog_->scanRunning());
        EXPECT_EQ(bus_.opens(), 0);
        EXPECT_EQ(released, 0);
        EXPECT_EQ(dialog_->results()->topLevelItemCount(), 0);
    }
}

// The link is asked for the port before the scan; the scan waits until it is
// free, and the end says how to connect again. Cancel while a station is
// being asked ends the scan after it.
TEST_F(ScanWindow, PortIsFreedFirstAndCancelEndsAfterTheStationUnderWay) {
    std::promise<void> free;
    std::vector<QString> asked;
    dialog_->setPortRelease([&](const Modbusinis& line) {
        asked.push_back(line.Address);
        return free.get_future().share();
    });
    std::promise<void> reached;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bus_.addDrive(5).setGate([&](const vdx::FakeDrive::Request&) {
        reached.set_value();
        released.wait();
    });
    ASSERT_TRUE(dialog_->startScan());
    EXPECT_EQ(asked, std::vector<QString>{"/dev/ttyFAKE0"});
    EXPECT_TRUE(dialog_->statusLabel()->text().contains("Closing the link"));
    EXPECT_EQ(bus_.opens(), 0);
    free.set_value();
    auto at = reached.get_future();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return at.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, kWait));
    QTest::mouseClick(dialog_->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog_->cancelButton()->isEnabled());
    release.set_value();
    ASSERT_TRUE(scanEnds());
    const QString text = dialog_->statusLabel()->text();
    EXPECT_TRUE(text.contains("Cancelled after 5 of 247: 2 found")) << text.toStdString();
    EXPECT_TRUE(text.contains("press OK in the port window")) << text.toStdString();
    EXPECT_EQ(bus_.stationsAsked().size(), 5u);
}

// "Scan..." sits beside OK inside the window and runs the scan handler.
TEST_F(ScanWindow, ScanButtonSitsBesideOk) {
    PortSetWindow& form = *form_;
    const QRect scan = form.scanButton()->geometry();
    const QRect ok = form.okButton()->geometry();
    EXPECT_EQ(ok, QRect(60, 420, 88, 28));
    EXPECT_FALSE(scan.intersects(ok));
    EXPECT_FALSE(scan.intersects(form.advancedButton()->geometry()));
    EXPECT_TRUE(form.panel()->rect().contains(scan));
    for (int row = 1; row <= 8; ++row) EXPECT_FALSE(scan.intersects(form.combo(row)->geometry())) << row;
    int clicks = 0;
    form.setScanHandler([&] { ++clicks; });
    QTest::mouseClick(form.scanButton(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}
