#pragma once
// Opening and replacing the drive link: modbusinit builds and opens a client
// from Modbusini, modbusRun is the reconnect sequence of the OK handler and
// owns the one status poller.

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

#include "link/modbus_client.h"
#include "link/poller.h"

namespace vdx {

struct InitResult {
    QString error;  // the open's error text; empty on success
    std::shared_ptr<ModbusClient> client;
};

// Builds a client from Modbusini, stores it in `client` before opening it, then
// opens the port. `client` holds the new client whatever the outcome.
InitResult modbusinit();

// The link and its poller, owned by the program's composition root. All
// methods run on the GUI thread. Destroy it before the PollerView it was given:
// the destructor stops the poller.
class DriveLink {
public:
    using Wait = std::function<void(std::chrono::milliseconds)>;
    static constexpr std::chrono::milliseconds kReplaceWait{3000};

    // `wait` performs the pause before a replaced link is reopened; the default sleeps.
    DriveLink(PollerView& view, const PageState& page, Wait wait = {}, PollerTiming timing = {});
    ~DriveLink();
    DriveLink(const DriveLink&) = delete;
    DriveLink& operator=(const DriveLink&) = delete;

    // The reconnect sequence: if a client exists, stop the poller, close the
    // client and wait 3 s; then modbusinit; on failure log the error text and
    // the port name, otherwise start a status poller on the active table.
    void modbusRun();

    // Stops the status poller if one runs; afterwards COM and Connect are dark
    // and both gauges stand at 0.
    void stopPoller();

    bool pollerRunning() const { return poller_ != nullptr; }

private:
    PollerView& view_;
    const PageState& page_;
    Wait wait_;
    PollerTiming timing_;
    MonitorSlotMemory slots_;
    std::unique_ptr<StatusPoller> poller_;
};

}  // namespace vdx
