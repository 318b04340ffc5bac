// The control page wired to a status poller on a fake drive, as the program
// wires it: the poller's changes go through the program's view to the page's
// lamps, both gauges and the read-outs; the buttons and the setpoint command
// the drive, and each command's outcome shows in the main window's status bar
// (a failure in words, logged too). A click never waits for the link: it goes
// on the wire right after the transaction under way.
// The page is never painted and the test is a GoogleTest (no Qt Test watchdog
// thread), so it runs clean under ThreadSanitizer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QStatusBar>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include "app/drive_faults.h"
#include "app/drive_view.h"
#include "app/gui.h"
#include "link/modbus.h"
#include "link/register_map.h"
#include "models/catalogue.h"
#include "models/rules.h"
#include "support/fake_link.h"
#include "support/log_capture.h"
#include "support/stdout_capture.h"
#include "ui/control_fixtures.h"
#include "ui/fault_record_window.h"
#include "ui/gui_ImageButton.h"
#include "ui/gui_control.h"
#include "values/dial_gauges.h"
#include "values/journal.h"
#include "values/param_bus.h"

namespace {

using controltest::kWait;
using controltest::lit;
using vdx::FakeFailure;
using vdx::LinkError;

using linkwait::waitFor;

// Whether the page shows the drive greyed (stale) or in full (current): the
// lamps RUN, F/R, ERR and STOP, both needles and the first read-out.
bool pageLooksStale(bool stale) {
    QTextCursor c(data_display_out1->document());
    c.setPosition(1);
    const bool greyText = c.charFormat().foreground().color() != QColor(Qt::white);
    for (const vdx::ImageView* lamp : {img_RUN, img_F_R, img_ERR, img_STOP})
        if (lamp->greyed() != stale)
            return false;
    return Gui_control_stale() == stale && canvas2->greyed() == stale && paintbox_zz->greyed() == stale &&
           greyText == stale;
}

class ControlLink : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char program[] = "app_control_link_test";
        static char* argv[] = {program, nullptr};
        app_ = new QApplication(argc, argv);
        VDX_data_main = VDX_data{};
        // A main window for the status bar, built, never shown; the control page is its content.
        mainForm = new vdx::MainWindow();
        page_ = new QWidget(mainForm);
        mainForm->setCentralWidget(page_);
        Gui_control(page_);
        Gui_control_publishTo(&state_);
        QObject::connect(mainForm->statusBar(), &QStatusBar::messageChanged, mainForm, [](const QString& text) {
            if (!text.isEmpty())
                messages_ << text;
        });
        ASSERT_TRUE(waitFor([] { return paintbox_zz->needleAngle().has_value(); }));  // start-up drawing done
    }

    static void TearDownTestSuite() {
        Gui_control_publishTo(nullptr);
        delete mainForm;
        mainForm = nullptr;
        page_ = nullptr;
        delete app_;
    }

    // A link on an NV45 drive at standstill, polling, as the OK sequence leaves it.
    void SetUp() override {
        ASSERT_TRUE(vdx::lookupModel("NV45"));
        {
            StdoutCapture quiet;  // the refill's line
            Gui_control_update();
        }
        state_.setControlPageVisible(true);
        for (vdx::Lamp lamp : {vdx::Lamp::RUN, vdx::Lamp::F_R, vdx::Lamp::ERR, vdx::Lamp::STOP, vdx::Lamp::COM})
            Gui_control_showLamp(lamp, false);
        messages_.clear();
        log_ = std::make_unique<LogCapture>();
        view_ = std::make_unique<vdx::GuiPollerView>();
        vdx::PageOutputs outputs = vdx::pageOutputs();
        outputs.commandDone = vdx::showCommandOutcome;
        outputs.linkStatus = vdx::showLinkStatus;
        view_->setOutputs(std::move(outputs));
        rig_ = std::make_unique<fakelink::FakeLink>(*view_, state_);
        fakelink::setUpNv45(rig_->drive);
        vdx::driveLink = &rig_->link;
        rig_->link.modbusRun(fakelink::settingsFor("/dev/ttyVDX1"), vdx::PollerTable::from(VDX_data_main));
        ASSERT_TRUE(waitFor([] { return lit(img_COM) && lit(img_STOP); }));  // the start writes are made
        ASSERT_EQ(messages_.join('|').toStdString(), "Link open on /dev/ttyVDX1");
        messages_.clear();
    }

    void TearDown() override {
        // The next link's "Link open on ..." must change the message to be seen.
        mainForm->statusBar()->clearMessage();
        vdx::driveLink = nullptr;
        rig_.reset();
        view_.reset();
        log_.reset();
    }

    // The command buttons in creation order (ImageButton has no meta-object of
    // its own: findChildren<ImageButton*> alone would give every button).
    static QList<vdx::ImageButton*> buttons() {
        QList<vdx::ImageButton*> out;
        for (QAbstractButton* b : page_->findChildren<QAbstractButton*>())
            if (auto* image = dynamic_cast<vdx::ImageButton*>(b))
                out << image;
        return out;
    }

    static QStringList pressEnter(const QString& text) {
        editSetpoint->setText(text);
        StdoutCapture echo;
        QTest::keyClick(editSetpoint, Qt::Key_Return);
        return echo.lines();
    }

    // Waits until the drive has seen a write of `value` to `address`.
    bool written(uint16_t address, uint16_t value) {
        return rig_->drive.waitFor([&](const std::vector<vdx::FakeDrive::Request>& log) {
            for (const auto& r : log)
                if (r.function == 6 && r.address == address && r.value == value)
                    return true;
            return false;
        });
    }

    static inline QApplication* app_ = nullptr;
    static inline QWidget* page_ = nullptr;
    static inline vdx::PageState state_;
    static inline QStringList messages_;  // the status bar's messages, GUI thread only
    std::unique_ptr<LogCapture> log_;
    std::unique_ptr<vdx::GuiPollerView> view_;
    std::unique_ptr<fakelink::FakeLink> rig_;
};

