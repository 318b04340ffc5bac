// The vdx-cli program itself, run as a child process against the simulated
// drive (its Modbus TCP front end, and once its pseudo-terminal at 115200
// baud): backup, restore and diff round trip; a backup byte for byte as the
// program's Save writes it; get and set, values refused before anything is
// sent (the drive's request log says what came); files refused before
// anything is sent (cut short, a value above 65535, no parameter file, another
// model) and a full disk that keeps the old backup; several stations with
// silent ones; each exit status; Ctrl+C in the middle of a restore; the
// journal; monitor's CSV; and backups over a link that loses requests or
// repeats replies.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli_process.h"
#include "support/file_size_limit.h"
#include "link/poller.h"
#include "models/catalogue.h"
#include "models/rules.h"
#include "sim/simulated_drive.h"
#include "ui/gui_list.h"
#include "values/journal.h"
#include "values/list_rows.h"
#include "values/param_file.h"
#include "values/transfer_report.h"

using namespace std::chrono_literals;
using clitest::CliProcess;
using clitest::Ran;
using vdx::sim::SimRequest;

namespace {

constexpr uint16_t kMaxFrequency = 0xF00A;   // P0.10, 0.01 Hz, 50.00 to 320.00
constexpr uint16_t kUpperLimit = 0xF00C;     // P0.12, from P0-14 to P0-10
constexpr uint16_t kLowerLimit = 0xF00E;     // P0.14, from 0.00 to P0-12
constexpr uint16_t kAcceleration = 0xF011;   // P0.17, 0.1 s, 0.0 to 6500.0
constexpr uint16_t kCommandSource = 0xF002;  // P0.02, Hex: 0, 1, 2
constexpr uint16_t kAiSetting = 0xF40E;      // P4.14, signed 0.1 %, -100.0 to 100.0

// Splits a function-code address into its two bytes to look up the RAM address a write goes to;
// 0xF011 is passed as 0xF0 and 0x11. The result is dereferenced without a check, so pass only
// parameters that have a RAM address, which PP.01, for one, has not.
uint16_t ramOf(uint16_t address) {
    return *vdx::ramWriteAddress(static_cast<uint16_t>(address >> 8), static_cast<uint16_t>(address & 0xFF));
}

// Opened without the text flag, so the \r\n line ends reach the comparisons unchanged. A file that
// cannot be opened yields a message with its path, which then shows up in the failing comparison.
std::string fileText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "(cannot read " + path.toStdString() + ")";
    return f.readAll().toStdString();
}

// Returns void because ASSERT_TRUE needs it; a failure here leaves only this helper, and the
// calling test goes on. The bytes are written as given, so callers put \r\n in the text
// themselves.
void writeText(const QString& path, const std::string& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.data(), static_cast<qint64>(text.size()));
}

// Function 6 is Modbus Write Single Register. The order of the log is kept, which the tests that
// compare writes one by one with replies or journal entries depend on.
std::vector<SimRequest> writesIn(const std::vector<SimRequest>& log) {
    std::vector<SimRequest> out;
    std::copy_if(log.begin(), log.end(), std::back_inserter(out), [](const SimRequest& r) { return r.function == 6; });
    return out;
}

// Counts matches that do not overlap, moving on by the length of the word after each. The word
// must not be empty, because the search would then stay at the same place for ever.
int count(const std::string& text, const std::string& word) {
    int n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++n;
    return n;
}

// An LX210 drive at station `station` on a pseudo-terminal (115200 baud, line
// timing) and on TCP, with sane frequencies: maximum 50.00, upper limit 50.00,
// lower limit 10.00.
class CliRun : public ::testing::Test {
protected:
    // The tables are named before one of them goes to the drive. TCP port 0 leaves the choice of a
    // free port to the system, and tcp() asks the drive for the one it got. The request log is
    // emptied last, so a test starts counting from zero.
    explicit CliRun(uint8_t station = 1) {
        vdx::nameModelTables();
        vdx::sim::SimOptions options;
        options.table = &VDX_data_LX210;
        options.station = station;
        options.baudRate = 115200;
        options.tcpPort = 0;
        sim = std::make_unique<vdx::sim::SimulatedDrive>(options);
        sim->setRegister(kMaxFrequency, 5000);
        sim->setRegister(kUpperLimit, 5000);
        sim->setRegister(kLowerLimit, 1000);
        sim->setRegister(kAcceleration, 200);
        sim->clearRequests();
    }
    // The ASSERT macros return from the function they are in, which a constructor does not allow,
    // so what the constructor built is checked here. When one fails, the test body does not run.
    void SetUp() override {
        ASSERT_TRUE(sim->error().empty()) << sim->error();
        ASSERT_TRUE(dir.isValid());
    }

    std::vector<std::string> tcp() const {
        return {"--tcp", "127.0.0.1:" + std::to_string(sim->tcpPort()), "--model", "LX210"};
    }
    std::string path(const char* name) const { return dir.filePath(QString::fromUtf8(name)).toStdString(); }
    std::string dataHome() const { return path("data"); }
    // Must stay in step with dataHome(): the child gets that folder as XDG_DATA_HOME and keeps its
    // journal in vdx/journal.sqlite below it. The tests open the same file to see what the child
    // recorded.
    QString journalPath() const { return dir.filePath(QStringLiteral("data/vdx/journal.sqlite")); }

