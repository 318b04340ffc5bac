/*
 * Turns the program's argument list into checked options for one command, or into a message and an
 * exit status that end the run. One option table feeds both the parser and the help pages, so the
 * two accept and describe the same names. Parsing settles help and version first, then the
 * command, the link, the stations, the model and the remaining values. That order matters, because
 * the command decides which options apply and the link address decides which station numbers are
 * allowed. The first thing found wrong ends the parse with a usage error, and nothing here talks
 * to a drive.
 */
#include "cli/cli_options.h"

#include <QCommandLineParser>

#include <array>

#include "cli/commands.h"
#include "common/language.h"
#include "link/line_scan.h"
#include "models/catalogue.h"

#ifndef VDX_CLI_VERSION
// Fallback for a build that passes no version. A replacement must be a string literal too, since
// versionText hands it to QLatin1String.
#define VDX_CLI_VERSION "0"
#endif

namespace vdx::cli {

namespace {

// The name shown in usage lines, errors and the version text.
constexpr const char* kProgram = "vdx-cli";
// The most columns a wrapped line may fill, its indent included.
constexpr int kWidth = 79;

// One option as the parser takes it and --help shows it. `command` is 0 for
// a common option, else the CommandOption bit of the commands that take it.
struct OptionEntry {
    // Given to the parser as a second name of the same option; parseCommandLine always looks an
    // option up by its long name.
    const char* shortName;  // nullptr for none
    const char* name;
    // Decides how the option is parsed, not only how it is shown: with a value name the parser
    // demands a value, without one it takes none.
    const char* valueName;  // nullptr for a switch
    const char* description;
    // Tested against the command's own option bits twice: in parseCommandLine to refuse an option
    // that does not apply, and in optionsOf to pick the lines of a help page.
    unsigned command;
};

// A row added here is parsed and shown in the help at once, in this order, but has no effect until
// parseCommandLine reads it by name and stores it. The ranges and defaults in the descriptions are
// plain text, so a changed limit or default must be changed here as well.
const auto kOptions = std::to_array<OptionEntry>({
    {nullptr, "port", "PATH",
     "The serial device of the drive's line (/dev/ttyUSB0, /dev/serial/by-id/...), or tcp://HOST:PORT.", 0},
    {nullptr, "tcp", "HOST:PORT",
     "Reach the drive over Modbus TCP (port 502 when left out; an IPv6 address in brackets). The station is "
     "then the unit id: 1 to 247, or 255.",
     0},
    {nullptr, "baud", "N", "Baud rate of the line (default 9600).", 0},
    {nullptr, "parity", "N|O|E", "Parity of the line (default N).", 0},
    {nullptr, "data-bits", "N", "Data bits, 5 to 8 (default 8).", 0},
    {nullptr, "stop-bits", "N", "Stop bits, 1 or 2 (default 1).", 0},
    {nullptr, "station", "N", "The drive's station address, 1 to 247 (default 1).", 0},
    {nullptr, "stations", "LIST",
     "Run backup, diff or get over several stations in turn, e.g. 1-10,12. A station that does not answer is "
     "reported and the run goes on (exit status 2 at the end).",
     0},
    {nullptr, "model", "NAME", "The drive's model: LX210, LX220, NV45, LX350S or LX470. Required.", 0},
    {nullptr, "timeout", "MS", "Reply time-out of a request in milliseconds (default 500).", 0},
    {nullptr, "lang", "en|cn", "Language of parameter names and messages (default: the build's).", 0},
    {nullptr, "json", nullptr, "Print the result as JSON on standard output instead of tables.", 0},
    {nullptr, "no-journal", nullptr,
     "Do not record in the journal of changes (by default every write, backup and compare is recorded in the "
     "same journal the desktop program keeps).",
     0},
    {nullptr, "verbose", nullptr, "Print the link's log lines (every request and its outcome) on standard error.", 0},
    {"o", "output", "FILE", "backup: the parameter file to write ({station} is replaced by the station).", kOptOutput},
    {nullptr, "eeprom", nullptr, "restore, set: write to EEPROM (kept at power-off) instead of RAM.", kOptEeprom},
    {nullptr, "dry-run", nullptr, "restore: read and compare, print what would be written, write nothing.", kOptDryRun},
    {nullptr, "fast-read", nullptr,
     "backup, restore, diff: read runs of consecutive parameters with one request each (off by default).",
     kOptFastRead},
    {nullptr, "retries", "N",
     "backup, restore, diff, get, set, monitor: send a request that got no usable reply (no reply, a bad "
     "checksum, a reply from another station or noise, a wrong reply) again, up to N times, 0 to 5 (default 0), "
     "as the port window's retry count does; one the drive answered with an exception is not sent again.",
     kOptRetries},
    {nullptr, "any-model", nullptr,
     "restore, diff: take a parameter file of another model (its first line names another model, or it has keys "
     "the model has no parameter for); only its values of the model's parameters are used. Without it such a "
     "file is refused.",
     kOptAnyModel},
    {nullptr, "interval", "MS", "monitor: time between samples in milliseconds (default 1000).", kOptInterval},
    {nullptr, "count", "N", "monitor: stop after N samples (default: until Ctrl+C).", kOptCount},
    {nullptr, "bauds", nullptr, "scan: ask at every line speed with parity N, E and O.", kOptBauds},
    {"h", "help", nullptr, "Show this help (with a command: the command's help) and exit.", 0},
    {nullptr, "version", nullptr, "Show the version and exit.", 0},
});

// `text` wrapped at kWidth, every line indented by `indent` spaces.
QString wrap(const QString& text, int indent) {
    // Repeated before each line, the first included; optionLines and exitStatusText rely on that
    // to swap the first line's blanks for a label.
    const QString pad(indent, QLatin1Char(' '));
    QString out;
    QString line;
    // Runs of blanks shrink to one, so text laid out by hand must not pass through here.
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the blank before the new word. At indent 24 with 50 characters on the line, a
        // word of 4 gives 79 and stays, while a word of 5 gives 80 and starts a new line. A word
        // too long for any line is not cut: it stands alone and runs past the width.
        if (!line.isEmpty() && indent + line.size() + 1 + word.size() > kWidth) {
            out += pad + line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    // The loop writes a line out only when the next word does not fit, so the last one is still
    // pending here. Empty text gives an empty string without a line end.
    if (!line.isEmpty())
        out += pad + line + QLatin1Char('\n');
    return out;
}

// Builds the label from the parts the row has, for example "-o, --output FILE", "--baud N" or
// "--json".
QString optionLabel(const OptionEntry& o) {
    QString label = o.shortName != nullptr ? QStringLiteral("-%1, ").arg(QLatin1String(o.shortName)) : QString();
    label += QStringLiteral("--") + QLatin1String(o.name);
    if (o.valueName != nullptr)
        label += QLatin1Char(' ') + QLatin1String(o.valueName);
    return label;
}

// The option lines of `options`: the label, then its description beside it or below it.
QString optionLines(const std::vector<const OptionEntry*>& options) {
    // The column where descriptions start, counted from 0.
    constexpr int kColumn = 24;
    QString out;
    for (const OptionEntry* o : options) {
        const QString label = QStringLiteral("  ") + optionLabel(*o);
        // Each line of the body begins with 24 blanks, which the label can then take the place of.
        const QString body = wrap(QLatin1String(o->description), kColumn);
        // Needs at least two blanks between label and description. "  --baud N" is 10 characters,
        // so cutting 10 of the 24 blanks keeps the description at column 24. A label over 22
        // characters gets a line of its own.
        if (label.size() + 2 <= kColumn)
            out += label + body.mid(label.size());
        else
            out += label + QLatin1Char('\n') + body;
    }
    return out;
}

// Picks table rows in table order: the common ones if asked for, and those sharing at least one
// bit with `commandBits`. A common row has no bits, so it cannot slip in through the second test
// when `common` is false.
std::vector<const OptionEntry*> optionsOf(unsigned commandBits, bool common) {
    std::vector<const OptionEntry*> list;
    for (const OptionEntry& o : kOptions)
        if ((common && o.command == 0) || (o.command & commandBits) != 0)
            list.push_back(&o);
    return list;
}

QString exitStatusText() {
    // The numbers come from the constants the program exits with; only the words are kept here.
    const std::pair<int, const char*> codes[] = {
        {kExitDone, "done."},
        {kExitUsage,
         "usage: a bad command line, an unknown code, a value out of range or not an option (nothing is sent), a "
         "file that cannot be read, is no parameter file, is cut short (its last line has no line end), has a "
         "line that is not KEY=number or a value above 65535, or is of another model (without --any-model)."},
        {kExitLink,
         "link error: the link would not open, a drive did not answer, or not every value asked for was read (a "
         "run over several stations goes on and ends with 2)."},
        {kExitDiffers, "differences (diff; restore --dry-run when there is something to write)."},
        {kExitWriteFailed, "a write was refused, read back different or not verified."},
        {kExitInterrupted,
         "interrupted by Ctrl+C, SIGTERM or SIGHUP (a closed terminal or ssh session): the command stops after "
         "the transaction under way (restore and set say what they wrote, and the journal has each write made); a "
         "second Ctrl+C ends it at once."},
    };
    QString text = QStringLiteral("Exit status:\n");
    for (const auto& [code, words] : codes) {
        // Wrapped at 7 because the code's own field is 7 wide: two blanks and five for the number.
        const QString body = wrap(QLatin1String(words), 7);
        // The width of -5 aligns the number to the left, so 130 becomes "  130  " and replaces the
        // 7 blanks cut from the body. The body already ends its last line, so the added line end
        // leaves an empty line between entries.
        text += QStringLiteral("  %1").arg(code, -5) + body.mid(7) + QLatin1Char('\n');
    }
    // Unlike the list above, these numbers are typed out, so a change of a constant or of the
    // order of precedence has to be repeated here.
    return text + wrap(QStringLiteral("When several apply, the first of 130, 2, 1, 4, 3 is the status."), 2);
}

// Starts from a fresh outcome, so options filled in before the error are dropped. Both texts go
// into one arg call, which replaces them in a single pass: a "%1" or "%2" the user typed, quoted
// in `why`, stays as it is.
ParseOutcome usageError(const QString& why) {
    ParseOutcome out;
    out.stop = true;
    out.status = kExitUsage;
    out.message = QStringLiteral("%1: %2\nTry '%1 --help'.\n").arg(QLatin1String(kProgram), why);
    return out;
}

// A whole number from `low` to `high`, or nothing.
std::optional<long long> number(const QString& text, long long low, long long high) {
    // The conversion is decimal and also fails on empty text and on a number too large for the
    // type, so those give nothing just like a number out of range.
    bool ok = false;
    const long long v = text.trimmed().toLongLong(&ok);
    if (!ok || v < low || v > high)
        return std::nullopt;
    return v;
}

}  // namespace

// Matches without regard to case or surrounding blanks and returns the catalogue's own spelling,
// so later code need not deal with what was typed. An empty string means no such model, which
// callers test with isEmpty.
QString catalogueModelName(const QString& text) {
    for (const std::string_view name : {VDX_model_name_LX210, VDX_model_name_LX220, VDX_model_name_LX350,
                                        VDX_model_name_LX350S, VDX_model_name_LX470}) {
        // A string_view need not end in a zero byte, so its length is passed along.
        const QString n = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
        if (n.compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return n;
    }
    return {};
}

// Lists the names for error messages. The list repeats the one in catalogueModelName; a model
// added to only one of them would be accepted but not named, or named but refused.
QString catalogueModelNames() {
    QStringList names;
    for (const std::string_view name : {VDX_model_name_LX210, VDX_model_name_LX220, VDX_model_name_LX350,
                                        VDX_model_name_LX350S, VDX_model_name_LX470})
        names << QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    return names.join(QStringLiteral(", "));
}

// Reads a list such as "1-10,12" into single stations, in the order typed and with repeats kept:
// "1-3,2" gives 1, 2, 3, 2. `extra` is one more number allowed outside `low` to `high`, 0 meaning
// none. The first bad entry refuses the whole list, so a caller never gets part of one. `error`
// may be null.
std::optional<std::vector<int>> parseStationList(const QString& text, int low, int high, int extra, QString* error) {
    // The return type is spelled out so that nullopt becomes the function's own result type and
    // each check can return through this one call.
    const auto fail = [&](const QString& why) -> std::optional<std::vector<int>> {
        if (error != nullptr)
            *error = why;
        return std::nullopt;
    };
    // With 1 to 247 and an extra of 255, 247 and 255 pass but 248 does not.
    const auto allowed = [&](long long v) { return (v >= low && v <= high) || (extra != 0 && v == extra); };
    const QString range = extra != 0 ? QStringLiteral("%1 to %2, or %3").arg(low).arg(high).arg(extra)
                                     : QStringLiteral("%1 to %2").arg(low).arg(high);
    std::vector<int> stations;
    // Empty parts are kept on purpose: an empty text, "1,,3" and a trailing comma all reach the
    // check for an empty entry.
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString& raw : parts) {
        const QString part = raw.trimmed();
        if (part.isEmpty())
            return fail(QStringLiteral("empty entry in the station list \"%1\"").arg(text));
        const qsizetype dash = part.indexOf(QLatin1Char('-'));
        // The wide bounds only sort out what is no number; the real range is checked below, so 300
        // is reported as a station out of range rather than as bad text. They also keep the loop
        // short and the cast to int exact. A leading dash, as in "-5", leaves nothing before it
        // and is refused here.
        const std::optional<long long> first = number(dash < 0 ? part : part.left(dash), 0, 65535);
        const std::optional<long long> last = dash < 0 ? first : number(part.mid(dash + 1), 0, 65535);
        if (!first || !last)
            return fail(QStringLiteral("\"%1\" is not a station or a range of stations (like 1-10)").arg(part));
        // Equal ends are fine: "3-3" is one station.
        if (*last < *first)
            return fail(QStringLiteral("the range %1 runs backwards").arg(part));
        // Checks each station of a range, not just its ends. With an extra of 255, "240-255" is
        // refused at 248 although both ends are allowed.
        for (long long s = *first; s <= *last; ++s) {
            if (!allowed(s))
                return fail(QStringLiteral("station %1 is not %2").arg(s).arg(range));
            stations.push_back(static_cast<int>(s));
        }
    }
    // Cleared on success, so an empty text tells the caller that the list itself was good; the
    // check of --station uses this.
    if (error != nullptr)
        error->clear();
    return stations;
}

std::optional<QString> tcpLinkAddress(const QString& text, QString* error) {
    const QString address = isTcpAddress(text) ? text.trimmed() : QStringLiteral("tcp://") + text.trimmed();
    if (!parseTcpAddress(address, error))
        return std::nullopt;
    return address;
}

// Builds the full help from the command list and the option table, followed by fixed text on
// output and examples.
QString helpText() {
    QString text = QStringLiteral("Usage: %1 [OPTION]... COMMAND [ARGUMENT]...\n").arg(QLatin1String(kProgram));
    text += wrap(QStringLiteral("Back up, restore, compare, read, write and watch the parameters of VDX drives over "
                                "Modbus RTU (a serial line) or Modbus TCP, without a display: for scripts and for "
                                "many drives in a row."),
                 0);
    text += QStringLiteral("\nCommands:\n");
    for (const Command& c : commands()) {
        text += QStringLiteral("  %1 %2\n").arg(QLatin1String(c.name), QLatin1String(c.synopsis));
        text += wrap(QLatin1String(c.description), 6);
    }
    // With all bits set, any option tied to a command matches, and the flag adds the common ones,
    // so the whole table is listed.
    text += QStringLiteral("\nOptions:\n") + optionLines(optionsOf(~0u, true));
    text += QLatin1Char('\n') + exitStatusText();
    // Broken into lines by hand and not wrapped, since wrap would drop the indents; a change here
    // must keep to the width itself.
    text += QStringLiteral(
        "\nOutput:\n"
        "  Tables on standard output, or one JSON document with --json (monitor: CSV,\n"
        "  or one JSON object per line). Messages and failures go to standard error,\n"
        "  and a progress line too when standard error is a terminal. Writes,\n"
        "  backups and compares are recorded in the journal of changes the desktop\n"
        "  program shows (Function interface > Journal) unless --no-journal; a journal\n"
        "  that cannot be opened is named on standard error and never stops a write.\n");
    // Also laid out by hand. The examples name options and commands literally, so renaming one
    // means editing them too.
    text += QStringLiteral(
        "\nExamples:\n"
        "  vdx-cli --port /dev/ttyUSB0 --baud 19200 --model LX470 backup -o drive.txt\n\n"
        "  vdx-cli --tcp 192.168.1.20:502 --model NV45 --stations 1-10,12 backup -o 'line3-{station}.txt'\n\n"
        "  vdx-cli --port /dev/ttyUSB0 --model LX470 restore drive.txt --dry-run\n\n"
        "  vdx-cli --port /dev/ttyUSB0 --model LX470 diff drive.txt\n\n"
        "  vdx-cli --model LX470 diff before.txt after.txt\n\n"
        "  vdx-cli --port /dev/ttyUSB0 --model NV45 set P0.14=60.00 P0.04=2\n\n"
        "  vdx-cli --port /dev/ttyUSB0 --model NV45 --json get P0.14 P0-16\n\n"
        "  vdx-cli --port /dev/ttyUSB0 --model NV45 monitor 3 'Bus voltage' --interval 200 --count 50\n");
    return text;
}

// An unknown name gets the full help instead of an error, so "help" with a mistyped command still
// shows the list of commands.
QString commandHelp(const QString& name) {
    const Command* c = findCommand(name);
    if (c == nullptr)
        return helpText();
    QString text =
        QStringLiteral("Usage: %1 [OPTION]... %2 %3\n").arg(QLatin1String(kProgram), name, QLatin1String(c->synopsis));
    text += wrap(QLatin1String(c->description), 0);
    // Shows only the options tied to this command and leaves the heading out when it has none; the
    // last line points to the full help for the common ones.
    if (const auto own = optionsOf(c->options, false); !own.empty())
        text += QStringLiteral("\nOptions of %1:\n").arg(name) + optionLines(own);
    text += QStringLiteral("\nThe common options (--port, --tcp, --model, ...) and the exit status: %1 --help.\n")
                .arg(QLatin1String(kProgram));
    return text;
}

QString versionText() {
    return QStringLiteral(
               "%1 %2\n"
               "Copyright (C) the VDX drive tool developers.\n"
               "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
               "This is free software: you are free to change and redistribute it.\n"
               "There is NO WARRANTY, to the extent permitted by law.\n")
        .arg(QLatin1String(kProgram), QLatin1String(VDX_CLI_VERSION));
}

// The list must start with the program's name, as the parser skips its first entry. The result
// either has `stop` set, with a message and status, or holds the filled options.
ParseOutcome parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // Makes a single dash before a longer word mean a long option: "-output" is read as
    // "--output", not as a row of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    std::vector<QCommandLineOption> options;
    options.reserve(kOptions.size());
    for (const OptionEntry& o : kOptions) {
        QStringList names;
        if (o.shortName != nullptr)
            names << QLatin1String(o.shortName);
        names << QLatin1String(o.name);
        // An empty value name is what makes the option a switch for the parser.
        options.emplace_back(names, QLatin1String(o.description),
                             o.valueName != nullptr ? QLatin1String(o.valueName) : QString());
        parser.addOption(options.back());
    }
    // These look names up at run time, so a misspelt name compiles and simply reads as not set.
    // For an option given more than once, the value is the last one.
    const auto isSet = [&](const char* name) { return parser.isSet(QLatin1String(name)); };
    const auto value = [&](const char* name) { return parser.value(QLatin1String(name)); };