TEST_F(ControlLink, PageFollowsARunningDrive) {
    const auto& monitor = VDX_data_main.VDX_display;
    data_display_set1->setCurrentIndex(3);  // running frequency, style 0.01
    data_display_set2->setCurrentIndex(1);  // communication set value (the setpoint register), style 0.01
    data_display_set3->setCurrentIndex(4);  // bus voltage, style 0.1
    EXPECT_EQ(state_.selectedIndex(0), 3);
    RangeSet->setCurrentIndex(RangeSet->findText("1500"));
    vdx::FakeDrive& drive = rig_->drive;

    EXPECT_TRUE(waitFor(
        [&] { return drive.get(VDX_data_main.VDX_Frequency_source) == VDX_data_main.VDX_Frequency_source_value; }));
    drive.set(monitor[4].Addr, 5400);
    EXPECT_TRUE(waitFor([] { return data_display_out3->toPlainText() == "540.0"; }))
        << data_display_out3->toPlainText().toStdString();

    // The drive runs forward at half its maximum frequency once told so.
    EXPECT_EQ(pressEnter("5000"), QStringList{"5000 13 0"});
    EXPECT_TRUE(written(vdx::kSpeedSetpointRegister, 5000));
    QTest::mouseClick(buttons()[0], Qt::LeftButton);  // run forward
    EXPECT_TRUE(written(vdx::kControlWordRegister, 1));
    drive.set(vdx::kStateRegister, static_cast<uint16_t>(vdx::DriveState::RunningForward));
    drive.set(VDX_data_main.VDX_RUN_HZ, 2500);
    drive.set(monitor[3].Addr, 2500);
    EXPECT_TRUE(waitFor([] { return lit(img_RUN) && !lit(img_STOP); }));
    EXPECT_FALSE(lit(img_F_R));
    EXPECT_EQ(dialHub->word().toStdString(), "FWD");
    EXPECT_TRUE(waitFor([] { return data_display_out1->toPlainText() == "25.00"; }))
        << data_display_out1->toPlainText().toStdString();
    EXPECT_TRUE(waitFor([] { return data_display_out2->toPlainText() == "50.00"; }))
        << data_display_out2->toPlainText().toStdString();
    EXPECT_TRUE(waitFor([] { return a2_cache == vdx::frequencyNeedleAngle(25); })) << a2_cache;
    EXPECT_TRUE(waitFor([] { return a_cache == vdx::speedNeedleAngle(2500); })) << a_cache;
    EXPECT_TRUE(waitFor([] { return editSpeed->text() == "750"; })) << editSpeed->text().toStdString();
    EXPECT_TRUE(!mainImg_1500->isHidden() && mainImg_3000->isHidden());
    EXPECT_EQ(paintbox_zz->needleAngle(), a_cache);
    EXPECT_EQ(canvas2->needleAngle(), a2_cache);

    QTest::mouseClick(buttons()[1], Qt::LeftButton);  // run reverse
    EXPECT_TRUE(written(vdx::kControlWordRegister, 2));
    drive.set(vdx::kStateRegister, static_cast<uint16_t>(vdx::DriveState::RunningReverse));
    EXPECT_TRUE(waitFor([] { return lit(img_RUN) && lit(img_F_R); }));
    // The hub says what the drive does, from its state read.
    EXPECT_EQ(dialHub->word().toStdString(), "REV");
    EXPECT_EQ(dialHub->direction(), vdx::DialHub::Direction::Reverse);

    QTest::mouseClick(buttons()[5], Qt::LeftButton);  // decelerate to stop
    EXPECT_TRUE(written(vdx::kControlWordRegister, 6));
    drive.set(vdx::kStateRegister, static_cast<uint16_t>(vdx::DriveState::Stopped));
    drive.set(VDX_data_main.VDX_RUN_HZ, 0);
    drive.set(monitor[3].Addr, 0);
    EXPECT_TRUE(waitFor([] { return lit(img_STOP) && !lit(img_RUN) && !lit(img_F_R); }));
    EXPECT_EQ(dialHub->word().toStdString(), "");
    EXPECT_TRUE(waitFor([] { return a2_cache == 132.0; })) << a2_cache;
    EXPECT_TRUE(waitFor([] { return data_display_out1->toPlainText() == "0.00"; }));

    // The poller stops (as the OK sequence stops it): COM dark.
    drive.set(VDX_data_main.VDX_RUN_HZ, 2500);  // whatever the drive says now stays unseen
    rig_->link.stopPoller();
    EXPECT_TRUE(waitFor([] { return !lit(img_COM); }));
    EXPECT_TRUE(rig_->link.waitUntilIdle());
    EXPECT_FALSE(rig_->link.pollerActive());
    QCoreApplication::processEvents();
    EXPECT_EQ(a2_cache, 132.0);
}