    // An empty home stands for the fixture's own data folder, so runs within one test share a
    // journal; a test passes another folder to get a journal that cannot be opened. The call
    // blocks until the child has closed both outputs and ended.
    Ran run(const std::vector<std::string>& arguments, const std::string& home = {}) const {
        CliProcess process(VDX_CLI, arguments, home.empty() ? dataHome() : home);
        EXPECT_TRUE(process.started());
        return process.wait();
    }
    // The link options go first and the command with its own arguments after them. Any further
    // global option, such as --json, can therefore simply lead the list a test passes.
    Ran runTcp(std::vector<std::string> arguments) const {
        std::vector<std::string> all = tcp();
        all.insert(all.end(), arguments.begin(), arguments.end());
        return run(all);
    }
    // A backup of the drive, then forty plain rows away from their values, so a
    // restore of the backup has forty writes to make, each (to a RAM address)
    // taking a while. Returns the backup's path.
    QString backupThenChangeForty() {
        // The backup has to come before the changes, since its values are what the restore will
        // write back.
        const QString backup = dir.filePath(QStringLiteral("backup.txt"));
        EXPECT_EQ(runTcp({"backup", "-o", backup.toStdString()}).status, 0);
        int changed = 0;
        for (const VDX_code& row : VDX_data_LX210.VDX_code) {
            // Keeps only rows whose limits can be used directly as register words: numeric,
            // unsigned, both limits fixed rather than taken from another parameter, a range that
            // is not empty and fits 16 bits. The RAM address is needed because the restore writes
            // there by default.
            if (row.FirstMenu || vdx::typeKind(row.Types) != vdx::TypeKind::Numeric || row.Signed ||
                vdx::minReference(row.MinValue) || vdx::maxReference(row.MaxValue) || row.MinValue >= row.MaxValue ||
                !vdx::ramWriteAddress(row) || row.MaxValue > 0xFFFF)
                continue;
            const uint16_t address = vdx::functionCodeAddress(row);
            const uint16_t now = sim->registerValue(address).value_or(0);
            if (now < row.MinValue || now > row.MaxValue)
                continue;  // a value the restore could not write back
            // Moves the row to its maximum, or to its minimum if it is already at the maximum. As
            // the minimum is below the maximum, the value changes in either case: in a range of 0
            // to 100, 40 becomes 100 and 100 becomes 0. Each row thus costs the restore exactly
            // one write.
            sim->setRegister(address, static_cast<uint16_t>(now == row.MaxValue ? row.MinValue : row.MaxValue));
            if (++changed == 40)
                break;
        }
        EXPECT_EQ(changed, 40);
        // The reads before the writes are quick.
        sim->addFault(*vdx::sim::parseFaultRule("late 30 range 0x0000 0x6FFF").rule);
        // Drops the backup's requests, so that the writes found in the log later are the restore's
        // alone. The delay rule added above stays in force when this returns; it covers addresses
        // up to 0x6FFF, below the 0xF000 range the parameters are read at. Callers clear it once
        // the child has ended.
        sim->clearRequests();
        return backup;
    }

    // Created in the constructor body, since its options have to be filled in first. GoogleTest
    // builds a new fixture for each test, so registers, faults and logged requests do not carry
    // over from one test to the next, though they do between runs inside one test.
    std::unique_ptr<vdx::sim::SimulatedDrive> sim;
    QTemporaryDir dir;
};

std::string describe(const Ran& r) {
    return "status " + std::to_string(r.status) + "\n--- out:\n" + r.out + "--- err:\n" + r.err;
}

}  // namespace

TEST_F(CliRun, BackupRestoreDiffRoundTrip) {
    const std::string backup = path("backup.txt");
    Ran r = runTcp({"backup", "-o", backup});
    ASSERT_EQ(r.status, 0) << describe(r);
    EXPECT_NE(r.out.find("291 values saved to " + backup), std::string::npos) << r.out;

    // The drive changes; the restore puts back exactly what changed, to RAM, each read back.
    std::map<uint16_t, uint16_t> before;
    // Read after the backup and before any change, so these are the values the file holds and the
    // ones the restore must bring back.
    for (const uint16_t address : {kLowerLimit, kAcceleration, kCommandSource, kAiSetting})
        before[address] = *sim->registerValue(address);
    // Each new value must differ from the present one, or the count of four rows below would be
    // wrong. The last two depend on the drive's initial value, so a second choice stands ready: a
    // command source of 1 becomes 2, any other becomes 1. The word 65331 is 65331 - 65536 = -205,
    // or -20.5 %.
    const std::map<uint16_t, uint16_t> changed = {
        {kLowerLimit, 2000},
        {kAcceleration, 300},
        {kCommandSource, static_cast<uint16_t>(before[kCommandSource] == 1 ? 2 : 1)},
        {kAiSetting, static_cast<uint16_t>(before[kAiSetting] == 65331 ? 100 : 65331)}};
    for (const auto& [address, value] : changed) sim->setRegister(address, value);
    sim->clearRequests();
    r = runTcp({"restore", backup, "--dry-run"});
    // A dry run that finds rows to write ends with 3, the status diff gives for differences, and
    // not with 0.
    EXPECT_EQ(r.status, 3) << describe(r);
    EXPECT_TRUE(writesIn(sim->requests()).empty()) << "a dry run writes nothing";
    for (const char* code : {"P0.14", "P0.17", "P0.02", "P4.14"})
        EXPECT_NE(r.out.find(code), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("4 rows would be written to RAM"), std::string::npos) << r.out;

    sim->clearRequests();
    r = runTcp({"restore", backup});
    ASSERT_EQ(r.status, 0) << describe(r);
    EXPECT_NE(r.out.find("4 of 4 rows written and verified"), std::string::npos) << r.out;
    // Comparing whole maps shows two things at once: all four changed rows were written, and no
    // other address was. The expected keys are RAM addresses, while the check after it reads the
    // function-code addresses and so shows that a RAM write is visible there too.
    std::map<uint16_t, uint16_t> written;
    for (const SimRequest& w : writesIn(sim->requests())) written[w.address] = w.value;
    std::map<uint16_t, uint16_t> expected;
    for (const auto& [address, value] : before) expected[ramOf(address)] = value;
    EXPECT_EQ(written, expected);
    for (const auto& [address, value] : before) EXPECT_EQ(sim->registerValue(address), value);

    r = runTcp({"diff", backup});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_NE(r.out.find("No differences"), std::string::npos);
    r = runTcp({"--json", "diff", backup});
    EXPECT_EQ(r.status, 0) << describe(r);
    const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
    EXPECT_TRUE(doc["stations"].toArray()[0].toObject()["differences"].toArray().isEmpty()) << r.out;
}

