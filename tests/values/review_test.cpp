// The review of a parameter list: the marks of a row from its values and its
// last write, the list filter, and the comparison with a file or the defaults.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <string>
#include <vector>

#include "support/languages.h"
#include "drive_fixtures.h"
#include "value_fixtures.h"
#include "values/factory_defaults.h"
#include "values/param_file.h"
#include "values/review.h"
#include "values/value_text.h"
#include "values/write_operation.h"

using namespace vdx;
using valuestest::writeFile;

namespace {

VDX_code header(uint16_t group, std::string_view name) {
    VDX_code r;
    r.FirstMenu = true;
    r.GroupAddr = group;
    r.Name = name;
    return r;
}

// The limits are 32 bits wide so that they can hold a reference to another parameter as well as a
// number, as the limit order test does. Rows with options have both limits at 0; their values are
// checked against the options, not the range.
VDX_code param(uint16_t group, uint16_t serial, std::string_view name, std::string_view types, int32_t min, int32_t max,
               std::string_view unit = "", OptGroupList opt = {}) {
    VDX_code r;
    r.GroupAddr = group;
    r.SerialAddr = serial;
    r.Name = name;
    r.Types = types;
    r.MinValue = min;
    r.MaxValue = max;
    r.Unit = unit;
    r.Opt = opt;
    return r;
}

// Three groups with numeric, "Dec" and "Hex" rows and a name in Chinese.
struct Review : ::testing::Test {
    Review() {
        // Positions match `table`: none at the headers 0, 5 and 8. The list is built before its
        // value texts are filled in, and neither is renewed when a test reads or edits later, so
        // searches see the texts of these values.
        read({std::nullopt, 5000, 100, 21, 1, std::nullopt, 55, 380, std::nullopt, 0});
        list.rebuild(table);
        renewValueTexts(list, table, [](const VDX_code& r) { return PrintValue(r); });
    }

    // A read all that gives the drive values (none: not read) into a fresh state and the table.
    void read(const std::vector<std::optional<uint16_t>>& drive) {
        state.reset(std::size(table));
        std::vector<ReadStep> steps;
        std::vector<std::optional<uint16_t>> results;
        for (std::size_t i = 0; i < std::size(table); ++i) {
            if (table[i].FirstMenu)
                continue;
            // Steps and results grow together, one pair for each parameter, and the first field
            // ties a pair to its row. The address is left 0, as results are taken by row.
            steps.push_back({i, 0, table[i].GroupAddr, table[i].SerialAddr});
            results.push_back(drive[i]);
            table[i].CurrentValue = drive[i].value_or(0);
            table[i].CurrentValueValid = drive[i].has_value();
        }
        state.takeReadResults(steps, results);
    }

    // Held as long as the fixture, because the tests compare option texts, tips and reasons in
    // English.
    vdxtest::LanguageScope english{"en"};
    // Tests address rows by index: headers at 0, 5 and 8, P0.00 to P0.04 at 1 to 4 with P0.02 left
    // out, P1.00 and P1.01 at 6 and 7, PP.01 at 9. The type text sets the decimals: 5000 shows as
    // 50.00 with "0.01", 55 as 5.5 with "0.1".
    VDX_code table[10] = {
        header(0xF0, "Basic functions"),
        param(0xF0, 0, "Maximum frequency", "0.01", 0, 60000, "Hz"),
        param(0xF0, 1, "Acceleration time", "0.1", 0, 6500, "s"),
        param(0xF0, 3, "Motor control mode", "Dec", 0, 0, "", fixtures::kP0_03),
        param(0xF0, 4, "Command source", "Hex", 0, 0, "", fixtures::kP0_04),
        header(0xF1, "Motor parameters"),
        param(0xF1, 0, "Rated power", "0.1", 1, 10000, "kW"),
        param(0xF1, 1, "额定电压", "", 0, 1000, "V"),
        header(0x1F, "Function code management"),
        param(0x1F, 1, "Restore defaults", "Hex", 0, 0, "", fixtures::kP0_04),
    };
    ReviewState state;
    TempDataList list;
};

// A write report of one refused row.
TransferReport refused(std::size_t row, uint16_t sent, uint16_t kept) {
    // The code is fixed at P0.04, which is row 4 of the table, so `row` has to be 4 for the report
    // to agree with it. `sent` is the value the drive refused, `kept` the one read back from it.
    TransferReport report(TransferKind::WriteSelected, true);
    StepReport step{row, "P0.04", StepOutcome::Failed, LinkError::Exception, 3, "exception 3 (illegal data value)"};
    step.value = sent;
    step.readBack = kept;
    report.add(step);
    return report;
}

}  // namespace

