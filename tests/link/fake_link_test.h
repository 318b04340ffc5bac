#pragma once
// The fixture of the link thread's tests on a fake drive: a DriveLink on a
// fake NV45 drive under a fake clock, every read-out slot empty, noting each
// port it opens.

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

#include "link/fake_drive.h"
#include "link/modbus.h"
#include "link/poller.h"
#include "link_fixtures.h"
#include "models/catalogue.h"
#include "support/fake_link.h"
#include "support/log_capture.h"

namespace linktest {

class FakeLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakelink::setUpDrive(drive, VDX_data_LX350);
        for (int i = 0; i < vdx::PageState::kSlots; ++i) page.setSelectedIndex(i, vdx::PageState::kNoSelection);
    }
    std::unique_ptr<vdx::DriveLink> makeLink() {
        return std::make_unique<vdx::DriveLink>(view, page, timing, clock,
                                                [this](const Modbusinis& s, const vdx::LinkTiming&) {
                                                    {
                                                        std::lock_guard lock(m_);
                                                        opened_.push_back(fakelink::deepCopy(s.Address));
                                                    }
                                                    return drive.connect();
                                                });
    }
    // The link opens `port` (9600 8N1, station 1) for the NV45 table.
    void run(vdx::DriveLink& link, const char* port = "/dev/ttyFAKE0") {
        link.modbusRun(fakelink::settingsFor(QString::fromLatin1(port)), table);
    }
    // Every port the link has opened, in order.
    std::vector<QString> openedPorts() {
        std::lock_guard lock(m_);
        return opened_;
    }

    const vdx::PollerTable table = vdx::PollerTable::from(VDX_data_LX350);
    LogCapture logs;
    vdx::LinkTiming timing;
    vdx::FakeClock clock;
    vdx::FakeDrive drive{clock, timing};
    RecordingView view;
    vdx::PageState page;

private:
    std::mutex m_;  // Protects opened_.
    std::vector<QString> opened_;
};

}  // namespace linktest