// Over a line that loses requests or sends replies a second time, and over
// TCP to a drive that sends every reply twice, a backup holds the drive's own
// values, byte for byte those of a backup over a clean link: a request whose
// reply was lost is sent again (--retries), a copy of a reply is never taken
// for the next request's, and a value taken while the line was out of step is
// read again.
TEST_F(CliRun, ABackupOverAFaultyLinkHoldsTheDrivesOwnValues) {
    const std::string clean = path("clean.txt");
    Ran r = runTcp({"backup", "-o", clean});
    ASSERT_EQ(r.status, 0) << describe(r);
    const std::vector<std::string> serial = {"--port", sim->devicePath(), "--baud", "115200", "--model", "LX210"};
    struct Case {
        const char* name;
        // The rules are kept as text and parsed in the loop. Each case also chooses its link: the
        // first two use the serial line, the third TCP.
        std::vector<const char*> rules;
        bool overTcp;
        std::vector<std::string> options;
    } cases[] = {
        {"requests lost", {"no-reply every 25"}, false, {"--retries", "2", "--timeout", "50"}},
        {"replies sent twice",
         {"repeat 4 fraction 0.05", "repeat 13 fraction 0.05 seed 2", "repeat 30 fraction 0.05 seed 3"},
         false,
         {"--retries", "2"}},
        {"every reply twice over TCP", {"repeat 1"}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<vdx::sim::FaultRule> rules;
        for (const char* text : c.rules) rules.push_back(*vdx::sim::parseFaultRule(text).rule);
        // The whole list is set in one call, and an empty string means that it was accepted. A
        // rule refused here would leave a link without the fault, and the case would then prove
        // nothing.
        ASSERT_EQ(sim->setFaults(rules), "");
        // The same file name serves all the cases. If a run saved nothing, the file of the case
        // before would still match the clean one, so the status check below is what notices such a
        // run.
        const std::string backup = path("faulty.txt");
        std::vector<std::string> arguments = c.overTcp ? tcp() : serial;
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        for (const char* word : {"backup", "-o"}) arguments.emplace_back(word);
        arguments.push_back(backup);
        r = run(arguments);
        sim->clearFaults();
        EXPECT_EQ(r.status, 0) << describe(r);
        EXPECT_EQ(fileText(QString::fromStdString(backup)), fileText(QString::fromStdString(clean)));
    }
}

TEST_F(CliRun, BackupIsByteForByteWhatTheProgramSaves) {
    // One row the drive refuses to give: both leave it out.
    sim->addFault(*vdx::sim::parseFaultRule("exception 2 register 0xF011").rule);
    // As a signed word this is 65331 - 65536 = -205, shown as -20.5 %. The file must hold the
    // unsigned word, which is checked at the end of the test.
    sim->setRegister(kAiSetting, 65331);  // a negative value, as its word
    const std::string overTcp = path("tcp.txt");
    Ran r = runTcp({"backup", "-o", overTcp});
    // One row that cannot be read makes the status 2, yet the file is still written with the other
    // rows. The serial run further down meets the same fault, so it ends with the same status and
    // the same bytes.
    EXPECT_EQ(r.status, 2) << describe(r);
    EXPECT_NE(r.err.find("P0.17 exception 2"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("1 rows not read left out"), std::string::npos) << r.out;

    // The same values read over the serial line, at 115200 baud on the pseudo-terminal.
    const std::string overLine = path("line.txt");
    r = run({"--port", sim->devicePath(), "--baud", "115200", "--model", "LX210", "backup", "-o", overLine});
    EXPECT_EQ(r.status, 2) << describe(r);
    EXPECT_EQ(fileText(QString::fromStdString(overLine)), fileText(QString::fromStdString(overTcp)));

    // What the parameter page saves for the same values after its read all.
    ASSERT_TRUE(vdx::lookupModel("LX210"));
    // The model has to be selected before its names are filled in, and only then is the table
    // taken from VDX_data_main. From here on the test plays the part of the parameter page on the
    // program's own global tables.
    vdx::fillNames();
    const std::span<VDX_code> table = VDX_data_main.VDX_code;
    vdx::TransferReport report(vdx::TransferKind::Read);
    // Rebuilds the state after a read of all rows: each row gets the drive's value, and the report
    // gets one step for it. The step carries the row's index in the table, which ties the outcome
    // to the row. Rows with FirstMenu set hold no value and get no step.
    for (std::size_t i = 0; i < table.size(); ++i) {
        VDX_code& row = table[i];
        row.CurrentValueValid = !row.FirstMenu;
        row.CurrentValue = row.FirstMenu ? 0 : sim->registerValue(vdx::functionCodeAddress(row)).value_or(0);
        if (row.FirstMenu)
            continue;
        vdx::StepReport step{i, vdx::parameterCode(row), vdx::StepOutcome::Done};
        if (vdx::functionCodeAddress(row) == kAcceleration) {
            row.CurrentValue = 4321;  // an old value the failed read left in the row
            step.outcome = vdx::StepOutcome::Failed;
            step.words = "exception 2 (illegal data address)";
        }
        report.add(step);
    }
    // The order matters: the list is rebuilt from the table first, then the outcomes are marked on
    // it, and only then is it saved. Marks made before the rebuild would not be on the list that
    // is saved.
    tempData.rebuild(table);
    vdx::markReadOutcomes(tempData, report);
    const QString saved = dir.filePath(QStringLiteral("saved.txt"));
    vdx::saveParametersToFile(saved);
    // The table is global and outlives this test, so the valid flags set above are taken back for
    // whatever runs later in the same process.
    for (VDX_code& row : table) row.CurrentValueValid = false;
    const std::string expected = fileText(saved);
    EXPECT_EQ(fileText(QString::fromStdString(overTcp)), expected);
    EXPECT_NE(expected.find("0xF40E=65331\r\n"), std::string::npos);
    EXPECT_EQ(expected.find("0xF011="), std::string::npos);
}

TEST_F(CliRun, GetAndSetInDisplayedUnits) {
    // A code may be typed with a dash or a dot between group and number; the output has the dot in
    // both cases.
    Ran r = runTcp({"get", "P0-14", "P0.10", "P0.02"});
    ASSERT_EQ(r.status, 0) << describe(r);
    EXPECT_NE(r.out.find("P0.14  Frequency lower limit"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("10.00"), std::string::npos);
    EXPECT_NE(r.out.find("0:Operation panel command channel (LED off)"), std::string::npos);

    sim->clearRequests();
    // Values are given in displayed units and scaled by the decimals of the row: 25.5 with two
    // decimals is 2550, and 12.3 with one decimal is 123. An option such as P0.02=2 is sent as the
    // number itself. The lower-case p shows that the case of the code does not matter.
    r = runTcp({"set", "P0.14=25.5", "p0-17=12.3", "P0.02=2"});
    ASSERT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(count(r.out, "  verified\n"), 3) << r.out;
    EXPECT_EQ(sim->registerValue(kLowerLimit), 2550);
    EXPECT_EQ(sim->registerValue(kAcceleration), 123);
    EXPECT_EQ(sim->registerValue(kCommandSource), 2);
    const std::vector<SimRequest> log = sim->requests();
    const std::vector<SimRequest> writes = writesIn(log);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].address, ramOf(kLowerLimit));
    EXPECT_EQ(writes[0].value, 2550);
    // each write is read back at its function-code address right after it
    for (std::size_t k = 0; k + 1 < log.size(); ++k)
        if (log[k].function == 6) {
            EXPECT_EQ(log[k + 1].function, 3);
            // The write went to the RAM address and the read to the function-code address, so the
            // address of the read is converted before the two are compared.
            EXPECT_EQ(ramOf(log[k + 1].address), log[k].address);
        }

    // --eeprom writes to the function-code address itself.
    sim->clearRequests();
    // With one decimal, 15 becomes 150. Exactly one write is expected, so an additional write to
    // the RAM address would fail the test.
    r = runTcp({"--eeprom", "set", "P0.17=15"});
    ASSERT_EQ(r.status, 0) << describe(r);
    ASSERT_EQ(writesIn(sim->requests()).size(), 1u);
    EXPECT_EQ(writesIn(sim->requests())[0].address, kAcceleration);
    EXPECT_EQ(sim->registerValue(kAcceleration), 150);

    r = runTcp({"--lang", "cn", "get", "P0.17"});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.out.rfind("代码   名称", 0), 0u) << r.out;

    r = runTcp({"--json", "get", "P0.14"});
    const QJsonObject p = QJsonDocument::fromJson(QByteArray::fromStdString(r.out))
                              .object()["stations"]
                              .toArray()[0]
                              .toObject()["parameters"]
                              .toArray()[0]
                              .toObject();
    // The value is text with its trailing zero, as displayed, while raw is the register word as a
    // number. The 25.50 was left by the first set of this test.
    EXPECT_EQ(p["value"].toString(), "25.50") << r.out;
    EXPECT_EQ(p["raw"].toInt(), 2550);
    EXPECT_EQ(p["unit"].toString(), "Hz");
}