    // parse() only reports, where process() would print and exit by itself; this way errors take
    // the same route as the checks below. It catches unknown options and missing values, even when
    // --help is also given.
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty() && positional.first() == QLatin1String("help")) {  // "help [COMMAND]"
        positional.removeFirst();
        ParseOutcome out;
        out.stop = true;
        out.message = positional.isEmpty() ? helpText() : commandHelp(positional.first());
        return out;
    }
    // Comes before the checks of command, link and model, so "restore --help" works without a
    // drive or a file named. When --version is given too, help wins.
    if (isSet("help")) {
        ParseOutcome out;
        out.stop = true;
        out.message = positional.isEmpty() ? helpText() : commandHelp(positional.first());
        return out;
    }
    if (isSet("version")) {
        ParseOutcome out;
        out.stop = true;
        out.message = versionText();
        return out;
    }
    if (positional.isEmpty())
        return usageError(QStringLiteral("no command given"));

    // `o` refers into `out`, so the assignments below fill the outcome returned at the end.
    ParseOutcome out;
    CliOptions& o = out.options;
    // Taking the command off the list leaves just its arguments.
    o.command = positional.takeFirst();
    o.arguments = positional;
    const Command* command = findCommand(o.command);
    if (command == nullptr) {
        QStringList names;
        for (const Command& c : commands()) names << QLatin1String(c.name);
        return usageError(QStringLiteral("unknown command \"%1\" (commands: %2)").arg(o.command, names.join(", ")));
    }
    // Refuses an option the command would otherwise ignore, so a user who adds --dry-run to the
    // wrong command is told instead of believing it took effect. The plain isSet reads further
    // down rely on this check.
    for (const OptionEntry& option : kOptions)
        if (option.command != 0 && (option.command & command->options) == 0 && isSet(option.name))
            return usageError(QStringLiteral("--%1 does not apply to %2").arg(QLatin1String(option.name), o.command));
    // A negative maximum means no upper limit.
    const auto arguments_ = o.arguments.size();
    if (arguments_ < command->minArguments || (command->maxArguments >= 0 && arguments_ > command->maxArguments))
        return usageError(QStringLiteral("usage: %1 %2 %3")
                              .arg(QLatin1String(kProgram), o.command, QLatin1String(command->synopsis)));
    // 0 means the command needs the drive whatever its arguments; another number is the one
    // argument count that does without. With 2 there, two file names need no link but one still
    // does.
    const bool needsDrive = command->noDriveWithArguments == 0 || arguments_ != command->noDriveWithArguments;

