/*
 * Turns the command line into a LaunchParse, then passes the options on to the language setting,
 * the log setting and the port list. Parsing prints nothing and exits nowhere: stop, exitStatus
 * and message leave that to the caller. The checks run in a fixed order and the first that ends
 * the launch returns at once, so later ones never see its arguments.
 */
#include "app/launch.h"

#include <QCommandLineParser>

#include "common/language.h"
#include "common/logging.h"
#include "common/version.h"

namespace vdx {

namespace {
// Help text naming the program as it is installed, also before the application object exists.
QString usage(const QCommandLineParser& parser) {
    QString text = parser.helpText();
    // Qt writes this placeholder when no application object can supply the program name; otherwise
    // the replacement finds nothing.
    text.replace(QStringLiteral("<executable_name>"), QStringLiteral("vdx"));
    return text;
}
}  // namespace

LaunchParse parseLaunchArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Commissioning and operating tool for variable-frequency drives"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Offer the serial device PATH at the top of the port list "
                                                 "(may be given more than once)."),
                                  QStringLiteral("PATH"));
    const QCommandLineOption simulate(QStringLiteral("simulate"),
                                      QStringLiteral("Run a simulated drive on a pseudo-terminal and offer its "
                                                     "port first."));
    // The default appears only in the help text and is not given to the parser, so leaving out
    // --lang yields no value and applyLanguage keeps the language already set.
    const QCommandLineOption lang(
        QStringLiteral("lang"),
        QStringLiteral("Language of the user interface, en or cn (default: %1).").arg(QLatin1String(defaultLanguage())),
        QStringLiteral("LANGUAGE"));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version and exit."));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Also log the debug lines: the status poller's line of every "
                                                    "cycle and the line of every parameter read."));
    QCommandLineOption quitAfterShown(QStringLiteral("quit-after-shown"),
                                      QStringLiteral("Print \"shown\" once the port window is shown, then exit."));
    quitAfterShown.setFlags(QCommandLineOption::HiddenFromHelp);  // a benchmark's hook, not a user's option
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(port);
    parser.addOption(simulate);
    parser.addOption(lang);
    parser.addOption(verbose);
    parser.addOption(quitAfterShown);

    LaunchParse result;
    // parse() reports failure here, whereas process() would print and exit by itself and needs the
    // application object. It fails on an unknown option or a missing value, as in "vdx --port"
    // with nothing after it. The first element of arguments is taken as the program name and
    // skipped.
    if (!parser.parse(arguments)) {
        result.stop = true;
        result.exitStatus = 2;
        result.message = parser.errorText() + QLatin1Char('\n') + usage(parser);
        return result;
    }
    // A device must follow --port; a bare path such as "vdx /dev/ttyS0" ends here with status 2,
    // and only the first stray argument is named.
    if (!parser.positionalArguments().isEmpty()) {
        result.stop = true;
        result.exitStatus = 2;
        result.message = QStringLiteral("Unexpected argument: ") + parser.positionalArguments().first() +
                         QLatin1Char('\n') + usage(parser);
        return result;
    }
    // Help wins over --version and comes before the value checks, so "--help --lang xx" still
    // shows the help. exitStatus keeps its initial value.
    if (parser.isSet(help)) {
        result.stop = true;
        result.message = usage(parser);
        return result;
    }
    if (parser.isSet(version)) {
        result.stop = true;
        result.message = QString::fromStdString(versionText("vdx"));
        return result;
    }
    result.options.ports = parser.values(port);
    result.options.simulate = parser.isSet(simulate);
    result.options.quitAfterShown = parser.isSet(quitAfterShown);
    result.options.verbose = parser.isSet(verbose);
    // "--port=" gets through the parser with an empty value, so it is caught here. The options are
    // already partly filled by then and count only while stop is unset.
    for (const QString& path : result.options.ports) {
        if (path.isEmpty()) {
            result.stop = true;
            result.exitStatus = 2;
            result.message = QStringLiteral("--port needs a device path\n") + usage(parser);
            return result;
        }
    }
    // Each value is checked, not just the one that counts: "--lang en --lang cn" selects cn, but
    // "--lang xx --lang en" is refused at xx.
    for (const QString& language : parser.values(lang)) {
        if (!isLanguage(language.toStdString())) {
            result.stop = true;
            result.exitStatus = 2;
            result.message = QStringLiteral("--lang must be en or cn, not \"%1\"\n").arg(language) + usage(parser);
            return result;
        }
        result.options.language = language;  // the last one counts
    }
    return result;
}

void applyLanguage(const LaunchOptions& options) {
    if (!options.language.isEmpty())
        setLanguage(options.language.toStdString());
}

void applyLogOptions(const LaunchOptions& options) {
    setVerboseLog(options.verbose);
}

// The order of the list is the order of the offer: simulated serial port, simulated TCP port, then
// the --port paths as typed. An empty simulated name adds no entry. With "/dev/pts/3", no TCP name
// and two --port paths the list has three entries, the simulated drive first. Repeated paths stay
// repeated.
std::vector<PortEntry> launchPorts(const LaunchOptions& options, const QString& simulatedPort,
                                   const QString& simulatedTcp) {
    std::vector<PortEntry> list;
    if (!simulatedPort.isEmpty())
        list.push_back({simulatedPort, QStringLiteral("Simulated drive")});
    if (!simulatedTcp.isEmpty())
        list.push_back({simulatedTcp, QStringLiteral("Simulated drive (Modbus TCP)")});
    for (const QString& path : options.ports) list.push_back({path, QStringLiteral("Command line")});
    return list;
}

}  // namespace vdx
