#pragma once
// The command line of vdx-cli read into one record: the command and its
// arguments, the link (serial line or Modbus TCP, one station or a list),
// the model, and the options of each command. The help text is made from
// the same tables, so what --help says is what the parser takes.

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <vector>

#include "link/settings.h"

namespace vdx::cli {

// The exit codes, as --help, the README and the manual page list them.
enum ExitCode : int {
    kExitDone = 0,
    kExitUsage = 1,         // bad command line, unknown code, value refused before sending, bad, cut or foreign file
    kExitLink = 2,          // the link would not open, or a drive did not give every value asked for
    kExitDiffers = 3,       // diff found differences (restore --dry-run: something to write)
    kExitWriteFailed = 4,   // a write was refused, not verified, or could not be made
    kExitInterrupted = 130  // Ctrl+C (or SIGTERM, SIGHUP): stopped after the transaction under way
};

// An option a command may take besides the common ones (a bit set).
enum CommandOption : unsigned {
    kOptOutput = 1u << 0,    // -o FILE
    kOptEeprom = 1u << 1,    // --eeprom
    kOptDryRun = 1u << 2,    // --dry-run
    kOptInterval = 1u << 3,  // --interval MS
    kOptCount = 1u << 4,     // --count N
    kOptFastRead = 1u << 5,  // --fast-read
    kOptBauds = 1u << 6,     // --bauds
    kOptAnyModel = 1u << 7,  // --any-model
    kOptRetries = 1u << 8,   // --retries N
};

struct CliOptions {
    QString command;
    QStringList arguments;  // the command's own arguments, in order
    // The link: Address is a device path or "tcp://HOST:PORT"; empty when
    // neither --port nor --tcp was given. InverterAddress is set per station.
    Modbusinis link{QString(), 9600, 8, QStringLiteral("N"), 1, 1};
    std::vector<int> stations{1};  // in the order given; one unless --stations
    bool stationList = false;      // --stations was given
    bool stationGiven = false;     // --station was given
    QString model;                 // a catalogue model name, as the catalogue spells it
    std::chrono::milliseconds timeout{500};
    QString language;  // "en" or "cn"; empty: the build's default
    QString output;    // -o FILE
    bool json = false;
    bool eeprom = false;
    bool dryRun = false;
    bool noJournal = false;
    bool fastRead = false;
    bool anyModel = false;  // restore, diff: take a parameter file of another model
    bool verbose = false;
    bool bauds = false;  // scan: every line speed and parity
    std::chrono::milliseconds interval{1000};
    long long count = 0;  // monitor samples; 0: until interrupted
};

// What reading the command line gave: the options, or a text to print and
// the exit status when the program stops at once (--help, --version, a
// mistake: status kExitUsage, the text then goes to standard error).
struct ParseOutcome {
    CliOptions options;
    bool stop = false;
    int status = kExitDone;
    QString message;
};

// `arguments` starts with the program name, as argv does.
ParseOutcome parseCommandLine(const QStringList& arguments);

// The whole --help text (help2man reads it for the manual page).
QString helpText();
// The help of one command: its synopsis, what it does and its options.
QString commandHelp(const QString& command);
// "vdx-cli 2.25.5" and the licence lines (--version).
QString versionText();

// A station list such as "1-10,12": numbers and ranges, comma-separated, in
// the order given (a station given twice is run twice). Nothing, and why in
// `error`, when it is malformed or a station is outside `low`..`high` (and is
// not `extra`, the TCP unit id 255, when that is not 0).
std::optional<std::vector<int>> parseStationList(const QString& text, int low, int high, int extra = 0,
                                                 QString* error = nullptr);

// "HOST:PORT" (or "[IPv6]:PORT", or already "tcp://...") as a link address
// "tcp://HOST:PORT"; nothing, and why, when it is not one.
std::optional<QString> tcpLinkAddress(const QString& text, QString* error = nullptr);

// The catalogue model name `text` names, compared without regard to case;
// empty when none does.
QString catalogueModelName(const QString& text);
// The model names, comma-separated, for messages.
QString catalogueModelNames();

}  // namespace vdx::cli
