#pragma once
// The commands of vdx-cli as one table: a name, how it is called, what it
// does, which options it takes, and the function that runs it. A new command
// is one function and one entry here; the parser, --help and the manual page
// take it from the table.

#include <QString>

#include <atomic>
#include <span>

#include "cli/cli_options.h"

namespace vdx::cli {

class Output;

// What a command runs with.
struct CommandContext {
    const CliOptions& options;
    Output& out;
    // Set by SIGINT, SIGTERM or SIGHUP (from a signal handler): a command stops after
    // the transaction under way.
    const std::atomic<bool>& interrupted;
};

struct Command {
    const char* name;
    const char* synopsis;     // the arguments after the name: "-o FILE"
    const char* description;  // one or two sentences for --help
    unsigned options;         // CommandOption bits it takes besides the common ones
    bool manyStations;        // takes --stations
    // With this many arguments the command needs no drive (diff FILE FILE2);
    // 0: it always needs --port or --tcp.
    int noDriveWithArguments;
    int minArguments;
    int maxArguments;  // -1: any number
    int (*run)(const CommandContext& context);
    bool needsModel = true;  // --model is required (a scan asks no parameter)
};

// Every command, in the order --help lists them.
std::span<const Command> commands();
// The command of `name`, or nullptr.
const Command* findCommand(const QString& name);

// The commands (each in its own file).
int runBackup(const CommandContext& context);
int runRestore(const CommandContext& context);
int runDiff(const CommandContext& context);
int runGet(const CommandContext& context);
int runSet(const CommandContext& context);
int runMonitor(const CommandContext& context);
int runScan(const CommandContext& context);

}  // namespace vdx::cli
