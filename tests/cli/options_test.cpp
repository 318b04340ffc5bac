// The parts of vdx-cli that need no drive: the command line (each mistake
// stops with status 1 and says why), station lists, parameter codes, typed
// values checked before anything is sent, monitor items, the table layout,
// and the libraries the program links (none that needs a display).
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "cli/cli_drive.h"
#include "cli/cli_options.h"
#include "cli/cli_output.h"
#include "models/catalogue.h"
#include "models/rules.h"
#include "support/languages.h"

using namespace vdx::cli;

namespace {

// Puts a program name in front, as argv has it, so the cases below list just what a user types
// after "vdx-cli".
ParseOutcome parse(const QStringList& arguments) {
    return parseCommandLine(QStringList{QStringLiteral("vdx-cli")} + arguments);
}

}  // namespace

TEST(CliOptions, CommandLines) {
    // Comes before the first parse, because the cases depend on the catalogue's model names:
    // "lx210" is typed here and "LX210" is expected back.
    vdx::nameModelTables();
    const QStringList tcp = {"--tcp", "127.0.0.1:1502", "--model", "lx210"};
    {
        // The range and the single number expand to 1, 2, 3, 7. The parser leaves "{station}" in
        // the output name unfilled; with several stations a name without it is refused, as the
        // mistakes table shows for "same.txt".
        const ParseOutcome p = parse(tcp + QStringList{"--stations", "1-3,7", "backup", "-o", "d-{station}.txt"});
        ASSERT_FALSE(p.stop) << p.message.toStdString();
        EXPECT_EQ(p.options.command, "backup");
        EXPECT_EQ(p.options.link.Address, "tcp://127.0.0.1:1502");
        EXPECT_EQ(p.options.model, "LX210") << "the catalogue's spelling";
        EXPECT_EQ(p.options.stations, (std::vector<int>{1, 2, 3, 7}));
        // Tells that --stations was used, which the length of the list alone could not show; the
        // next block gives one number through --station and expects false.
        EXPECT_TRUE(p.options.stationList);
        EXPECT_EQ(p.options.output, "d-{station}.txt");
    }
    {
        // Options after the command, the line's settings, and the defaults of the rest.
        const ParseOutcome p =
            parse({"set",      "P0.14=20",    "--port", "/dev/ttyUSB0", "--baud", "19200",        "--parity",
                   "e",        "--stop-bits", "2",      "--station",    "12",     "--model",      "NV45",
                   "--eeprom", "--timeout",   "250",    "--lang",       "cn",     "--no-journal", "--json"});
        // An ASSERT rather than an EXPECT: once the parse has stopped, the checks of single
        // options below would only add noise to the message printed here.
        ASSERT_FALSE(p.stop) << p.message.toStdString();
        const CliOptions& o = p.options;
        EXPECT_EQ(o.arguments, QStringList{"P0.14=20"});
        EXPECT_EQ(o.link.Address, "/dev/ttyUSB0");
        EXPECT_EQ(o.link.BaudRate, 19200);
        // Typed as a small "e" and stored as a capital, so code that reads the link settings meets
        // one spelling.
        EXPECT_EQ(o.link.Parity, "E");
        // --data-bits is not among the arguments, so this is the default, next to values that were
        // typed.
        EXPECT_EQ(o.link.DataBits, 8);
        EXPECT_EQ(o.link.StopBits, 2);
        EXPECT_EQ(o.stations, std::vector<int>{12});
        EXPECT_FALSE(o.stationList);
        EXPECT_TRUE(o.eeprom);
        EXPECT_TRUE(o.noJournal);
        EXPECT_TRUE(o.json);
        EXPECT_EQ(o.timeout.count(), 250);
        EXPECT_EQ(o.language, "cn");
        EXPECT_EQ(o.link.Retries, 0) << "no retries unless asked, as the port window";
    }
    // Both ends of the accepted range and one value between; -1 and 6, just outside it, are in the
    // mistakes table.
    for (const char* retries : {"0", "3", "5"}) {
        const ParseOutcome p = parse(tcp + QStringList{"--retries", retries, "backup", "-o", "d.txt"});
        ASSERT_FALSE(p.stop) << p.message.toStdString();
        EXPECT_EQ(p.options.link.Retries, std::stoi(retries));
    }
    {
        // No --port or --tcp here. The same diff with --stations added is refused for lack of a
        // drive, so it is the arguments that decide whether a link is needed, not the command
        // alone.
        const ParseOutcome p = parse({"--model", "LX470", "diff", "a.txt", "b.txt"});
        EXPECT_FALSE(p.stop) << "two files need no drive: " << p.message.toStdString();
    }
    {
        // 255 lies outside the usual 1 to 247 and is accepted because the link is TCP. The same
        // station with --port is refused in the mistakes table.
        const ParseOutcome p = parse(tcp + QStringList{"--station", "255", "get", "P0.14"});
        ASSERT_FALSE(p.stop) << p.message.toStdString();
        EXPECT_EQ(p.options.stations, std::vector<int>{255}) << "unit id 255 over TCP";
    }
    // A stop is not always an error: it means there is nothing left to run. Help and version stop
    // with kExitDone and carry their text in the message, so a caller has to look at the status as
    // well as at stop. None of these lines needs a link or a model.
    for (const QStringList& help :
         {QStringList{"--help"}, QStringList{"help"}, QStringList{"restore", "--help"}, QStringList{"--version"}}) {
        const ParseOutcome p = parse(help);
        EXPECT_TRUE(p.stop);
        EXPECT_EQ(p.status, kExitDone) << help.join(' ').toStdString();
        EXPECT_FALSE(p.message.isEmpty());
    }
    // Help for a command lists the options that command takes: --dry-run shows up for restore and
    // not for get.
    EXPECT_TRUE(parse({"restore", "--help"}).message.contains("--dry-run"));
    EXPECT_FALSE(parse({"get", "--help"}).message.contains("--dry-run"));
}

