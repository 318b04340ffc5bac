#pragma once
// The commands a running simulated drive takes as lines of text (drive-sim
// reads them from its standard input): fault rules on and off, a trip of the
// drive, and help.

#include <string>
#include <string_view>

#include "sim/simulated_drive.h"

namespace vdx::sim {

// Carries out one line on `drive` and returns the one line that answers it:
// "ok: …" when it was done, "error: …" when the line was refused (and nothing
// changed), empty for a blank line.
//   fault RULE   adds a rule (see fault_rules.h), e.g. "fault late 1100 every 3"
//   fault none   clears every rule
//   faults       lists the active rules
//   trip CODE    the drive trips with fault CODE (1 to 65535) and records it
//                in its fault record; trip 0 clears the fault as a reset does
//   help         the commands
std::string consoleCommand(SimulatedDrive& drive, std::string_view line);

// The commands and the rule syntax, one line.
std::string consoleHelp();

}  // namespace vdx::sim