    // The link.
    if (isSet("port") && isSet("tcp"))
        return usageError(QStringLiteral("give --port or --tcp, not both"));
    if (isSet("tcp")) {
        QString why;
        const std::optional<QString> address = tcpLinkAddress(value("tcp"), &why);
        if (!address)
            return usageError(QStringLiteral("--tcp: ") + why);
        o.link.Address = *address;
    } else if (isSet("port")) {
        o.link.Address = value("port").trimmed();
        if (o.link.Address.isEmpty())
            return usageError(QStringLiteral("--port needs a device path"));
        if (isTcpAddress(o.link.Address)) {
            QString why;
            if (!parseTcpAddress(o.link.Address, &why))
                return usageError(QStringLiteral("--port: ") + why);
        }
    } else if (needsDrive) {
        return usageError(QStringLiteral("%1 needs the drive: give --port PATH or --tcp HOST:PORT").arg(o.command));
    }
    // Without this the list would be accepted and have no effect.
    if (!needsDrive && isSet("stations"))
        return usageError(
            QStringLiteral("--stations needs the drive: %1 of two files reads no station").arg(o.command));
    // An option not given leaves its field alone, so the default set in CliOptions stands; the
    // same goes for most options below. The upper limit also keeps the cast to 32 bits exact.
    if (isSet("baud")) {
        const auto v = number(value("baud"), 50, 4000000);
        if (!v)
            return usageError(
                QStringLiteral("--baud must be a rate from 50 to 4000000, not \"%1\"").arg(value("baud")));
        o.link.BaudRate = static_cast<int32_t>(*v);
    }
    if (isSet("parity")) {
        // Lower case is accepted but stored as a capital; the error quotes what was typed.
        const QString p = value("parity").trimmed().toUpper();
        if (p != QLatin1String("N") && p != QLatin1String("O") && p != QLatin1String("E"))
            return usageError(QStringLiteral("--parity must be N, O or E, not \"%1\"").arg(value("parity")));
        o.link.Parity = p;
    }
    if (isSet("data-bits")) {
        const auto v = number(value("data-bits"), 5, 8);
        if (!v)
            return usageError(QStringLiteral("--data-bits must be 5 to 8, not \"%1\"").arg(value("data-bits")));
        o.link.DataBits = static_cast<int32_t>(*v);
    }
    if (isSet("stop-bits")) {
        const auto v = number(value("stop-bits"), 1, 2);
        if (!v)
            return usageError(QStringLiteral("--stop-bits must be 1 or 2, not \"%1\"").arg(value("stop-bits")));
        o.link.StopBits = static_cast<int32_t>(*v);
    }