TEST(CliOptions, MistakesStopWithStatusOneAndSayWhy) {
    vdx::nameModelTables();
    const QStringList tcp = {"--tcp", "127.0.0.1:1502", "--model", "LX210"};
    // Each row pairs a command line with a fragment its message must contain. Where a line lacks
    // several things, the row also fixes which complaint wins: "--bogus" alone names the option,
    // not the absent command, and a bare "scan" asks for the drive. Scan needs no --model, but one
    // that is given must still exist in the catalogue.
    const struct {
        QStringList arguments;
        const char* says;
    } cases[] = {
        {{}, "no command given"},
        {{"--model", "LX210", "--tcp", "h:1", "frobnicate"}, "unknown command \"frobnicate\""},
        {{"--bogus"}, "bogus"},
        {tcp + QStringList{"get"}, "usage: vdx-cli get CODE..."},
        {tcp + QStringList{"restore", "a", "b"}, "usage: vdx-cli restore FILE"},
        {tcp + QStringList{"backup"}, "backup needs -o FILE"},
        {tcp + QStringList{"--stations", "1-3", "backup", "-o", "same.txt"}, "{station}"},
        {tcp + QStringList{"--eeprom", "get", "P0.14"}, "--eeprom does not apply to get"},
        {tcp + QStringList{"--dry-run", "set", "P0.14=1"}, "--dry-run does not apply to set"},
        {tcp + QStringList{"--count", "3", "backup", "-o", "x"}, "--count does not apply to backup"},
        {tcp + QStringList{"--stations", "1,2", "restore", "f"}, "--stations applies to backup, diff, get and scan"},
        {tcp + QStringList{"--stations", "1", "--station", "2", "get", "P0.14"}, "not both"},
        {{"--model", "LX210", "get", "P0.14"}, "get needs the drive"},
        {{"--model", "LX210", "--stations", "1-2", "diff", "a", "b"}, "--stations needs the drive"},
        {{"--port", "/dev/x", "--tcp", "h:1", "--model", "LX210", "get", "P0.14"}, "not both"},
        {{"--tcp", "h:99999", "--model", "LX210", "get", "P0.14"}, "--tcp: Port 99999 is not 1 to 65535"},
        {{"--port", "/dev/x", "get", "P0.14"}, "--model is needed"},
        {{"--port", "/dev/x", "--model", "LX999", "get", "P0.14"}, "unknown model \"LX999\""},
        {{"--port", "/dev/x", "--model", "LX210", "--baud", "fast", "get", "P0.14"}, "--baud"},
        {{"--port", "/dev/x", "--model", "LX210", "--parity", "X", "get", "P0.14"}, "--parity must be N, O or E"},
        {{"--port", "/dev/x", "--model", "LX210", "--data-bits", "9", "get", "P0.14"}, "--data-bits must be 5 to 8"},
        {{"--port", "/dev/x", "--model", "LX210", "--stop-bits", "3", "get", "P0.14"}, "--stop-bits"},
        {{"--port", "/dev/x", "--model", "LX210", "--station", "255", "get", "P0.14"}, "station 255 is not 1 to 247"},
        {{"--port", "/dev/x", "--model", "LX210", "--station", "1-2", "get", "P0.14"}, "--station must be one"},
        {{"--port", "/dev/x", "--model", "LX210", "--timeout", "0", "get", "P0.14"}, "--timeout"},
        {{"--port", "/dev/x", "--model", "LX210", "--lang", "de", "get", "P0.14"}, "--lang must be en or cn"},
        {{"--port", "/dev/x", "--model", "LX210", "--interval", "1", "monitor", "1"}, "--interval"},
        {{"scan"}, "scan needs the drive"},
        {{"--port", "/dev/x", "--timeout", "6000", "scan"}, "--timeout"},
        {{"--port", "/dev/x", "--model", "LX999", "scan"}, "unknown model \"LX999\""},
        {{"--port", "/dev/x", "--model", "LX210", "--bauds", "get", "P0.14"}, "--bauds does not apply to get"},
        {tcp + QStringList{"--retries", "6", "get", "P0.14"}, "--retries must be 0 to 5, not \"6\""},
        {tcp + QStringList{"--retries", "-1", "get", "P0.14"}, "--retries must be 0 to 5"},
        {tcp + QStringList{"--retries", "two", "get", "P0.14"}, "--retries must be 0 to 5"},
        {{"--port", "/dev/x", "--retries", "1", "scan"}, "--retries does not apply to scan"},
    };
    // All three results are checked for each row, and the joined command line is printed on
    // failure, since the rows have no names of their own.
    for (const auto& c : cases) {
        const ParseOutcome p = parse(c.arguments);
        const std::string line = c.arguments.join(' ').toStdString();
        EXPECT_TRUE(p.stop) << line;
        EXPECT_EQ(p.status, kExitUsage) << line;
        EXPECT_TRUE(p.message.contains(QString::fromUtf8(c.says))) << line << "\n  says: " << p.message.toStdString();
    }
}