TEST_F(CliRun, RefusedValuesSendNothing) {
    // Each entry needs at least two arguments, because the failure message prints the second one.
    // The fourth case pairs a good assignment with an unknown code: P0.14=20 must not be sent
    // either, so the whole command is checked before the first request.
    const struct {
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {{"set", "P0.10=400"}, "P0.10=400: above its maximum 320.00"},
        {{"set", "P0.14=25.555"}, "takes at most 2 decimals"},
        {{"set", "P0.02=3"}, "3 matches no option"},
        {{"set", "P0.14=20", "P9.99=1"}, "P9.99: no such parameter in model LX210"},
        {{"set", "P0.14"}, "give CODE=VALUE"},
        {{"set", "PP.01=1"}, "PP.01 has no RAM address: write it with --eeprom"},
        {{"get", "P0.14", "X1.01"}, "X1.01: no such parameter"},
        {{"restore", "/nonexistent/file.txt"}, "Cannot read /nonexistent/file.txt"},
    };
    for (const auto& c : cases) {
        sim->clearRequests();
        const Ran r = runTcp(c.arguments);
        EXPECT_EQ(r.status, 1) << describe(r);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << describe(r);
        EXPECT_EQ(sim->requestCount(), 0u) << c.arguments.front() << " " << c.arguments[1];
    }
    // A limit that refers to another parameter is the drive's: read, and nothing written.
    sim->clearRequests();
    // 60 becomes 6000, above the 5000 held in P0.12. That limit is a register of the drive and not
    // a number in the table, so the command has to read it before it can refuse; requests are
    // expected here, but no write.
    const Ran r = runTcp({"set", "P0.14=60"});
    EXPECT_EQ(r.status, 1) << describe(r);
    EXPECT_NE(r.err.find("above its maximum P0-12 = 50.00"), std::string::npos) << r.err;
    EXPECT_GT(sim->requestCount(), 0u);
    EXPECT_TRUE(writesIn(sim->requests()).empty());
}

TEST_F(CliRun, FilesNotWholeOrOfAnotherModelAreRefusedBeforeAnythingIsSent) {
    const QString backup = dir.filePath(QStringLiteral("backup.txt"));
    ASSERT_EQ(runTcp({"backup", "-o", backup.toStdString()}).status, 0);
    const std::string whole = fileText(backup);
    ASSERT_EQ(whole.rfind("model=LX210\r\n", 0), 0u);
    // Writes the file and returns its path, so the files come into being while the table of cases
    // is built. The entries are evaluated in order, which is why the diff case can name cut.txt by
    // path alone: the entry above it has already written the file.
    const auto file = [&](const char* name, const std::string& text) {
        writeText(dir.filePath(QString::fromLatin1(name)), text);
        return path(name);
    };
    std::string above = whole;
    // 11 is the length of 0xF00A=5000, seven characters of key and equals sign and four digits.
    // The text is there because the fixture set this register to 5000 before the backup; another
    // value there would mean changing this line too.
    above.replace(above.find("0xF00A=5000"), 11, "0xF00A=99999");  // P0.10, the maximum frequency
    std::string cut = whole;
    // Removes the final \r\n and nothing else, so the last line still reads as a complete
    // KEY=number. Only the missing line end tells that the file may have been cut.
    cut.resize(cut.size() - 2);  // the last line loses its line end
    const std::string lastLine = cut.substr(cut.rfind('\n') + 1);
    const std::size_t lines = static_cast<std::size_t>(count(whole, "\n"));
    const std::string nv45 = "model=NV45\r\n0xF00E=1500\r\n";
    // The binary case gives its length, 16, because the text contains zero bytes and would
    // otherwise end at the first one. Its literal is split after \x7F because the E that follows
    // is a hex digit and would be taken into the escape.
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::string says;
    } cases[] = {
        {"a value above 65535",
         {"restore", file("above.txt", above)},
         "above.txt is refused: line " + std::to_string(count(whole.substr(0, whole.find("0xF00A=")), "\n") + 1) +
             " \"0xF00A=99999\": the value is above 65535; nothing sent"},
        {"a file cut short",
         {"restore", file("cut.txt", cut)},
         "cut.txt is refused: line " + std::to_string(lines) + " \"" + lastLine +
             "\": no line end, the file is cut short"},
        {"a file cut short, diff", {"diff", path("cut.txt")}, "no line end, the file is cut short"},
        {"a binary file",
         {"diff", file("binary.bin", std::string("\x7F"
                                                 "ELF\x02\x01\x01\0\0\n\0\x03\0=\x01\n",
                                                 16))},
         "binary.bin is not a parameter file: no line is KEY=number"},
        {"a line that is not KEY=number",
         {"restore", file("comment.txt", "model=LX210\r\n# pump 3\r\n0xF00E=1500\r\n")},
         "comment.txt is refused: line 2 \"# pump 3\": not KEY=number; nothing sent"},
        {"a file of another model",
         {"restore", file("nv45.txt", nv45)},
         "nv45.txt is a file of model NV45, not LX210 (--any-model takes it); nothing sent"},
        {"another model's keys under the old fixed line",
         {"restore", file("foreign.txt", "model=LX210\r\n0xF00E=1000\r\n0x0A05=3\r\n")},
         "foreign.txt is not a parameter file of LX210: 1 of its 2 keys name no parameter of it (0x0A05)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim->clearRequests();
        std::vector<std::string> arguments = c.arguments;
        const Ran r = runTcp(arguments);
        EXPECT_EQ(r.status, 1) << describe(r);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << describe(r);
        EXPECT_EQ(sim->requestCount(), 0u);
    }
    EXPECT_EQ(sim->registerValue(kMaxFrequency), 5000);

    // --any-model takes another model's file: its values of this model's parameters
    sim->clearRequests();
    Ran r = runTcp({"restore", path("nv45.txt"), "--any-model"});
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(sim->registerValue(kLowerLimit), 1500);
    // The unknown key 0x0A05 is listed as a difference instead of being refused. P0.14 differs as
    // well, since the restore just above left 1500 in the drive and this file says 1000.
    r = runTcp({"diff", path("foreign.txt"), "--any-model"});
    EXPECT_EQ(r.status, 3) << describe(r);
    EXPECT_NE(r.out.find("0x0A05"), std::string::npos) << r.out;
    r = runTcp({"backup", "-o", path("x.txt"), "--any-model"});
    EXPECT_EQ(r.status, 1) << "backup reads no file: " << describe(r);
}

