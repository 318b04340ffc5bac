// Parameter files both ways: the text save writes (naming the model), the
// pairs open takes and the lines it names and leaves out (cut short, not
// KEY=number, above 65535), the read limit, malformed files that must leave
// the table as it was, a write that fails leaving the old file whole, and
// whose file it is (its model line, or its keys).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>
#include <set>

#include "drive_fixtures.h"
#include "models/catalogue.h"
#include "support/languages.h"
#include "support/file_size_limit.h"
#include "support/log_capture.h"
#include "values/param_file.h"

using namespace vdx;
using valuestest::row;
using valuestest::set;

namespace {

// Value and validity of every row in table order, headers included, so one comparison shows
// whether a load touched anything it should not.
struct Snapshot {
    std::vector<std::pair<uint16_t, bool>> values;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(std::span<const VDX_code> table) {
    Snapshot s;
    for (const VDX_code& r : table) s.values.emplace_back(r.CurrentValue, r.CurrentValueValid);
    return s;
}

// True only if the file opened and took every byte. Truncate drops earlier content, so the tests
// can use one file name for several cases.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace

// The same table is saved first without values and then with some. In the second text the header
// is missing although it has a value, and 0xF009 is missing because it never got one.
TEST(ParameterFile, SaveWritesTheModelLineAndValidParameters) {
    VDX_code table[] = {row(0xF0, 0, true), row(0xF0, 1), row(0xF0, 8), row(0xF0, 9), row(0x1F, 2), row(0xA5, 3)};
    EXPECT_EQ(parameterFileText("LX210", table), "model=LX210\r\n") << "no valid value: the model line alone";
    EXPECT_EQ(parameterFileText("NV45", table), "model=NV45\r\n") << "the line names the model saved";
    set(table[0], 7);  // a header with a value is still not saved
    set(table[1], 2);
    set(table[2], 5000);
    set(table[4], 65531);  // -5 of a signed parameter, as its word
    set(table[5], 0);
    EXPECT_EQ(parameterFileText("LX210", table),
              "model=LX210\r\n0xF001=2\r\n0xF008=5000\r\n0x1F02=65531\r\n0xA503=0\r\n");
    EXPECT_EQ(parameterFileKey(row(0xF0, 1)), "0xF001");
    EXPECT_EQ(parameterFileKey(row(0x1F, 2)), "0x1F02");
    // The serial is written in hex, not decimal: 71 is 0x47, which gives 0xC147.
    EXPECT_EQ(parameterFileKey(row(0xC1, 71)), "0xC147");
}

// A text is split at LF, with one CR before it dropped, and each finished line must be a key, one
// equals sign and plain digits. Keys are not checked against a table here, so odd or empty ones
// still come through.
TEST(ParameterFile, PairsOfAText) {
    struct Case {
        const char* name;
        std::string text;
        ParameterPairs pairs;
    };
    // The large numbers show why the range check must come before any narrowing: 70000 cut to 16
    // bits would be 4464, and 4294967296 cut to 32 bits would be 0, both believable values.
    const Case cases[] = {
        {"CR LF lines", "model=LX210\r\n0xF001=2\r\n0xF008=5000\r\n", {{"0xF001", 2}, {"0xF008", 5000}}},
        {"LF lines", "model=LX210\n0xF001=2\n0xF008=5000\n", {{"0xF001", 2}, {"0xF008", 5000}}},
        {"mixed line ends", "0xF001=2\r\n0xF008=5000\n0xF009=1\r\n", {{"0xF001", 2}, {"0xF008", 5000}, {"0xF009", 1}}},
        {"no final line end: the cut line is left out", "0xF001=2\r\n0xF002=3", {{"0xF001", 2}}},
        {"above 65535 refused, not taken modulo 65536",
         "0xF001=70000\r\n0xF002=65536\r\n0xF003=4294967295\r\n0xF004=65535\r\n0xF005=99999\r\n",
         {{"0xF004", 65535}}},
        {"more than 32 bits", "0xF001=4294967296\r\n0xF002=99999999999999999999999\r\n", {}},
        {"later pairs win", "0xF001=1\r\n0xF001=2\r\n0xF001=3\r\n", {{"0xF001", 3}}},
        {"leading zeros", "0xF001=0007\r\n", {{"0xF001", 7}}},
        {"keys as written", "0xf001=5\r\n0xF01=5\r\n", {{"0xf001", 5}, {"0xF01", 5}}},
        {"not a plain number", "0xF001= 5\r\n0xF002=5 \r\n0xF003=-5\r\n0xF004=+5\r\n0xF005=\r\n0xF006=1e3\r\n", {}},
        {"two equals signs", "0xF001=5=6\r\n0xF002==6\r\n", {}},
        {"no equals sign", "0xF001\r\n\r\n\n", {}},
        {"empty key", "=5\r\n", {{"", 5}}},
        {"lone CR is no line end", "0xF001=5\r0xF002=6\r\n", {}},
        {"extra CR", "0xF001=5\r\r\n", {}},
        {"model line is no pair", "model=LX210\r\n", {}},
        {"empty text", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseParameterText(c.text), c.pairs);
    }
}

// With false the text is known to be cut, and its last line may lack digits: "0xF002=12" could
// have begun as 0xF002=1234. A text that ends just after a line end loses no pair.
TEST(ParameterFile, CutTextDropsItsUnfinishedLastLine) {
    EXPECT_EQ(parseParameterText("0xF001=2\r\n0xF002=12", false), (ParameterPairs{{"0xF001", 2}}));
    EXPECT_EQ(parseParameterText("0xF001=2\r\n0xF002=12\r", false), (ParameterPairs{{"0xF001", 2}}));
    EXPECT_EQ(parseParameterText("0xF001=2\r\n", false), (ParameterPairs{{"0xF001", 2}}));
}

TEST(ParameterFile, ApplyTakesEveryParameterWithAPairNeverAHeader) {
    VDX_code table[] = {row(0xF1, 0, true), row(0xF1, 0), row(0xF1, 1), row(0xF1, 2)};
    set(table[3], 9);
    // The count is of rows set, not of pairs given: 0xFFFF fits no row, so three pairs give 2.
    const std::size_t n = applyParameterPairs(table, {{"0xF100", 4}, {"0xF101", 65535}, {"0xFFFF", 1}});
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(snapshot(table), (Snapshot{{{0, false}, {4, true}, {65535, true}, {9, true}}}))
        << "header and parameter 0 share the key: the value is the parameter's; a row without a pair keeps its value";
}

// Each test gets a fresh temporary directory, deleted with the fixture, so file names can repeat
// between tests without one seeing another's files.
class ParameterFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

// A round trip for each catalogue table: fill with random values, save, clear, load and compare
// with the snapshot taken before the save.
TEST_F(ParameterFileOnDisk, SavedFileReopensToTheSameValuesAndValidity) {
    nameModelTables();
    for (const CatalogueEntry& entry : catalogue()) {
        SCOPED_TRACE(std::string(entry.tableName));
        std::span<VDX_code> table = entry.table->VDX_code;
        // The fixed seed is set anew for each table, so a failure comes back with the same values
        // whatever ran before.
        std::mt19937 random(11);
        for (VDX_code& r : table) {
            r.CurrentValueValid = !r.FirstMenu && random() % 3 != 0;
            // A row without a valid value must hold 0 here. It is not saved, so after the clearing
            // below it stays at 0, and any other number would make the snapshots differ.
            r.CurrentValue = r.CurrentValueValid ? static_cast<uint16_t>(random()) : 0;
        }
        const Snapshot saved = snapshot(table);
        LogCapture log;
        const std::string text = parameterFileText(entry.table->VDX_model_name, table);
        ASSERT_TRUE(writeParameterFile(path("saved.txt"), text).isEmpty());
        // A successful write logs one line: the number of bytes, then "<nil>".
        EXPECT_EQ(log.take(), QStringList{QString::number(text.size()) + QStringLiteral(" <nil>")});

        QFile f(path("saved.txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().toStdString(), text);

        // Without this clearing the comparison would pass even if the load did nothing.
        for (VDX_code& r : table) {
            r.CurrentValue = 0;
            r.CurrentValueValid = false;
        }
        // A negative result means that the file could not be read; otherwise it is the number of
        // parameters taken, which may be zero.
        EXPECT_GE(loadParameterFile(path("saved.txt"), table), 0);
        // every parameter row is back as it was; a header row, which shares
        // its key with parameter 0 of its group, takes no value
        EXPECT_EQ(snapshot(table), saved);
        // These are the shared catalogue tables, so the random values are removed again before
        // other tests use them.
        for (VDX_code& r : table) {
            r.CurrentValue = 0;
            r.CurrentValueValid = false;
        }
    }
}

// The new text has 13 bytes and the old file 5000; none of the old bytes may remain behind the new
// end.
TEST_F(ParameterFileOnDisk, SaveReplacesALongerFile) {
    ASSERT_TRUE(writeBytes(path("old.txt"), QByteArray(5000, 'x')));
    ASSERT_TRUE(writeParameterFile(path("old.txt"), "model=LX210\r\n").isEmpty());
    QFile f(path("old.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("model=LX210\r\n"));
}

// Each failure is told twice, by the return value and by one log line, and the row set to 3 before
// the first one still holds 3 after the last. An empty file counts as a failure too and is logged
// as EOF.
TEST_F(ParameterFileOnDisk, FailuresAreLoggedAndChangeNothing) {
    VDX_code table[] = {row(0xF0, 1)};
    set(table[0], 3);
    LogCapture log;
    EXPECT_EQ(loadParameterFile(path("missing.txt"), table), -1);
    EXPECT_EQ(log.take().size(), 1);

    ASSERT_TRUE(writeBytes(path("empty.txt"), {}));
    EXPECT_EQ(loadParameterFile(path("empty.txt"), table), -1);
    EXPECT_EQ(log.take(), QStringList{path("empty.txt") + QStringLiteral(" EOF")});

    EXPECT_EQ(loadParameterFile(dir.path(), table), -1) << "a directory cannot be read";
    EXPECT_EQ(log.take().size(), 1);

    EXPECT_FALSE(writeParameterFile(path("no/such/dir/x.txt"), "model=LX210\r\n").isEmpty());
    EXPECT_EQ(log.take().size(), 1);
    EXPECT_EQ(snapshot(table), (Snapshot{{{3, true}}}));
}

// Three files around the read limit: one cut exactly at a line end, one cut inside a line, and one
// that just fits.
TEST_F(ParameterFileOnDisk, OnlyTheFirst100000BytesAreRead) {
    VDX_code table[] = {row(0xF0, 1), row(0xF0, 2), row(0xF0, 3)};
    // a line of filler ends exactly at the limit; the lines after it are not read
    QByteArray bytes = "0xF001=1\r\n";
    // The first line has 10 bytes and the filler's line end 2, so the filler is the limit less 12:
    // 99988 for a limit of 100000.
    bytes += QByteArray(static_cast<qsizetype>(kParameterFileReadLimit) - bytes.size() - 2, 'x') + "\r\n";
    ASSERT_EQ(bytes.size(), static_cast<qsizetype>(kParameterFileReadLimit));
    ASSERT_TRUE(writeBytes(path("long.txt"), bytes + "0xF002=2\r\n"));
    EXPECT_EQ(loadParameterFile(path("long.txt"), table), 1);
    EXPECT_EQ(snapshot(table), (Snapshot{{{1, true}, {0, false}, {0, false}}}));

    // the limit cuts a line: its beginning is not taken as a (wrong) value
    QByteArray cut = "0xF001=1\r\n";
    cut += QByteArray(static_cast<qsizetype>(kParameterFileReadLimit) - cut.size() - 9, 'x') + "\r\n";
    cut += "0xF003=1234\r\n";  // the limit falls after "0xF003=1"
    ASSERT_TRUE(writeBytes(path("cut.txt"), cut));
    const ParameterFileRead read = readParameterFile(path("cut.txt"));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.text.size(), kParameterFileReadLimit);
    // A read that stops at the limit is no error, so ok() holds; only this flag tells that the
    // file went on.
    EXPECT_FALSE(read.complete);
    EXPECT_EQ(loadParameterFile(path("cut.txt"), table), 1);
    EXPECT_EQ(snapshot(table), (Snapshot{{{1, true}, {0, false}, {0, false}}}));

    // a file of exactly the limit is read whole, but its last line without a line end is still left out
    QByteArray exact = QByteArray(static_cast<qsizetype>(kParameterFileReadLimit) - 11, 'y') + "\n0xF003=77\n";
    // The tail "\n0xF003=77\n" has 11 bytes, so with the filler the file is exactly as long as the
    // limit.
    ASSERT_TRUE(writeBytes(path("exact.txt"), exact));
    EXPECT_TRUE(readParameterFile(path("exact.txt")).complete);
    EXPECT_EQ(loadParameterFile(path("exact.txt"), table), 1);
    EXPECT_EQ(table[2].CurrentValue, 77);
    // One byte off the end and one put in front keep the size at the limit, so the missing line
    // end is the only reason to refuse the pair.
    exact.chop(1);
    exact.prepend('y');
    ASSERT_TRUE(writeBytes(path("exact.txt"), exact));
    EXPECT_TRUE(readParameterFile(path("exact.txt")).complete);
    // The load before this marked the row valid; cleared here, the flag shows whether the next
    // load sets it again.
    table[2].CurrentValueValid = false;
    EXPECT_EQ(loadParameterFile(path("exact.txt"), table), 0);
    EXPECT_FALSE(table[2].CurrentValueValid);
}

// Every file here can be read but gives no usable pair, so the load returns 0, not -1, and the
// table must equal its snapshot after each one.
TEST_F(ParameterFileOnDisk, MalformedFilesLeaveTheTableUnchanged) {
    nameModelTables();
    std::span<VDX_code> table = VDX_data_LX350.VDX_code;
    std::mt19937 random(3);
    // Headers get random values and flags as well, so a load that only cleared or reset something
    // would also show up in the snapshot.
    for (VDX_code& r : table) {
        r.CurrentValueValid = random() % 2 == 0;
        r.CurrentValue = static_cast<uint16_t>(random());
    }
    const Snapshot before = snapshot(table);

    QByteArray binary(4096, '\0');
    for (char& c : binary) c = static_cast<char>(random());
    binary.replace('=', '#');  // no pair can form in the noise
    QByteArray nulls(100, '\0');
    nulls.prepend("0xF001=5");  // a NUL after the digits spoils the number
    // The line is longer than the read limit, so its end is never reached.
    QByteArray hugeLine = "0xF001=" + QByteArray(300000, '7') + "\r\n";
    QByteArray noLineEnds = "model=LX210 0xF001=2 0xF008=5000 0xF009=1";
    QByteArray tenMegabytes;
    tenMegabytes.reserve(10 * 1024 * 1024);
    while (tenMegabytes.size() < 10 * 1024 * 1024)
        tenMegabytes += "0xF001=1 0xF002=2 ";  // no line end at all: one unfinished line
    // The equals signs fill the whole read limit, so the valid lines that follow must have no
    // effect.
    QByteArray tenMegabytesOfLines;
    tenMegabytesOfLines += QByteArray(static_cast<qsizetype>(kParameterFileReadLimit), '=');
    while (tenMegabytesOfLines.size() < 10 * 1024 * 1024)
        tenMegabytesOfLines += "0xF001=1\r\n";  // valid lines, all past the limit
    QByteArray crOnly = "model=LX210\r0xF001=2\r0xF008=5000\r";
    QByteArray utf16 = QByteArray("\xFF\xFE", 2);
    // Puts a NUL after each ASCII character, which with the FF FE mark in front makes
    // little-endian UTF-16. Read as bytes, no key is then equal to that of a row.
    for (char c : QByteArray("0xF001=2\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    // Some of these lines do parse as pairs, such as 0xf001=5, but their keys are compared
    // exactly, case and length included, and fit no row.
    QByteArray lowerCase = "model=LX210\r\n0xf001=5\r\n0xF01=5\r\n0xF001= 5\r\n0XF001=5\r\n0xF001=-1\r\n";

    const std::pair<const char*, QByteArray> files[] = {
        {"binary", binary},
        {"nul bytes", nulls},
        {"huge line", hugeLine},
        {"no line ends", noLineEnds},
        {"10 MB without line ends", tenMegabytes},
        {"10 MB, pairs past the limit", tenMegabytesOfLines},
        {"CR only", crOnly},
        {"UTF-16", utf16},
        {"wrong keys and values", lowerCase},
    };
    LogCapture log;
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(writeBytes(path("bad.txt"), bytes));
        EXPECT_EQ(loadParameterFile(path("bad.txt"), table), 0);
        EXPECT_EQ(snapshot(table), before);
    }
    // The table is the shared LX350 one, so the random values must not stay in it.
    for (VDX_code& r : table) {
        r.CurrentValue = 0;
        r.CurrentValueValid = false;
    }
}

TEST(ParameterFile, SaveLeavesOutTheRowsAskedFor) {
    VDX_code table[] = {row(0xF0, 0, true), row(0xF0, 1), row(0xF0, 2), row(0xF0, 3)};
    for (VDX_code& r : table) set(r, 9);
    // The function gets the row's index in the table, headers counted, and true leaves the row
    // out: index 2 is 0xF002. One that is false for every row gives the same text as none.
    EXPECT_EQ(parameterFileText("LX210", table, [](std::size_t i) { return i == 2; }),
              "model=LX210\r\n0xF001=9\r\n0xF003=9\r\n");
    EXPECT_EQ(parameterFileText("LX210", table, [](std::size_t) { return false; }), parameterFileText("LX210", table));
}

// readParameterText() keeps the pairs with their line numbers and gives a note for each line it
// refuses. Lines count from 1, and empty ones count as lines but get no note. The first complete
// line may say anything; after it only pairs are accepted, and a source line right after the model
// line.
TEST(ParameterFile, TheReaderNamesEveryLineItLeavesOut) {
    using F = FileLineFault;
    struct Case {
        const char* what;
        std::string text;
        // False when the read stopped at the limit, which makes the unfinished last line
        // PastReadLimit, not NoLineEnd.
        bool complete;
        std::vector<FileLineNote> notes;
        std::vector<FilePair> pairs;
        std::optional<std::string> model;
        // Tells a parameter file from some other file: true if at least one line looks like
        // KEY=number, even one whose value is above 65535 or whose line is unfinished.
        bool pairShaped;
    };
    const Case cases[] = {
        {"a saved file", "model=NV45\r\n0xF001=2\r\n", true, {}, {{"0xF001", 2, 2}}, "NV45", true},
        {"any first line, empty lines",
         "drive 3 of line 2\r\n\r\n0xF001=2\n\n",
         true,
         {},
         {{"0xF001", 2, 3}},
         std::nullopt,
         true},
        {"a first line that is a pair", "0xF001=2\r\n", true, {}, {{"0xF001", 2, 1}}, std::nullopt, true},
        {"the source line of kept defaults",
         "model=NV45\r\nsource=x y\r\n0xF001=2\r\n",
         true,
         {},
         {{"0xF001", 2, 3}},
         "NV45",
         true},
        {"a model line further down is no model line",
         "0xF001=2\nmodel=NV45\n",
         true,
         {{2, F::NotAPair, "model=NV45"}},
         {{"0xF001", 2, 1}},
         std::nullopt,
         true},
        {"cut short",
         "model=NV45\r\n0xF001=2\r\n0xF002=1",
         true,
         {{3, F::NoLineEnd, "0xF002=1"}},
         {{"0xF001", 2, 2}},
         "NV45",
         true},
        {"cut after the CR", "model=NV45\r\n0xF001=2\r", true, {{2, F::NoLineEnd, "0xF001=2"}}, {}, "NV45", true},
        {"above 65535 and not KEY=number",
         "model=NV45\r\n0xF00A=99999\r\n# pump 3\r\n0xF00B=1\r\n",
         true,
         {{2, F::AboveWord, "0xF00A=99999"}, {3, F::NotAPair, "# pump 3"}},
         {{"0xF00B", 1, 4}},
         "NV45",
         true},
        {"past the read limit in a line",
         "model=NV45\r\n0xF001=2\r\n0xF0",
         false,
         {{3, F::PastReadLimit, "0xF0"}},
         {{"0xF001", 2, 2}},
         "NV45",
         true},
        {"past the read limit after a line end",
         "0xF001=2\r\n",
         false,
         {{2, F::PastReadLimit, ""}},
         {{"0xF001", 2, 1}},
         std::nullopt,
         true},
        {"only a value above 65535: a parameter file all the same",
         "x\n0xF001=70000\n",
         true,
         {{2, F::AboveWord, "0xF001=70000"}},
         {},
         std::nullopt,
         true},
        {"no KEY=number line at all",
         "PK\x03\x04\x01\nabc\n",
         true,
         {{2, F::NotAPair, "abc"}},
         {},
         std::nullopt,
         false},
        {"one line without a line end", "model=NV45", true, {{1, F::NoLineEnd, "model=NV45"}}, {}, std::nullopt, false},
        {"a long line is named by its beginning",
         "x\n" + std::string(100, 'a') + "\n",
         true,
         {{2, F::NotAPair, std::string(40, 'a')}},
         {},
         std::nullopt,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ParameterFileText file = readParameterText(c.text, c.complete);
        EXPECT_EQ(file.notes, c.notes);
        EXPECT_EQ(file.pairs, c.pairs);
        EXPECT_EQ(file.model, c.model);
        EXPECT_EQ(file.pairShaped, c.pairShaped);
        // A cut can only concern the end of the text, so cut() must agree with the fault of the
        // last note.
        EXPECT_EQ(file.cut(), !c.notes.empty() &&
                                  (c.notes.back().fault == F::NoLineEnd || c.notes.back().fault == F::PastReadLimit));
    }
    EXPECT_EQ(readParameterText("model=NV45\r\nsource=after reset\r\n").source, "after reset");
    // The model name ends at a blank and is held to 32 characters. "model=" gives an empty name,
    // while a first line with another key gives none at all.
    const std::pair<std::string, std::optional<std::string>> models[] = {
        {"model=LX210 0xF001=2 0xF008=5000\n", "LX210"},  // the name ends at a blank
        {"model=\r\n", ""},
        {"models=LX210\r\n", std::nullopt},
        {"model=" + std::string(100, 'A') + "\n", std::string(32, 'A')},
    };
    for (const auto& [text, model] : models) EXPECT_EQ(readParameterText(text).model, model) << text;
}

// The line's text is quoted except for the read limit, where only the line number is given, even
// though the note carries "0x".
TEST(ParameterFile, NotesInWords) {
    const vdxtest::LanguageScope english("en");
    using F = FileLineFault;
    const std::vector<FileLineNote> notes = {{7, F::NotAPair, "nonsense"},
                                             {12, F::AboveWord, "0xF00A=99999"},
                                             {292, F::NoLineEnd, "0xF40E=1"},
                                             {8001, F::PastReadLimit, "0x"}};
    EXPECT_EQ(fileLineNoteTexts(notes),
              (QStringList{"line 7 \"nonsense\": not KEY=number", "line 12 \"0xF00A=99999\": the value is above 65535",
                           "line 292 \"0xF40E=1\": no line end, the file is cut short",
                           "line 8001: the file goes on past 100000 bytes, the rest is not read"}));
    // With a limit of 2, the four notes become two texts and one closing entry that counts the
    // other two.
    EXPECT_EQ(fileLineNoteTexts(notes, 2).last(), "... and 2 more lines");
}

// The new text passes 4000 bytes but files may only grow to 1000, so the write fails partway. The
// old bytes can only survive if the new text is not written over them directly.
TEST_F(ParameterFileOnDisk, AFailedWriteLeavesTheOldFileWhole) {
    // A disk that fills up: the old good file keeps its bytes, and the failure is told.
    const QByteArray old = "model=NV45\r\n0xF001=2\r\n";
    ASSERT_TRUE(writeBytes(path("backup.txt"), old));
    std::string text = "model=NV45\r\n";
    while (text.size() < 4000) text += "0xF001=3\r\n";
    QString error;
    {
        // The limit lives in this inner block, so it is lifted before the file is read back and
        // checked.
        vdxtest::FileSizeLimit full(1000);
        ASSERT_TRUE(full.ok());
        LogCapture log;
        error = writeParameterFile(path("backup.txt"), text);
    }
    EXPECT_FALSE(error.isEmpty());
    QFile f(path("backup.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"backup.txt"}) << "no temporary file is left";
}

namespace {
// A whole file of `model` as a read all saves it: every parameter valid.
std::string wholeFile(std::string_view model, const char* firstLine = nullptr) {
    // Works on a copy, so the shared table of the model keeps its own values.
    std::vector<VDX_code> rows(modelTable(model, false)->VDX_code.begin(), modelTable(model, false)->VDX_code.end());
    for (VDX_code& r : rows) set(r, 1);
    std::string text = parameterFileText(model, rows);
    // Replaces the text up to the first CR, so the model line changes while its line end and all
    // the pairs stay.
    if (firstLine != nullptr)
        text.replace(0, text.find('\r'), firstLine);
    return text;
}
}  // namespace

// A file is foreign if its first line names another model or if it has a key the active table
// lacks; the right name does not make up for a wrong key. "model=LX210" counts as no name at all,
// so there the keys alone decide.
TEST(ParameterFile, WhoseFileItIsByItsModelLineOrItsKeys) {
    nameModelTables();
    const std::span<const VDX_code> nv45 = modelTable("NV45", false)->VDX_code;
    struct Case {
        const char* what;
        std::string text;
        bool other;
        std::optional<std::string> named;
        // The models whose tables have all the keys, filled in when the keys show a foreign file.
        // It stays empty when no table has them all.
        std::vector<std::string> fitting;
    };
    const Case cases[] = {
        {"a file of the active model", wholeFile("NV45"), false, "NV45", {}},
        {"the old fixed line on a whole NV45 file", wholeFile("NV45", "model=LX210"), false, std::nullopt, {}},
        {"no model line", wholeFile("NV45", "saved 2019"), false, std::nullopt, {}},
        {"the name in any case", wholeFile("NV45", "model=nv45"), false, "nv45", {}},
        {"a whole LX210 file, new or old: its keys tell", wholeFile("LX210"), true, std::nullopt, {"LX210"}},
        {"a whole LX470 file without a model line", wholeFile("LX470", "x"), true, std::nullopt, {"LX470"}},
        {"another model's line, every key shared", "model=LX470\r\n0xF001=1\r\n", true, "LX470", {}},
        {"an unknown model's line", "model=XY9\r\n0xF001=1\r\n", true, "XY9", {}},
        {"the active model's line, a key it has not", "model=NV45\r\n0xF001=1\r\n0x0A05=3\r\n", true, "NV45", {}},
        {"an empty model line: the keys tell", "model=\r\n0xF001=1\r\n", false, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FileModel model = fileModel(readParameterText(c.text), nv45, "NV45");
        EXPECT_EQ(model.other, c.other);
        EXPECT_EQ(model.named, c.named);
        EXPECT_EQ(model.fitting, c.fitting);
    }

    // LX470 would make the file foreign if there were an active name to compare it with; its one
    // key is shared with NV45, so nothing else speaks against it.
    EXPECT_FALSE(fileModel(readParameterText("model=LX470\r\n0xF001=1\r\n"), nv45, "").other)
        << "without an active model name only the keys tell";

    const vdxtest::LanguageScope english("en");
    const FileModel byLine = fileModel(readParameterText("model=LX470\r\n0xF001=1\r\n"), nv45, "NV45");
    EXPECT_EQ(otherModelText("a.txt", byLine, "NV45").toStdString(), "a.txt is a file of model LX470, not NV45");
    // 0xF001 is a key of NV45 and 0x0A05 is not, which gives the "1 of its 2 keys" in the text.
    const FileModel byKeys = fileModel(readParameterText("model=LX210\r\n0xF001=1\r\n0x0A05=3\r\n"), nv45, "NV45");
    EXPECT_EQ(byKeys.foreignKeys, std::vector<std::string>{"0x0A05"});
    EXPECT_EQ(otherModelText("b.txt", byKeys, "NV45").toStdString(),
              "b.txt is not a parameter file of NV45: 1 of its 2 keys name no parameter of it (0x0A05)");
    const FileModel lx210 = fileModel(readParameterText(wholeFile("LX210")), nv45, "NV45");
    EXPECT_TRUE(otherModelText("c.txt", lx210, "NV45").endsWith("; its keys are those of LX210"));
    // Dropping the foreign keys must leave exactly the pairs not counted as foreign, so the
    // message and the filter agree on which keys those are.
    EXPECT_EQ(withoutForeignKeys(readParameterText(wholeFile("LX210")), nv45).pairs.size(),
              lx210.keys - lx210.foreignKeys.size());
}

// openParameterFile() reports what the load did: rows set, lines ignored, the model named and the
// indexes of the changed rows. Index 0 is the header, so 0xF100 goes to row 1 and 0xF101 to row 2.
TEST_F(ParameterFileOnDisk, OpenTellsValuesLoadedLinesIgnoredAndTheModel) {
    struct Case {
        const char* what;
        QByteArray bytes;
        std::size_t loaded, ignored;
        std::optional<std::string> model;
        std::vector<std::size_t> rows;
    };
    // In the fourth case four lines are ignored: one of the two for 0xF101, the key of no row, the
    // nonsense and the bad value. The empty line is not counted. In the fifth, "a" passes as a
    // first line, so only "b" and the cut "c" count.
    const Case cases[] = {
        {"a saved file", "model=LX210\r\n0xF101=5\r\n0xF102=6\r\n", 2, 0, "LX210", {2, 3}},
        {"no model line", "0xF101=5\n", 1, 0, std::nullopt, {2}},
        {"one key for the header and P1.00: P1.00's alone", "model=NV45\r\n0xF100=4\r\n", 1, 0, "NV45", {1}},
        {"a line given again, a key of no row, nonsense, a bad value, an empty line",
         "model=LX210\r\n0xF101=5\r\n0xF101=7\r\n\r\n0xFFFF=1\r\nnonsense\r\n0xF102=x\r\n",
         1,
         4,
         "LX210",
         {2}},
        {"nothing but nonsense: any first line, then a line named, and a cut one",
         "a\r\nb\r\nc",
         0,
         2,
         std::nullopt,
         {}},
        {"a value above 65535 changes no row", "model=LX210\r\n0xF101=99999\r\n0xF102=6\r\n", 1, 1, "LX210", {3}},
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so a valid flag can only come from the file just opened.
        VDX_code table[] = {row(0xF1, 0, true), row(0xF1, 0), row(0xF1, 1), row(0xF1, 2)};
        ASSERT_TRUE(writeBytes(path("open.txt"), c.bytes));
        const ParameterFileLoad load = openParameterFile(path("open.txt"), table);
        ASSERT_TRUE(load.ok());
        EXPECT_EQ(load.valuesLoaded, c.loaded);
        EXPECT_EQ(load.linesIgnored, c.ignored);
        EXPECT_EQ(load.model, c.model);
        EXPECT_EQ(load.rows, c.rows);
        for (const std::size_t i : c.rows) EXPECT_TRUE(table[i].CurrentValueValid) << i;
        EXPECT_FALSE(table[0].CurrentValueValid) << "a header row never takes a value";
    }
    // Ignored lines are told in the result and not in the log; only a file that cannot be read
    // logs a line.
    EXPECT_TRUE(log.take().isEmpty());

    // the line the read limit cuts is ignored, as is the filler before it
    VDX_code table[] = {row(0xF0, 1), row(0xF0, 3)};
    QByteArray cut = "0xF001=1\r\n";
    cut += QByteArray(static_cast<qsizetype>(kParameterFileReadLimit) - cut.size() - 9, 'x') + "\r\n";
    cut += "0xF003=1234\r\n";
    ASSERT_TRUE(writeBytes(path("cut.txt"), cut));
    const ParameterFileLoad load = openParameterFile(path("cut.txt"), table);
    EXPECT_EQ(load.valuesLoaded, 1u);
    EXPECT_EQ(load.linesIgnored, 2u);
    EXPECT_FALSE(table[1].CurrentValueValid);

    // a file that cannot be read: the reason, and the table as it was
    const ParameterFileLoad missing = openParameterFile(path("missing.txt"), table);
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.rows.empty());
    EXPECT_EQ(log.take().size(), 1);
}

// The load is filled in by hand, so only the wording is tested. A part appears only when it has
// something to say: the model when it differs from the active one, the doubtful values when there
// are some.
TEST(ParameterFile, OpenReportText) {
    const vdxtest::LanguageScope english("en");
    ParameterFileLoad load;
    load.valuesLoaded = 512;
    load.linesIgnored = 3;
    load.model = "LX470";
    const QString path = QStringLiteral("/tmp/p.txt");
    struct Case {
        std::string_view active;
        std::size_t doubtful;
        const char* text;
    };
    const Case cases[] = {
        {"LX470", 0, "512 values loaded, 3 lines ignored"},
        {"NV45", 0, "512 values loaded, 3 lines ignored, model in file LX470 ≠ active NV45"},
        {"", 0, "512 values loaded, 3 lines ignored"},  // no active model: nothing to compare
        {"NV45", 2,
         "512 values loaded, 3 lines ignored, model in file LX470 ≠ active NV45, 2 values doubtful (marked ?)"},
    };
    for (const Case& c : cases) EXPECT_EQ(openReportText(path, load, c.active, c.doubtful).toStdString(), c.text);
    // A missing name, an empty one and LX210 all count as no model named, so the report gives no
    // warning although NV45 is active.
    load.model.reset();
    EXPECT_EQ(openReportText(path, load, "NV45").toStdString(), "512 values loaded, 3 lines ignored");
    load.model = "";
    EXPECT_EQ(openReportText(path, load, "NV45").toStdString(), "512 values loaded, 3 lines ignored");
    load.model = "LX210";  // the line save writes for every model: it names none
    EXPECT_EQ(openReportText(path, load, "NV45").toStdString(), "512 values loaded, 3 lines ignored");
    // Only the first note is spelled out and the others are counted, which keeps the report to one
    // line.
    load.notes = {{12, FileLineFault::AboveWord, "0xF00A=99999"}, {13, FileLineFault::NoLineEnd, "0xF00B"}};
    EXPECT_EQ(openReportText(path, load, "NV45").toStdString(),
              "512 values loaded, 3 lines ignored; line 12 \"0xF00A=99999\": the value is above 65535 (and 1 more "
              "lines)");
    load.notes.clear();
    // An error replaces the whole report: the 512 values still in the struct are not mentioned.
    load.error = QStringLiteral("EOF");
    EXPECT_EQ(openReportText(path, load, "NV45").toStdString(), "Cannot open /tmp/p.txt: EOF; nothing loaded");

    // Opened while the English scope is still alive; the later scope decides the language of the
    // last check.
    const vdxtest::LanguageScope chinese("cn");
    // The error must be cleared first, or the report would again say only that the file cannot be
    // opened.
    load.error.clear();
    load.model = "LX470";
    EXPECT_EQ(openReportText(path, load, "NV45").toStdString(),
              "已载入 512 个值，忽略 3 行，文件中的型号 LX470 ≠ 当前型号 NV45");
}