TEST(CliOptions, StationLists) {
    // extra is one station number allowed besides 1 to 247, and 0 stands for none: it does not let
    // station 0 in, as the "0" row shows. Lists keep the typed order and their duplicates, so " 3
    // , 1-2 " gives 3, 1, 2 and "5-5,5" gives 5, 5. One bad part, such as the gap in "1,,2" or the
    // backward range "5-3", refuses the whole list.
    const struct {
        const char* text;
        int extra;
        std::optional<std::vector<int>> stations;
    } cases[] = {
        {"1-10,12", 0, std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}},
        {"7", 0, std::vector<int>{7}},
        {" 3 , 1-2 ", 0, std::vector<int>{3, 1, 2}},
        {"5-5,5", 0, std::vector<int>{5, 5}},
        {"247", 0, std::vector<int>{247}},
        {"255", 255, std::vector<int>{255}},
        {"255", 0, std::nullopt},
        {"0", 0, std::nullopt},
        {"248", 0, std::nullopt},
        {"1-", 0, std::nullopt},
        {"-3", 0, std::nullopt},
        {"5-3", 0, std::nullopt},
        {"1,,2", 0, std::nullopt},
        {"", 0, std::nullopt},
        {"a", 0, std::nullopt},
        {"1-300", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        QString why;
        const auto list = parseStationList(QString::fromUtf8(c.text), 1, 247, c.extra, &why);
        EXPECT_EQ(list, c.stations) << c.text;
        // A reason is given exactly when there is no list. why is declared inside the loop so that
        // a reason from one row cannot leak into the next.
        EXPECT_EQ(why.isEmpty(), c.stations.has_value()) << c.text << ": " << why.toStdString();
    }
}