TEST_F(CliRun, AFullDiskKeepsThePreviousBackup) {
    const QString backup = dir.filePath(QStringLiteral("backup.txt"));
    ASSERT_EQ(runTcp({"backup", "-o", backup.toStdString()}).status, 0);
    const std::string good = fileText(backup);
    // Makes the new backup differ from the old one. Without this change a file that had been
    // overwritten could still compare equal.
    sim->setRegister(kLowerLimit, 2000);
    Ran r;
    {
        // the child inherits the limit: no file of it grows past 1000 bytes
        vdxtest::FileSizeLimit full(1000);
        ASSERT_TRUE(full.ok());
        // The backup has 291 lines of at least ten bytes each, far above the limit of 1000, so the
        // save cannot complete. The journal is turned off because the limit applies to each file
        // the child writes and would hit the journal as well. Leaving the block ends the limit
        // before the files are looked at.
        r = runTcp({"--no-journal", "backup", "-o", backup.toStdString()});
    }
    EXPECT_EQ(r.status, 1) << describe(r);
    EXPECT_NE(r.err.find("Cannot save " + backup.toStdString()), std::string::npos) << r.err;
    EXPECT_EQ(fileText(backup), good);
    // Only files directly in the folder are listed. The journal from the first backup is in the
    // data subfolder and does not count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"backup.txt"}) << "no temporary file is left";
}

TEST_F(CliRun, EveryExitStatus) {
    const std::string same = path("same.txt");
    ASSERT_EQ(runTcp({"backup", "-o", same}).status, 0);
    std::string text = fileText(QString::fromStdString(same));
    const std::string other = path("other.txt");
    // Changes a single row, so that other.txt differs from both the drive and same.txt. The text
    // to replace exists because the fixture set P0.14 to 1000.
    text.replace(text.find("0xF00E=1000"), 11, "0xF00E=1500");
    writeText(QString::fromStdString(other), text);
    const std::string foreign = path("foreign.txt");
    writeText(QString::fromStdString(foreign), "model=LX210\r\n0xF00E=1000\r\n0x0A05=3\r\n0xE305=1\r\n");
    const std::string twice = path("twice.txt");
    writeText(QString::fromStdString(twice), "model=LX210\r\n0xF00E=1000\r\n0xF00E=1200\r\n");
    const std::vector<std::string> noDrive = {"--model", "LX210"};
    // Stands for an address where the connection is refused; the case relies on nothing listening
    // on port 1 of this machine.
    const std::vector<std::string> refusedPort = {"--tcp", "127.0.0.1:1", "--model", "LX210"};

    const struct {
        const char* what;
        std::vector<std::string> link;
        std::vector<std::string> arguments;
        // Prepares the drive for one case, usually by adding a fault. It may be empty, and the
        // loop tests for that before calling it.
        std::function<void()> before;
        int status;
        // Whether the drive logs any request during the run. The silent station case expects none
        // although the command does ask: the question goes to station 9, and this drive is station
        // 1.
        bool sends;
    } cases[] = {
        {"done", tcp(), {"get", "P0.14"}, {}, 0, true},
        {"done: file against file", noDrive, {"diff", same, same}, {}, 0, false},
        {"usage: bad option", tcp(), {"get", "P0.14", "--frequency"}, {}, 1, false},
        {"usage: out of range", tcp(), {"set", "P0.17=6500.1"}, {}, 1, false},
        {"usage: file of another model", tcp(), {"restore", foreign}, {}, 1, false},
        {"usage: a key twice", tcp(), {"restore", twice}, {}, 1, false},
        {"usage: unreadable file", tcp(), {"diff", path("missing.txt")}, {}, 1, false},
        {"link: no such device",
         {"--port", "/dev/vdx-no-such-port", "--model", "LX210"},
         {"get", "P0.14"},
         {},
         2,
         false},
        {"link: nothing listens", refusedPort, {"backup", "-o", path("x.txt")}, {}, 2, false},
        {"link: silent station", tcp(), {"--station", "9", "--timeout", "20", "get", "P0.14"}, {}, 2, false},
        {"differences: drive", tcp(), {"diff", other}, {}, 3, true},
        {"differences: files", noDrive, {"diff", same, other}, {}, 3, false},
        {"write refused",
         tcp(),
         {"set", "P0.17=30"},
         [&] {
             // The fault is set on the RAM address because set writes there without --eeprom. On
             // the function-code address it would not meet the write.
             sim->addFault(
                 *vdx::sim::parseFaultRule("exception 3 register " + std::to_string(ramOf(kAcceleration))).rule);
         },
         4,
         true},
        {"write not verified",
         tcp(),
         {"set", "P0.17=31"},
         [&] {
             sim->addFault(
                 *vdx::sim::parseFaultRule("echo-mismatch register " + std::to_string(ramOf(kAcceleration))).rule);
         },
         4,
         true},
    };
    for (const auto& c : cases) {
        // The order is fixed: the faults of the last case go first, then this case adds its own,
        // and the log is emptied last so that it shows this run alone.
        sim->clearFaults();
        if (c.before)
            c.before();
        sim->clearRequests();
        std::vector<std::string> all = c.link;
        all.insert(all.end(), c.arguments.begin(), c.arguments.end());
        const Ran r = run(all);
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << describe(r);
        EXPECT_EQ(sim->requestCount() > 0, c.sends) << c.what;
        // Status 0 and status 3 are both results and not failures, so neither has to explain
        // itself on standard error.
        if (c.status != 0 && c.status != 3) {
            EXPECT_FALSE(r.err.empty()) << c.what << ": a failure says why on standard error";
        }
    }
    sim->clearFaults();
}

