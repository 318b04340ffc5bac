#pragma once
// Command line of the program: none is needed. --lang en|cn chooses the
// language of the user interface (the build's default otherwise), --verbose
// adds the debug lines to the log. Two options
// help on machines without a drive: --port PATH (repeatable) offers device
// paths at the top of the port list, --simulate runs a simulated drive on a
// pseudo-terminal and offers its port first. --help and --version print and stop.
#include <QString>
#include <QStringList>

#include <vector>

#include "link/ports.h"

namespace vdx {

struct LaunchOptions {
    QStringList ports;  // --port paths, in the order given
    bool simulate = false;
    QString language;      // --lang: "en" or "cn"; empty keeps the build's default
    bool verbose = false;  // --verbose: the developer's debug lines too (common/logging.h)
    // The settings file (values/app_settings.h); empty: the user's own
    // (SettingsStore::defaultPath). Not a command-line option: tests set it.
    QString settingsFile;
    // --quit-after-shown, left out of --help: for the start-up benchmark
    // (bench/app_bench.cpp), print "shown" once the port window is on the
    // screen and end the program.
    bool quitAfterShown = false;
};

// Result of reading the command line: the options, or the text to print and
// the exit status when the program should stop at once (bad option, --help, --version).
struct LaunchParse {
    LaunchOptions options;
    bool stop = false;
    int exitStatus = 0;
    QString message;
};

// `arguments` includes the program name first, as argv does.
LaunchParse parseLaunchArguments(const QStringList& arguments);

// Makes the --lang choice the language in use (common/language.h); nothing
// without one. The program calls it before it builds any window.
void applyLanguage(const LaunchOptions& options);

// Turns the debug lines of the log on for --verbose (the poll cycle's line,
// every parameter read's line); without it they stay off.
void applyLogOptions(const LaunchOptions& options);

// The entries put at the top of the port list, above the system's ports: the
// simulated drive's port and its Modbus TCP address "tcp://127.0.0.1:PORT"
// (when one runs), then the --port paths in order (a --port tcp://HOST:PORT
// reaches a drive over Modbus TCP).
std::vector<PortEntry> launchPorts(const LaunchOptions& options, const QString& simulatedPort,
                                   const QString& simulatedTcp = {});

}  // namespace vdx