    // The stations: over TCP the unit id, which may also be 255.
    const int extra = isTcpAddress(o.link.Address) ? kUnitIdIgnored : 0;
    // The address has to be settled before this point: kUnitIdIgnored is allowed as a station only
    // when the link is TCP.
    if (isSet("station") && isSet("stations"))
        return usageError(QStringLiteral("give --station or --stations, not both"));
    if (isSet("stations")) {
        if (!command->manyStations)
            return usageError(
                QStringLiteral("--stations applies to backup, diff, get and scan, not %1").arg(o.command));
        QString why;
        const auto list = parseStationList(value("stations"), 1, 247, extra, &why);
        if (!list)
            return usageError(QStringLiteral("--stations: ") + why);
        // The flag records that a list was asked for, which the count cannot tell: "--stations 5"
        // is a list of one.
        o.stations = *list;
        o.stationList = true;
    } else if (isSet("station")) {
        QString why;
        const auto list = parseStationList(value("station"), 1, 247, extra, &why);
        // Reuses the list parser, so "3,4" parses well and is refused by its count, and "5-5"
        // gives one station and is refused for its dash. In both cases `why` is empty, and the
        // message quotes the typed text instead.
        if (!list || list->size() != 1 || value("station").contains(QLatin1Char('-')))
            return usageError(QStringLiteral("--station must be one station: %1")
                                  .arg(why.isEmpty() ? QStringLiteral("\"%1\"").arg(value("station")) : why));
        o.stations = *list;
        // Sets a station that was typed apart from the default one, even when the number is the
        // same.
        o.stationGiven = true;
    }

