#pragma once
// The scan window of the port settings window, wired to the program's link:
// a scan of the serial port the link holds closes the link first (its poller
// stops, the link thread releases the port); the link opens again when the
// user presses OK in the port window, as after any change of settings.
#include <memory>

#include "link/modbus.h"
#include "ui/gui_setform.h"
#include "ui/scan_dialog.h"

namespace vdx {

// Makes the scan window over `form` (shown by its "Scan..." button), with
// transports from `factory`. The caller keeps it and destroys it before `link`
// (a scan under way ends after its transaction).
std::unique_ptr<ScanDialog> wirePortScan(PortSetWindow& form, DriveLink& link,
                                         TransportFactory factory = modbusTransports());

}  // namespace vdx