// While the drive does not answer it may still run: the page keeps the last
// lamps, needles, hub and read-outs, greyed, until a good state read.
TEST_F(ControlLink, APageGoesStaleWhenStateReadsFailOrThePollerStopsAndAGoodReadRestoresIt) {
    vdx::FakeDrive& drive = rig_->drive;
    data_display_set1->setCurrentIndex(3);  // running frequency, style 0.01
    RangeSet->setCurrentIndex(RangeSet->findText("3000"));
    drive.set(vdx::kStateRegister, static_cast<uint16_t>(vdx::DriveState::RunningReverse));
    drive.set(VDX_data_main.VDX_RUN_HZ, 1250);
    EXPECT_TRUE(waitFor([] { return data_display_out1->toPlainText() == "12.50" && lit(img_RUN); }));
    EXPECT_TRUE(waitFor([] { return a2_cache == vdx::frequencyNeedleAngle(12.5); })) << a2_cache;
    EXPECT_TRUE(waitFor([] { return a_cache == vdx::speedNeedleAngle(1250); })) << a_cache;
    EXPECT_TRUE(pageLooksStale(false));
    // What a running drive looks like; every spell below keeps it, greyed.
    const auto keepsTheRunningDrive = [] {
        return lit(img_RUN) && lit(img_F_R) && !lit(img_STOP) && dialHub->word() == "REV" &&
               canvas2->needleAngle() == vdx::frequencyNeedleAngle(12.5) &&
               paintbox_zz->needleAngle() == vdx::speedNeedleAngle(1250) && editSpeed->text() == "750" &&
               data_display_out1->toPlainText() == "12.50";
    };

    // State reads fail (refused at once: no time-out to wait for).
    drive.failAddress(vdx::kStateRegister, FakeFailure{LinkError::BadCrc, 0});
    EXPECT_TRUE(waitFor([] { return pageLooksStale(true) && !lit(img_COM); }));  // COM dark
    const std::size_t failed = drive.requestCount();
    EXPECT_TRUE(waitFor([&] { return drive.requestCount() > failed + 3; }));  // a few more failed reads
    QCoreApplication::processEvents();
    EXPECT_TRUE(keepsTheRunningDrive());
    EXPECT_TRUE(dialHub->stale());

    // The next good state read restores the page; the read-out is read again.
    drive.set(VDX_data_main.VDX_RUN_HZ, 1300);
    drive.clearAddress(vdx::kStateRegister);
    EXPECT_TRUE(waitFor([] { return pageLooksStale(false) && lit(img_COM); }));
    EXPECT_TRUE(waitFor([] { return data_display_out1->toPlainText() == "13.00" && pageLooksStale(false); }));

    // A failed frequency read after a good state read leaves the page current.
    drive.failAddress(VDX_data_main.VDX_RUN_HZ, FakeFailure{LinkError::BadCrc, 0});
    const std::size_t seen = drive.requestCount();
    EXPECT_TRUE(waitFor([&] { return drive.requestCount() > seen + 12; }));
    EXPECT_TRUE(pageLooksStale(false));
    drive.clearAddress(VDX_data_main.VDX_RUN_HZ);

    // Stopping the poller (as an OK does first) leaves the page stale.
    drive.set(VDX_data_main.VDX_RUN_HZ, 1250);
    EXPECT_TRUE(waitFor([&] { return data_display_out1->toPlainText() == "12.50" && keepsTheRunningDrive(); }));
    rig_->link.stopPoller();
    EXPECT_TRUE(waitFor([] { return pageLooksStale(true) && !lit(img_COM); }));
    EXPECT_TRUE(rig_->link.waitUntilIdle());
    QCoreApplication::processEvents();
    EXPECT_TRUE(pageLooksStale(true));
    EXPECT_TRUE(keepsTheRunningDrive());

    // A new link (or the lost port back): stale, as it was, until its first
    // good state read; its start guesses nothing.
    rig_->gate.holdWhen(
        [](const vdx::FakeDrive::Request& r) { return r.function == 3 && r.address == vdx::kStateRegister; });
    rig_->link.modbusRun(fakelink::settingsFor("/dev/ttyVDX2"), vdx::PollerTable::from(VDX_data_main));
    ASSERT_TRUE(rig_->gate.waitHeld());
    QCoreApplication::processEvents();
    view_->drain();
    EXPECT_TRUE(pageLooksStale(true));
    EXPECT_TRUE(keepsTheRunningDrive());
    drive.set(vdx::kStateRegister, static_cast<uint16_t>(vdx::DriveState::Stopped));
    EXPECT_TRUE(rig_->gate.release());
    EXPECT_TRUE(waitFor([] { return pageLooksStale(false) && lit(img_COM) && lit(img_STOP) && !lit(img_RUN); }));
    EXPECT_EQ(dialHub->word().toStdString(), "");
}

