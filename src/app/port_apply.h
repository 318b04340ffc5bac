#pragma once
// The apply sequence of the port settings window's OK button: the one place
// where the chosen settings reach the active model table, the pages and the link.
#include "ui/gui_setform.h"

namespace vdx {

// Runs on the GUI thread, in this order: hide the window; stop the status
// poller; fill and print Modbusini; look the model up; write the title line;
// fill the names; refill the control page, then the parameter list; reopen
// the link. With an empty port list no link is opened (one log line says so).
void applyPortSettings(PortSetWindow& form);

}  // namespace vdx
