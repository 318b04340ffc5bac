#pragma once
// Parameter files: a "model=LX210" line, then one "0x%04X=%d" line per valid
// parameter, every line ended by CR LF. Reading takes key and value pairs
// from lines ended by CR LF or by LF alone; later pairs win, values are taken
// modulo 65536, and at most the first 100000 bytes of a file are read.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "models/vdx_types.h"

namespace vdx {

inline constexpr std::size_t kParameterFileReadLimit = 100000;
inline constexpr std::string_view kParameterFileModelLine = "model=LX210";

// The key of a row in a parameter file: "0x" and its function-code address as
// four upper-case hexadecimal digits.
std::string parameterFileKey(const VDX_code& row);

// The whole file text of a table: the model line and a line per valid
// parameter row (header rows never), in table order.
std::string parameterFileText(std::span<const VDX_code> table);

using ParameterPairs = std::unordered_map<std::string, uint16_t>;

// Key and value pairs of a file text. A line is a pair when it has exactly one
// "=" and the part after it is digits only with a value below 2^32; the key is
// the part before it as written. `complete` is false when the text is a cut
// prefix of a longer file: its last line, without a line end, is then not read.
ParameterPairs parseParameterText(std::string_view text, bool complete = true);

// Stores the pair of each row's key (header rows included) as its value and
// makes it valid; rows without a pair keep theirs. Returns the rows set.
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

// Open, after the dialog: reads the file (logging why when it cannot), takes
// its pairs into the table. Returns the number of rows set, or -1 when the
// file could not be read (the table is then unchanged).
long loadParameterFile(const QString& path, std::span<VDX_code> table);

}  // namespace vdx
