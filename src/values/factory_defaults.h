#pragma once
// Factory defaults of a model. The model tables carry no default values, and
// a guessed default would be worse than none: the defaults of a model come
// from a parameter file of that model saved from a drive right after a
// factory reset (or from the values just read from such a drive). The user
// chooses it once; the program keeps a copy per model in its data folder
// (defaults/<model>.txt, in the parameter file format) and gives every row
// its default from it whenever that model's table becomes active.

#include <QString>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "models/vdx_types.h"
#include "values/param_file.h"

namespace vdx {

class ReviewState;

// Where the defaults of `model` are kept under `folder` (the program's data
// folder): folder/defaults/<model>.txt, characters other than letters, digits,
// '-' and '_' of the model name replaced by '_'. Empty for an empty model.
QString factoryDefaultsPath(const QString& folder, std::string_view model);

// What reading a defaults file for a table gave.
struct FactoryDefaults {
    QString error;                    // why there are none; empty when there are
    ParameterPairs pairs;             // the values of the table's parameter rows the file names
    std::size_t ignored = 0;          // pairs whose key names no parameter row of the table
    QString source;                   // where they were taken from, as the file's "source=" line says (may be empty)
    std::vector<FileLineNote> notes;  // the lines the reader left out (never the cut last line: that is an error)
    QString otherModel;               // why the file is of another model (otherModelText); empty when it is not
    bool ok() const { return error.isEmpty(); }
};

// Reads `path` as the defaults of `table`, the table of model `model`: its
// pairs whose keys name parameter rows. An error (in the language in use)
// when the file cannot be read, is no parameter file, is cut short, or when
// no pair names a parameter row of the table. A file of another model
// (fileModel) is told in otherModel, for the caller to ask or refuse.
FactoryDefaults readFactoryDefaults(const QString& path, std::span<const VDX_code> table, std::string_view model);

// The defaults of the values the drive gave in the last read (each parameter
// row's drive value in `state`); an error when no row has one.
FactoryDefaults defaultsFromDriveValues(std::span<const VDX_code> table, const ReviewState& state);

// Gives every row of `state` its default from `pairs` (rows the pairs do not
// name, and header rows, have none). Returns the rows given one.
std::size_t applyFactoryDefaults(ReviewState& state, std::span<const VDX_code> table, const ParameterPairs& pairs);

// The text of a defaults file: "model=<model>", "source=<source>" (control
// characters as blanks), then a "0x%04X=%d" line per parameter row that
// `pairs` names, in table order, each line ended by CR LF. An open of the
// file reads it as any parameter file (neither of the first two lines is a
// pair).
std::string factoryDefaultsText(std::span<const VDX_code> table, const ParameterPairs& pairs, std::string_view model,
                                const QString& source);

// Keeps `pairs` as the defaults of `model` at `path`, making its folder; the
// old file stays whole when the new one cannot be written. Returns the error,
// empty on success.
QString storeFactoryDefaults(const QString& path, std::span<const VDX_code> table, const ParameterPairs& pairs,
                             std::string_view model, const QString& source);

}  // namespace vdx