TEST_F(Review, MarksFollowReadsFilesEditsAndWrites) {
    EXPECT_EQ(state[1].drive, 5000);
    EXPECT_EQ(state[7].drive, 380);
    EXPECT_EQ(state[0].drive, std::nullopt) << "headers are never read";

    state.setDefault(1, 5000);
    state.setDefault(2, 200);
    EXPECT_FALSE(state[1].differsFromDefault());
    EXPECT_TRUE(state[2].differsFromDefault());
    EXPECT_FALSE(state[6].differsFromDefault()) << "no default known";

    EXPECT_EQ(state.takeFile(table, parseParameterText("model=LX210\r\n0xF000=6000\r\n0xF001=100\r\n0xF300=1\r\n")),
              2u);
    EXPECT_TRUE(state[1].differsFromFile());
    EXPECT_FALSE(state[2].differsFromFile());
    EXPECT_EQ(state[6].file, std::nullopt);

    // From here row 1 stands for 6000 instead of the drive's 5000. That equals the file and
    // departs from the default, so both marks flip.
    EXPECT_TRUE(state.edit(1, 6000));
    EXPECT_TRUE(state[1].notWritten());
    EXPECT_FALSE(state[1].differsFromFile()) << "the edit is what the row stands for";
    EXPECT_TRUE(state[1].differsFromDefault());
    // An edit equal to the drive's value is accepted but not kept as one, which is why row 2 is
    // missing from edits() below. False is the answer for a row that does not exist.
    EXPECT_TRUE(state.edit(2, 100));
    EXPECT_FALSE(state[2].notWritten()) << "an edit back to the drive's value is no edit";
    EXPECT_FALSE(state.edit(99, 1));
    state.edit(4, 2);
    EXPECT_EQ(state.edits(), (std::vector<RowValue>{{1, 6000}, {4, 2}}));

    state.takeWriteReport(refused(4, 2, 1));
    EXPECT_TRUE(state[4].writeFailed());
    EXPECT_EQ(state[4].writeWords, "exception 3 (illegal data value)");
    EXPECT_TRUE(state[4].notWritten());
    EXPECT_EQ(reviewTip(state[4], table[4]),
              "Edited, not written: 2:Communication command channel (LED flashes)。\n"
              "Write failed: exception 3 (illegal data value)");
    // 5000 and 6000 in a "0.01" row. The file's 6000 equals the edit, so the tip has no line for
    // it; row 6 has no default, file value, edit or failure and gets an empty tip.
    EXPECT_EQ(reviewTip(state[1], table[1]), "Default: 50.00\nEdited, not written: 60.00");
    EXPECT_EQ(reviewTip(state[6], table[6]), "");
    state.edit(4, 0);
    EXPECT_FALSE(state[4].writeFailed()) << "a new edit clears the outcome of the last write";

    // a read all replaces the edits of the rows it read
    const ReadStep step{1, 0xF000, 0xF0, 0};
    const std::optional<uint16_t> five[] = {5000};
    state.takeReadResults(std::span(&step, 1), five);
    EXPECT_FALSE(state[1].notWritten());
    EXPECT_TRUE(state[4].notWritten());

    state.closeFile();
    EXPECT_FALSE(state[1].file.has_value());
    state.reset(3);
    EXPECT_EQ(state.size(), 3u);
    EXPECT_FALSE(state[2].drive.has_value());
    EXPECT_FALSE(state[50].drive.has_value()) << "out of range reads as an empty row";
}

