#pragma once
// The apply sequence of the port settings window's OK button: the one place
// where the chosen settings reach the active model table, the pages and the link.
#include "link/modbus.h"
#include "ui/gui_setform.h"

namespace vdx {

// Runs on the GUI thread (the window's OK, once its advanced part is in
// range), in this order: hide the window; stop the status poller; fill
// Modbusini and print it (the link options too, though not printed: the
// response time-out and retries reach the link, the read block the parameter
// page's read all); look the model up; write the title line; fill the names;
// refill the control page, then the parameter list; hand the reconnect to the
// link thread (modbusRun: its 3 s wait when a link is replaced runs there, the
// window stays live).
// With an empty port list nothing is opened: Modbusini stays as it was and one
// log line says that no serial port was chosen.
void applyPortSettings(PortSetWindow& form, DriveLink& link);

// What the port window's OK runs in the program: applyPortSettings, then the
// choice is remembered, the monitor slots take their remembered items (the
// first time), and the main window becomes the active window with the focus
// on the page shown (the setpoint, or the parameter list).
void confirmPortSettings(PortSetWindow& form, DriveLink& link);

}  // namespace vdx