// Closing while the drive runs offers "Stop the drive and exit": the
// decelerate stop goes to the drive and the program ends only once the link
// confirms it; a stop the drive refuses or garbles says why and the program
// stays open. The question counts the edits not written.
TEST_F(ControlLink, StopTheDriveAndExitEndsOnlyOnceTheDriveConfirmsTheStop) {
    int quits = 0;
    mainForm->setQuit([&quits] { ++quits; });
    mainForm->setUnwrittenEdits([] { return std::size_t{3}; });
    rig_->drive.set(vdx::kStateRegister, static_cast<uint16_t>(vdx::DriveState::RunningForward));
    ASSERT_TRUE(waitFor([] { return lit(img_RUN) && mainForm->driveRunning(); }));
    struct Case {
        const char* name;
        std::optional<FakeFailure> failure;
        const char* told;  // what the warning names; none when the program ends
    };
    const Case cases[] = {
        {"refused", FakeFailure{LinkError::Exception, 4}, "DECELERATE STOP: exception 4"},
        {"wrong reply", FakeFailure{LinkError::BadReply, 0}, "DECELERATE STOP: wrong reply"},
        {"confirmed", std::nullopt, nullptr},  // last: the window takes its close from now on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.failure)
            rig_->drive.failAddress(vdx::kControlWordRegister, *c.failure);
        else
            rig_->drive.clearAddress(vdx::kControlWordRegister);
        QString text;
        bool noIsDefault = false;
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            answer.stop();
            text = box->text();
            noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
            box->findChild<QPushButton*>(QStringLiteral("stopAndExit"))->click();
        });
        answer.start();
        rig_->drive.clearRequests();
        EXPECT_FALSE(mainForm->close());  // the stop is sent; nothing waits for it
        EXPECT_EQ(text.toStdString(),
                  "The drive is running. It keeps running after the program ends.\n"
                  "3 edited values are not written to the drive.");
        EXPECT_TRUE(noIsDefault);
        EXPECT_TRUE(mainForm->stoppingToExit());
        EXPECT_EQ(quits, 0);
        EXPECT_TRUE(written(vdx::kControlWordRegister, 6));
        EXPECT_TRUE(waitFor([] { return !mainForm->stoppingToExit(); }));
        EXPECT_EQ(quits, c.told ? 0 : 1);
        QMessageBox* told = mainForm->findChild<QMessageBox*>(QStringLiteral("stopNotConfirmed"));
        ASSERT_EQ(told != nullptr, c.told != nullptr);
        if (told != nullptr) {
            EXPECT_TRUE(told->text().contains(QString::fromLatin1(c.told))) << told->text().toStdString();
            EXPECT_TRUE(told->text().contains(QStringLiteral("stays open"))) << told->text().toStdString();
            delete told;
        }
    }
    mainForm->setQuit(nullptr);
    mainForm->setUnwrittenEdits(nullptr);
}