TEST_F(Review, FilterByTextAndCategory) {
    // One row for each mark: row 2 differs from its default (100 against 200), row 1 from the file
    // (5000 against 6000), row 3 is edited from 21 to 12, and row 4 was refused without an edit,
    // so it is failed but not among the rows not written. Row 3 also differs from its default of
    // 2.
    state.setDefault(1, 5000);
    state.setDefault(2, 200);
    state.setDefault(3, 2);
    state.takeFile(table, parseParameterText("0xF000=6000\r\n0xF001=100\r\n"));
    state.edit(3, 12);
    state.takeWriteReport(refused(4, 2, 1));

    using Rows = std::vector<std::size_t>;
    // A match brings its header along, but a matching header brings just those rows of its group
    // that pass the category. That is why "motor" with NotWritten gives 0 and 3 without group P1,
    // whose header matches but whose rows have no edits. Of an option row just the text of its
    // present value is searched: "Terminal command" finds row 4, which holds 1, but not row 9,
    // which has the same options and holds 0.
    const struct {
        std::string_view text;
        ReviewFilter category;
        Rows shown;
    } cases[] = {
        {"", ReviewFilter::All, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"p0.03", ReviewFilter::All, {0, 3}},
        {"MAXIMUM", ReviewFilter::All, {0, 1}},
        {"motor", ReviewFilter::All, {0, 3, 5, 6, 7}},    // a matching header brings its whole group
        {"5.5", ReviewFilter::All, {5, 6}},               // the value text (55 of a "0.1" row)
        {"Terminal command", ReviewFilter::All, {0, 4}},  // an option's text
        {"额定", ReviewFilter::All, {5, 7}},
        {"PP.", ReviewFilter::All, {8, 9}},
        {"├", ReviewFilter::All, {}},  // the tree glyphs are not searched
        {"zzz", ReviewFilter::All, {}},
        {"", ReviewFilter::DiffersFromDefault, {0, 2, 3}},
        {"", ReviewFilter::DiffersFromFile, {0, 1}},
        {"", ReviewFilter::NotWritten, {0, 3}},
        {"", ReviewFilter::Failed, {0, 4}},
        {"acc", ReviewFilter::DiffersFromDefault, {0, 2}},
        {"acc", ReviewFilter::Failed, {}},
        {"motor", ReviewFilter::NotWritten, {0, 3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filterRows(list, state, c.text, c.category), c.shown)
            << "\"" << c.text << "\" category " << static_cast<int>(c.category);

    ReviewState smaller(2);
    EXPECT_EQ(filterRows(list, smaller, "", ReviewFilter::NotWritten), Rows{}) << "missing state rows are empty";
    EXPECT_TRUE(containsText("abc", ""));
    EXPECT_FALSE(containsText("ab", "abc"));
}

TEST_F(Review, SaveTakesTheDrivesValuesOrTheEdits) {
    // P0.00 read as 5000 and edited to 6000; P1.02 never read and edited to 7 (the table holds the edits).
    const auto edit = [this](std::size_t i, uint16_t value) {
        table[i].CurrentValue = value;
        table[i].CurrentValueValid = true;
        ASSERT_TRUE(state.edit(i, value));
    };
    edit(1, 6000);
    edit(8, 7);
    const auto values = [](const std::vector<VDX_code>& rows) {
        std::vector<std::optional<uint16_t>> v;
        for (const VDX_code& r : rows)
            v.push_back(r.CurrentValueValid ? std::optional<uint16_t>(r.CurrentValue) : std::nullopt);
        return v;
    };
    using V = std::vector<std::optional<uint16_t>>;
    // Row 1 comes out as 5000 although the table holds 6000, so the drive's values are taken from
    // the state. Index 8 has an edit but no drive value: empty here, 7 with the edits.
    EXPECT_EQ(values(savedValues(table, state, SavedValues::Drive)),
              (V{std::nullopt, 5000, 100, 21, 1, std::nullopt, 55, 380, std::nullopt, 0}))
        << "the drive's values: an edit of a row never read leaves it out";
    EXPECT_EQ(values(savedValues(table, state, SavedValues::WithEdits)),
              (V{std::nullopt, 6000, 100, 21, 1, std::nullopt, 55, 380, 7, 0}));
}

TEST_F(Review, CompareWithAFileShowsWhatCannotBeWritten) {
    read({std::nullopt, 5000, 100, 21, 1, std::nullopt, 55, std::nullopt, std::nullopt, 0});
    const std::string file =
        "model=LX470\r\n"
        "0x0A05=3\r\n"      // a row of another model
        "0xF000=65000\r\n"  // above the maximum
        "0xF001=100\r\n"    // as the drive has it
        "0xF003=99\r\n"     // no such option
        "0xF004=2\r\n"      // fine
        "0xF100=50\r\n"
        "0xF100=60\r\n"   // given twice
        "0xF101=400\r\n"  // fine; the drive's value is not known
        "0xE305=1\r\n"    // another model again
        "0xf004=3\r\n";   // a key written otherwise names no row, as when the file is opened
    // Rows of this table come first, in table order, then the keys that name no row. P0.01 is
    // missing because file and drive agree on 100.
    const std::vector<CompareRow> rows = compareValues(table, state, fileValues(file));

    std::vector<std::string> codes;
    for (const CompareRow& c : rows) codes.push_back(c.code);
    EXPECT_EQ(codes,
              (std::vector<std::string>{"P0.00", "P0.03", "P0.04", "P1.00", "P1.01", "0x0A05", "0xE305", "0xf004"}));
    const struct {
        bool writable;
        std::string whyNot;
    } want[] = {
        {false, "above its maximum 600.00"},
        {false, "Dec0 = 9: no such option"},
        {true, ""},
        {false, "given 2 times in the file"},
        {true, ""},
        {false, "no such parameter in this model"},
        {false, "no such parameter in this model"},
        {false, "no such parameter in this model"},
    };
    ASSERT_EQ(rows.size(), std::size(want));
    for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k].writable, want[k].writable) << rows[k].code;
        EXPECT_EQ(rows[k].ticked, want[k].writable) << rows[k].code << ": ticked exactly when writable";
        EXPECT_EQ(rows[k].whyNot, want[k].whyNot) << rows[k].code;
    }
    const CompareRow& source = rows[2];
    EXPECT_EQ(source.row, 4u);
    EXPECT_EQ(source.name, "Command source");
    EXPECT_EQ(source.driveText, "1:Terminal command channel (LED on)。");
    EXPECT_EQ(source.otherText, "2:Communication command channel (LED flashes)。");
    EXPECT_EQ(rows[0].driveText, "50.00");
    EXPECT_EQ(rows[0].otherText, "650.00");
    EXPECT_EQ(rows[0].unit, "Hz");
    EXPECT_EQ(rows[3].otherValue, 60) << "the last value given, as opening the file takes it";
    // An unknown drive value does not stop the write: the row is listed and ticked, with an empty
    // text for the drive.
    EXPECT_EQ(rows[4].driveValue, std::nullopt);
    EXPECT_EQ(rows[4].driveText, "");
    EXPECT_FALSE(rows[5].row.has_value());

    // even a row ticked by hand is not written when it may not be
    std::vector<CompareRow> chosen = rows;
    for (CompareRow& c : chosen) c.ticked = true;
    EXPECT_EQ(tickedValues(chosen), (std::vector<RowValue>{{4, 2}, {7, 400}}));
    EXPECT_EQ(planWrites(table, tickedValues(chosen), true).steps.size(), 2u);
}