namespace {
// The journal's entries of writes (restore's event) from `since` on, oldest first.
std::vector<vdx::JournalEntry> restoreEntries(const QString& path, const QDateTime& since) {
    vdx::Journal journal;
    EXPECT_TRUE(journal.open(path)) << journal.message().toStdString();
    vdx::JournalFilter filter;
    filter.from = since;
    std::vector<vdx::JournalEntry> out;
    // The journal lists its newest entry first. Putting each match at the front turns the order
    // round, so that entry k can be compared with write k of the drive's log.
    for (const vdx::JournalEntry& e : journal.list(filter))
        if (e.event == vdx::JournalEvent::WriteSelected)
            out.insert(out.begin(), e);
    return out;
}
}  // namespace

// Ctrl+C, SIGTERM or SIGHUP (a closed ssh session) ends a restore after the
// write under way: it says what it wrote, and the journal has every write made.
TEST_F(CliRun, InterruptedRestoreStopsAfterTheWriteUnderWay) {
    // Both rounds use the same drive and journal. The second takes a new backup of whatever the
    // first left behind and then moves forty rows away from it, so it does not need the first
    // restore to have finished.
    for (const int signal : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGHUP");
        const QString backup = backupThenChangeForty();
        std::vector<std::string> arguments = tcp();
        arguments.insert(arguments.end(), {"restore", backup.toStdString()});
        // Taken before the child starts, so that all its entries fall after this time and those of
        // the round before are filtered out.
        const QDateTime started = QDateTime::currentDateTimeUtc();
        CliProcess process(VDX_CLI, arguments, dataHome());
        ASSERT_TRUE(process.started());
        // The signal must come in the middle: after the first write has reached the drive, and
        // well before the fortieth. The delay on the RAM writes leaves the time for that.
        ASSERT_TRUE(sim->waitFor([](const std::vector<SimRequest>& log) { return !writesIn(log).empty(); }, 30s));
        process.signal(signal);
        const Ran r = process.wait();
        sim->clearFaults();

        // 130 is expected for SIGHUP too, although 128 + 1 would be 129. CliProcess also reports
        // 128 + n for a child killed by signal n, so for SIGINT the number alone would not show
        // that the program ended by itself; the message checked next does.
        EXPECT_EQ(r.status, 130) << describe(r);
        EXPECT_NE(r.err.find("Interrupted after the write under way"), std::string::npos) << r.err;
        const std::size_t writes = writesIn(sim->requests()).size();
        EXPECT_GE(writes, 1u);
        EXPECT_LT(writes, 40u) << "stopped before the end";
        EXPECT_EQ(count(r.out, "  verified\n"), static_cast<int>(writes)) << "says what it wrote:\n" << r.out;
        EXPECT_NE(r.err.find(std::to_string(writes) + " of 40 rows written"), std::string::npos) << r.err;
        // The verified and cancelled rows together make up the forty: with 3 writes made, 37 rows
        // are reported as cancelled.
        EXPECT_EQ(count(r.out, "  cancelled\n"), 40 - static_cast<int>(writes)) << r.out;
        const std::vector<vdx::JournalEntry> entries = restoreEntries(journalPath(), started);
        EXPECT_EQ(entries.size(), writes) << "the journal has every write made, and only those";
        for (const vdx::JournalEntry& e : entries) EXPECT_EQ(e.outcome, "verified");
    }
}

// Killed outright in the middle of a restore, vdx-cli leaves an entry for
// every write that went out: each is recorded before its request, with its
// own time.
TEST_F(CliRun, ARestoreKilledLeavesAJournalEntryForEveryWriteSent) {
    const QString backup = backupThenChangeForty();
    std::vector<std::string> arguments = tcp();
    arguments.insert(arguments.end(), {"restore", backup.toStdString()});
    const QDateTime started = QDateTime::currentDateTimeUtc();
    CliProcess process(VDX_CLI, arguments, dataHome());
    ASSERT_TRUE(process.started());
    // Waits for three writes rather than one, so that there are several entries whose order and
    // times can be compared.
    ASSERT_TRUE(sim->waitFor([](const std::vector<SimRequest>& log) { return writesIn(log).size() >= 3; }, 30s));
    process.signal(SIGKILL);
    const Ran r = process.wait();
    sim->clearFaults();
    // SIGKILL cannot be caught, so this status comes from the signal and not from an exit of the
    // program: 128 + 9 = 137.
    EXPECT_EQ(r.status, 128 + SIGKILL);

    const std::vector<SimRequest> sent = writesIn(sim->requests());
    const std::vector<vdx::JournalEntry> entries = restoreEntries(journalPath(), started);
    // The write under way when the kill came may be on record and not yet sent.
    ASSERT_GE(entries.size(), sent.size());
    ASSERT_LE(entries.size(), sent.size() + 1);
    for (std::size_t k = 0; k < sent.size(); ++k) {
        SCOPED_TRACE(k);
        // The log knows only the RAM address, so the table is searched for the row that has it in
        // order to get the code the journal uses.
        std::string code;
        for (const VDX_code& row : VDX_data_LX210.VDX_code)
            if (!row.FirstMenu && vdx::ramWriteAddress(row) == sent[k].address)
                code = vdx::parameterCode(row);
        EXPECT_EQ(entries[k].code.toStdString(), code) << "in the order sent";
        EXPECT_EQ(entries[k].target, "RAM");
        if (k > 0) {
            EXPECT_GT(entries[k].time, entries[k - 1].time) << "each with the time of its own write";
        }
    }
    // The last entry may still wait for its outcome; every one before it has its own.
    for (std::size_t k = 0; k + 1 < entries.size(); ++k) EXPECT_EQ(entries[k].outcome, "verified") << k;
}

