// vdx-cli: the command-line face of the drive tool, a second composition
// root beside src/app. It reads the command line, sets the language, turns
// Ctrl+C (SIGTERM, SIGHUP) into a flag the transfers look at between transactions, and runs
// one command of the table in commands.h on this one thread: the thread that
// talks to the drive (there is no GUI thread, and no poller).
#include <QCoreApplication>
#include <QStringList>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "cli/cli_options.h"
#include "cli/cli_output.h"
#include "cli/commands.h"
#include "common/language.h"
#include "common/logging.h"
#include "models/catalogue.h"

namespace {

// Set by the first SIGINT, SIGTERM or SIGHUP; the transfers stop after the
// transaction under way. Lock-free, so a signal handler may set it.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onSignal(int signal) {
    if (interrupted.exchange(true)) {  // the second one ends the program at once
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    static const char kNote[] = "\nStopping after the transaction under way (again to quit at once)\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, kNote, sizeof kNote - 1);
}

void catchSignals() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed terminal or ssh session ends a run as SIGTERM does, after the
    // write under way, rather than killing it between a write and its record.
    sigaction(SIGHUP, &action, nullptr);
}

// Without --verbose the link's log lines stay out of the way of the output.
void dropLogLine(QtMsgType, const QMessageLogContext&, const QString&) {}

void put(std::FILE* file, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), file);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vdx::cli;
    QCoreApplication app(argc, argv);  // Qt SQL and the standard paths need one; no display, no event loop
    // The journal lives in the folder named after the desktop program, so both keep the one file.
    QCoreApplication::setApplicationName(QStringLiteral("vdx"));
    vdx::nameModelTables();

    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const ParseOutcome parsed = parseCommandLine(arguments);
    if (parsed.stop) {
        put(parsed.status == kExitDone ? stdout : stderr, parsed.message);
        return parsed.status;
    }
    const CliOptions& options = parsed.options;
    if (options.verbose) {
        vdx::installLogHandler();
        vdx::setVerboseLog(true);  // the debug lines too: every parameter read's
    } else {
        qInstallMessageHandler(dropLogLine);
    }
    if (!options.language.isEmpty())
        vdx::setLanguage(options.language.toStdString());
    VDX_version = VDX_version_release;
    catchSignals();

    Output out(options.json, ::isatty(STDERR_FILENO) == 1);
    const CommandContext context{options, out, interrupted};
    const int status = findCommand(options.command)->run(context);
    out.finish();
    return status;
}