TEST_F(Review, CompareWithTheDefaults) {
    state.setDefault(1, 5000);  // as the drive has it
    state.setDefault(2, 200);
    state.setDefault(3, 2);
    state.setDefault(0, 9);  // a header is never compared
    const std::vector<OtherValue> defaults = defaultValues(table, state);
    // Three, not four: the default set on header 0 is left out. The one of row 1 is in the list,
    // but compareValues drops it, since the drive holds 5000 as well.
    EXPECT_EQ(defaults.size(), 3u);
    const std::vector<CompareRow> rows = compareValues(table, state, defaults);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].code, "P0.01");
    EXPECT_EQ(rows[0].driveText, "10.0");
    EXPECT_EQ(rows[0].otherText, "20.0");
    EXPECT_TRUE(rows[0].ticked);
    EXPECT_EQ(rows[1].code, "P0.03");
    EXPECT_TRUE(rows[1].writable);
    EXPECT_TRUE(compareValues(table, state, {}).empty());
}

// Factory defaults come from a kept parameter file of the model.
TEST(FactoryDefaultsPath, OneFilePerModelWithASafeName) {
    // Each dot, slash and space becomes an underscore, so "../x y" turns into "___x_y" and stays
    // inside the defaults folder. Without a model there is no path at all.
    const struct {
        std::string_view model;
        QString path;
    } cases[] = {
        {"NV45", QStringLiteral("/data/defaults/NV45.txt")},
        {"LX350S", QStringLiteral("/data/defaults/LX350S.txt")},
        {"../x y", QStringLiteral("/data/defaults/___x_y.txt")},
        {"", QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(factoryDefaultsPath(QStringLiteral("/data"), c.model), c.path) << c.model;
}

TEST_F(Review, FactoryDefaultsFromAFileKeptAndGivenToTheRows) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // P0.00 and P0.01 of this table, the key of a header, a key of no row, and a line that is no pair
    const QString chosen = dir.filePath(QStringLiteral("after-reset.txt"));
    ASSERT_TRUE(writeFile(chosen, "model=LX210\r\n0xF000=5000\r\n0xF001=200\r\n0x1F00=1\r\n0xEEEE=7\r\nnoise\r\n"));
    const FactoryDefaults read = readFactoryDefaults(chosen, table, "NV45");
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.pairs, (ParameterPairs{{"0xF000", 5000}, {"0xF001", 200}}));
    EXPECT_EQ(read.ignored, 2u) << "the header's key and the key of no row";
    EXPECT_EQ(read.notes, (std::vector<FileLineNote>{{6, FileLineFault::NotAPair, "noise"}}));
    EXPECT_FALSE(read.otherModel.isEmpty()) << "two keys name no parameter of this table: the caller asks";

    const QString kept = factoryDefaultsPath(dir.filePath(QStringLiteral("data")), "NV45");
    // An empty string means stored. The folder "data" does not exist before this and is made on
    // the way. The line break in the source name becomes a space, as the source has to stay on one
    // line of the file.
    ASSERT_EQ(storeFactoryDefaults(kept, table, read.pairs, "NV45", QStringLiteral("after-reset.txt\nx")), QString());
    const ParameterFileRead bytes = readParameterFile(kept);
    EXPECT_EQ(bytes.text, "model=NV45\r\nsource=after-reset.txt x\r\n0xF000=5000\r\n0xF001=200\r\n");
    const FactoryDefaults again = readFactoryDefaults(kept, table, "NV45");
    EXPECT_EQ(again.pairs, read.pairs);
    EXPECT_EQ(again.source, QStringLiteral("after-reset.txt x"));
    EXPECT_EQ(again.ignored, 0u);
    EXPECT_TRUE(again.notes.empty()) << "the source line is no line left out";
    EXPECT_TRUE(again.otherModel.isEmpty());

    // the drive has P0.00 = 5000 and P0.01 = 100
    EXPECT_EQ(applyFactoryDefaults(state, table, again.pairs), 2u);
    EXPECT_FALSE(state[1].differsFromDefault());
    EXPECT_TRUE(state[2].differsFromDefault());
    EXPECT_FALSE(state[3].factoryDefault.has_value());
    EXPECT_FALSE(state[0].factoryDefault.has_value()) << "a header has no default";
    EXPECT_EQ(filterRows(list, state, "", ReviewFilter::DiffersFromDefault), (std::vector<std::size_t>{0, 2}));
    // no defaults any more: no row has one
    EXPECT_EQ(applyFactoryDefaults(state, table, {}), 0u);
    EXPECT_FALSE(state[2].differsFromDefault());
}