TEST_F(CliRun, WritesGoToTheProgramsJournal) {
    ASSERT_EQ(runTcp({"set", "P0.14=12"}).status, 0);
    {
        // The block closes this journal before the next child opens the same file.
        vdx::Journal journal;
        ASSERT_TRUE(journal.open(journalPath())) << "the desktop program's file: <data>/vdx/journal.sqlite";
        const std::vector<vdx::JournalEntry> entries = journal.list();
        ASSERT_EQ(entries.size(), 1u);
        const vdx::JournalEntry& e = entries.front();
        EXPECT_EQ(e.code, "P0.14");
        EXPECT_EQ(e.before, "10.00");
        EXPECT_EQ(e.after, "12.00");
        EXPECT_EQ(e.target, "RAM");
        EXPECT_EQ(e.event, vdx::JournalEvent::Write);
        EXPECT_EQ(e.outcome, "verified");
        EXPECT_EQ(e.port, QStringLiteral("tcp://127.0.0.1:%1").arg(sim->tcpPort()));
        EXPECT_EQ(e.station, 1);
        EXPECT_EQ(e.model, "LX210");
    }
    ASSERT_EQ(runTcp({"--no-journal", "set", "P0.14=13"}).status, 0);
    {
        vdx::Journal journal;
        ASSERT_TRUE(journal.open(journalPath()));
        EXPECT_EQ(journal.list().size(), 1u) << "--no-journal records nothing";
    }
    // A journal that cannot be kept never stops a write: one message, and the value written.
    const std::string notAFolder = path("plain-file");
    // A plain file stands where the data folder should be, so no vdx folder can be made below it
    // and the journal cannot be opened.
    writeText(QString::fromStdString(notAFolder), "x");
    std::vector<std::string> arguments = tcp();
    arguments.insert(arguments.end(), {"set", "P0.14=14", "P0.17=1"});
    const Ran r = run(arguments, notAFolder);
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(sim->registerValue(kLowerLimit), 1400);
    // Two values are written in this run, so a message for each write would be counted twice.
    EXPECT_EQ(count(r.err, "Journal not kept"), 1) << r.err;
}

TEST_F(CliRun, MonitorPrintsCsvWithMillisecondTimeStamps) {
    ASSERT_TRUE(vdx::lookupModel("LX210"));
    vdx::fillNames();
    const std::span<const VDX_display> items = VDX_data_main.VDX_display;
    // The test uses items 1 and 4, so the table must have at least five. Their index is also the
    // number by which monitor takes an item.
    ASSERT_GT(items.size(), 4u);
    sim->setRegister(items[4].Addr, 5400);
    const QString name = QString::fromUtf8(items[4].Name.data(), qsizetype(items[4].Name.size())).trimmed();

    // One item is given by number and the other by its name in lower case, so names are matched
    // without regard to case. Three samples and the header make the four lines expected below.
    Ran r = runTcp({"monitor", "1", name.toLower().toStdString(), "--count", "3", "--interval", "10"});
    ASSERT_EQ(r.status, 0) << describe(r);
    const QStringList lines = QString::fromStdString(r.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << r.out;
    const QString first = QString::fromUtf8(items[1].Name.data(), qsizetype(items[1].Name.size())).trimmed();
    EXPECT_EQ(lines[0], QStringLiteral("time,%1,%2").arg(first, name));
    const QRegularExpression stamp(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d),)"));
    for (int k = 1; k < 4; ++k) {
        EXPECT_TRUE(stamp.match(lines[k]).hasMatch()) << lines[k].toStdString();
        EXPECT_TRUE(QDateTime::fromString(lines[k].section(',', 0, 0), Qt::ISODateWithMs).isValid());
        // The fields are the time, the first item and the named item, so index 2 is the one set to
        // 5400. It must read as the program itself would display that value in the item's style.
        EXPECT_EQ(lines[k].section(',', 2, 2), vdx::monitorText(5400, items[4].style)) << lines[k].toStdString();
    }

    r = runTcp({"--json", "monitor", "4", "--count", "2", "--interval", "10"});
    ASSERT_EQ(r.status, 0) << describe(r);
    const QStringList json = QString::fromStdString(r.out).split('\n', Qt::SkipEmptyParts);
    // With --json each sample is an object on a line of its own and there is no header, so two
    // samples give two lines.
    ASSERT_EQ(json.size(), 2) << r.out;
    const QJsonObject sample = QJsonDocument::fromJson(json[1].toUtf8()).object();
    EXPECT_EQ(sample["items"].toArray()[0].toObject()["raw"].toInt(), 5400) << json[1].toStdString();
}

// A drive at station 2 only: stations 1 and 3 are silent.
class CliStations : public CliRun {
protected:
    // Everything else comes from CliRun. Its --tcp arguments name no station, so the tests here
    // have to say which ones to ask.
    CliStations() : CliRun(2) {}
};

TEST_F(CliStations, SilentStationsAreReportedAndTheRunGoesOn) {
    // The {station} part is replaced by the station number, which gives each station its own file;
    // station 2 gets drive-2.txt.
    const std::string pattern = path("drive-{station}.txt");
    Ran r = runTcp({"--stations", "1-3", "--timeout", "300", "backup", "-o", pattern});
    // One silent station is enough for status 2, even though station 2 was saved in full. A silent
    // station must leave no file at all, which is checked below.
    EXPECT_EQ(r.status, 2) << describe(r);
    EXPECT_NE(r.out.find("Station 2: 291 values saved to " + path("drive-2.txt")), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("Station 1: The drive does not answer"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Station 3: The drive does not answer"), std::string::npos) << r.err;
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path("drive-2.txt"))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("drive-1.txt"))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("drive-3.txt"))));

    // Files for all three, so that the silent stations fail on the link, not on their file.
    for (const char* silent : {"drive-1.txt", "drive-3.txt"})
        ASSERT_TRUE(QFile::copy(QString::fromStdString(path("drive-2.txt")), QString::fromStdString(path(silent))));
    r = runTcp({"--stations", "1-3", "--timeout", "300", "diff", pattern});
    EXPECT_EQ(r.status, 2) << describe(r);
    EXPECT_NE(r.out.find("Station 2: No differences"), std::string::npos) << r.out;

    // The rows come in the order in which the stations were given, and a silent one does not keep
    // the next from being read. Its row is still printed, with the reason in place of the value.
    r = runTcp({"--stations", "3,2", "--timeout", "300", "get", "P0.14"});
    EXPECT_EQ(r.status, 2) << describe(r);
    EXPECT_NE(r.out.find("3        P0.14  Frequency lower limit  (not read: no reply)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2        P0.14  Frequency lower limit  10.00"), std::string::npos) << r.out;
}

