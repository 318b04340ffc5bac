/*
 * Checks how command-line arguments become launch options, and how the built program behaves when
 * started with a hidden-free, minimal run. The parser tests pass a whole argument list, program
 * name first, and read back a stop flag, an exit status, a message and the options. Further tests
 * carry those options on, into the global language setting and into the list of ports offered. The
 * last test starts the real executable as a child process and judges it by its exit and its
 * standard output.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "app/launch.h"
#include "common/language.h"
#include "support/languages.h"

using vdx::parseLaunchArguments;

TEST(Launch, NoArgumentsMeansNoExtraPortsAndNoSimulation) {
    const vdx::LaunchParse p = parseLaunchArguments({"vdx"});
    EXPECT_FALSE(p.stop);
    EXPECT_TRUE(p.options.ports.isEmpty());
    EXPECT_FALSE(p.options.simulate);
    EXPECT_TRUE(p.options.language.isEmpty());
}

TEST(Launch, PortsKeepTheirOrderAndSimulateIsAFlag) {
    // Both spellings, a separate value and one joined with '=', are mixed with a flag in between,
    // so the expected list also shows that neither the spelling nor the flag disturbs the order.
    const vdx::LaunchParse p =
        parseLaunchArguments({"vdx", "--port", "/dev/ttyUSB1", "--simulate", "--port=/dev/pts/7", "--port", "COM4"});
    ASSERT_FALSE(p.stop) << p.message.toStdString();
    EXPECT_EQ(p.options.ports, QStringList({"/dev/ttyUSB1", "/dev/pts/7", "COM4"}));
    EXPECT_TRUE(p.options.simulate);
}

TEST(Launch, LangChoosesEnOrCnAndTheLastOneCounts) {
    struct Case {
        QStringList args;
        const char* language;
    };
    const Case cases[] = {
        {{"vdx", "--lang", "cn"}, "cn"},
        {{"vdx", "--lang=en"}, "en"},
        {{"vdx", "--simulate", "--lang", "cn", "--port", "COM4"}, "cn"},
        {{"vdx", "--lang", "cn", "--lang", "en"}, "en"},
    };
    for (const Case& c : cases) {
        const vdx::LaunchParse p = parseLaunchArguments(c.args);
        ASSERT_FALSE(p.stop) << c.args.join(' ').toStdString() << "\n" << p.message.toStdString();
        EXPECT_EQ(p.options.language, QString(c.language)) << c.args.join(' ').toStdString();
    }
}

TEST(Launch, ApplyingTheOptionsSetsTheLanguageOnlyWhenOneWasChosen) {
    const vdxtest::LanguageScope restore(vdx::defaultLanguage());
    // Going cn, en, cn makes the language really change in both directions, whichever of the two
    // was set before the loop.
    for (const char* chosen : {"cn", "en", "cn"}) {
        vdx::applyLanguage(parseLaunchArguments({"vdx", "--lang", chosen}).options);
        EXPECT_EQ(VDX_language, chosen);
        vdx::applyLanguage(parseLaunchArguments({"vdx", "--simulate"}).options);  // no --lang: no change
        EXPECT_EQ(VDX_language, chosen);
    }
}

TEST(Launch, BadCommandLinesStopWithStatus2AndUsage) {
    struct Case {
        QStringList args;
        const char* says;
    };
    // A missing value and an empty one get different messages. "--simulated" must not pass for
    // "--simulate", and language names are matched exactly, so "CN" fails. In the last case a
    // valid "cn" comes first, yet the later bad value still stops the launch.
    const Case bad[] = {
        {{"vdx", "--port"}, "Missing value after '--port'"},
        {{"vdx", "--port", ""}, "--port needs a device path"},
        {{"vdx", "--simulated"}, "Unknown option 'simulated'"},
        {{"vdx", "/dev/ttyUSB0"}, "Unexpected argument: /dev/ttyUSB0"},
        {{"vdx", "--lang"}, "Missing value after '--lang'"},
        {{"vdx", "--lang", "CN"}, "--lang must be en or cn, not \"CN\""},
        {{"vdx", "--lang", "zh"}, "--lang must be en or cn, not \"zh\""},
        {{"vdx", "--lang", ""}, "--lang must be en or cn, not \"\""},
        {{"vdx", "--lang", "cn", "--lang", "english"}, "--lang must be en or cn, not \"english\""},
    };
    for (const Case& c : bad) {
        const vdx::LaunchParse p = parseLaunchArguments(c.args);
        const std::string args = c.args.join(' ').toStdString();
        EXPECT_TRUE(p.stop) << args;
        EXPECT_EQ(p.exitStatus, 2) << args;
        // Only the start is compared because the usage text is expected in the same message; the
        // next check looks for its --port entry.
        EXPECT_TRUE(p.message.startsWith(QString(c.says))) << args << "\n" << p.message.toStdString();
        EXPECT_TRUE(p.message.contains("--port <PATH>")) << p.message.toStdString();
    }
    // Help also sets stop, so stop alone does not mean an error: the exit status tells 0 from the
    // 2 of a bad command line.
    const vdx::LaunchParse help = parseLaunchArguments({"vdx", "--help"});
    EXPECT_TRUE(help.stop);
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_TRUE(help.message.startsWith("Usage: vdx")) << help.message.toStdString();
    EXPECT_TRUE(help.message.contains("--lang <LANGUAGE>")) << help.message.toStdString();
    EXPECT_TRUE(
        help.message.contains(QStringLiteral("en or cn (default: %1)").arg(QLatin1String(vdx::defaultLanguage()))))
        << help.message.toStdString();
}

// help2man makes the manual page from this text: the name and the project's version on the first line.
TEST(Launch, VersionPrintsTheProjectVersionAndStops) {
    for (const QStringList& args : {QStringList{"vdx", "--version"}, QStringList{"vdx", "--simulate", "--version"}}) {
        const vdx::LaunchParse p = parseLaunchArguments(args);
        EXPECT_TRUE(p.stop);
        EXPECT_EQ(p.exitStatus, 0);
        // The literals are joined at compile time, so VDX_PROJECT_VERSION must be a string
        // literal. The newline makes sure nothing follows the version on the first line.
        EXPECT_TRUE(p.message.startsWith(QStringLiteral("vdx " VDX_PROJECT_VERSION "\n"))) << p.message.toStdString();
        EXPECT_TRUE(p.message.contains("GPLv3+")) << p.message.toStdString();
    }
    EXPECT_TRUE(parseLaunchArguments({"vdx", "--help"}).message.contains("--version")) << "listed in the help";
}

TEST(Launch, TheSimulatedDriveComesFirstThenTheCommandLinePortsInOrder) {
    vdx::LaunchOptions options;
    options.ports = {"/dev/ttyUSB1", "/dev/ttyS9"};
    const auto list = vdx::launchPorts(options, "/dev/pts/4");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "/dev/pts/4");
    EXPECT_EQ(list[1].name, "/dev/ttyUSB1");
    EXPECT_EQ(list[2].name, "/dev/ttyS9");

    // An empty simulated path adds no entry, so without ports the list is empty rather than
    // holding one blank name.
    EXPECT_TRUE(vdx::launchPorts({}, QString()).empty());
    options.ports = {"COM12"};
    const auto noSimulation = vdx::launchPorts(options, QString());
    ASSERT_EQ(noSimulation.size(), 1u);
    EXPECT_EQ(noSimulation[0].name, "COM12");
}

// The benchmarks' hook, on the program as built: "shown" once the port window
// is on the screen, then the program ends by itself with status 0 (the main
// window's close question is not asked: nobody would answer it).
TEST(Launch, QuitAfterShownEndsTheProgramOnceItsWindowIsShown) {
    // Declared before the process, so it is destroyed after it and the directory outlives the
    // child that uses it.
    QTemporaryDir home;  // settings and journal of its own
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    QProcess program;
    program.setProcessEnvironment(environment);
    // Keeps standard error out of the output searched below for "shown".
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QStringLiteral(VDX_APP), {QStringLiteral("--quit-after-shown")});
    ASSERT_TRUE(program.waitForStarted());
    // Only a program that hangs waits this long.
    const bool ended = program.waitForFinished(60000);
    // The child is killed and waited for before the assertion, because a failed ASSERT_TRUE
    // returns from the test at once.
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    ASSERT_TRUE(ended);
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // Splitting into lines demands "shown" as a complete line, while other output may stand around
    // it.
    EXPECT_TRUE(QString::fromUtf8(program.readAllStandardOutput()).split('\n').contains(QStringLiteral("shown")));
}
