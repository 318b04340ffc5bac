#pragma once
// Parameter files: a "model=LX210" line, then one "0x%04X=%d" line per valid
// parameter, every line ended by CR LF. Reading takes key and value pairs
// from lines ended by CR LF or by LF alone; later pairs win, values are taken
// modulo 65536, and at most the first 100000 bytes of a file are read.

#include <QString>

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
inline constexpr std::string_view kParameterFileModelLine = "model=LX210";

// The key of a row in a parameter file: "0x" and its function-code address as
// four upper-case hexadecimal digits.
std::string parameterFileKey(const VDX_code& row);

// The whole file text of a table: the model line and a line per valid
// parameter row (header rows never), in table order. With `leaveOut`, the
// rows it names (by index) are left out too.
std::string parameterFileText(std::span<const VDX_code> table,
                              const std::function<bool(std::size_t row)>& leaveOut = {});

// The model a file text names: the part after "model=" of its first line with
// the key "model" ("LX210"), up to a blank or a control character and at most
// 32 bytes; nothing when no line has that key. Lines are read as
// parseParameterText reads them.
std::optional<std::string> parameterFileModel(std::string_view text, bool complete = true);

using ParameterPairs = std::unordered_map<std::string, uint16_t>;

// Key and value pairs of a file text. A line is a pair when it has exactly one
// "=" and the part after it is digits only with a value below 2^32; the key is
// the part before it as written. `complete` is false when the text is a cut
// prefix of a longer file: its last line, without a line end, is then not read.
ParameterPairs parseParameterText(std::string_view text, bool complete = true);

// The same pairs in file order, each line's own: a key given again is kept
// again (for a comparison that must tell duplicate keys).
std::vector<std::pair<std::string, uint16_t>> parameterPairList(std::string_view text, bool complete = true);

// Stores the pair of each parameter row's key as its value and makes it
// valid; rows without a pair keep theirs. A header row never takes a value:
// its key is that of parameter 0 of its group, whose value it is. Returns the
// rows set.
std::size_t applyParameterPairs(std::span<VDX_code> table, const ParameterPairs& pairs);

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

// Creates or empties `path`, writes `text` in one write, flushes it to the
// disk and closes it. Logs the open error, or the bytes written and the write
// error ("<nil>" for none). Returns the error, empty on success.
QString writeParameterFile(const QString& path, std::string_view text);

// What opening a parameter file did to the table.
struct ParameterFileLoad {
    QString error;                     // why the file could not be read; empty when it was
    std::size_t valuesLoaded = 0;      // lines whose value went into at least one row
    std::size_t linesIgnored = 0;      // other lines, but for the model line and empty lines
    std::optional<std::string> model;  // the file's model line, when it has one
    std::vector<std::size_t> rows;     // the rows given a value, in table order
    bool ok() const { return error.isEmpty(); }
};

// Open, after the dialog: reads the file (logging why when it cannot), takes
// its pairs into the table's parameter rows (never a header row, see
// applyParameterPairs), and tells what it did. A line is ignored when it
// is no pair, when its key names no row, when a later line gives the same key
// again, or when it is the cut last line of a file longer than the read limit.
// When the file could not be read the table is unchanged.
ParameterFileLoad openParameterFile(const QString& path, std::span<VDX_code> table);

// The same; returns the number of rows set, or -1 when the file could not be read.
long loadParameterFile(const QString& path, std::span<VDX_code> table);

// The status line of an open, in the language in use: "526 values loaded, 3
// lines ignored", then ", model in file LX210 ≠ active NV45" when the file
// names a model other than `activeModel` (and both are known), then ", 2
// values doubtful (marked ?)" when `doubtful` is not 0. A file that could not
// be read: "Cannot open <path>: <error>; nothing loaded".
QString openReportText(const QString& path, const ParameterFileLoad& load, std::string_view activeModel,
                       std::size_t doubtful = 0);

}  // namespace vdx
