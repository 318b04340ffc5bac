/*
 * Holds one constant table that ties each command word to its help text, its limits on options and
 * arguments, and the function that carries it out. commands() lends the whole table and
 * findCommand() one entry of it. The program's main function looks up the parsed word, calls the
 * entry's run with the context and returns the result as the exit status. Nothing here changes at
 * run time, so the table needs no lock.
 */
#include "cli/commands.h"

#include <array>

namespace vdx::cli {

namespace {

// The initialisers bind by position, so a field added to Command anywhere but at its end shifts
// the values here. After the option bits come manyStations, noDriveWithArguments, minArguments,
// maxArguments, run and, where given, needsModel. For diff, "true, 2, 1, 2" means that it takes
// --stations, needs no drive when given two arguments, and accepts one or two. Adjacent literals
// join without a separator, so each piece of a description must carry its own space at the break.
// to_array counts the entries itself.
const auto kCommands = std::to_array<Command>({
    {"backup", "-o FILE",
     "Read every parameter of the drive into a parameter file, byte for byte as the program's Save writes it. "
     "Rows that could not be read are left out and named on standard error. The file replaces an old one only "
     "once it is whole on the disk: a failed write (a full disk) leaves the old file as it was. With --stations, "
     "FILE must hold {station}: one file per station.",
     kOptOutput | kOptFastRead | kOptRetries, true, 0, 0, 0, &runBackup},
    {"restore", "FILE",
     "Write the file's values that differ from the drive's, to RAM (or EEPROM with --eeprom), each read back "
     "to verify it. A file that is cut short, has a line that is not KEY=number or a value above 65535, gives a "
     "key twice, or is of another model (its first line names another model, or it has a key the model has no "
     "parameter for; --any-model takes it) is refused before anything is sent; a value to write that its "
     "parameter does not allow (range, "
     "options, limits set by other parameters) stops the restore after the read, before anything is written. "
     "Values are written in an order the drive's limits accept (a new maximum before a limit above the old one). "
     "With --dry-run it reads the drive, compares and prints what it would write, and writes nothing.",
     kOptEeprom | kOptDryRun | kOptFastRead | kOptAnyModel | kOptRetries, false, 0, 1, 1, &runRestore},
    {"diff", "FILE [FILE2]",
     "Compare the drive's values with the file's (the parameters the file names), or FILE with FILE2 (no drive). "
     "Exit status 3 when they differ. A file is refused as restore refuses it (exit status 1), a file of another "
     "model unless --any-model. With --stations, FILE may hold {station}.",
     kOptFastRead | kOptAnyModel | kOptRetries, true, 2, 1, 2, &runDiff},
    {"get", "CODE...",
     "Read parameters by their code as the list shows it (P0.14; P0-14 is taken too) and print their values "
     "in the displayed units, with the option texts.",
     kOptRetries, true, 0, 1, -1, &runGet},
    {"set", "CODE=VALUE...",
     "Write parameters: VALUE in the displayed units with at most the parameter's decimals (50.00 Hz: 50 or "
     "50.00), or an option's value. Each value is checked against the parameter's range and options before "
     "anything is sent, written to RAM (or EEPROM with --eeprom) and read back to verify it.",
     kOptEeprom | kOptRetries, false, 0, 1, -1, &runSet},
    {"monitor", "ITEM...",
     "Print the model's monitor items (by name or by their number in the model's list) as CSV on standard "
     "output, one line per sample with an ISO 8601 time stamp in milliseconds (local time and its offset from UTC), "
     "until --count samples or Ctrl+C, which ends it normally. A failed read leaves its field empty and is named "
     "on standard error; the exit status is then 2.",
     kOptInterval | kOptCount | kOptRetries, false, 0, 1, -1, &runMonitor},
    {"scan", "",
     "Find the drives on a line: ask each station (1 to 247 unless --stations or --station names some; over TCP "
     "each unit id) for its state, with a short time-out of its own (--timeout, default 100 ms, 10 to 5000), and "
     "print the stations that answer with their answer. With --bauds, ask them at every line speed of the port "
     "window with parity N, E and O (8 data bits, 1 stop bit) and print where they answer. Exit status 0 when a "
     "station answered, 2 when none did or the port failed.",
     kOptBauds, true, 0, 0, 0, &runScan, false},
});

}  // namespace

// The span views static storage, so it stays valid after the call and keeps the table's order.
std::span<const Command> commands() {
    return kCommands;
}

// The comparison is exact and case-sensitive: "get" finds its entry, "Get" does not.
const Command* findCommand(const QString& name) {
    // Iterating by reference matters: the address returned must be that of the table's entry, not
    // of a loop copy that ends with the iteration.
    for (const Command& c : kCommands)
        if (name == QLatin1String(c.name))
            return &c;
    // An empty name ends here too, since no entry has one.
    return nullptr;
}

}  // namespace vdx::cli
