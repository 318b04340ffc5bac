// The link's events and the user's commands reach the journal as the program
// wires them (journalLinkEvents on the program's view): a link opened, its
// adapter unplugged and plugged in again, a command that went through and one
// the drive refused, each an entry in order, recorded on the GUI thread.
// A GoogleTest without windows, so that it runs clean under ThreadSanitizer.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "app/drive_view.h"
#include "app/link_panes.h"
#include "link/modbus.h"
#include "link/register_map.h"
#include "link/settings.h"
#include "models/catalogue.h"
#include "support/fake_link.h"
#include "support/log_capture.h"
#include "values/journal.h"
#include "support/link_wait.h"

namespace {

using namespace std::chrono_literals;
using vdx::JournalEvent;

using linkwait::kWait;

}  // namespace

TEST(JournalOfTheLink, OpenedLostRestoredAndCommandsAreEntriesInOrder) {
    static int argc = 1;
    static char program[] = "app_threads_test";
    static char* argv[] = {program, nullptr};
    QCoreApplication app(argc, argv);
    vdx::nameModelTables();
    LogCapture log;  // the link's lines about the lost port

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    vdx::Journal journal;
    ASSERT_TRUE(journal.open(dir.filePath(QStringLiteral("journal.sqlite"))));

    int recorded = 0;
    bool offGuiThread = false;
    std::vector<vdx::LinkPhase> phases;  // what the status output saw before the journal
    vdx::GuiPollerView view;
    vdx::PageOutputs outputs;
    outputs.linkStatus = [&](const vdx::LinkStatus& status) { phases.push_back(status.phase); };
    vdx::journalLinkEvents(
        outputs, [&] { return &journal; },
        [&] {
            offGuiThread |= QThread::currentThread() != app.thread();
            ++recorded;
        });
    view.setOutputs(std::move(outputs));

    vdx::PageState page;
    for (int i = 0; i < vdx::PageState::kSlots; ++i) page.setSelectedIndex(i, vdx::PageState::kNoSelection);
    fakelink::FakeLink rig(view, page);
    fakelink::setUpNv45(rig.drive);
    rig.drive.failAddress(vdx::kSpeedSetpointRegister, vdx::FakeFailure{vdx::LinkError::Exception, 3});
    const Modbusinis before = Modbusini;
    Modbusini = fakelink::settingsFor(QStringLiteral("/dev/ttyVDX5"));
    Modbusini.InverterAddress = 4;
    rig.link.modbusRun(Modbusini, vdx::PollerTable::from(fakelink::nv45Table()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorded == 1; }, kWait));

    rig.drive.unplug();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorded == 2; }, kWait));
    rig.drive.plugIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorded == 3; }, kWait));

    rig.link.sendWrite(vdx::CommandKind::Control, vdx::kControlWordRegister,
                       static_cast<uint16_t>(vdx::DriveCommand::RunForward));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorded == 4; }, kWait));
    rig.link.sendWrite(vdx::CommandKind::Setpoint, vdx::kSpeedSetpointRegister, 5000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorded == 5; }, kWait));
    EXPECT_FALSE(offGuiThread);
    EXPECT_EQ(phases,
              (std::vector<vdx::LinkPhase>{vdx::LinkPhase::Opened, vdx::LinkPhase::Lost, vdx::LinkPhase::Restored}));

    std::vector<vdx::JournalEntry> entries = journal.list();
    std::reverse(entries.begin(), entries.end());  // oldest first
    ASSERT_EQ(entries.size(), 5u);
    const struct {
        JournalEvent event;
        const char* code;
        const char* after;
        const char* outcome;
    } want[] = {
        {JournalEvent::LinkOpened, "", "", "ok"},
        {JournalEvent::LinkLost, "", "", "port lost"},
        {JournalEvent::LinkRestored, "", "", "ok"},
        {JournalEvent::Command, "RUN FWD", "1", "ok"},
        {JournalEvent::Command, "SETPOINT", "5000", "exception 3 (illegal data value)"},
    };
    const std::string_view model = VDX_data_main.VDX_model_name;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].event, want[i].event);
        EXPECT_EQ(entries[i].port, "/dev/ttyVDX5");
        EXPECT_EQ(entries[i].station, 4);
        EXPECT_EQ(entries[i].model.toStdString(), std::string(model));
        EXPECT_EQ(entries[i].code.toStdString(), want[i].code);
        EXPECT_EQ(entries[i].after.toStdString(), want[i].after);
        EXPECT_EQ(entries[i].outcome.toStdString(), want[i].outcome);
    }

    // Without a journal (none kept, or not writable) the outputs go on as before, recording nothing.
    journal.close();
    rig.link.sendWrite(vdx::CommandKind::Control, vdx::kControlWordRegister,
                       static_cast<uint16_t>(vdx::DriveCommand::CoastStop));
    ASSERT_TRUE(rig.link.waitUntilIdle());
    view.drain();  // the outcome is carried out now
    EXPECT_EQ(recorded, 5);
    rig.link.stopPoller();
    Modbusini = before;
}