TEST(CliValues, CodesAsTheListShowsThem) {
    vdx::nameModelTables();
    vdxtest::LanguageScope english{"en"};
    const ModelRows model = loadModel("LX210");
    ASSERT_FALSE(model.rows.empty());
    // Letter case, a hyphen for the dot and extra leading zeros make no difference: all four
    // spellings lead to P0.14.
    for (const char* code : {"P0.14", "p0.14", "P0-14", "P0.014"}) {
        // The result is an index into model.rows, not a row, and it is empty for an unknown code;
        // hence the ASSERT before it is dereferenced.
        const auto row = findCode(model.rows, code);
        ASSERT_TRUE(row) << code;
        EXPECT_EQ(vdx::parameterCode(model.rows[*row]), "P0.14") << code;
    }
    // The part after the dot is a number and not a decimal fraction: "P0.2" is parameter 2, shown
    // as P0.02, and not P0.20.
    EXPECT_EQ(vdx::parameterCode(model.rows[*findCode(model.rows, "P0.2")]), "P0.02");
    EXPECT_EQ(vdx::parameterCode(model.rows[*findCode(model.rows, "pp-01")]), "PP.01");
    // Refused are a group with no number, a number or group the model does not have, trailing
    // letters, a hexadecimal number and empty text.
    for (const char* code : {"P0", "P0.", "P0.99", "X0.14", "P0.1a", "0xF00E", ""})
        EXPECT_FALSE(findCode(model.rows, code)) << code;
    for (const VDX_code& row : model.rows) EXPECT_FALSE(row.CurrentValueValid) << "the rows come without values";
}

TEST(CliValues, TypedValuesAreCheckedBeforeAnythingIsSent) {
    vdx::nameModelTables();
    vdxtest::LanguageScope english{"en"};
    const ModelRows model = loadModel("LX210");
    // Returns a reference into model.rows, which outlives the lambda's use. A code used in the
    // table must exist in LX210, since the index is dereferenced without a check.
    const auto row = [&](const char* code) -> const VDX_code& { return model.rows[*findCode(model.rows, code)]; };
    // raw is the 16-bit word for the typed text, scaled by the parameter's decimals. With steps of
    // 0.01, "50" and "50.00" both give 5000, while "50.005" is refused instead of rounded. A
    // negative value is stored as two's complement: -20.5 in steps of 0.1 is -205, and 65536 - 205
    // = 65331. Parameters with options take the option's number, not its label, so "2" passes and
    // "Terminal" does not.
    const struct {
        const char* code;
        const char* text;
        std::optional<uint16_t> raw;
        const char* why;
    } cases[] = {
        {"P0.10", "50", 5000, ""},  // 0.01 Hz, 50.00 to 320.00
        {"P0.10", "50.00", 5000, ""},
        {"P0.10", "320.00", 32000, ""},
        {"P0.10", "49.99", std::nullopt, "below its minimum 50.00"},
        {"P0.10", "320.01", std::nullopt, "above its maximum 320.00"},
        {"P0.10", "50.005", std::nullopt, "takes at most 2 decimals"},
        {"P0.10", "fifty", std::nullopt, "\"fifty\" is not a number"},
        {"P0.10", "", std::nullopt, "\"\" is not a number"},
        {"P0.17", "12.5", 125, ""},     // 0.1 s
        {"P4.14", "-20.5", 65331, ""},  // signed 0.1 %, -100.0 to 100.0: its 16-bit word
        {"P4.14", "-100.1", std::nullopt, "below its minimum -100.0"},
        {"A5.05", "70000", std::nullopt, "70000 does not fit the parameter's 16-bit word"},
        {"PP.00", "1.5", std::nullopt, "takes no decimals"},
        {"P0.14", "400", 40000, ""},  // the maximum refers to P0-12: checked against the drive later
        {"P0.02", "2", 2, ""},        // Hex: an option's value
        {"P0.02", "0x1", 1, ""},
        {"P0.02", "3", std::nullopt, "3 matches no option"},
        {"P0.02", "Terminal", std::nullopt, "is not an option value"},
        {"P0.07", "4", 4, ""},  // Dec
        {"P0.07", "9", std::nullopt, "no such option"},
    };
    for (const auto& c : cases) {
        QString why;
        const std::optional<uint16_t> raw = parseValue(row(c.code), QString::fromUtf8(c.text), &why);
        EXPECT_EQ(raw, c.raw) << c.code << "=" << c.text;
        // An empty expected text is contained in any string, so for accepted rows this line proves
        // nothing; the next one does, by demanding that why stays empty.
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.why))) << c.code << "=" << c.text << ": " << why.toStdString();
        EXPECT_EQ(why.isEmpty(), c.raw.has_value()) << c.code << "=" << c.text;
    }
}

