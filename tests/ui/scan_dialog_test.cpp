// The scan window over the port settings window, on fake drives and fake
// time: a result chosen (double-click or Use) fills the port window's boxes,
// bad input opens nothing, Cancel ends the scan after the station under way,
// the link's port is asked for before the scan, and the port window's
// "Scan..." button sits beside OK without moving anything.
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
#include "ui/gui_setform.h"
#include "ui/scan_dialog.h"

using vdx::PortSetWindow;
using vdx::ScanDialog;

class ScanDialogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PortSetWindow> form_;
    std::unique_ptr<vdx::FakeClock> clock_;
    std::unique_ptr<fakebus::FakeBus> bus_;
    std::unique_ptr<ScanDialog> dialog_;

    void build(std::vector<vdx::PortListEntry> ports) {
        dialog_.reset();
        form_ = std::make_unique<PortSetWindow>(std::move(ports), nullptr);
        dialog_ = std::make_unique<ScanDialog>(*form_, bus_->factory());
        dialog_->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    }

    static int indexOf(const auto& list, const auto& value) {
        return static_cast<int>(std::find(list.begin(), list.end(), value) - list.begin());
    }

    void doubleClickRow(int row) {
        QTreeWidget* list = dialog_->results();
        const QRect rect = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

private slots:
    void init() {
        clock_ = std::make_unique<vdx::FakeClock>();
        bus_ = std::make_unique<fakebus::FakeBus>(*clock_);
        bus_->addDrive(3).set(vdx::kStateRegister, 3);
        bus_->addDrive(17);  // answers with an exception: it has no state register
        build({{"/dev/ttyFAKE0", "fake adapter"}});
    }
    void cleanup() {
        dialog_.reset();
        form_.reset();
        bus_.reset();
        clock_.reset();
    }

    // A station scan lists what answered; a double-click on a station puts it
    // into the port window's station box and hides the scan window.
    void doubleClickedStationFillsThePortWindow() {
        QCOMPARE(dialog_->lineLabel()->text().contains("/dev/ttyFAKE0"), true);
        dialog_->stationsEdit()->setText("1-20");
        QTest::mouseClick(dialog_->startButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog_->scanRunning() && dialog_->startButton()->isEnabled());
        QCOMPARE(dialog_->results()->topLevelItemCount(), 2);
        QCOMPARE(dialog_->results()->topLevelItem(0)->text(ScanDialog::StationColumn), QString("3"));
        QCOMPARE(dialog_->results()->topLevelItem(0)->text(ScanDialog::AnswerColumn), QString("state 3 (stopped)"));
        QVERIFY(dialog_->results()->topLevelItem(1)->text(ScanDialog::AnswerColumn).contains("a station is there"));
        QVERIFY(dialog_->statusLabel()->text().contains("2 found in 20 tries"));
        QCOMPARE(bus_->stationsAsked().size(), std::size_t(20));

        doubleClickRow(1);
        QCOMPARE(form_->combo(7)->currentIndex(), 16);  // station 17
        QCOMPARE(form_->choice().inverterAddress, uint8_t(17));
        QCOMPARE(form_->choice().baudRate, 9600);  // the line is the one scanned
        QVERIFY(!dialog_->isVisible());
    }

    // A line scan finds the rate and parity the drive hears; Use puts them,
    // with 8 data bits, 1 stop bit and the station, into the port window.
    void useButtonFillsRateAndParity() {
        bus_->addDrive(7).set(vdx::kStateRegister, 1);
        bus_->hears([](const Modbusinis& s) { return s.BaudRate == 19200 && s.Parity == "E"; });
        form_->combo(7)->setCurrentIndex(6);  // station 7
        form_->combo(3)->setCurrentIndex(0);  // 5 data bits: the scan uses 8
        dialog_->hide();
        dialog_->show();  // takes the port window's station
        QCOMPARE(dialog_->lineStationBox()->value(), 7);
        dialog_->modes()->setCurrentIndex(ScanDialog::LineMode);
        QVERIFY(dialog_->startScan());
        QTRY_VERIFY(!dialog_->scanRunning() && dialog_->startButton()->isEnabled());
        QCOMPARE(dialog_->results()->topLevelItemCount(), 1);
        QCOMPARE(dialog_->results()->topLevelItem(0)->text(ScanDialog::LineColumn), QString("19200 8E1"));
        dialog_->results()->setCurrentItem(dialog_->results()->topLevelItem(0));
        QVERIFY(dialog_->useButton()->isEnabled());
        QTest::mouseClick(dialog_->useButton(), Qt::LeftButton);
        const vdx::PortSetChoice c = form_->choice();
        QCOMPARE(c.baudRate, 19200);
        QCOMPARE(c.parity, QString("E"));
        QCOMPARE(c.dataBits, 8);
        QCOMPARE(c.stopBits, 1);
        QCOMPARE(c.inverterAddress, uint8_t(7));
        QCOMPARE(form_->combo(2)->currentIndex(), indexOf(vdx::baudData2, 19200));
    }

    // Bad input says why and opens nothing; the link is not asked for its port.
    void badInputOpensNothing_data() {
        QTest::addColumn<QString>("stations");
        QTest::addColumn<bool>("noPort");
        QTest::addColumn<QString>("says");
        QTest::newRow("station 0") << "0-5" << false << "Station \"0\" is not 1 to 247";
        QTest::newRow("station 300") << "300" << false << "Station \"300\" is not 1 to 247";
        QTest::newRow("empty") << "" << false << "No station to scan";
        QTest::newRow("backwards") << "9-2" << false << "runs backwards";
        QTest::newRow("no port") << "1-247" << true << "No port chosen";
    }
    void badInputOpensNothing() {
        QFETCH(QString, stations);
        QFETCH(bool, noPort);
        QFETCH(QString, says);
        if (noPort)
            build({});
        int released = 0;
        dialog_->setPortRelease([&](const Modbusinis&) {
            ++released;
            return std::shared_future<void>();
        });
        dialog_->stationsEdit()->setText(stations);
        QVERIFY(!dialog_->startScan());
        QVERIFY2(dialog_->statusLabel()->text().contains(says), qPrintable(dialog_->statusLabel()->text()));
        QVERIFY(!dialog_->scanRunning());
        QCOMPARE(bus_->opens(), 0);
        QCOMPARE(released, 0);
        QCOMPARE(dialog_->results()->topLevelItemCount(), 0);
    }

    // The link is asked for the port before the scan; the scan waits until it
    // is free, and the end says how to connect again. Cancel while a station
    // is being asked ends the scan after it.
    void portIsFreedFirstAndCancelEndsAfterTheStationUnderWay() {
        std::promise<void> free;
        std::vector<QString> asked;
        dialog_->setPortRelease([&](const Modbusinis& line) {
            asked.push_back(line.Address);
            return free.get_future().share();
        });
        std::promise<void> reached;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        bus_->addDrive(5).setGate([&](const vdx::FakeDrive::Request&) {
            reached.set_value();
            released.wait();
        });
        QVERIFY(dialog_->startScan());
        QCOMPARE(asked, std::vector<QString>{"/dev/ttyFAKE0"});
        QVERIFY(dialog_->statusLabel()->text().contains("Closing the link"));
        QCOMPARE(bus_->opens(), 0);
        free.set_value();
        auto at = reached.get_future();
        QTRY_VERIFY(at.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
        QTest::mouseClick(dialog_->cancelButton(), Qt::LeftButton);
        QVERIFY(!dialog_->cancelButton()->isEnabled());
        release.set_value();
        QTRY_VERIFY(!dialog_->scanRunning() && dialog_->startButton()->isEnabled());
        const QString text = dialog_->statusLabel()->text();
        QVERIFY2(text.contains("Cancelled after 5 of 247: 2 found"), qPrintable(text));
        QVERIFY2(text.contains("press OK in the port window"), qPrintable(text));
        QCOMPARE(bus_->stationsAsked().size(), std::size_t(5));
    }

    // "Scan..." sits beside OK inside the window and runs the scan handler.
    void scanButtonSitsBesideOk() {
        PortSetWindow& form = *form_;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect scan = form.scanButton()->geometry();
        const QRect ok = form.okButton()->geometry();
        QCOMPARE(ok, QRect(60, 420, 88, 28));
        QVERIFY(!scan.intersects(ok));
        QVERIFY(form.panel()->rect().contains(scan));
        for (int row = 1; row <= 8; ++row) QVERIFY(!scan.intersects(form.combo(row)->geometry()));
        int clicks = 0;
        form.setScanHandler([&] { ++clicks; });
        QTest::mouseClick(form.scanButton(), Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }
};

QTEST_MAIN(ScanDialogTest)
#include "scan_dialog_test.moc"