TEST_F(CliRun, DiffOfTwoFilesNeedsNoDrive) {
    const QString a = dir.filePath(QStringLiteral("a.txt"));
    const QString b = dir.filePath(QStringLiteral("b.txt"));
    writeText(a, "model=LX210\r\n0xF00A=5000\r\n0xF00E=1000\r\n0xF011=200\r\n0x0A05=3\r\n");
    writeText(b, "model=LX210\r\n0xF00A=5000\r\n0xF00E=1500\r\n0xF002=1\r\n0xE305=1\r\n");
    // keys of no LX210 parameter: the files are of another model unless --any-model says to take them
    EXPECT_EQ(run({"--model", "LX210", "diff", a.toStdString(), b.toStdString()}).status, 1);
    const Ran r = run({"--model", "LX210", "--json", "diff", a.toStdString(), b.toStdString(), "--any-model"});
    EXPECT_EQ(r.status, 3) << describe(r);
    EXPECT_EQ(sim->requestCount(), 0u);
    // Between two files the differences are at the top level of the document; there is no list of
    // stations, as there is with a drive.
    const QJsonArray rows = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object()["differences"].toArray();
    // A null pointer stands for a JSON null, meaning that the file lacks the key or that there is
    // no note. P0.10 is equal in both files and so is not listed. The rows are compared by
    // position: parameters of the model first, then the keys it does not know.
    const struct {
        const char* code;
        const char* file;
        const char* file2;
        const char* note;
    } want[] = {
        {"P0.02", nullptr, "1:Terminal command channel (LED on)。", "not in a.txt"},
        {"P0.14", "10.00", "15.00", nullptr},
        {"P0.17", "20.0", nullptr, "not in b.txt"},
        {"0xE305", nullptr, "1", "no such parameter in this model"},
        {"0x0A05", "3", nullptr, "no such parameter in this model"},
    };
    // Has to stop the test on a mismatch, because the loop uses the same index for both lists.
    ASSERT_EQ(rows.size(), qsizetype(std::size(want))) << r.out;
    for (qsizetype k = 0; k < rows.size(); ++k) {
        const QJsonObject row = rows[k].toObject();
        const auto& w = want[k];
        EXPECT_EQ(row["code"].toString(), w.code);
        EXPECT_EQ(row["file"].isNull() ? QString() : row["file"].toString(), QString::fromUtf8(w.file ? w.file : ""))
            << w.code;
        EXPECT_EQ(row["file2"].isNull() ? QString() : row["file2"].toString(),
                  QString::fromUtf8(w.file2 ? w.file2 : ""))
            << w.code;
        EXPECT_EQ(row["note"].toString(), QString::fromUtf8(w.note ? w.note : "")) << w.code;
    }
    // A file compared with itself has no differences, and its key unknown to the model does not
    // count as one.
    EXPECT_EQ(run({"--model", "LX210", "diff", a.toStdString(), a.toStdString(), "--any-model"}).status, 0);
}

// Drives at stations 3 and 17 of one line at 19200 baud with even parity,
// answering only when the port is set so; over TCP the same two unit ids.
TEST(CliScan, FindsTheStationsThatAnswerAndTheLineTheyAnswerOn) {
    // Builds its own drive instead of using CliRun, because it needs two stations and a line that
    // answers at its own settings only.
    vdx::nameModelTables();
    vdx::sim::SimOptions options;
    options.table = &VDX_data_LX210;
    options.station = 3;
    options.moreStations = {17};
    options.baudRate = 19200;
    options.parity = 'E';
    options.matchLine = true;
    options.tcpPort = 0;
    vdx::sim::SimulatedDrive sim(options);
    ASSERT_TRUE(sim.error().empty()) << sim.error();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string home = dir.filePath(QStringLiteral("data")).toStdString();
    const auto run = [&](const std::vector<std::string>& arguments) {
        CliProcess process(VDX_CLI, arguments, home);
        EXPECT_TRUE(process.started());
        return process.wait();
    };
    const std::string tcp = "127.0.0.1:" + std::to_string(sim.tcpPort());

    Ran r = run({"--tcp", tcp, "--stations", "1-20", "--timeout", "200", "scan"});
    ASSERT_EQ(r.status, 0) << describe(r);
    const QStringList rows = QString::fromStdString(r.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 4) << r.out;  // header, rule, two stations
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("3 "))) << r.out;
    EXPECT_TRUE(rows[3].startsWith(QStringLiteral("17 "))) << r.out;
    // Over TCP there is no line setting to try, so twenty stations mean twenty questions.
    EXPECT_NE(r.err.find("2 found in 20 questions"), std::string::npos) << r.err;

    r = run({"--tcp", tcp, "--stations", "17,4", "--timeout", "200", "--json", "scan"});
    ASSERT_EQ(r.status, 0) << describe(r);
    const QJsonArray found = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object()["found"].toArray();
    ASSERT_EQ(found.size(), 1) << r.out;
    EXPECT_EQ(found[0].toObject()["station"].toInt(), 17);
    EXPECT_EQ(found[0].toObject()["state"].toInt(), 3) << "stopped";

    // On the line: only 19200 with even parity answers.
    r = run({"--port", sim.devicePath(), "--station", "3", "--timeout", "150", "--bauds", "scan"});
    ASSERT_EQ(r.status, 0) << describe(r);
    // Three line ends are the header, the rule and a single row: the other line settings tried
    // must not add rows of their own.
    EXPECT_EQ(count(r.out, "\n"), 3) << r.out;
    EXPECT_NE(r.out.find("19200 8E1"), std::string::npos) << r.out;

    // Nobody at the stations asked: status 2.
    r = run({"--tcp", tcp, "--stations", "5-6", "--timeout", "20", "scan"});
    EXPECT_EQ(r.status, 2) << describe(r);
    // With nothing found not even the header is printed, so a script reading the output gets no
    // rows to misread.
    EXPECT_EQ(r.out, "");
}