TEST_F(ControlLink, EachButtonsOutcomeShowsInTheStatusBarAndAFailureIsLogged) {
    struct Case {
        int button;
        std::optional<FakeFailure> failure;
        const char* message;
    };
    const Case cases[] = {
        {0, std::nullopt, "RUN FWD: done"},
        {0, FakeFailure{LinkError::Exception, 3}, "RUN FWD: exception 3 (illegal data value)"},
        {4, FakeFailure{LinkError::Timeout, 0}, "COAST STOP: no reply"},
        {5, FakeFailure{LinkError::BadReply, 0}, "DECELERATE STOP: wrong reply"},
        {6, std::nullopt, "RESET: done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        if (c.failure)
            rig_->drive.failAddress(vdx::kControlWordRegister, *c.failure);
        else
            rig_->drive.clearAddress(vdx::kControlWordRegister);
        log_->take();
        messages_.clear();
        QTest::mouseClick(buttons()[c.button], Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return !messages_.isEmpty(); }));
        EXPECT_EQ(messages_.join('|').toStdString(), c.message);
        EXPECT_EQ(mainForm->statusBar()->currentMessage().toStdString(), c.message);
        EXPECT_EQ(log_->count(c.message), c.failure ? 1 : 0);
        const auto writes = rig_->writes();
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes.back().address, vdx::kControlWordRegister);
        EXPECT_EQ(writes.back().value, c.button + 1);
        EXPECT_EQ(writes.back().outcome, c.failure ? c.failure->kind : LinkError::None);
    }
}

TEST_F(ControlLink, SetpointEnterWritesTheSetpointRegisterAndShowsTheOutcome) {
    struct Case {
        const char* text;
        uint16_t word;
        std::optional<FakeFailure> failure;
        const char* message;
    };
    const Case cases[] = {
        {"5000", 5000, std::nullopt, "Setpoint 5000: done"},
        {"10000", 10000, FakeFailure{LinkError::Exception, 3}, "Setpoint 10000: exception 3 (illegal data value)"},
        {"0", 0, FakeFailure{LinkError::Timeout, 0}, "Setpoint 0: no reply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.failure)
            rig_->drive.failAddress(vdx::kSpeedSetpointRegister, *c.failure);
        else
            rig_->drive.clearAddress(vdx::kSpeedSetpointRegister);
        log_->take();
        messages_.clear();
        pressEnter(c.text);
        EXPECT_TRUE(waitFor([&] { return !messages_.isEmpty(); }));
        EXPECT_EQ(messages_.join('|').toStdString(), c.message);
        EXPECT_EQ(log_->count(c.message), c.failure ? 1 : 0);
        const auto writes = rig_->writes();
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes.back().address, vdx::kSpeedSetpointRegister);
        EXPECT_EQ(writes.back().value, c.word);
    }
    // A text that is no number, or a number outside 0 to 10000, sends
    // nothing and shows nothing in the status bar: the edit says why.
    for (const char* text : {"abc", "12000", "-1"}) {
        SCOPED_TRACE(text);
        messages_.clear();
        const std::size_t before = rig_->writes().size();
        pressEnter(text);
        EXPECT_TRUE(rig_->link.waitUntilIdle());
        EXPECT_EQ(rig_->writes().size(), before);
        QCoreApplication::processEvents();
        EXPECT_TRUE(messages_.isEmpty());
        EXPECT_FALSE(editSetpoint->toolTip().isEmpty());
        EXPECT_FALSE(editSetpoint->styleSheet().isEmpty());
    }
}