    // A command that needs no model may still be given one, but an unknown name is refused rather
    // than dropped. With no --model its name stays empty, which is valid for such a command only.
    if (!command->needsModel && isSet("model") && catalogueModelName(value("model")).isEmpty())
        return usageError(
            QStringLiteral("unknown model \"%1\" (models: %2)").arg(value("model"), catalogueModelNames()));
    if (!command->needsModel)
        o.model = catalogueModelName(value("model"));
    else if (!isSet("model"))
        return usageError(QStringLiteral("--model is needed: one of %1").arg(catalogueModelNames()));
    else
        o.model = catalogueModelName(value("model"));
    // The name is empty here only when --model was given and matched nothing; leaving it out was
    // answered above.
    if (command->needsModel && o.model.isEmpty())
        return usageError(
            QStringLiteral("unknown model \"%1\" (models: %2)").arg(value("model"), catalogueModelNames()));
    if (isSet("timeout")) {
        const auto v = number(value("timeout"), 1, 60000);
        if (!v)
            return usageError(QStringLiteral("--timeout must be 1 to 60000 ms, not \"%1\"").arg(value("timeout")));
        o.timeout = std::chrono::milliseconds(*v);
    }
    // 0 is a valid value and means no repeat. The limit in the message follows kMaxRetries, while
    // the one in the option's description is typed out.
    if (isSet("retries")) {
        const auto v = number(value("retries"), 0, kMaxRetries);
        if (!v)
            return usageError(
                QStringLiteral("--retries must be 0 to %1, not \"%2\"").arg(kMaxRetries).arg(value("retries")));
        o.link.Retries = static_cast<int32_t>(*v);
    }
    // Has to follow the general time-out check: it replaces the default only when no --timeout was
    // given, then applies the scan's own limits on top of the general ones.
    if (!command->needsModel) {
        // A scan's own short time-out: a silent station costs one.
        if (!isSet("timeout"))
            o.timeout = kScanTimeoutDefault;
        // An empty text means the time-out is accepted.
        if (const QString why = checkScanTimeout(o.timeout); !why.isEmpty())
            return usageError(QStringLiteral("--timeout: ") + why);
    }
    // No check is needed for the switches: one that does not apply to the command has already been
    // refused, so here it reads as false.
    o.bauds = isSet("bauds");
    if (isSet("lang")) {
        if (!isLanguage(value("lang").toStdString()))
            return usageError(QStringLiteral("--lang must be en or cn, not \"%1\"").arg(value("lang")));
        o.language = value("lang");
    }
    o.json = isSet("json");
    o.noJournal = isSet("no-journal");
    o.verbose = isSet("verbose");
    o.eeprom = isSet("eeprom");
    o.dryRun = isSet("dry-run");
    o.fastRead = isSet("fast-read");
    o.anyModel = isSet("any-model");
    // For a command that takes -o the file is required, not optional, which sets this bit apart
    // from the others.
    if ((command->options & kOptOutput) != 0) {
        o.output = value("output");
        if (o.output.isEmpty())
            return usageError(QStringLiteral("%1 needs -o FILE").arg(o.command));
        // Without the placeholder the stations would share one file name, and each backup would
        // replace the one before. The count includes repeats, so "3,3" needs the placeholder too.
        if (o.stations.size() > 1 && !o.output.contains(QLatin1String("{station}")))
            return usageError(QStringLiteral("with several stations, -o needs {station} in the file name"));
    }
    if (isSet("interval")) {
        // The upper limit is 24 hours in milliseconds.
        const auto v = number(value("interval"), 10, 86400000);
        if (!v)
            return usageError(
                QStringLiteral("--interval must be 10 to 86400000 ms, not \"%1\"").arg(value("interval")));
        o.interval = std::chrono::milliseconds(*v);
    }
    if (isSet("count")) {
        // The limit does not fit in 32 bits, which is why number() works in long long.
        const auto v = number(value("count"), 1, 1000000000000LL);
        if (!v)
            return usageError(QStringLiteral("--count must be a number of samples, not \"%1\"").arg(value("count")));
        o.count = *v;
    }
    // Reached only when each check has passed; `stop` has not been touched on this path.
    return out;
}

}  // namespace vdx::cli
