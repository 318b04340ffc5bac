#pragma once
// Parameter files: a "model=<active model>" line, then one "0x%04X=%d" line
// per valid parameter, every line ended by CR LF. One reader takes every
// parameter file the program reads (open, compare, factory defaults, vdx-cli):
// lines end in CR LF or LF alone; the first line may be anything (the model
// line; files of the old form carry "model=LX210" whatever their model), and
// a "source=" line right after it (factory defaults) is no pair either; every
// other line that is not empty is KEY=number with a value of at most 65535,
// or it is named and left out, as is a last line without its line end (a file
// cut short). At most the first 100000 bytes of a file are read; a longer
// file is named too.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "models/vdx_types.h"

namespace vdx {

inline constexpr std::size_t kParameterFileReadLimit = 100000;
// The model every file of the old form names, whatever model it was saved
// from: such a line tells nothing, only the file's keys do.
inline constexpr std::string_view kOldFixedModelName = "LX210";

// The key of a row in a parameter file: "0x" and its function-code address as
// four upper-case hexadecimal digits.
std::string parameterFileKey(const VDX_code& row);

// The whole file text of a table of model `model`: the line "model=<model>"
// and a line per valid parameter row (header rows never), in table order.
// With `leaveOut`, the rows it names (by index) are left out too.
std::string parameterFileText(std::string_view model, std::span<const VDX_code> table,
                              const std::function<bool(std::size_t row)>& leaveOut = {});

// Why the reader left a line out.
enum class FileLineFault {
    NotAPair,       // not KEY=number (one "=", digits only after it)
    AboveWord,      // KEY=number with a number above 65535
    NoLineEnd,      // the last line has no line end: the file is cut short
    PastReadLimit,  // the file goes on past the read limit; reading stopped in this line
};

// A line the reader names.
struct FileLineNote {
    std::size_t line = 0;  // 1 for the first line
    FileLineFault fault = FileLineFault::NotAPair;
    std::string text;  // the line's beginning as written (UTF-8, control bytes as '?', at most 40 bytes)
    bool operator==(const FileLineNote&) const = default;
};

// One KEY=number line taken.
struct FilePair {
    std::string key;  // as written
    uint16_t value = 0;
    std::size_t line = 0;
    bool operator==(const FilePair&) const = default;
};

using ParameterPairs = std::unordered_map<std::string, uint16_t>;

// What the reader takes of a file text.
struct ParameterFileText {
    std::vector<FilePair> pairs;        // every pair line taken, in file order (a key given again kept again)
    std::optional<std::string> model;   // the name the first line gives after "model=" (up to a blank or a control
                                        // character, at most 32 bytes); nothing when the first line is not one
    std::optional<std::string> source;  // the "source=" line after the first line, as written
    std::vector<FileLineNote> notes;    // the lines left out, in file order
    bool pairShaped = false;            // some line is KEY=number (taken or above 65535): a parameter file at all