TEST_F(Review, FactoryDefaultsThatCannotBeTaken) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(readFactoryDefaults(dir.filePath(QStringLiteral("missing.txt")), table, "NV45").ok());
    const QString foreign = dir.filePath(QStringLiteral("other-model.txt"));
    ASSERT_TRUE(writeFile(foreign, "model=LX210\r\n0xA000=1\r\n0xB101=2\r\n"));
    // Here no key fits, which is an error. With at least one that fits, as in the test before, the
    // file is taken and the caller is left to ask.
    const FactoryDefaults none = readFactoryDefaults(foreign, table, "NV45");
    EXPECT_FALSE(none.ok()) << "no key names a parameter of this table";
    EXPECT_TRUE(none.pairs.empty());
    // a file cut short, or no parameter file at all, gives no defaults
    const QString cut = dir.filePath(QStringLiteral("cut.txt"));
    // The last line has no line end, so its 2 may be the start of a longer number. The whole file
    // is refused, the complete line for 0xF000 included.
    ASSERT_TRUE(writeFile(cut, "model=NV45\r\n0xF000=5000\r\n0xF001=2"));
    EXPECT_EQ(readFactoryDefaults(cut, table, "NV45").error.toStdString(),
              cut.toStdString() + " is cut short: line 3 \"0xF001=2\": no line end, the file is cut short");
    const QString binary = dir.filePath(QStringLiteral("binary.bin"));
    // The literal is split because the E after \x7F is a hex digit and would be read as part of
    // the escape. The length of 12 is given since the bytes contain a zero, at which a plain C
    // string would end.
    ASSERT_TRUE(writeFile(binary, QByteArray("\x7F"
                                             "ELF\x02\x01\n\x00\x01=\x02\n",
                                             12)));
    EXPECT_EQ(readFactoryDefaults(binary, table, "NV45").error.toStdString(),
              binary.toStdString() + " is not a parameter file: no line is KEY=number");

    // a folder that cannot be made (a file stands in its way): nothing written, the old file whole
    const QString blocker = dir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(writeFile(blocker, "not a folder"));
    EXPECT_FALSE(
        storeFactoryDefaults(factoryDefaultsPath(blocker, "NV45"), table, {{"0xF000", 1}}, "NV45", {}).isEmpty());
    EXPECT_EQ(readParameterFile(blocker).text, "not a folder");

    // from the drive: only the rows read, and none before a read
    read({std::nullopt, 5000, 100, 21, 1, std::nullopt, std::nullopt, 380, std::nullopt, 0});
    const FactoryDefaults fromDrive = defaultsFromDriveValues(table, state);
    ASSERT_TRUE(fromDrive.ok());
    EXPECT_EQ(fromDrive.pairs.size(), 6u);
    EXPECT_EQ(fromDrive.pairs.at("0xF000"), 5000);
    EXPECT_FALSE(fromDrive.pairs.contains("0xF100")) << "a row not read gives no default";
    // The table still has its values, but defaults come from what the state knows of the drive,
    // and a new state knows nothing.
    EXPECT_FALSE(defaultsFromDriveValues(table, ReviewState(std::size(table))).ok());
}