TEST_F(ControlLink, AClickDuringATransactionUnderWayReturnsAtOnceAndGoesOnTheWireNext) {
    // The drive holds the next state read of the poller under way.
    rig_->gate.holdWhen(
        [](const vdx::FakeDrive::Request& r) { return r.function == 3 && r.address == vdx::kStateRegister; });
    ASSERT_TRUE(rig_->gate.waitHeld());
    messages_.clear();
    QTest::mouseClick(buttons()[0], Qt::LeftButton);  // run forward
    // The click came back while the transaction was still under way.
    EXPECT_TRUE(rig_->gate.release());
    EXPECT_TRUE(written(vdx::kControlWordRegister, 1));
    const std::vector<vdx::FakeDrive::Request> log = rig_->drive.requests();
    std::size_t write = 0;
    while (write < log.size() && !(log[write].function == 6 && log[write].address == vdx::kControlWordRegister))
        ++write;
    ASSERT_GT(write, 0u);
    ASSERT_LT(write, log.size());
    // Right after the held read, before the poller's next step (the fault code read).
    EXPECT_EQ(log[write - 1].function, 3);
    EXPECT_EQ(log[write - 1].address, vdx::kStateRegister);
    EXPECT_EQ(log[write - 1].at, rig_->gate.held()->at);
    EXPECT_TRUE(waitFor([] { return messages_.contains("RUN FWD: done"); }));
}

// A fault on the drive shows in words beside the lamps with the time it was
// first read (the report's clock, injected), and each change goes to the
// journal once however many cycles read it; the ERR lamp follows as before.
TEST_F(ControlLink, AFaultShowsInWordsAndEachChangeIsJournalledOnce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    vdx::Journal journal;
    ASSERT_TRUE(journal.open(dir.filePath(QStringLiteral("journal.sqlite"))));
    vdx::nameModelTables();  // as the program does at its start
    ASSERT_TRUE(vdx::lookupModel("NV45"));
    QDateTime now(QDate(2026, 3, 1), QTime(14, 3, 7));  // local time, set by the test (GUI thread)
    vdx::FaultReport faults([&now] { return now; });
    faults.setJournal(&journal);
    int recorded = 0;
    faults.setRecorded([&recorded] { ++recorded; });
    Modbusini = fakelink::settingsFor(QStringLiteral("/dev/ttyVDX1"));
    view_->outputs().showFault = [&faults](uint16_t code) { faults.take(code); };
    const auto faultReads = [this] {
        std::size_t n = 0;
        for (const auto& r : rig_->drive.requests()) n += r.function == 3 && r.address == vdx::kFaultCodeRegister;
        return n;
    };
    // Waits until the poller has read the fault code `n` more times and the page has taken what it read.
    const auto cycles = [&](std::size_t n) {
        const std::size_t target = faultReads() + n;
        const bool read = waitFor([&] { return faultReads() >= target; });
        QCoreApplication::processEvents();
        view_->drain();
        return read;
    };

    // (The poller's first read, no fault, may have come before the report was there.)
    ASSERT_TRUE(cycles(1));
    rig_->drive.set(vdx::kFaultCodeRegister, 12);
    EXPECT_TRUE(waitFor([] { return lbl_Fault->text() == "Input phase loss (Err12) since 14:03:07"; }))
        << lbl_Fault->text().toStdString();
    EXPECT_TRUE(lit(img_ERR));
    now = now.addSecs(65);
    ASSERT_TRUE(cycles(3));
    EXPECT_EQ(lbl_Fault->text().toStdString(), "Input phase loss (Err12) since 14:03:07");  // since it appeared
    rig_->drive.set(vdx::kFaultCodeRegister, 0);
    EXPECT_TRUE(waitFor([] { return lbl_Fault->text() == QStringLiteral("No fault"); }));
    EXPECT_TRUE(waitFor([] { return !lit(img_ERR); }));
    ASSERT_TRUE(cycles(3));

    const std::vector<vdx::JournalEntry> entries = journal.list();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].event, vdx::JournalEvent::FaultCleared);
    EXPECT_EQ(entries[0].time, now);
    EXPECT_EQ(entries[0].before.toStdString(), "Input phase loss");
    EXPECT_EQ(entries[1].event, vdx::JournalEvent::FaultAppeared);
    EXPECT_EQ(entries[1].time, QDateTime(QDate(2026, 3, 1), QTime(14, 3, 7)));
    EXPECT_EQ(entries[1].code.toStdString(), "Err12");
    EXPECT_EQ(entries[1].after.toStdString(), "Input phase loss");
    EXPECT_EQ(entries[1].port.toStdString(), "/dev/ttyVDX1");
    EXPECT_EQ(entries[1].model.toStdString(), "NV45");
    EXPECT_EQ(recorded, 2);

    // A code the model does not list.
    rig_->drive.set(vdx::kFaultCodeRegister, 57);
    EXPECT_TRUE(waitFor([] { return lbl_Fault->text() == "unknown fault 57 since 14:04:12"; }))
        << lbl_Fault->text().toStdString();
    ASSERT_TRUE(cycles(2));
    ASSERT_EQ(journal.list().size(), 3u);
    EXPECT_EQ(journal.list()[0].after.toStdString(), "unknown fault 57");
    rig_->drive.set(vdx::kFaultCodeRegister, 0);
    EXPECT_TRUE(waitFor([] { return lbl_Fault->text() == QStringLiteral("No fault"); }));
    view_->outputs().showFault = nullptr;
}

