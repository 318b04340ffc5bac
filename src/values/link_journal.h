#pragma once
// What the journal records of the link: its changes of state (opened, open
// failed, lost, restored) and the user commands sent, with their outcome.

#include <QString>

#include <optional>

#include "link/modbus.h"
#include "values/journal.h"

namespace vdx {

// The entry of a link's change of state for the drive at `station` of
// `model`: port, event and outcome ("ok", the open error, "port lost").
// Nothing for LinkPhase::Waiting (the old link closing before a new one).
std::optional<JournalEntry> linkStatusEntry(const LinkStatus& status, int station, const QString& model);

// The entry of a user command: code "RUN FWD" (a control code by its
// button's name, another as "COMMAND n"), "SETPOINT" or the register of a
// value ("0x0103"); after the value sent (a setpoint signed); target the
// register; outcome "ok" or the failure in words, with its retries.
JournalEntry commandEntry(const CommandOutcome& outcome, const QString& port, int station, const QString& model);

}  // namespace vdx