// Writes whose limits refer to other parameters go in an order the drive takes:
// a new maximum before an upper limit above the old one, a lower limit after
// the upper limit it must stay under; what no order allows comes last.
TEST(LimitOrder, EachWriteWhenTheDriveAllowsIt) {
    constexpr int32_t kRef = kLimitReferenceOffset;
    // A limit of an address plus kRef, or minus it on the lower side, stands for the present value
    // of that parameter. P0.12 must lie between P0.14 and P0.10, and P0.14 between 0 and P0.12;
    // P0.10 has plain numbers, 5000 to 32000.
    std::array<VDX_code, 4> table = {
        header(0xF0, "Basic functions"),
        param(0xF0, 10, "Maximum frequency", "0.01", 5000, 32000, "Hz"),
        param(0xF0, 12, "Upper limit", "0.01", 0xF00E - kRef, 0xF00A + kRef, "Hz"),
        param(0xF0, 14, "Lower limit", "0.01", 0, 0xF00C + kRef, "Hz"),
    };
    for (auto [row, value] : {std::pair{1, 8000}, std::pair{2, 8000}, std::pair{3, 1000}}) {
        table[row].CurrentValue = static_cast<uint16_t>(value);
        table[row].CurrentValueValid = true;
    }
    // Each value is checked against the limits as they stand after the writes placed before it.
    // The table starts at 8000, 8000 and 1000. In the first case 8800 and 8900 are above 8000 and
    // wait; 9000 goes out, then 8900 fits under it, then 8800 under that. In the last case only
    // P0.12 = 4000 fits; P0.14 = 9000 is above it and P0.10 = 4000 is below 5000, so these two
    // follow in the order given.
    const struct {
        const char* what;
        std::vector<RowValue> values;
        std::vector<RowValue> order;
    } cases[] = {
        {"raise all three, the lowest first as given",
         {{3, 8800}, {2, 8900}, {1, 9000}},
         {{1, 9000}, {2, 8900}, {3, 8800}}},
        {"lower all three in table order", {{1, 6000}, {2, 5500}, {3, 500}}, {{1, 6000}, {2, 5500}, {3, 500}}},
        {"an upper limit below the lower one waits for it", {{2, 800}, {3, 700}}, {{3, 700}, {2, 800}}},
        {"what no order allows keeps its place at the end",
         {{3, 9000}, {1, 4000}, {2, 4000}},
         {{2, 4000}, {3, 9000}, {1, 4000}}},
    };
    for (const auto& c : cases) EXPECT_EQ(limitOrder(table, c.values), c.order) << c.what;
    // A limit whose row has no value is not checked: nothing holds the write back.
    table[2].CurrentValueValid = false;
    // P0.14 = 9000 would be above the 8000 still in row 2, but that value is no longer valid, so
    // the write keeps its first place.
    EXPECT_EQ(limitOrder(table, std::vector<RowValue>{{3, 9000}, {2, 100}}),
              (std::vector<RowValue>{{3, 9000}, {2, 100}}));
}