// The fault record window reads the NV45 record through the link from its
// worker while the poller goes on: a parameter the drive refuses says why on
// its row, the others show their values, a fault type by its name.
TEST_F(ControlLink, TheFaultRecordIsReadWithARowThatFails) {
    const auto address = [](uint16_t serial) {
        VDX_code row;
        row.GroupAddr = 0xF9;
        row.SerialAddr = serial;
        return vdx::functionCodeAddress(row);
    };
    vdx::FakeDrive& drive = rig_->drive;
    drive.set(address(17), 12);
    drive.set(address(18), 2);
    drive.set(address(19), 4210);
    drive.failAddress(address(20), FakeFailure{LinkError::Exception, 2});
    drive.set(address(22), 5402);
    vdx::FaultRecordWindow window(
        [this]() -> std::unique_ptr<vdx::ParameterBus> { return std::make_unique<vdx::LinkBus>(rig_->link); });
    window.read();
    EXPECT_TRUE(window.reading());
    EXPECT_EQ(window.table()->rowCount(), 10);
    EXPECT_EQ(window.table()->item(2, vdx::FaultRecordWindow::Code)->text().toStdString(), "P9.18");
    ASSERT_TRUE(waitFor([&] { return !window.reading(); }));
    ASSERT_EQ(window.lines().size(), 10u);
    const auto value = [&](int row) {
        return window.table()->item(row, vdx::FaultRecordWindow::Value)->text().toStdString();
    };
    EXPECT_EQ(value(0), "No fault");
    EXPECT_EQ(value(1), "Input phase loss (Err12)");
    EXPECT_EQ(value(2), "Acceleration overcurrent (Err02)");
    EXPECT_EQ(value(3), "42.10 Hz");
    EXPECT_EQ(value(4), "exception 2 (illegal data address)");
    EXPECT_EQ(value(5), "540.2 V");
    EXPECT_EQ(window.lines()[4].failure.toStdString(), "exception 2 (illegal data address)");
    EXPECT_TRUE(window.readButton()->isEnabled());
    EXPECT_TRUE(window.statusLabel()->text().contains(QStringLiteral("1 of 10")))
        << window.statusLabel()->text().toStdString();

    // Again, the drive answering every row now; the poller ran beside it all along.
    drive.clearAddress(address(20));
    drive.set(address(20), 1294);
    window.read();
    ASSERT_TRUE(waitFor([&] { return !window.reading(); }));
    EXPECT_EQ(value(4), "12.94 A");
    EXPECT_TRUE(lit(img_COM));
}

}  // namespace