    // The last line has no line end, or the file goes on past the read limit.
    bool cut() const;
    // The pairs by key, a later line winning.
    ParameterPairs pairMap() const;
};

// Reads a file text by the rules above. `complete` is false when the text is
// the read limit's prefix of a longer file.
ParameterFileText readParameterText(std::string_view text, bool complete = true);

// The pairs of a text, a later line winning (readParameterText's pairMap).
ParameterPairs parseParameterText(std::string_view text, bool complete = true);

// The same pairs in file order, each line's own (for a comparison that must tell duplicate keys).
std::vector<std::pair<std::string, uint16_t>> parameterPairList(std::string_view text, bool complete = true);

// Stores the pair of each parameter row's key as its value and makes it
// valid; rows without a pair keep theirs. A header row never takes a value:
// its key is that of parameter 0 of its group, whose value it is. Returns the
// rows set.
std::size_t applyParameterPairs(std::span<VDX_code> table, const ParameterPairs& pairs);

// A note in words, in the language in use: `line 7 "nonsense": not KEY=number`,
// `line 12 "0xF00A=99999": the value is above 65535`, `line 292 "0xF40E=1":
// no line end, the file is cut short`, `line 8001: the file goes on past 100000
// bytes, the rest is not read`.
QString fileLineNoteText(const FileLineNote& note);
// The notes in words, one a line, at most `shown` of them and then "... and 12 more lines".
QStringList fileLineNoteTexts(std::span<const FileLineNote> notes, std::size_t shown = 10);

// What reading a parameter file gave: the bytes read, or why nothing was.
struct ParameterFileRead {
    std::string text;
    bool complete = true;  // false when the file goes on past the read limit
    QString error;         // empty on success
    bool ok() const { return error.isEmpty(); }
};

// Opens `path` and reads at most the first `limit` bytes with one read. An
// empty file is an error ("EOF"), as is a file that cannot be opened or read.
ParameterFileRead readParameterFile(const QString& path, std::size_t limit = kParameterFileReadLimit);

// Writes `text` to `path` whole or not at all (replaceFileWhole): a failed
// write (a full disk) leaves the old file as it was. Logs the open error, or
// the bytes written and the write error ("<nil>" for none), and then a sync
// or rename that failed. Returns the error, empty on success.
QString writeParameterFile(const QString& path, std::string_view text);

// Whose file it is: the model its line names and the keys it shares with the
// active model.
struct FileModel {
    bool other = false;  // a file of another model: ask (or refuse) before taking it
    // The model the first line names, when it names one that tells (neither
    // empty nor the old fixed line).
    std::optional<std::string> named;
    std::vector<std::string> foreignKeys;  // keys no parameter row of the active model has, in file order, once each
    std::size_t keys = 0;                  // distinct keys of the file
    // The compiled models whose parameters have every key of the file, when
    // the keys say it is another model's.
    std::vector<std::string> fitting;
};

// A file is of another model when its first line names a model that is
// neither the active one nor the old fixed "LX210" (and the active model has a
// name), or when it has a key that no parameter row of the active table has. An old file's fixed line thus
// matches by its keys: a whole file of one model always has keys the others
// lack.
FileModel fileModel(const ParameterFileText& file, std::span<const VDX_code> activeTable, std::string_view activeModel);

// Why `path` is of another model, in the language in use: "drive.txt is a
// file of model LX470, not NV45", or "drive.txt is not a parameter file of
// NV45: 102 of its 291 keys name no parameter of it (0x0A05, 0xE305, ...);
// its keys are those of LX210".
QString otherModelText(const QString& path, const FileModel& model, std::string_view activeModel);

// "drive.txt is not a parameter file: no line is KEY=number", in the language in use.
QString notAParameterFileText(const QString& path);

// The pairs of `file` whose keys name a parameter row of `table`.
ParameterFileText withoutForeignKeys(ParameterFileText file, std::span<const VDX_code> table);

// What opening a parameter file did to the table.
struct ParameterFileLoad {
    QString error;                     // why the file could not be read; empty when it was
    std::size_t valuesLoaded = 0;      // lines whose value went into at least one row
    std::size_t linesIgnored = 0;      // other lines, but for the model and source lines and empty lines
    std::optional<std::string> model;  // the model the first line names, when it is a model line
    std::vector<std::size_t> rows;     // the rows given a value, in table order
    std::vector<FileLineNote> notes;   // the lines the reader left out
    bool ok() const { return error.isEmpty(); }
};

// Takes the pairs of `file` into the table's parameter rows (never a header
// row, see applyParameterPairs) and tells what it did. A line is ignored when
// the reader left it out, when its key names no row, or when a later line
// gives the same key again.
ParameterFileLoad loadParameterText(const ParameterFileText& file, std::span<VDX_code> table);

// Open without a question: reads the file (logging why when it cannot), takes
// its pairs into the table (loadParameterText). When the file could not be
// read the table is unchanged.
ParameterFileLoad openParameterFile(const QString& path, std::span<VDX_code> table);

// The same; returns the number of rows set, or -1 when the file could not be read.
long loadParameterFile(const QString& path, std::span<VDX_code> table);

// The status line of an open, in the language in use: "526 values loaded, 3
// lines ignored", then ", model in file LX470 ≠ active NV45" when the file
// names a model other than `activeModel` (and both are known; the old fixed
// line names none), then ", 2 values doubtful (marked ?)" when `doubtful` is
// not 0, then the first line left out ("; line 12 ...: the value is above
// 65535") and how many more. A file that could not be read: "Cannot open
// <path>: <error>; nothing loaded".
QString openReportText(const QString& path, const ParameterFileLoad& load, std::string_view activeModel,
                       std::size_t doubtful = 0);

}  // namespace vdx