TEST(CliValues, MonitorItemsByNumberOrName) {
    vdx::nameModelTables();
    // Has to stay a named object so that it lasts to the end of the test: the names looked up
    // below, such as "Bus voltage", are English text.
    vdxtest::LanguageScope english{"en"};
    const ModelRows model = loadModel("LX210");
    // Items 3 and 4 are used by index below, so at least five must exist.
    ASSERT_GT(model.monitor.size(), 4u);
    // Built from pointer and length, so it does not count on a terminating zero; trimming drops
    // any blanks around the name.
    const auto name = [&](std::size_t i) {
        return QString::fromUtf8(model.monitor[i].Name.data(), qsizetype(model.monitor[i].Name.size())).trimmed();
    };
    // A number is the item's position in the list, counted from 0, and a name leads to the same
    // kind of index.
    EXPECT_EQ(findMonitorItem(model.monitor, "3"), 3u);
    EXPECT_EQ(findMonitorItem(model.monitor, name(4).toUpper()), 4u) << "any case";
    // Blanks at the ends and letter case are ignored. Comparing two lookups keeps the test
    // independent of where the item stands in the list.
    EXPECT_EQ(findMonitorItem(model.monitor, " bus voltage "), findMonitorItem(model.monitor, "Bus voltage"));
    QString why;
    EXPECT_FALSE(findMonitorItem(model.monitor, "0", &why)) << "item 0 is the empty choice";
    EXPECT_TRUE(why.contains("empty choice"));
    // The size is the first number past the end; the last valid item is one less.
    EXPECT_FALSE(findMonitorItem(model.monitor, QString::number(model.monitor.size()), &why));
    // Part of a name is not enough when more than one item contains it: the lookup refuses and
    // says so, and does not pick the first match.
    EXPECT_FALSE(findMonitorItem(model.monitor, "frequency", &why)) << "several names hold it";
    EXPECT_TRUE(why.contains("several")) << why.toStdString();
    EXPECT_FALSE(findMonitorItem(model.monitor, "no such thing", &why));
}

TEST(CliOutput, TablesLineUpByDisplayWidth) {
    // Each Chinese character takes two columns, so the four in the first row fill 8 and set the
    // width of the Name column. With two blanks between columns the rule is 5 + 2 + 8 + 2 + 5 = 22
    // dashes long. Padding by character count would push "50.00" four columns too far right.
    const TextTable table{{"Code", "Name", "Value"}, {{"P0.01", "最大频率", "50.00"}, {"P0.02", "Max", "1"}}};
    EXPECT_EQ(formatTable(table),
              "Code   Name      Value\n"
              "----------------------\n"
              "P0.01  最大频率  50.00\n"
              "P0.02  Max       1\n");
    EXPECT_EQ(displayWidth("a最"), 3);
    // The worse status wins whichever argument it is: here the second, in the next line the first.
    // The pairs fix two orders, differs below link below interrupted, and differs below write
    // failed below usage.
    EXPECT_EQ(worseExit(kExitDiffers, kExitLink), kExitLink);
    EXPECT_EQ(worseExit(kExitWriteFailed, kExitDiffers), kExitWriteFailed);
    EXPECT_EQ(worseExit(kExitLink, kExitInterrupted), kExitInterrupted);
    EXPECT_EQ(worseExit(kExitUsage, kExitWriteFailed), kExitUsage);
    EXPECT_EQ(worseExit(kExitDone, kExitDone), kExitDone);
}

// The program needs no display: it links no GUI or widget library.
TEST(CliProgram, LinksNoGuiLibrary) {
    QProcess readelf;
    // Reads the dynamic section of the built program without starting it. That section names the
    // libraries linked directly, not those which these load in turn. VDX_CLI must be a string
    // literal, as QStringLiteral accepts nothing else.
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral(VDX_CLI)});
    // The wait is in milliseconds and also returns false when readelf could not be started, so a
    // machine without the tool skips the test. The exit code is read only after the process has
    // finished.
    if (!readelf.waitForFinished(20000) || readelf.exitCode() != 0)
        GTEST_SKIP() << "readelf is not at hand";
    const QString needed = QString::fromLocal8Bit(readelf.readAllStandardOutput());
    // Shows that the output really lists libraries; with empty output the loop below would pass
    // without having checked anything.
    EXPECT_TRUE(needed.contains("libQt6Core")) << needed.toStdString();
    // Matched as substrings, so version suffixes do not matter and "libGL" also catches longer
    // names that begin with it.
    for (const char* library : {"libQt6Gui", "libQt6Widgets", "libX11", "libxcb", "libEGL", "libGL"})
        EXPECT_FALSE(needed.contains(QLatin1String(library))) << library;
}
